#include "SafeFxSettings.h"

#include <cmath>

namespace ostra
{
FxSettings finiteFxSettings (const FxSettings& fx) noexcept
{
    static constexpr float FxSettings::*values[] = {
        &FxSettings::driveAmount, &FxSettings::driveTone, &FxSettings::driveMix,
        &FxSettings::crushBits, &FxSettings::crushRate, &FxSettings::crushMix,
        &FxSettings::phaserRate, &FxSettings::phaserDepth, &FxSettings::phaserFeedback, &FxSettings::phaserMix,
        &FxSettings::chorusRate, &FxSettings::chorusDepth, &FxSettings::chorusFeedback, &FxSettings::chorusMix,
        &FxSettings::delayTime, &FxSettings::delayFeedback, &FxSettings::delayTone, &FxSettings::delayMix,
        &FxSettings::reverbSize, &FxSettings::reverbDecay, &FxSettings::reverbDamping,
        &FxSettings::reverbPreDelay, &FxSettings::reverbMix,
        &FxSettings::tapeWow, &FxSettings::tapeFlutter, &FxSettings::tapeAge, &FxSettings::tapeHiss,
        &FxSettings::compAmount, &FxSettings::compMix,
    };

    static const FxSettings defaults; // built once: every default from the parameter table
    FxSettings safe = fx;
    if (! std::isfinite (safe.tempo))
        safe.tempo = defaults.tempo;
    for (auto value : values)
        if (! std::isfinite (safe.*value))
            safe.*value = defaults.*value;
    return safe;
}
} // namespace ostra
