/*
 * Returns a copy of the effect settings with each non-finite value replaced: the tempo by its
 * default, and each effect row's field through keepFinite with that row's default.
 */
#include "SafeFxSettings.h"

#include "engine/params/ParameterTable.h"

#include <cmath>

namespace ostra
{
FxSettings finiteFxSettings (const FxSettings& fx) noexcept
{
    FxSettings safe = fx;
    if (! std::isfinite (safe.tempo))
        safe.tempo = defaultFxSettings().tempo;

    PatchRecords records;
    records.fx = &safe;
    for (const auto* row : effectRows)
        row->field.keepFinite (records, 0, row->defaultValue);
    return safe;
}
} // namespace ostra
