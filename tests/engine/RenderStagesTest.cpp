/*
 * Exercises the output stages of the render path: a one-pole DC blocker whose memory carries
 * between calls, the downsampling step after oversampled processing, master gain set in decibels
 * and applied with a ramp, and the copy into a host buffer. The tests feed synthetic sines at 44.1
 * kHz. They check level with sig::rms and finiteness with sig::allFinite, and they read the peak
 * that applyMasterGain returns. The DC blocker's lastIn and lastOut are passed by reference
 * through consecutive calls, and each test starts them at zero except the one that checks recovery
 * from non-finite memory.
 */
#include "engine/RenderStages.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using namespace ostra;

namespace renderstages = ostra::renderstages;

namespace
{
// The sample rate used by sine and by the rate-dependent stages, unless a test passes its own.
constexpr double rate = 44100.0;
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

// Returns n samples of a sine that starts at phase zero. At the default level of 0.5 its RMS is
// 0.5/sqrt(2), about 0.3536, which is the figure the level checks expect.
std::vector<float> sine (double frequency, int n, float level = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return x;
}

using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
} // namespace

TEST (DcBlocker, RemovesAnOffsetAndKeepsTheTone)
{
    auto x = sine (440.0, 44100);
    for (auto& v : x)
        v += 0.3f;
    // The filter memory lives outside removeDc, so a long signal can be filtered in blocks without
    // a break at each block edge.
    float lastIn = 0.0f, lastOut = 0.0f;
    renderstages::removeDc (x.data(), (int) x.size(), renderstages::dcBlockerCoefficient (rate), lastIn, lastOut);

    // After half a second the offset has gone; the 440 Hz tone is untouched.
    const float* tail = x.data() + 22050;
    // 440 Hz over 22050 samples is exactly 220 cycles, so the tone averages to zero and only
    // leftover offset shows in the mean.
    double mean = 0.0;
    for (int i = 0; i < 22050; ++i)
        mean += tail[i];
    EXPECT_NEAR (mean / 22050.0, 0.0, 1.0e-3);
    EXPECT_NEAR (sig::rms (tail, 22050), 0.5f / std::sqrt (2.0f), 0.01f);
}

TEST (DcBlocker, PoleSitsNearEightHertz)
{
    // The expected value is 1 - 2π·8/fs, which puts the pole near 8 Hz. At 48 kHz that is 1 -
    // 16π/48000, about 0.99895.
    EXPECT_FLOAT_EQ (renderstages::dcBlockerCoefficient (48000.0), (float) (1.0 - 16.0 * juce::MathConstants<double>::pi / 48000.0));
    // A higher rate gives a coefficient closer to 1, which keeps the corner fixed in hertz.
    EXPECT_LT (renderstages::dcBlockerCoefficient (44100.0), renderstages::dcBlockerCoefficient (88200.0));
}

TEST (DcBlocker, NonFiniteSamplesCostSilenceOnlyWhereTheyAre)
{
    const float bad[] = { nanF, infF, -infF };
    for (float badValue : bad)
    {
        auto x = sine (220.0, 4096);
        x[1000] = badValue;
        x[1001] = badValue;
        float lastIn = 0.0f, lastOut = 0.0f;
        const float c = renderstages::dcBlockerCoefficient (rate);
        // The signal goes through in two 2048-sample calls, so the bad samples at 1000 and 1001
        // fall in the first block and the second block shows whether the carried memory stayed
        // finite.
        renderstages::removeDc (x.data(), 2048, c, lastIn, lastOut);
        renderstages::removeDc (x.data() + 2048, 2048, c, lastIn, lastOut);

        SCOPED_TRACE (badValue);
        EXPECT_TRUE (std::isfinite (lastIn) && std::isfinite (lastOut));
        EXPECT_TRUE (sig::allFinite (x.data() + 2048, 2048));
        // The second block sounds as it should: the state carried no poison over.
        EXPECT_NEAR (sig::rms (x.data() + 3072, 1024), 0.5f / std::sqrt (2.0f), 0.02f);
    }
}

TEST (DcBlocker, OverflowedMemoryIsCleared)
{
    // The memory starts non-finite, as if an earlier block had overflowed. With zero input, both
    // values must come back exactly zero.
    float lastIn = nanF, lastOut = infF;
    std::vector<float> x (64, 0.0f);
    renderstages::removeDc (x.data(), 64, renderstages::dcBlockerCoefficient (rate), lastIn, lastOut);
    EXPECT_EQ (lastIn, 0.0f);
    EXPECT_EQ (lastOut, 0.0f);
}

TEST (Downsampling, ANonFiniteSampleDoesNotPoisonTheFilter)
{
    // Two channels with one 2x half-band polyphase IIR stage, so processSamplesUp returns 2n
    // samples per channel.
    juce::dsp::Oversampling<float> os (2);
    os.clearOversamplingStages();
    os.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.06f, -75.0f);
    const int n = 512;
    os.initProcessing (n);

    juce::AudioBuffer<float> host (2, n);
    double phase = 0.0;
    float lastRms = 0.0f;
    for (int block = 0; block < 6; ++block)
    {
        // The host buffer is cleared and upsampled, then the upsampled block is overwritten with a
        // continuous 440 Hz sine at twice the rate.
        host.clear();
        juce::dsp::AudioBlock<float> work (host);
        auto up = os.processSamplesUp (work);
        for (size_t c = 0; c < 2; ++c)
        {
            auto* x = up.getChannelPointer (c);
            for (int i = 0; i < 2 * n; ++i)
                x[i] = 0.5f * (float) std::sin (phase + 2.0 * juce::MathConstants<double>::pi * 440.0 * i / (2.0 * rate));
        }
        // Advances the phase by the 2n upsampled samples written in this block, so the tone has no
        // break at the next block.
        phase += 2.0 * juce::MathConstants<double>::pi * 440.0 * 2 * n / (2.0 * rate);
        // Only block 2 gets a NaN, on channel 0. The IIR stages hold state between blocks, so the
        // assertion on each later block checks that the NaN did not linger.
        if (block == 2)
            up.getChannelPointer (0)[100] = nanF;

        renderstages::downsample (os, up, work);
        ASSERT_TRUE (sig::allFinite (host.getReadPointer (0), n)) << "block " << block;
        lastRms = sig::rms (host.getReadPointer (0), n);
    }
    // After three clean blocks the level must be back at the sine's 0.3536 RMS, which shows the
    // stage recovered rather than muted.
    EXPECT_NEAR (lastRms, 0.5f / std::sqrt (2.0f), 0.02f);
}

TEST (MasterGain, MinusFortyEightDecibelsAndBelowIsSilence)
{
    // -48 dB is the floor: at or below it, and for NaN, the gain is exactly zero. Just above it,
    // -47.9 dB gives 10^(-47.9/20), about 0.004027.
    EXPECT_EQ (renderstages::masterGainForDb (-48.0f), 0.0f);
    EXPECT_EQ (renderstages::masterGainForDb (-60.0f), 0.0f);
    EXPECT_EQ (renderstages::masterGainForDb (nanF), 0.0f);
    EXPECT_FLOAT_EQ (renderstages::masterGainForDb (0.0f), 1.0f);
    EXPECT_NEAR (renderstages::masterGainForDb (6.0f), 1.9953f, 1.0e-3f);
    EXPECT_NEAR (renderstages::masterGainForDb (-47.9f), 0.004027f, 1.0e-5f);
}

TEST (MasterGain, RampsFromSilenceToUnityOverFiftyMilliseconds)
{
    // A linear ramp of 0.05 s at 44.1 kHz moves in 2205 equal steps.
    Ramp gain;
    gain.reset (rate, 0.05);
    gain.setCurrentAndTargetValue (renderstages::masterGainForDb (-48.0f));
    gain.setTargetValue (renderstages::masterGainForDb (0.0f));

    const int rampSamples = (int) std::floor (0.05 * rate); // 2205
    std::vector<float> left ((size_t) rampSamples + 100, 1.0f), right = left;
    renderstages::applyMasterGain (left.data(), right.data(), (int) left.size(), gain);

    // Each call advances one step of 1/2205. The first sample is about 0.00045, sample 1102 is
    // 1103/2205 (about 0.5002), sample 2203 is still below 1, and sample 2204 reaches 1 and holds
    // there.
    EXPECT_GT (left[0], 0.0f);
    EXPECT_LT (left[0], 0.001f);
    EXPECT_NEAR (left[(size_t) rampSamples / 2], 0.5f, 0.001f);
    EXPECT_LT (left[(size_t) rampSamples - 2], 1.0f);
    EXPECT_FLOAT_EQ (left[(size_t) rampSamples - 1], 1.0f);
    EXPECT_FLOAT_EQ (left.back(), 1.0f);
    // The gain must never fall at any point on the way up.
    for (size_t i = 1; i < left.size(); ++i)
        ASSERT_GE (left[i], left[i - 1]);
}

TEST (MasterGain, NonFiniteProductsBecomeSilenceAndPeakIgnoresThem)
{
    Ramp gain;
    gain.reset (rate, 0.05);
    gain.setCurrentAndTargetValue (1.0f);
    float left[] = { 0.25f, nanF, infF, -0.5f };
    float right[] = { -infF, 0.1f, 0.0f, 0.2f };
    // The returned peak is the largest magnitude left after non-finite products are zeroed, so it
    // is 0.5 from left[3] and not infinity.
    const float peak = renderstages::applyMasterGain (left, right, 4, gain);
    EXPECT_EQ (left[1], 0.0f);
    EXPECT_EQ (left[2], 0.0f);
    EXPECT_EQ (right[0], 0.0f);
    EXPECT_FLOAT_EQ (peak, 0.5f);
}

TEST (OutputCopy, MonoGetsTheAverageStereoGetsBothAndExtraChannelsStayClear)
{
    // Mono gets (left + right) / 2: (1 + 0) / 2 = 0.5, (0.5 + 0.5) / 2 = 0.5, and (-1 + 1) / 2 =
    // 0.
    const float left[] = { 1.0f, 0.5f, -1.0f };
    const float right[] = { 0.0f, 0.5f, 1.0f };

    juce::AudioBuffer<float> mono (1, 3);
    mono.clear();
    renderstages::writeOutput (mono, left, right, 3);
    EXPECT_FLOAT_EQ (mono.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (mono.getSample (0, 1), 0.5f);
    EXPECT_FLOAT_EQ (mono.getSample (0, 2), 0.0f);

    // With four channels, channels 2 and 3 must keep the zeros they were cleared to.
    juce::AudioBuffer<float> quad (4, 3);
    quad.clear();
    renderstages::writeOutput (quad, left, right, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (quad.getSample (0, i), left[i]);
        EXPECT_EQ (quad.getSample (1, i), right[i]);
        EXPECT_EQ (quad.getSample (2, i), 0.0f);
        EXPECT_EQ (quad.getSample (3, i), 0.0f);
    }

    juce::AudioBuffer<float> none (0, 3);
    renderstages::writeOutput (none, left, right, 3); // nothing to write, nothing to crash
}
