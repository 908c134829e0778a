/*
 * Checks the voice filter and noise both through the whole engine and on a bare VoiceFilter.
 * Engine tests render one note with the filter off and on, then compare tone levels or samples.
 * Direct tests call setCoefficients and setDrive before processing 32-sample sub-blocks of sines.
 * They check the coefficients, that channels and grouped voices do not affect each other, and that
 * processGroup matches processing each voice alone. The noise test measures how colour tilts the
 * spectrum.
 */
#include "engine/EngineFixture.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;
constexpr double toneHz = 880.0; // key 81

// Level of the 880 Hz tone after the filter, relative to the same patch unfiltered.
double responseAtCutoffDb (int type, float resonance)
{
    auto s = defaultSettings();
    setDestination (s, "opA_level", 0.1f); // keep the ladder's input saturation out of it
    setDestination (s, "flt_cutoff", (float) toneHz);
    setDestination (s, "flt_res", resonance);
    s.filterType = type;
    // Builds a fresh engine, renders 32768 samples of key 81 and reads the tone level from the
    // second half only, skipping the note's start.
    auto level = [] (VoiceSettings v)
    {
        auto e = makeEngine (v, rate);
        e->noteOn (81, 1.0f);
        const auto out = render (*e, 32768).left;
        return sig::toneLevelDb (out.data() + 16384, 16384, toneHz, rate);
    };
    const double dry = level (s);
    s.filterOn = true;
    return level (s) - dry;
}
} // namespace

TEST (VoiceFilter, EachTypeHasItsResponseAtTheCutoff)
{
    struct Case { int type; double expectedDb, tolerance; };
    // -6.02 dB is half the amplitude and -12.04 dB a quarter. The band and comb types must pass
    // the tone at cutoff unchanged.
    const Case cases[] = {
        { VoiceFilter::lp12, -6.02, 0.3 },   { VoiceFilter::lp24, -12.0, 1.0 }, { VoiceFilter::hp12, -6.02, 0.3 },
        { VoiceFilter::hp24, -12.04, 0.5 },  { VoiceFilter::band, 0.0, 0.3 },   { VoiceFilter::combPlus, 0.0, 0.1 },
        { VoiceFilter::combMinus, 0.0, 0.1 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (responseAtCutoffDb (c.type, 0.0f), c.expectedDb, c.tolerance) << "type " << c.type;
    EXPECT_LT (responseAtCutoffDb (VoiceFilter::notch, 0.0f), -30.0);
}

TEST (VoiceFilter, ResonanceRaisesTheCutoffPeak)
{
    EXPECT_GT (responseAtCutoffDb (VoiceFilter::lp12, 0.8f), 6.0);
    // lp24 is compared with its own zero-resonance level, which is already near -12 dB.
    EXPECT_GT (responseAtCutoffDb (VoiceFilter::lp24, 0.8f), responseAtCutoffDb (VoiceFilter::lp24, 0.0f) + 6.0);
}

TEST (VoiceFilter, CoefficientsFollowRateAndStayInRange)
{
    VoiceFilter f;
    f.setCoefficients (VoiceFilter::lp12, 8000.0f, 0.0f, 44100.0);
    // filterG is tan(π·fc/fs). For 8000 Hz at 44.1 kHz that is about 0.640, and doubling the rate
    // gives about 0.293.
    EXPECT_NEAR (f.filterG, std::tan (juce::MathConstants<float>::pi * 8000.0f / 44100.0f), 1.0e-6);
    f.setCoefficients (VoiceFilter::lp12, 8000.0f, 0.0f, 88200.0);
    EXPECT_NEAR (f.filterG, std::tan (juce::MathConstants<float>::pi * 8000.0f / 88200.0f), 1.0e-6);
    f.setCoefficients (VoiceFilter::lp12, 30000.0f, 1.0f, 48000.0);
    // A 30000 Hz cutoff at 48 kHz must be limited to 0.45 of the rate (21600 Hz), so g is
    // tan(0.45π), about 6.31. At resonance 1, filterK is 0.04.
    EXPECT_NEAR (f.filterG, std::tan (juce::MathConstants<float>::pi * 0.45f), 1.0e-4);
    EXPECT_NEAR (f.filterK, 0.04f, 1.0e-6);
    f.setCoefficients (VoiceFilter::combMinus, std::nanf (""), 1.0f, 48000.0);
    // At the 20 Hz lowest cutoff, the comb delay is 2400 samples at 48 kHz.
    EXPECT_FLOAT_EQ (f.combDelay, 48000.0f / 20.0f) << "a NaN cutoff counts as the lowest";
    EXPECT_FLOAT_EQ (f.combFeedback, -0.97f);
}

TEST (VoiceFilter, MixZeroPassesTheDryInput)
{
    auto s = defaultSettings();
    // Full drive and a low cutoff make the wet path differ strongly from the dry one, so any leak
    // at mix 0 would change the samples.
    setDestination (s, "flt_mix", 0.0f);
    setDestination (s, "flt_drive", 1.0f);
    setDestination (s, "flt_cutoff", 100.0f);
    auto dry = makeEngine (s);
    s.filterOn = true;
    auto wet = makeEngine (s);
    for (auto* e : { dry.get(), wet.get() })
        e->noteOn (69, 1.0f);
    // Random start phases are off (one sub-voice, no drift), so both play the same samples.
    const auto a = render (*dry, 4800).left, b = render (*wet, 4800).left;
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_FLOAT_EQ (a[i], b[i]) << i;
}

// The two channels run side by side through the filter: each must come out as if it
// ran alone, for every type, driven or not.
TEST (VoiceFilter, EachChannelIsFilteredAsIfAlone)
{
    constexpr int n = 256;
    std::vector<float> tone (n), other (n);
    for (int i = 0; i < n; ++i)
    {
        tone[i] = 0.8f * std::sin (0.05f * (float) i);
        other[i] = 0.5f * std::sin (0.31f * (float) i + 1.0f);
    }
    // Filters left and right through a fresh filter, sub-block by sub-block.
    auto filtered = [] (int type, float drive, std::vector<float> left, std::vector<float> right)
    {
        VoiceFilter f;
        f.prepare();
        f.setCoefficients (type, 1200.0f, 0.7f, 48000.0);
        f.setDrive (drive, true);
        // Each 32-sample sub-block gets the same trailing arguments, so filter state must carry
        // across block edges.
        for (int i = 0; i < n; i += 32)
            f.process (left.data() + i, right.data() + i, 32, 0.9f, 1.0f);
        return std::make_pair (left, right);
    };
    const std::vector<float> silence (n, 0.0f);
    for (int type = VoiceFilter::lp12; type <= VoiceFilter::combMinus; ++type)
        for (float drive : { 0.0f, 1.0f })
        {
            const auto alone = filtered (type, drive, tone, silence);
            const auto beside = filtered (type, drive, tone, other);
            const auto swapped = filtered (type, drive, silence, tone);
            // Checks three things per sample. A neighbour leaves the left output unchanged.
            // Swapping channels gives the same output on the right. A silent channel stays exactly
            // zero, even when driven.
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (alone.first[i], beside.first[i]) << "type " << type << " drive " << drive << " sample " << i;
                ASSERT_EQ (alone.first[i], swapped.second[i]) << "type " << type << " drive " << drive << " sample " << i;
                ASSERT_EQ (alone.second[i], 0.0f) << "type " << type << " drive " << drive << " sample " << i;
            }
            // Guards against a filter that outputs nothing, which would make the equalities above
            // trivially true.
            EXPECT_GT (sig::rms (alone.first), 0.01f) << "type " << type;
        }
}

// The engine filters up to four voices side by side: each must come out as if filtered
// alone, for every type, with its own cutoff, resonance, drive and mix, whether the
// group shares a type (four or two to a register) or not (then some run alone).
TEST (VoiceFilter, VoicesSideBySideAreEachFilteredAsIfAlone)
{
    constexpr int n = 256;
    constexpr int group = VoiceFilter::maxGroup;
    struct VoiceCase
    {
        float cutoff, resonance, drive, mixStart;
        float hz; // of its test tone
    };
    // Every voice differs in cutoff, resonance, drive, starting mix and tone frequency, so state
    // mixed between voices would show in the output.
    const VoiceCase voices[group] = { { 900.0f, 0.8f, 0.0f, 1.0f, 0.05f },
                                      { 3000.0f, 0.3f, 1.0f, 0.6f, 0.23f },
                                      { 250.0f, 1.0f, 0.4f, 0.9f, 0.11f },
                                      { 6000.0f, 0.0f, 0.0f, 0.3f, 0.31f } };
    struct Filtered
    {
        VoiceFilter filter;
        std::vector<float> left, right;
    };
    auto start = [&] (int type, const VoiceCase& v, bool driven)
    {
        auto f = std::make_unique<Filtered>();
        f->filter.prepare();
        f->filter.setCoefficients (type, v.cutoff, v.resonance, 48000.0);
        f->filter.setDrive (v.drive, driven);
        for (int i = 0; i < n; ++i)
        {
            f->left.push_back (0.9f * std::sin (v.hz * (float) i));
            f->right.push_back (0.6f * std::sin (v.hz * 1.5f * (float) i + 1.0f));
        }
        return f;
    };
    for (int type = VoiceFilter::lp12; type <= VoiceFilter::combMinus; ++type)
        for (bool driven : { false, true })
        {
            // Which voice of the group has another type, if any.
            for (int odd : { -1, 0, 1, 3 })
            {
                std::unique_ptr<Filtered> alone[group], together[group];
                for (int v = 0; v < group; ++v)
                {
                    // The odd voice takes the next type, wrapping from combMinus to 0. With odd at
                    // -1, all voices share one type.
                    const int t = v == odd ? (type + 1) % (VoiceFilter::combMinus + 1) : type;
                    alone[v] = start (t, voices[v], driven);
                    // alone and together start from identical state, so any difference later comes
                    // from the grouped path.
                    together[v] = start (t, voices[v], driven);
                }
                for (int i = 0; i < n; i += 32)
                {
                    VoiceFilter* filters[group];
                    VoiceFilter::Block blocks[group];
                    for (int v = 0; v < group; ++v)
                    {
                        auto& a = *alone[v];
                        a.filter.process (a.left.data() + i, a.right.data() + i, 32, voices[v].mixStart, 1.0f);
                        filters[v] = &together[v]->filter;
                        blocks[v] = { together[v]->left.data() + i, together[v]->right.data() + i, voices[v].mixStart, 1.0f };
                    }
                    VoiceFilter::processGroup (filters, blocks, group, 32);
                }
                for (int v = 0; v < group; ++v)
                {
                    EXPECT_EQ (alone[v]->left, together[v]->left) << "type " << type << " odd " << odd << " voice " << v;
                    EXPECT_EQ (alone[v]->right, together[v]->right) << "type " << type << " odd " << odd << " voice " << v;
                    // The comb write position must also match, so grouping advances the comb state
                    // by the same count.
                    EXPECT_EQ (alone[v]->filter.combWritePos, together[v]->filter.combWritePos);
                    EXPECT_GT (sig::rms (together[v]->left), 0.001f) << "type " << type << " voice " << v;
                }
            }
        }
}

TEST (VoiceNoise, ColourMovesTheSpectrum)
{
    auto bandRatioDb = [] (float colour)
    {
        auto s = defaultSettings();
        s.operators[0].on = false;
        s.noiseOn = true;
        setDestination (s, "noise_color", colour);
        auto e = makeEngine (s);
        e->noteOn (60, 1.0f);
        const auto out = render (*e, 65536).left;
        // Skips 16384 samples, then analyses 32768, giving bins 48000/32768 ≈ 1.46 Hz apart.
        const auto spectrum = sig::magnitudeSpectrum (out.data() + 16384, 32768);
        double low = 0.0, high = 0.0;
        const double binHz = rate / 32768.0;
        for (size_t i = 1; i < spectrum.size(); ++i)
        {
            // Bin 0 is skipped. Power below 400 Hz and from 8 to 16 kHz is divided by each band's
            // width, so the ratio compares power per Hz.
            const double hz = (double) i * binHz, p = spectrum[i] * spectrum[i];
            if (hz < 400.0)
                low += p / 400.0;
            else if (hz > 8000.0 && hz < 16000.0)
                high += p / 8000.0;
        }
        return 10.0 * std::log10 (low / high); // per-Hz power, low band against high band
    };
    const double dark = bandRatioDb (0.1f), white = bandRatioDb (0.5f), bright = bandRatioDb (0.95f);
    // Colour 0.5 must be flat within 3 dB. Colour 0.1 must tilt at least 15 dB toward the lows,
    // and 0.95 at least 15 dB toward the highs.
    EXPECT_GT (dark, 15.0);
    EXPECT_NEAR (white, 0.0, 3.0);
    EXPECT_LT (bright, -15.0);
}
