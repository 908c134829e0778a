/*
 * Exercises the rack as a whole rather than any one effect's sound. All-off bypass must be
 * bit-exact, and switching a stage off must fade over 15 ms and then pass the input untouched. A
 * stage switched on again must keep no memory of before, output must not depend on the host block
 * size, and a one-channel buffer must receive the average of both outputs. A runaway sample must
 * mute its block and clear the delay, extreme or non-finite settings must stay finite, and
 * processing must never allocate. singleStages and switchedOff supply the settings, and render
 * walks a timeline of segments, each a sample count with the settings it plays under.
 */
#include "FxTestSignals.h"
#include "support/AllocationCounter.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
// One stage on, with settings that make its effect plain.
struct StageCase
{
    const char* name;
    FxSettings fx;
};

// Builds one case per switchable rack stage from default FxSettings through an edit lambda; each
// case sets values that make its stage easy to hear, such as high feedback or 4 bits.
std::vector<StageCase> singleStages()
{
    std::vector<StageCase> cases;
    auto add = [&cases] (const char* name, auto edit) {
        FxSettings fx;
        edit (fx);
        cases.push_back ({ name, fx });
    };
    add ("crusher", [] (FxSettings& fx) { fx.crushOn = true; fx.crushBits = 4.0f; });
    add ("phaser", [] (FxSettings& fx) { fx.phaserOn = true; fx.phaserFeedback = 0.8f; });
    add ("chorus", [] (FxSettings& fx) { fx.chorusOn = true; fx.chorusMode = 3; fx.chorusFeedback = 0.9f; });
    add ("delay", [] (FxSettings& fx) { fx.delayOn = true; fx.delayFeedback = 0.7f; fx.delayMix = 0.5f; fx.delaySync = false; fx.delayTime = 50.0f; });
    add ("reverb", [] (FxSettings& fx) { fx.reverbOn = true; fx.reverbDecay = 0.9f; fx.reverbMix = 0.5f; });
    // Hiss at 0 leaves the tape no sound of its own, so on silent input it can only output what it
    // holds; the re-enable test's exact zeros rely on that.
    add ("tape", [] (FxSettings& fx) { fx.tapeOn = true; fx.tapeHiss = 0.0f; });
    add ("compressor", [] (FxSettings& fx) { fx.compOn = true; fx.compAmount = 1.0f; });
    return cases;
}

// Clears the seven rack stage switches and leaves every other value as given, so a timeline can
// turn a stage off without touching its settings; the drive switch is not among them.
FxSettings switchedOff (FxSettings fx)
{
    fx.crushOn = fx.phaserOn = fx.chorusOn = fx.delayOn = fx.reverbOn = fx.tapeOn = fx.compOn = false;
    return fx;
}

// Returns the largest absolute sample difference over [from, to); both vectors must hold at least
// `to` samples.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b, int from, int to)
{
    float d = 0.0f;
    for (int i = from; i < to; ++i)
        d = std::max (d, std::abs (a[(size_t) i] - b[(size_t) i]));
    return d;
}
} // namespace

TEST (FxRack, EveryStageOffIsBitExactPassThrough)
{
    const Stereo in = noise (samples (0.3), 0.8f);
    // everyStageOn followed by switchedOff leaves every stage's settings at working values with
    // nothing running.
    FxSettings fx = switchedOff (everyStageOn());
    fx.delayFeedback = 1.0f; // values of switched-off stages must not matter
    const Stereo out = renderRack (in, fx, rate, 480);
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
}

TEST (FxRack, SwitchingAStageOffFadesOverFifteenMillisecondsThenPassesUntouched)
{
    const int block = 64;
    const int switchAt = samples (0.5), fadeEnd = switchAt + samples (0.015);
    const Stereo in = noise (samples (0.8), 0.4f);
    for (const auto& stage : singleStages())
    {
        ostra::FxRack rack;
        rack.prepare (rate, block, ostra::rackDefaults());
        // Each segment's count is a length: stage.fx plays for the first 0.5 s, then the stage is
        // switched off for the rest of the input.
        const Stereo out = render (rack, in, { { switchAt, stage.fx }, { in.size(), switchedOff (stage.fx) } }, block);

        const int ms = samples (0.001);
        // The first 2 ms after the switch must still differ from the input by more than 0.01, so
        // the stage did not cut off at once. The last 2 ms before fadeEnd must differ by under 40
        // % of that, so the level really falls.
        const float early = largestDifference (out.left, in.left, switchAt, switchAt + 2 * ms);
        const float late = largestDifference (out.left, in.left, fadeEnd - 2 * ms, fadeEnd);
        EXPECT_GT (early, 0.01f) << stage.name << ": still heard right after the switch";
        EXPECT_LT (late, 0.4f * early) << stage.name << ": fading out";
        // Bit-exactness on both channels is required only from one whole block past fadeEnd.
        const int settled = fadeEnd + block;
        EXPECT_EQ (slice (out.left, settled, in.size()), slice (in.left, settled, in.size())) << stage.name;
        EXPECT_EQ (slice (out.right, settled, in.size()), slice (in.right, settled, in.size())) << stage.name;
    }
}

TEST (FxRack, StageSwitchedOnAgainCarriesNoOldTail)
{
    const int block = 128;
    const int offAt = samples (0.4), onAgainAt = samples (0.6);
    Stereo in = noise (samples (1.2), 0.5f);
    // The input is silent from offAt onward, so anything the stage outputs after onAgainAt could
    // only come from what it kept while it was running.
    std::fill (in.left.begin() + offAt, in.left.end(), 0.0f);
    std::fill (in.right.begin() + offAt, in.right.end(), 0.0f);

    for (const auto& stage : singleStages())
    {
        ostra::FxRack rack;
        rack.prepare (rate, block, ostra::rackDefaults());
        // The segments are: on for offAt samples, off for onAgainAt − offAt samples, then on again
        // to the end.
        const Stereo out = render (rack, in,
                                   { { offAt, stage.fx }, { onAgainAt - offAt, switchedOff (stage.fx) }, { in.size(), stage.fx } },
                                   block);
        // The check is for exact zero, not near zero: delay lines, reverb and feedback memory must
        // all be empty when the stage comes back.
        EXPECT_EQ (sig::peak (slice (out.left, onAgainAt, in.size())), 0.0f) << stage.name;
        EXPECT_EQ (sig::peak (slice (out.right, onAgainAt, in.size())), 0.0f) << stage.name;
    }
}

TEST (FxRack, ResultDoesNotDependOnTheHostBlockSize)
{
    const Stereo in = noise (samples (0.7), 0.3f);
    const FxSettings allOn = everyStageOn();
    FxSettings someOff = allOn;
    someOff.delayOn = someOff.reverbOn = someOff.crushOn = false;
    // Stages switch off and back on during the run, so fades and clears are also compared across
    // block sizes.
    const std::vector<Segment> timeline = { { samples (0.3), allOn }, { samples (0.1), someOff }, { in.size(), allOn } };

    auto renderInBlocks = [&] (int block) {
        ostra::FxRack rack;
        // Every run is prepared for 512 samples, so only the block size passed to render differs
        // between runs.
        rack.prepare (rate, 512, ostra::rackDefaults());
        return render (rack, in, timeline, block);
    };
    const Stereo reference = renderInBlocks (512);
    // The reference must lie well away from the input; otherwise, matching it would prove nothing.
    EXPECT_GT (largestDifference (reference.left, in.left, 0, in.size()), 0.05f);
    // Blocks of 1 and 37 split the signal at points that 512-sample blocks never do.
    for (int block : { 1, 64, 37, 4096 }) // 4096: longer than prepared, run in chunks
    {
        const Stereo out = renderInBlocks (block);
        // A tolerance of 1e-6 allows only float rounding differences between the block splittings.
        EXPECT_LE (largestDifference (out.left, reference.left, 0, in.size()), 1.0e-6f) << "block " << block;
        EXPECT_LE (largestDifference (out.right, reference.right, 0, in.size()), 1.0e-6f) << "block " << block;
    }
}

TEST (FxRack, OneChannelBufferGetsTheAverageOfBothOutputs)
{
    Stereo in = noise (samples (0.3), 0.3f);
    // Both input channels are equal, so the stereo and one-channel renders start from the same
    // signal.
    in.right = in.left;
    const FxSettings fx = everyStageOn();
    const Stereo stereo = renderRack (in, fx, rate, 256);

    ostra::FxRack rack;
    rack.prepare (rate, 256, ostra::rackDefaults());
    std::vector<float> mono = in.left;
    for (int start = 0; start < in.size(); start += 300) // longer than prepared: chunked
    {
        float* channel = mono.data() + start;
        // The view wraps the samples of `mono` in place through its channel pointer, so the rack
        // writes its result straight into the vector.
        juce::AudioBuffer<float> view (&channel, 1, std::min (300, in.size() - start));
        rack.process (view, fx);
    }
    for (int i = 0; i < in.size(); ++i)
        ASSERT_NEAR (mono[(size_t) i], (stereo.left[(size_t) i] + stereo.right[(size_t) i]) * 0.5f, 1.0e-6f) << i;
}

TEST (FxRack, RunawaySampleSilencesItsBlockAndClearsTheMemory)
{
    const int block = 512;
    FxSettings fx;
    fx.delayOn = true;
    fx.delaySync = false;
    fx.delayTime = 100.0f;
    fx.delayFeedback = 0.5f;
    fx.delayMix = 0.5f;

    Stereo in = tone (300.0, samples (0.5), 0.1f);
    const int spikeBlock = 3;
    // A single 1001 in the right channel at sample 100 of block 3, far beyond any normal level.
    in.right[(size_t) (spikeBlock * block + 100)] = 1001.0f;
    const Stereo out = renderRack (in, fx, rate, block);

    const int spikeStart = spikeBlock * block;
    // The whole block holding the spike is silenced on both channels, not just the spiked sample
    // or its channel.
    EXPECT_EQ (sig::peak (slice (out.left, spikeStart, spikeStart + block)), 0.0f);
    EXPECT_EQ (sig::peak (slice (out.right, spikeStart, spikeStart + block)), 0.0f);
    // 0.1/√2 ≈ 0.0707 is the RMS of the dry 0.1 sine at full level; the cleared delay line adds
    // nothing to this block.
    EXPECT_NEAR (sig::rms (slice (out.left, spikeStart + block, spikeStart + 2 * block)), 0.1f / std::sqrt (2.0f), 0.01f)
        << "the next block sounds again, dry only until new echoes arrive";
    EXPECT_LT (sig::peak (out.right), 1.0f) << "no echo of the spike";
    EXPECT_TRUE (sig::allFinite (out.left) && sig::allFinite (out.right));
}

namespace
{
// A float member of FxSettings with the lowest and highest values it may take, so a test can set
// any effect parameter through the member pointer.
struct ParameterRange
{
    const char* name;
    float FxSettings::*value;
    float lowest, highest;
};

const ParameterRange effectParameters[] = {
    { "crushBits", &FxSettings::crushBits, 1.0f, 16.0f },
    { "crushRate", &FxSettings::crushRate, 0.0f, 1.0f },
    { "crushMix", &FxSettings::crushMix, 0.0f, 1.0f },
    { "phaserRate", &FxSettings::phaserRate, 0.02f, 10.0f },
    { "phaserDepth", &FxSettings::phaserDepth, 0.0f, 1.0f },
    { "phaserFeedback", &FxSettings::phaserFeedback, 0.0f, 1.0f },
    { "phaserMix", &FxSettings::phaserMix, 0.0f, 1.0f },
    { "chorusRate", &FxSettings::chorusRate, 0.05f, 8.0f },
    { "chorusDepth", &FxSettings::chorusDepth, 0.0f, 1.0f },
    { "chorusFeedback", &FxSettings::chorusFeedback, 0.0f, 1.0f },
    { "chorusMix", &FxSettings::chorusMix, 0.0f, 1.0f },
    { "delayTime", &FxSettings::delayTime, 1.0f, 2000.0f },
    { "delayFeedback", &FxSettings::delayFeedback, 0.0f, 1.0f },
    { "delayTone", &FxSettings::delayTone, 0.0f, 1.0f },
    { "delayMix", &FxSettings::delayMix, 0.0f, 1.0f },
    { "reverbSize", &FxSettings::reverbSize, 0.0f, 1.0f },
    { "reverbDecay", &FxSettings::reverbDecay, 0.0f, 1.0f },
    { "reverbDamping", &FxSettings::reverbDamping, 0.0f, 1.0f },
    { "reverbPreDelay", &FxSettings::reverbPreDelay, 0.0f, 250.0f },
    { "reverbMix", &FxSettings::reverbMix, 0.0f, 1.0f },
    { "tapeWow", &FxSettings::tapeWow, 0.0f, 1.0f },
    { "tapeFlutter", &FxSettings::tapeFlutter, 0.0f, 1.0f },
    { "tapeAge", &FxSettings::tapeAge, 0.0f, 1.0f },
    { "tapeHiss", &FxSettings::tapeHiss, 0.0f, 1.0f },
    { "compAmount", &FxSettings::compAmount, 0.0f, 1.0f },
    { "compMix", &FxSettings::compMix, 0.0f, 1.0f },
};

// True only if both channels are free of NaN and infinity and both peaks stay under bound.
bool soundsFinite (const Stereo& out, float bound)
{
    return sig::allFinite (out.left) && sig::allFinite (out.right) && sig::peak (out.left) < bound
           && sig::peak (out.right) < bound;
}
} // namespace

TEST (FxRack, EveryParameterAtItsExtremesWithAllStagesOnStaysFinite)
{
    const Stereo in = noise (samples (0.25), 0.9f);
    // Each of the 26 parameters is set alone to each of its ends, with every other stage on at
    // working values, for 52 renders.
    for (const auto& p : effectParameters)
        for (float v : { p.lowest, p.highest })
        {
            FxSettings fx = everyStageOn();
            fx.*p.value = v;
            EXPECT_TRUE (soundsFinite (renderRack (in, fx), 10.0f)) << p.name << " = " << v;
        }

    // Everything at once, with the integer choices at their ends too, for longer.
    const Stereo longer = noise (samples (3.0), 0.9f);
    for (bool high : { false, true })
    {
        FxSettings fx = everyStageOn();
        for (const auto& p : effectParameters)
            fx.*p.value = high ? p.highest : p.lowest;
        // The non-float choices go to their ends too, since the table above cannot hold them.
        fx.chorusMode = high ? 3 : 0;
        fx.delayDivision = high ? 11 : 0;
        fx.tempo = high ? 400.0 : 20.0;
        fx.delayPingPong = high;
        EXPECT_TRUE (soundsFinite (renderRack (longer, fx), 10.0f)) << (high ? "all highest" : "all lowest");
    }
}

TEST (FxRack, NonFiniteSettingsLeaveNoNaNBehind)
{
    const Stereo in = noise (samples (0.5), 0.5f);
    for (float bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        FxSettings broken = everyStageOn();
        for (const auto& p : effectParameters)
            broken.*p.value = bad;
        // tempo is a double, so it gets the same bad value cast up.
        broken.tempo = (double) bad;

        ostra::FxRack rack;
        rack.prepare (rate, 512, ostra::rackDefaults());
        const Stereo during = render (rack, in, broken);
        EXPECT_TRUE (soundsFinite (during, 10.0f)) << bad;
        // The same rack carries on with sane settings, and this render must be finite and above
        // 0.05 RMS, so the rack must recover rather than stay muted.
        const Stereo after = render (rack, in, everyStageOn());
        EXPECT_TRUE (soundsFinite (after, 10.0f)) << bad;
        EXPECT_GT (sig::rms (after.left), 0.05f) << bad;
    }
}

TEST (FxRack, ProcessingNeverAllocates)
{
    ostra::FxRack rack;
    // 192 kHz together with a 2000 ms delay time asks for the longest delay memory, which prepare
    // must already have reserved.
    rack.prepare (192000.0, 512, ostra::rackDefaults());
    DriveStage drive;
    drive.prepare (192000.0, ostra::driveDefaults());
    FxSettings fx = everyStageOn();
    fx.driveOn = true;
    fx.delaySync = false;
    fx.delayTime = 2000.0f;

    // The 3000- and 5000-sample buffers exceed the prepared 512 and force chunking; the 700-sample
    // buffer has one channel and takes the mono path.
    juce::AudioBuffer<float> stereo (2, 3000), mono (1, 700), longBuffer (2, 5000);
    for (auto* b : { &stereo, &mono, &longBuffer })
        for (int c = 0; c < b->getNumChannels(); ++c)
            for (int i = 0; i < b->getNumSamples(); ++i)
                b->setSample (c, i, 0.3f * std::sin (0.01f * (float) i));

    // Allocations are counted from here until the scope ends; the preparation above falls outside
    // the count.
    alloccount::Scope scope;
    for (int pass = 0; pass < 20; ++pass)
    {
        drive.process (stereo.getArrayOfWritePointers(), stereo.getNumSamples(), fx);
        rack.process (stereo, fx);
        rack.process (mono, fx);
        rack.process (longBuffer, fx);
        fx.reverbOn = pass % 3 != 0; // switching and clearing must not allocate either
    }
    EXPECT_EQ (scope.count(), 0u);
}
