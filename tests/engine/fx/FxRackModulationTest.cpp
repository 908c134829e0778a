// Crusher, phaser and chorus/flanger, measured on the rack's output.
#include "FxTestSignals.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
// Skips the first 20 ms, while the newly enabled stage is still fading in.
const int afterFade = samples (0.02);

// The crusher alone and fully wet, so the output is the crushed signal with no dry part.
FxSettings crusher (float bits, float rateSetting)
{
    FxSettings fx;
    fx.crushOn = true;
    fx.crushBits = bits;
    fx.crushRate = rateSetting;
    fx.crushMix = 1.0f;
    return fx;
}

// Both channels are held at one value for n samples.
Stereo constant (float value, int n)
{
    Stereo s = silence (n);
    std::fill (s.left.begin(), s.left.end(), value);
    std::fill (s.right.begin(), s.right.end(), value);
    return s;
}
} // namespace

TEST (FxCrusher, SixteenBitsStepsByTwoToTheMinusFifteenAndRateZeroHoldsNothing)
{
    const Stereo in = tone (997.0, samples (0.2), 0.7f);
    const Stereo out = renderRack (in, crusher (16.0f, 0.0f));
    // 16 bits gives a step of 2^-15, which is 1/32768.
    const float step = 1.0f / 32768.0f;
    bool anyQuantised = false;
    for (int i = afterFade; i < in.size(); ++i)
    {
        const float y = out.left[(size_t) i];
        // A whole-number y / step proves that y lies on the grid; being within half a step of its
        // own input proves that the sample was tracked and not held.
        ASSERT_EQ (y / step, std::round (y / step)) << "sample " << i << " is not on the 2^-15 grid";
        ASSERT_LE (std::abs (y - in.left[(size_t) i]), step * 0.5f) << "sample " << i << " was held, not tracked";
        anyQuantised |= y != in.left[(size_t) i];
    }
    // Guards against the stage passing the tone through unchanged.
    EXPECT_TRUE (anyQuantised);
}

TEST (FxCrusher, RoundsHalvesAwayFromZeroOnBothSides)
{
    // At one bit the grid is the integers.
    const std::pair<float, float> cases[] = { { 0.4f, 0.0f }, { 0.5f, 1.0f }, { 0.6f, 1.0f },
                                              { -0.4f, 0.0f }, { -0.5f, -1.0f }, { -0.6f, -1.0f } };
    for (const auto& [input, expected] : cases)
    {
        // The last sample is read long after the fade-in, so it is the settled quantised value.
        const Stereo out = renderRack (constant (input, samples (0.05)), crusher (1.0f, 0.0f));
        EXPECT_EQ (out.left.back(), expected) << input;
    }
}

TEST (FxCrusher, FullRateReductionHoldsSixtySamples)
{
    Stereo ramp = silence (samples (0.2));
    // A ramp from −0.9 to just under 0.9, so consecutive held values always differ and every run
    // ends at a new hold.
    for (int i = 0; i < ramp.size(); ++i)
        ramp.left[(size_t) i] = ramp.right[(size_t) i] = -0.9f + 1.8f * (float) i / (float) ramp.size();
    const Stereo out = renderRack (ramp, crusher (16.0f, 1.0f));

    std::vector<int> runs;
    int run = 1;
    // Counts runs of identical consecutive samples. A run is recorded only when the value changes,
    // so the last run, which may be cut short by the end, is never counted.
    for (int i = afterFade + 1; i < out.size(); ++i)
    {
        if (out.left[(size_t) i] == out.left[(size_t) i - 1])
            ++run;
        else
        {
            runs.push_back (run);
            run = 1;
        }
    }
    ASSERT_GT (runs.size(), 10u);
    for (size_t k = 1; k < runs.size(); ++k) // the first run started before the window
        EXPECT_EQ (runs[k], 60) << "run " << k;
}

TEST (FxPhaser, LevelOfASteadyToneSwingsAtTheLfoRate)
{
    for (float lfoHz : { 0.5f, 2.0f })
    {
        FxSettings fx;
        fx.phaserOn = true;
        fx.phaserRate = lfoHz;
        fx.phaserDepth = 1.0f;
        fx.phaserMix = 0.5f;
        const Stereo out = renderRack (tone (1000.0, samples (6.0), 0.5f), fx);

        // The level envelope is the RMS of consecutive 10 ms windows from 0.1 s on.
        const int window = samples (0.01);
        std::vector<double> envelope;
        for (int start = samples (0.1); start + window <= out.size(); start += window)
            envelope.push_back (sig::rms (slice (out.left, start, start + window)));
        // The LFO period in windows: 0.5 Hz gives 200 and 2 Hz gives 50. The period search looks
        // within 70–130 % of that, here 140–260 and 35–65.
        const double expectedWindows = 1.0 / (lfoHz * 0.01);
        const int period = repetitionPeriod (envelope, (int) (0.7 * expectedWindows), (int) (1.3 * expectedWindows));
        EXPECT_NEAR (period, expectedWindows, 0.03 * expectedWindows) << lfoHz << " Hz";
        const auto [lo, hi] = std::minmax_element (envelope.begin(), envelope.end());
        // The loudest window over the quietest must exceed 2, so the sweep is plainly audible.
        EXPECT_GT (*hi / *lo, 2.0) << "audible sweep at " << lfoHz << " Hz";
    }
}

namespace
{
FxSettings chorus (int mode, float lfoHz, float depth, float feedback = 0.0f)
{
    FxSettings fx;
    fx.chorusOn = true;
    fx.chorusMode = mode;
    fx.chorusRate = lfoHz;
    fx.chorusDepth = depth;
    fx.chorusFeedback = feedback;
    fx.chorusMix = 1.0f;
    return fx;
}
} // namespace

TEST (FxChorus, PitchWobblesAtTheLfoRate)
{
    struct Case
    {
        int mode;
        float lfoHz;
        double expectedPeriodSeconds;
    };
    // Mode 1's wobble repeats 1.6 times per LFO cycle, so at 1 Hz its period is 0.625 s, or 62.5
    // windows; mode 0 at 1 Hz gives 100 windows and mode 3 at 2 Hz gives 50.
    for (const Case& c : { Case { 0, 1.0f, 1.0 }, Case { 1, 1.0f, 1.0 / 1.6 }, Case { 3, 2.0f, 0.5 } })
    {
        const Stereo out = renderRack (tone (1500.0, samples (5.0), 0.3f), chorus (c.mode, c.lfoHz, 1.0f));
        const int window = samples (0.01);
        std::vector<double> pitch;
        for (int start = samples (0.1); start + window <= out.size(); start += window)
            pitch.push_back (sig::zeroCrossingFrequency (slice (out.left, start, start + window), rate));
        const double expected = c.expectedPeriodSeconds / 0.01;
        const int period = repetitionPeriod (pitch, (int) (0.7 * expected), (int) (1.3 * expected));
        EXPECT_NEAR (period, expected, 0.03 * expected) << "mode " << c.mode;
        const auto [lo, hi] = std::minmax_element (pitch.begin(), pitch.end());
        // The pitch must span more than 5 Hz over the run.
        EXPECT_GT (*hi - *lo, 5.0) << "mode " << c.mode << " moves the pitch";
    }
}

TEST (FxChorus, ChorusOneAndTwoSweepTheirDelayRanges)
{
    struct Case
    {
        int mode;
        double shortestMs, longestMs;
    };
    // Chorus II would dip below 0.3 ms and is held there.
    for (const Case& c : { Case { 0, 0.4, 7.6 }, Case { 1, 0.3, 8.14 } })
    {
        // A click every 20 ms; the LFO is slow enough that each click sees one delay.
        const int spacing = samples (0.02);
        // 20 s at a 0.05 Hz LFO covers one full sweep, so both delay extremes occur.
        Stereo clicks = silence (samples (20.0));
        for (int i = spacing; i < clicks.size(); i += spacing)
            clicks.left[(size_t) i] = clicks.right[(size_t) i] = 0.5f;
        const Stereo out = renderRack (clicks, chorus (c.mode, 0.05f, 1.0f));

        double shortest = 1.0e9, longest = 0.0;
        // Starts at the second click and stops one spacing before the end, so each window holds
        // one click's full response.
        for (int i = 2 * spacing; i + spacing < clicks.size(); i += spacing)
        {
            // The centroid of the output in the 20 ms after a click, minus the click's index, is
            // its delay in samples, converted to milliseconds.
            const double arrivalMs = (centroid (out.left, i, i + spacing) - i) / rate * 1000.0;
            shortest = std::min (shortest, arrivalMs);
            longest = std::max (longest, arrivalMs);
        }
        // Reading before writing adds one sample, the tone filter a little more.
        const double allowanceMs = 2.0 / rate * 1000.0;
        // The tolerance is two samples plus 0.02 ms.
        EXPECT_NEAR (shortest, c.shortestMs, allowanceMs + 0.02) << "mode " << c.mode;
        EXPECT_NEAR (longest, c.longestMs, allowanceMs + 0.02) << "mode " << c.mode;
    }
}

TEST (FxChorus, FeedbackRecirculatesOnlyInFlangerMode)
{
    const int at = samples (0.05); // after the stage has faded in
    Stereo click = silence (samples (0.15));
    click.left[(size_t) at] = click.right[(size_t) at] = 0.1f;
    auto energy = [&] (int mode, float feedback) {
        // Rate and depth 0 keep the delay still, so only the feedback differs between runs.
        const Stereo out = renderRack (click, chorus (mode, 0.0f, 0.0f, feedback));
        double e = 0.0;
        // Energy is summed on the left channel from the click onward.
        for (int i = at; i < out.size(); ++i)
            e += (double) out.left[(size_t) i] * out.left[(size_t) i];
        return e;
    };
    // In flanger mode, full feedback must give more than 2.5 times the energy of no feedback.
    EXPECT_GT (energy (3, 1.0f), 2.5 * energy (3, 0.0f)) << "flanger rings with feedback";
    // In chorus mode 0, feedback 1 and feedback 0 must give the same energy within 1e-9.
    EXPECT_NEAR (energy (0, 1.0f), energy (0, 0.0f), 1.0e-9) << "chorus ignores feedback";
}
