/*
 * Shapes and steps the LFOs. advanceLfo moves a state's phase once per sub-block and draws a new
 * random level at each wrap. It reads the value from the custom point table or from
 * evaluateLfoShape, then lags it with a one-pole smoother. The random pair feeds sample-and-hold
 * and drift.
 */
#include "Lfo.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"

#include <cmath>

namespace ostra
{
void LfoState::drawRandom() noexcept
{
    previousRandom = random;
    seed = ostra::Lcg32::step (seed);
    random = ostra::Lcg32::bipolar (seed);
}

void LfoState::seedRandom (uint32_t newSeed) noexcept
{
    const uint32_t first = ostra::Lcg32::step (newSeed);
    const uint32_t second = ostra::Lcg32::step (first);
    random = ostra::Lcg32::bipolar (first);
    previousRandom = ostra::Lcg32::bipolar (second);
    seed = second;
}

float smoothStep (float x) noexcept
{
    x = ostra::clampSafe (x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

double lfoDivisionBeats (int division) noexcept
{
    static constexpr double beats[] = { 16.0, 8.0, 4.0, 2.0, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    // Out-of-range indices clamp to the ends, so -1 reads 16 beats and 11 reads 0.125.
    return beats[division < 0 ? 0 : (division > 10 ? 10 : division)];
}

float evaluateLfoShape (const LfoSettings& p, const LfoState& st, float ph) noexcept
{
    const float x = ostra::fracSafe (ph + p.phase);
    switch (p.shape)
    {
        case lfoSine:       return std::sin (2.0f * juce::MathConstants<float>::pi * x);
        // Rises from 0 to 1 at x = 0.25 and falls to -1 at x = 0.75.
        case lfoTriangle:   return x < 0.25f ? 4.0f * x : (x < 0.75f ? 2.0f - 4.0f * x : 4.0f * x - 4.0f);
        case lfoSawUp:      return 2.0f * x - 1.0f;
        case lfoSawDown:    return 1.0f - 2.0f * x;
        case lfoSquare:     return x < 0.5f ? 1.0f : -1.0f;
        case lfoSampleHold: return st.random;
        // Uses the raw phase without the offset, so it starts at previousRandom right after a wrap
        // draws a new level.
        case lfoDrift:      return st.previousRandom + (st.random - st.previousRandom) * smoothStep (ostra::fracSafe (ph));
        default:
        {
            // Also reached by lfoCustom and any unknown shape. For example, x = 0.5 reads point
            // 16.
            const int i = ostra::clampSafe ((int) (32.0f * x), 0, LfoSettings::numPoints - 1);
            return p.points[i];
        }
    }
}

float readCustomLfoShape (const LfoSettings& p, float ph, float smooth) noexcept
{
    const float y = ostra::fracSafe (ph + p.phase) * 32.0f;
    const int i = ostra::clampSafe ((int) y, 0, LfoSettings::numPoints - 1);
    float v = p.points[i];
    if (smooth > 0.001f)
    {
        // With smooth 0.25 and y = 10.9: i = 10, so tau = (0.9 - 0.75) / 0.25 = 0.6.
        const float tau = ostra::clampSafe ((y - (float) i - (1.0f - smooth)) / smooth, 0.0f, 1.0f);
        v += (p.points[(i + 1) % LfoSettings::numPoints] - v) * smoothStep (tau);
    }
    return v;
}

void advanceLfo (const LfoSettings& p, LfoState& st, float rate, float smooth, float dt, bool oneShot) noexcept
{
    if (! st.finished)
    {
        st.phase += rate * dt;
        if (st.phase >= 1.0f)
        {
            if (oneShot)
            {
                // Held just below 1, so the shape keeps its end value while finished stops further
                // steps.
                st.phase = 0.9999f;
                st.finished = true;
            }
            else
            {
                // Keeps the overshoot past the wrap.
                st.phase -= std::floor (st.phase);
                st.drawRandom();
            }
        }
        // A non-finite rate must not leave the phase unusable.
        if (! std::isfinite (st.phase) || st.phase < 0.0f)
            st.phase = 0.0f;
    }

    float v;
    if (p.shape == lfoCustom)
    {
        v = readCustomLfoShape (p, st.phase, smooth);
    }
    else
    {
        v = evaluateLfoShape (p, st, st.phase);
        if (p.shape != lfoDrift && smooth > 0.001f)
        {
            // The lag is relative to the cycle; the rate floor keeps slow LFOs from
            // lagging for minutes.
            const float tau = smooth * smooth * 0.5f / std::max (rate, 0.05f);
            const float k = std::exp (-dt / std::max (tau, 0.0001f));
            v = st.smoothed + (v - st.smoothed) * (1.0f - k);
        }
    }
    // Storing 0 in smoothed as well keeps a NaN out of the next step's lag.
    if (! std::isfinite (v))
        v = 0.0f;
    st.smoothed = v;
    st.output = v;
}
} // namespace ostra
