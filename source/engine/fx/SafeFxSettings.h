#pragma once

#include "engine/EngineSettings.h"

namespace ostra
{
// The effect values as the drive and the rack may use them: a non-finite value (from
// a crafted state or a broken modulation source) is replaced by its default, so no
// NaN can reach a smoother or a delay memory. Ranges are clamped by the stages.
FxSettings finiteFxSettings (const FxSettings& fx) noexcept;
} // namespace ostra
