/*
 * Tests that processBlock does the same work whatever block sizes the host sends, and that host
 * input is cleaned before the engine reads it. Every test makes its own processor and calls
 * prepareToPlay before any processing. Blocks longer than the prepared maximum are cut into
 * pieces; the tests check that these pieces allocate nothing, match an uncut render sample for
 * sample, keep each MIDI event at its host position, and drop events outside the block. Several
 * tests make sound without a note by seeding the DC blocker's memory with leaveDcTail, so the
 * output depends on the render path alone and not on the voices.
 */
#include "ProcessorTestKit.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <limits>

using testkit::peakOf;
using testkit::process;
using testkit::setPlain;

namespace
{
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
constexpr double infValue = std::numeric_limits<double>::infinity();

// A decaying tail left in the DC blocker's memory: a signal that runs through the
// whole render path without a note.
void leaveDcTail (OstraProcessor& p, float left, float right)
{
    // Both stored inputs are zeroed so the tail comes only from the stored outputs, which makes
    // two processors seeded with the same values start from the same state.
    p.getRenderPath().dcLastIn[0] = p.getRenderPath().dcLastIn[1] = 0.0f;
    p.getRenderPath().dcLastOut[0] = left;
    p.getRenderPath().dcLastOut[1] = right;
}

// Builds a buffer holding one message at a given sample position, so a note can be placed inside a
// block rather than at its start.
juce::MidiBuffer oneEvent (const juce::MidiMessage& m, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (m, position);
    return midi;
}
} // namespace

TEST (BlockProcessing, AllocationCounterSeesJuceContainers)
{
    // JUCE's buffers allocate through malloc, not operator new: the counter must
    // see them, or the test below would prove nothing.
    if (! alloccount::countsMalloc())
        GTEST_SKIP() << "sanitizer build: only operator new is counted";
    // The scope counts allocations made while it lives. Building an audio buffer and reserving
    // MIDI space must each register, so the count is at least two.
    alloccount::Scope scope;
    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    midi.ensureSize (1000);
    EXPECT_GE (scope.count(), 2u);
}

// Prepared once at 512 samples, the processor then gets every block length from 1 to 4096 and one
// of 10000. Each block carries a note-on, a pitch wheel move, a sustain pedal change and a
// note-off, so the voice and controller paths all run in every block.
TEST (BlockProcessing, AllocatesNothingForAnyBlockSizeAfterActivation)
{
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 10000);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    size_t total = 0;
    auto run = [&] (int n, int block)
    {
        // The last argument keeps the 10000-sample allocation, so resizing the buffer here never
        // reallocates.
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);
        // Multiplying by 37 and taking the result modulo 16384 spreads the pitch wheel values over
        // the whole 14-bit range across blocks.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 37) % 16384), n / 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0), n / 2);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + 12) % 24), n - 1);
        if (block % 97 == 0)
            p.getKeyboardState().noteOn (1, 72, 0.8f); // the editor's keyboard, merged on the audio thread
        // At blocks 250, 1250, 2250 and so on the quality is set to 0; at 750, 1750 and so on it
        // is set to 1. Switching the engine rate inside processBlock is therefore covered as well.
        if (block % 500 == 250)
            setPlain (p, "quality", block % 1000 == 250 ? 0.0f : 1.0f);

        // The scope opens after the events are added, so only processBlock's own allocations are
        // counted.
        alloccount::Scope scope;
        p.processBlock (buffer, midi);
        total += scope.count();
        return scope.count();
    };

    for (int n = 1; n <= 4096; ++n)
        ASSERT_EQ (run (n, n), 0u) << "block of " << n << " samples";
    // 10000 samples exceeds the prepared 512, so this block goes through the split path.
    EXPECT_EQ (run (10000, 1), 0u) << "block far beyond the prepared maximum";
    EXPECT_EQ (total, 0u);
}

TEST (BlockProcessing, ANoteInALongBlockStartsWhereTheHostPutIt)
{
    for (float quality : { 0.0f, 1.0f })
    {
        OstraProcessor p;
        setPlain (p, "quality", quality);
        p.prepareToPlay (44100.0, 512);
        // 1,300 samples with a 512 maximum: pieces of 512, 512 and 276; the note
        // lands at 88 in the second piece.
        auto out = process (p, 1300, oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 600));

        SCOPED_TRACE (quality);
        // Nothing may sound before the event's sample, neither in the first piece nor in the part
        // of the second piece before sample 88.
        EXPECT_EQ (out.getMagnitude (0, 0, 600), 0.0f);
        const long onset = sig::firstAbove (out.getReadPointer (0), 1300, 1.0e-6f);
        EXPECT_GE (onset, 600);
        // The first sample above 1e-6 must fall within 40 samples after 600 at both quality
        // settings.
        EXPECT_LT (onset, 640);
        EXPECT_GT (out.getMagnitude (0, 600, 700), 1.0e-3f);
    }
}

TEST (BlockProcessing, SplitPiecesWriteWhereAnUnsplitBlockWould)
{
    OstraProcessor split, whole;
    // split is prepared at 512 and cuts 1300 samples into pieces, while whole is prepared at 2048
    // and renders them in one pass.
    split.prepareToPlay (44100.0, 512);
    whole.prepareToPlay (44100.0, 2048);
    leaveDcTail (split, 0.8f, -0.4f);
    leaveDcTail (whole, 0.8f, -0.4f);

    const auto a = process (split, 1300);
    const auto b = process (whole, 1300);
    // Without real signal the two outputs would both be zero and would match trivially.
    ASSERT_GT (peakOf (b), 0.1f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1300; ++i)
            ASSERT_FLOAT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (BlockProcessing, SplitPathKeepsEventsOfTheBlockAndDropsOthers)
{
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);

    juce::MidiBuffer midi;
    // 16383 is the top of the pitch wheel's range and gives a bend of 1.0. This event lands in the
    // second piece and the CC1 event at 1299 lands in the third, yet both must still reach the
    // engine.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 600);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 1299);
    process (p, 1300, midi);
    EXPECT_FLOAT_EQ (p.getRenderPath().engine.pitchBend, 1.0f);
    EXPECT_FLOAT_EQ (p.getRenderPath().engine.modWheel, 1.0f);

    midi.clear();
    // Position 1300 lies outside a 1300-sample block, so the event is dropped; had it been
    // applied, the bend would have moved to the bottom of its range.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 1300); // past the host block
    process (p, 1300, midi);
    EXPECT_FLOAT_EQ (p.getRenderPath().engine.pitchBend, 1.0f);
}

TEST (BlockProcessing, PlayHeadTempoAndPosition)
{
    struct Case
    {
        const char* name;
        bool provide;
        juce::Optional<double> bpm;
        double expectedBpm;
    };
    // 120 BPM is the fallback when there is no position, no tempo, or a NaN, infinite, negative or
    // zero tempo. Finite positive tempos are clamped to the range 20 to 400.
    const Case cases[] = {
        { "no play head position", false, {}, 120.0 },
        { "no tempo", true, {}, 120.0 },
        { "host tempo", true, 97.5, 97.5 },
        { "slow tempo clamped", true, 10.0, 20.0 },
        { "fast tempo clamped", true, 1000.0, 400.0 },
        { "NaN tempo", true, nanValue, 120.0 },
        { "infinite tempo", true, infValue, 120.0 },
        { "negative tempo", true, -90.0, 120.0 },
        { "zero tempo", true, 0.0, 120.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OstraProcessor p;
        testkit::FakePlayHead head;
        head.provide = c.provide;
        head.bpm = c.bpm;
        p.setPlayHead (&head);
        p.prepareToPlay (44100.0, 512);
        process (p, 256);
        // The same tempo must reach the transport, the effect settings and the voice engine's
        // settings.
        EXPECT_EQ (p.getTransport().bpm, c.expectedBpm);
        EXPECT_EQ (p.getRenderPath().effectSettings().tempo, c.expectedBpm);
        EXPECT_EQ (p.getRenderPath().engine.settings.bpm, c.expectedBpm);
    }

    // With no play head at all, the same 120 BPM.
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    process (p, 64);
    EXPECT_EQ (p.getTransport().bpm, 120.0);
    // Without a play head the transport also reports that it is not playing.
    EXPECT_FALSE (p.getTransport().isPlaying);
}

TEST (BlockProcessing, ANonFinitePositionKeepsThePreviousOne)
{
    OstraProcessor p;
    testkit::FakePlayHead head;
    head.bpm = 120.0;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 512);

    head.ppq = 8.5;
    process (p, 128);
    EXPECT_EQ (p.getTransport().ppqPosition, 8.5);
    EXPECT_TRUE (p.getTransport().isPlaying);

    for (double bad : { nanValue, infValue, -infValue })
    {
        head.ppq = bad;
        process (p, 128);
        EXPECT_EQ (p.getTransport().ppqPosition, 8.5);
    }
    // Assigning an empty optional makes the head offer no position at all; the last finite
    // position of 8.5 still stands.
    head.ppq = {};
    process (p, 128);
    EXPECT_EQ (p.getTransport().ppqPosition, 8.5);

    head.ppq = 9.0;
    process (p, 128);
    EXPECT_EQ (p.getTransport().ppqPosition, 9.0);
}

TEST (BlockProcessing, QualityAndMasterParametersReachTheRenderPath)
{
    OstraProcessor p;
    p.prepareToPlay (48000.0, 256);
    // The default High quality runs the engine at twice the host rate, so 48000 Hz becomes 96000
    // Hz.
    EXPECT_EQ (p.getRenderPath().engine.sampleRate, 96000.0);
    leaveDcTail (p, 0.5f, 0.5f);
    setPlain (p, "quality", 0.0f);
    EXPECT_GT (peakOf (process (p, 256)), 0.1f);
    // The quality change takes effect in the next processBlock call, with no new prepareToPlay
    // needed.
    EXPECT_EQ (p.getRenderPath().engine.sampleRate, 48000.0);

    // At its floor the master is exact silence, from the parameter's value at activation on.
    setPlain (p, "master", -48.0f);
    // The test prepares again so that the master level is read at activation, already at its -48
    // dB floor.
    p.prepareToPlay (48000.0, 256);
    leaveDcTail (p, 0.9f, 0.9f);
    // Even with a full-velocity note and a 0.9 tail, the peak must be exactly zero.
    EXPECT_EQ (peakOf (process (p, 256, oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0))), 0.0f);
}

TEST (BlockProcessing, MonoOutputGetsTheAverageOfLeftAndRight)
{
    OstraProcessor stereo, mono;
    auto layout = mono.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));

    for (auto* p : { &stereo, &mono })
    {
        p->prepareToPlay (44100.0, 512);
        // Both processors start from the same 0.8/0.2 tail, whose average is 0.5, so the mono peak
        // must exceed 0.4.
        leaveDcTail (*p, 0.8f, 0.2f);
    }
    const auto s = process (stereo, 512);
    const auto m = process (mono, 512, {}, 1);
    ASSERT_GT (peakOf (m), 0.4f);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (m.getSample (0, i), 0.5f * (s.getSample (0, i) + s.getSample (1, i)));
}

TEST (BlockProcessing, OddHostRatesAndBlockSizesAreSafe)
{
    OstraProcessor p;
    p.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 0);
    // A NaN rate falls back to 44100 Hz and a zero block size becomes a maximum of one sample. The
    // 100-sample block that follows exceeds that maximum and is split.
    EXPECT_EQ (p.getRenderPath().getHostRate(), 44100.0);
    EXPECT_EQ (p.getRenderPath().getMaxBlock(), 1);
    auto out = process (p, 100, oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 50));
    EXPECT_TRUE (sig::allFinite (out.getReadPointer (0), 100));

    p.prepareToPlay (-1.0, 1 << 30); // a host asking for a gigantic block gets the split path
    EXPECT_EQ (p.getRenderPath().getHostRate(), 44100.0);
    // The prepared maximum is capped at maxPreparedBlock, so longer host blocks go through the
    // split path.
    EXPECT_EQ (p.getRenderPath().getMaxBlock(), ostra::RenderPath::maxPreparedBlock);
}
