/*
 * Builds each settings record by pointing a PatchRecords at it and letting applyParameterDefaults
 * fill in the table's defaults. The voice record also keeps a plain and a normalized copy of each
 * routed default. One default FxSettings is built on first use. It is the fallback for non-finite
 * effect values, and the base from which the drive and rack guards rebuild a whole record.
 */
#include "RecordDefaults.h"

#include "engine/params/ParameterList.h"

#include <cmath>

namespace ostra
{
VoiceSettings::VoiceSettings()
{
    ostra::PatchRecords records;
    records.voice = this;
    ostra::applyParameterDefaults (records);

    // Only rows with a positive destination are mirrored; the rest appear only in the record
    // itself.
    for (const auto& p : ostra::parameterList())
        if (p.destination > 0)
        {
            plain[p.destination] = p.defaultValue;
            // norm holds the same default mapped by the row's range into 0..1.
            norm[p.destination] = p.range.convertTo0to1 (p.defaultValue);
        }
}

FxSettings::FxSettings()
{
    ostra::PatchRecords records;
    records.fx = this;
    ostra::applyParameterDefaults (records);
}

ArpSettings::ArpSettings()
{
    ostra::PatchRecords records;
    records.arp = this;
    ostra::applyParameterDefaults (records);
}

RenderSettings::RenderSettings()
{
    ostra::PatchRecords records;
    records.render = this;
    ostra::applyParameterDefaults (records);
}

const FxSettings& defaultFxSettings()
{
    // A function-local static, so it is built once, on the first call.
    static const FxSettings defaults;
    return defaults;
}

namespace
{
// A non-finite effect value becomes its default.
FxSettings finiteFxSettings (const FxSettings& fx) noexcept
{
    FxSettings safe = fx;
    // tempo is repaired here, apart from the effect rows.
    if (! std::isfinite (safe.tempo))
        safe.tempo = defaultFxSettings().tempo;

    PatchRecords records;
    records.fx = &safe;
    // Each row repairs its own field in the copy through records, which points at safe, using that
    // row's default.
    for (const auto* row : effectRows)
        row->field.keepFinite (records, 0, row->defaultValue);
    return safe;
}

// The same for one stage's part of the record.
template <typename Part>
void keepFinite (Part& part) noexcept
{
    // The part is placed into a full default record so that the whole-record check can run. Only
    // the part is copied back, and the default fields around it are dropped.
    FxSettings whole = defaultFxSettings();
    static_cast<Part&> (whole) = part;
    part = static_cast<const Part&> (finiteFxSettings (whole));
}
} // namespace

StageDefaults<DriveSettings> driveDefaults()
{
    return { defaultFxSettings(), &keepFinite<DriveSettings> };
}

StageDefaults<RackSettings> rackDefaults()
{
    return { defaultFxSettings(), &keepFinite<RackSettings> };
}
} // namespace ostra
