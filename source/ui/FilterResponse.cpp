/*
 * Computes the magnitude in dB of an analogue prototype for each filter type at the normalised
 * frequency G = f / fc. Types 0, 2, 4 and 5 share the two-pole denominator D (low-pass, high-pass,
 * band-pass and notch forms), and type 3 squares the high-pass. Type 1 is four one-pole stages in
 * a feedback loop, and the combs have a delay of one cutoff period.
 */
#include "FilterResponse.h"

#include <juce_core/juce_core.h>
#include <cmath>
#include <complex>

namespace ostra::ui
{
float filterResponseDb (int type, float f, float fc, float r)
{
    using C = std::complex<float>;
    const C j (0.0f, 1.0f);

    const float kL = 3.95f * r;         // ladder feedback
    const float comp = 1.0f + 0.3f * kL; // ladder gain compensation
    const float cf = 0.97f * r;          // comb feedback
    // r = 0 gives a damping of 2, a flat corner; r = 1 gives 0.04, a sharp peak at G = 1.
    const float kS = 2.0f - 1.96f * r;   // damping of the two-pole sections

    const float G = f / fc;
    const C D = C (1.0f - G * G, kS * G); // the two-pole denominator at s = jG

    auto comb = [&] (float B)
    {
        // With positive feedback the comb peaks where f is a whole multiple of fc, since theta is
        // then a multiple of 2π.
        const float theta = -2.0f * juce::MathConstants<float>::pi * f / fc;
        // The numerator tames the peaks. At r = 1, B = 0.97 and a peak reaches 0.1755 / 0.03 ≈
        // 5.85, about +15.3 dB.
        return C (1.0f - 0.85f * std::abs (B)) / (C (1.0f) - B * std::exp (j * theta));
    };

    C H;
    switch (type)
    {
        case 0: H = C (1.0f) / D; break;
        case 1:
        {
            const C p = C (1.0f) / (C (1.0f) + j * G);
            const C p4 = p * p * p * p;
            H = comp * p4 / (C (1.0f) + kL * p4);
            break;
        }
        case 2: H = C (-G * G) / D; break;
        case 3: { const C hp = C (-G * G) / D; H = hp * hp; break; }
        case 4: H = j * kS * G / D; break;
        case 5: H = C (1.0f - G * G) / D; break;
        case 7: H = comb (-cf); break;
        default: H = comb (cf); break;
    }

    // The tiny offset keeps log10 finite at a zero of H; the notch at G = 1 would give -120 dB and
    // is clamped to -36 dB.
    return juce::jlimit (-36.0f, 18.0f, 20.0f * std::log10 (std::abs (H) + 1.0e-6f));
}
}
