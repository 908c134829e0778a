#pragma once

#include "engine/EngineSettings.h"

namespace ostra
{
// The effect values as the drive and the rack may use them: a non-finite value (from
// a crafted state or a broken modulation source) is replaced by its default, so no
// NaN can reach a smoother or a delay memory. Ranges are clamped by the stages.
FxSettings finiteFxSettings (const FxSettings& fx) noexcept;

// The same for one effect's part of the record.
template <typename Part>
Part finiteFxSettings (const Part& part) noexcept
{
    FxSettings whole = defaultFxSettings();
    static_cast<Part&> (whole) = part;
    return static_cast<const Part&> (finiteFxSettings (whole));
}
} // namespace ostra
