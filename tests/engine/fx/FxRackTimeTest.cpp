// Delay, reverb, tape and compressor, measured on the rack's output.
#include "FxTestSignals.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
// Turns on only the delay stage and leaves every other field at its default. Tone is pinned at
// 1.0, so each test sets only ping-pong, feedback and mix.
FxSettings delayStage (bool pingPong, float feedback, float mix)
{
    FxSettings fx;
    fx.delayOn = true;
    fx.delayPingPong = pingPong;
    fx.delayFeedback = feedback;
    fx.delayMix = mix;
    fx.delayTone = 1.0f;
    return fx;
}

// Returns a single-sample impulse of the given height at index at on the chosen channels, with
// silence elsewhere. The index is not checked, so at must lie in 0..n-1.
Stereo click (int n, int at, bool left = true, bool right = true, float height = 1.0f)
{
    Stereo s = silence (n);
    if (left)
        s.left[(size_t) at] = height;
    if (right)
        s.right[(size_t) at] = height;
    return s;
}

// Gives the RMS level in dB. The RMS is floored at 1e-12, so a silent stretch reads -240 dB
// instead of minus infinity.
double levelDb (const std::vector<float>& x) { return 20.0 * std::log10 (std::max (1.0e-12f, sig::rms (x))); }
} // namespace

TEST (FxDelay, SyncedTimeFollowsTheTempoWithTheFloorAtTwentyBpm)
{
    struct Case
    {
        double tempo;
        int division;
        double sampleRate;
        double expectedSamples;
    };
    // Each row traces to its number. At 120 BPM a quarter lasts 0.5 s, so "1/8 D" is 0.375 s, or
    // 16537.5 samples at 44.1 kHz. At 20 BPM the same division is 2.25 s, or 99225 samples. One
    // bar at 61 BPM is 240/61 s, or 755409.836 samples at 192 kHz.
    const Case cases[] = {
        { 120.0, 7, 44100.0, 16537.5 },   // "1/8 D"
        { 10.0, 7, 44100.0, 99225.0 },    // taken as 20 BPM
        { 60.0, 11, 44100.0, 176400.0 },  // "1 bar", the longest time
        { 61.0, 11, 192000.0, 755409.836 }, // a long line keeps its fraction
    };
    for (const Case& c : cases)
    {
        // Zero feedback leaves a single echo to measure.
        FxSettings fx = delayStage (false, 0.0f, 0.5f);
        fx.tempo = c.tempo;
        fx.delayDivision = c.division;
        const int at = 2000;
        // The buffer runs 4000 samples past the expected delay, and the click sits at 2000. That
        // leaves 2000 samples of room after the echo.
        const Stereo in = click ((int) c.expectedSamples + 4000, at);
        const Stereo out = renderRack (in, fx, c.sampleRate);
        const int echo = at + (int) c.expectedSamples;
        // The centroid over ±20 samples around the echo, minus the click position, resolves the
        // delay to a fraction of a sample. The 0.005-sample tolerance therefore checks that a
        // non-integer time is not rounded.
        EXPECT_NEAR (centroid (out.left, echo - 20, echo + 20) - at, c.expectedSamples, 0.005) << c.tempo << " BPM";
    }
}

TEST (FxDelay, PingPongSendsARightOnlySoundToTheLeftFirst)
{
    FxSettings fx = delayStage (true, 0.6f, 1.0f);
    // The unsynced time of 100 is checked against t, a 100 ms step, so echoes are expected at at +
    // t and at + 2t.
    fx.delaySync = false;
    fx.delayTime = 100.0f;
    const int at = samples (0.05), t = samples (0.1), reach = samples (0.005);
    const Stereo out = renderRack (click (samples (0.5), at, false, true), fx);

    // Takes the peak within 5 ms (240 samples) of centre. This tolerates a smeared echo without
    // reaching the next one 100 ms away.
    auto peakNear = [&] (const std::vector<float>& x, int centre) { return sig::peak (slice (x, centre - reach, centre + reach)); };
    // A right-only click must come back first on the left, with the right silent. The second pass
    // crosses back to the right.
    EXPECT_GT (peakNear (out.left, at + t), 0.3f);
    EXPECT_LT (peakNear (out.right, at + t), 1.0e-3f);
    EXPECT_GT (peakNear (out.right, at + 2 * t), 0.05f);
    EXPECT_LT (peakNear (out.left, at + 2 * t), 1.0e-3f);
}

TEST (FxDelay, FullFeedbackStaysBoundedAndDiesAway)
{
    for (bool pingPong : { false, true })
    {
        // Feedback 1.0 is the extreme setting. Both plain and ping-pong routing must still lose
        // energy.
        FxSettings fx = delayStage (pingPong, 1.0f, 0.5f);
        fx.delaySync = false;
        fx.delayTime = 50.0f;
        Stereo in = noise (samples (12.0), 0.5f);
        const int quietFrom = samples (6.0);
        std::fill (in.left.begin() + quietFrom, in.left.end(), 0.0f);
        std::fill (in.right.begin() + quietFrom, in.right.end(), 0.0f);
        const Stereo out = renderRack (in, fx);

        EXPECT_TRUE (sig::allFinite (out.left) && sig::allFinite (out.right));
        // The output may rise above the input's 0.5 while the loop fills, but 2.5 bounds that
        // build-up.
        EXPECT_LT (std::max (sig::peak (out.left), sig::peak (out.right)), 2.5f) << pingPong;
        const float firstQuietSecond = sig::rms (slice (out.left, quietFrom, quietFrom + samples (1.0)));
        const float lastSecond = sig::rms (slice (out.left, out.size() - samples (1.0), out.size()));
        // The RMS of the 11–12 s second must be under half that of the 6–7 s second, a fall of at
        // least 6 dB.
        EXPECT_LT (lastSecond, 0.5f * firstQuietSecond) << pingPong;
    }
}

namespace
{
// Damping 0 leaves the tail's fall to decay alone.
FxSettings reverbStage (float decay, float preDelayMs)
{
    FxSettings fx;
    fx.reverbOn = true;
    fx.reverbSize = 0.5f;
    fx.reverbDecay = decay;
    fx.reverbDamping = 0.0f;
    fx.reverbPreDelay = preDelayMs;
    fx.reverbMix = 1.0f; // wet only
    return fx;
}

// Low band of a signal (two one-pole low-passes at 300 Hz): the reverb time is the
// decay of the low band, since damping and interpolation take the highs out sooner.
std::vector<float> lowBand (std::vector<float> x)
{
    // This is the one-pole coefficient for 300 Hz at 48 kHz: 1 - exp(-2π·300/48000) ≈ 0.0385. Each
    // stage moves about 3.9 % of the way toward its input per sample.
    const auto c = (float) (1.0 - std::exp (-2.0 * M_PI * 300.0 / rate));
    float a = 0.0f, b = 0.0f;
    for (float& v : x)
    {
        a += (v - a) * c;
        // The second stage filters the first's output, for a steeper roll-off than one pole gives.
        b += (a - b) * c;
        v = b;
    }
    return x;
}

// Decay rate in dB per second from a straight-line fit to the level of 20 ms windows.
double decayDbPerSecond (const std::vector<float>& x, double fromSeconds, double toSeconds)
{
    const int window = samples (0.02);
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    int n = 0;
    // Windows are 960 samples, placed at their centre times. A window that would end past
    // toSeconds is dropped. At least two windows are needed, or the denominator below is zero.
    for (int start = samples (fromSeconds); start + window <= samples (toSeconds); start += window, ++n)
    {
        const double t = (start + window * 0.5) / rate;
        const double level = levelDb (slice (x, start, start + window));
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
    }
    // This is the least-squares slope of level against time. A 0.3 s RT60 gives about -200 dB/s.
    return (n * sumTL - sumT * sumL) / (n * sumTT - sumT * sumT);
}
} // namespace

TEST (FxReverb, DecayTimeRunsFromZeroPointThreeToSixtySeconds)
{
    struct Case
    {
        float decay;
        double rt60;
        double fitFrom, fitTo, renderSeconds;
    };
    // A 60 s RT60 falls only about 5 dB over the 1–6 s fit, so that case renders the full 6 s
    // after the click.
    for (const Case& c : { Case { 0.0f, 0.3, 0.05, 0.3, 0.5 }, Case { 1.0f, 60.0, 1.0, 6.0, 6.0 } })
    {
        const int at = samples (0.05);
        const Stereo out = renderRack (click (samples (c.renderSeconds) + at, at), reverbStage (c.decay, 0.0f));
        const double slope = decayDbPerSecond (lowBand (slice (out.left, at, out.size())), c.fitFrom, c.fitTo);
        // RT60 is the time for a 60 dB fall, so it is -60 divided by the slope. The tolerance is 5
        // % of the target.
        EXPECT_NEAR (-60.0 / slope, c.rt60, 0.05 * c.rt60) << "decay " << c.decay;
    }
}

TEST (FxReverb, PreDelayPostponesTheOnset)
{
    const int at = samples (0.05);
    const Stereo in = click (samples (0.4), at);
    const long direct = sig::firstAbove (renderRack (in, reverbStage (0.5f, 0.0f)).left, 1.0e-4f);
    const long delayed = sig::firstAbove (renderRack (in, reverbStage (0.5f, 100.0f)).left, 1.0e-4f);
    ASSERT_GT (direct, at);
    // The pre-delayed onset must come 4800 samples (100 ms) later, within two samples. The
    // reverb's own latency cancels in the difference.
    EXPECT_NEAR ((double) (delayed - direct), (double) samples (0.1), 2.0);
}

namespace
{
FxSettings tapeStage (float wow, float flutter)
{
    FxSettings fx;
    fx.tapeOn = true;
    fx.tapeWow = wow;
    fx.tapeFlutter = flutter;
    fx.tapeAge = 0.0f;
    fx.tapeHiss = 0.0f;
    return fx;
}
} // namespace

TEST (FxTape, LatencyIsTwentyMilliseconds)
{
    const int at = samples (0.05);
    // With wow and flutter off, the output should be the 0.5 click moved by a fixed latency.
    const Stereo out = renderRack (click (samples (0.2), at, true, true, 0.5f), tapeStage (0.0f, 0.0f));
    const auto tail = slice (out.left, at + 1, out.size());
    const auto loudest = std::max_element (tail.begin(), tail.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // The loudest sample's index in the tail, plus one because the tail starts at at + 1, is its
    // offset from the click. It must be 960 samples, within one.
    EXPECT_NEAR ((double) (loudest - tail.begin() + 1), (double) samples (0.02), 1.0);
}

TEST (FxTape, WowAndFlutterBendThePitchByTheirDepth)
{
    struct Case
    {
        float wow, flutter;
        double lowestPeakPercent, highestPeakPercent;
    };
    // Flutter alone: 0.06 ms swings at 6.1 and 9.3 Hz, at most about 0.47 % of pitch.
    // Wow: 1.5 ms and 2.5 ms swings at 0.93 and 0.41 Hz plus a wandering 2 ms.
    for (const Case& c : { Case { 0.0f, 0.0f, 0.0, 0.02 }, Case { 0.0f, 1.0f, 0.25, 0.5 }, Case { 1.0f, 0.0f, 0.6, 2.5 } })
    {
        const double hz = 2000.0;
        const Stereo out = renderRack (tone (hz, samples (8.0), 0.3f), tapeStage (c.wow, c.flutter));
        const int window = samples (0.01);
        double largest = 0.0;
        // Uses 10 ms windows (480 samples) hopped by 240 from 0.1 s on. Each window gives a
        // zero-crossing frequency, and the largest deviation from 2 kHz in percent is kept.
        for (int start = samples (0.1); start + window <= out.size(); start += window / 2)
        {
            const double f = sig::zeroCrossingFrequency (slice (out.left, start, start + window), rate);
            largest = std::max (largest, std::abs (f / hz - 1.0) * 100.0);
        }
        EXPECT_GE (largest, c.lowestPeakPercent) << "wow " << c.wow << " flutter " << c.flutter;
        EXPECT_LE (largest, c.highestPeakPercent) << "wow " << c.wow << " flutter " << c.flutter;
    }
}

TEST (FxCompressor, SteadyToneFollowsThresholdRatioAndMakeUp)
{
    struct Case
    {
        float amount;
        double inputPeakDb, expectedGainDb;
    };
    // Amount 1: threshold -36 dB, ratio 8, make-up 12 dB. Amount 0: -6 dB, ratio 2, none.
    const Case cases[] = {
        { 1.0f, -48.0, 12.0 }, // below the knee: make-up only
        { 1.0f, -24.0, 1.5 },  // 12 dB over: 10.5 dB of reduction
        { 1.0f, -12.0, -9.0 }, // 24 dB over: 21 dB of reduction
        { 0.0f, -12.0, 0.0 },
        { 0.0f, 0.0, -3.0 },
    };
    // At amount 0, an input at 0 dB is 6 dB over the -6 dB threshold. Ratio 2 leaves 3 dB over, so
    // the gain is -3 dB.
    for (const auto& c : cases)
    {
        FxSettings fx;
        fx.compOn = true;
        fx.compAmount = c.amount;
        fx.compMix = 1.0f;
        // A square wave: its level is its peak, which is what the detector follows.
        Stereo in = tone (1000.0, samples (1.5), 1.0f);
        // For example, -24 dB gives a linear peak of about 0.063.
        const auto peak = (float) std::pow (10.0, c.inputPeakDb / 20.0);
        for (auto* channel : { &in.left, &in.right })
            for (float& v : *channel)
                v = v >= 0.0f ? peak : -peak;
        const Stereo out = renderRack (in, fx);
        const int from = samples (1.2);
        // Both levels come from 1.2 s on, after the gain has had time to settle, and their
        // difference is the gain in dB.
        const double gain = levelDb (slice (out.left, from, out.size())) - levelDb (slice (in.left, from, in.size()));
        EXPECT_NEAR (gain, c.expectedGainDb, 0.3) << "amount " << c.amount << " at " << c.inputPeakDb << " dB";
    }
}

TEST (FxCompressor, LoudInputIsSoftClippedBelowOneAndAHalf)
{
    FxSettings fx;
    fx.compOn = true;
    fx.compAmount = 1.0f;
    // An amplitude of 200 is about 46 dB over full scale. The first 20 ms are ignored below.
    const Stereo out = renderRack (tone (100.0, samples (0.5), 200.0f), fx);
    EXPECT_LT (sig::peak (slice (out.left, samples (0.02), out.size())), 1.5f);
}
