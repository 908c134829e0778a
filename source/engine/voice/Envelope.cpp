/*
 * Recomputes the envelope's per-sample coefficients, storing the raw inputs first so that
 * setParameters can skip the call while they stay the same.
 */
#include "Envelope.h"
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
void Envelope::computeCoefficients (float attackTime, float decayTime, float sustainLevel, float releaseTime,
                                    double sampleRate) noexcept
{
    // These are stored unclamped. A NaN input never compares equal, so it recomputes on every
    // call.
    setAttack = attackTime;
    setDecay = decayTime;
    setSustain = sustainLevel;
    setRelease = releaseTime;
    setRate = sampleRate;

    const float fs = (float) sampleRate;
    // NaN times fall back to the shortest stage; NaN sustain to silence.
    const float a = ostra::clampSafe (attackTime, 0.0005f, 1.0e6f);
    const float d = ostra::clampSafe (decayTime, 0.001f, 1.0e6f);
    const float r = ostra::clampSafe (releaseTime, 0.002f, 1.0e6f);
    // For example, an attack of 0.01 s at 48 kHz is 480 samples, which gives a step of 1/480.
    attackStep = 1.0f / std::max (a * fs, 1.0f);
    // For example, a decay of 0.1 s at 48 kHz is 4800 samples, which gives a coefficient of about
    // 0.00096.
    decayCoefficient = 1.0f - std::exp (-4.6f / std::max (d * fs, 1.0f));
    releaseCoefficient = 1.0f - std::exp (-4.6f / std::max (r * fs, 1.0f));
    sustain = ostra::clampSafe (sustainLevel, 0.0f, 1.0f);
}
} // namespace ostra
