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
// real DC, rack, master and output stages without needing a sounding engine.
void leaveDcTail (OstraProcessor& p, float left, float right)
{
    p.dcLastIn[0] = p.dcLastIn[1] = 0.0f;
    p.dcLastOut[0] = left;
    p.dcLastOut[1] = right;
}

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
    alloccount::Scope scope;
    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    midi.ensureSize (1000);
    EXPECT_GE (scope.count(), 2u);
}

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
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 37) % 16384), n / 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0), n / 2);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + 12) % 24), n - 1);
        if (block % 97 == 0)
            p.keyboardState.noteOn (1, 72, 0.8f); // the editor's keyboard, merged on the audio thread
        if (block % 500 == 250)
            setPlain (p, "quality", block % 1000 == 250 ? 0.0f : 1.0f);

        alloccount::Scope scope;
        p.processBlock (buffer, midi);
        total += scope.count();
        return scope.count();
    };

    for (int n = 1; n <= 4096; ++n)
        ASSERT_EQ (run (n, n), 0u) << "block of " << n << " samples";
    EXPECT_EQ (run (10000, 1), 0u) << "block far beyond the prepared maximum";
    EXPECT_EQ (total, 0u);
}

TEST (BlockProcessing, ANoteInALongBlockStartsWhereTheHostPutIt)
{
    SKIP_IF_ENGINE_SILENT();
    for (float quality : { 0.0f, 1.0f })
    {
        OstraProcessor p;
        setPlain (p, "quality", quality);
        p.prepareToPlay (44100.0, 512);
        // 1,300 samples with a 512 maximum: pieces of 512, 512 and 276; the note
        // lands at 88 in the second piece.
        auto out = process (p, 1300, oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 600));

        SCOPED_TRACE (quality);
        EXPECT_EQ (out.getMagnitude (0, 0, 600), 0.0f);
        const long onset = sig::firstAbove (out.getReadPointer (0), 1300, 1.0e-6f);
        EXPECT_GE (onset, 600);
        EXPECT_LT (onset, 640);
        EXPECT_GT (out.getMagnitude (0, 600, 700), 1.0e-3f);
    }
}

TEST (BlockProcessing, SplitPiecesWriteWhereAnUnsplitBlockWould)
{
    OstraProcessor split, whole;
    split.prepareToPlay (44100.0, 512);
    whole.prepareToPlay (44100.0, 2048);
    leaveDcTail (split, 0.8f, -0.4f);
    leaveDcTail (whole, 0.8f, -0.4f);

    const auto a = process (split, 1300);
    const auto b = process (whole, 1300);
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
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 600);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 1299);
    process (p, 1300, midi);
    EXPECT_FLOAT_EQ (p.engine.pitchBend, 1.0f);
    EXPECT_FLOAT_EQ (p.engine.modWheel, 1.0f);

    midi.clear();
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 1300); // past the host block
    process (p, 1300, midi);
    EXPECT_FLOAT_EQ (p.engine.pitchBend, 1.0f);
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
        EXPECT_EQ (p.voiceSettings.bpm, c.expectedBpm);
        EXPECT_EQ (p.fxSettings.tempo, c.expectedBpm);
        EXPECT_EQ (p.engine.settings.bpm, c.expectedBpm);
    }

    // With no play head at all, the same 120 BPM.
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    process (p, 64);
    EXPECT_EQ (p.voiceSettings.bpm, 120.0);
    EXPECT_FALSE (p.voiceSettings.isPlaying);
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
    EXPECT_EQ (p.voiceSettings.ppqPosition, 8.5);
    EXPECT_TRUE (p.voiceSettings.isPlaying);

    for (double bad : { nanValue, infValue, -infValue })
    {
        head.ppq = bad;
        process (p, 128);
        EXPECT_EQ (p.voiceSettings.ppqPosition, 8.5);
    }
    head.ppq = {};
    process (p, 128);
    EXPECT_EQ (p.voiceSettings.ppqPosition, 8.5);

    head.ppq = 9.0;
    process (p, 128);
    EXPECT_EQ (p.voiceSettings.ppqPosition, 9.0);
}

TEST (BlockProcessing, PitchWheelSpansMinusOneToPlusOne)
{
    struct Case
    {
        int lsb, msb;
        float bend;
    };
    const Case cases[] = { { 0x7F, 0x7F, 1.0f }, { 0x00, 0x00, -1.0f }, { 0x00, 0x40, 0.0f }, { 0x7F, 0x5F, (8191.0f - 4096.0f) / 8191.0f } };
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    for (const auto& c : cases)
    {
        process (p, 64, oneEvent (juce::MidiMessage ((juce::uint8) 0xE3, (juce::uint8) c.lsb, (juce::uint8) c.msb), 10));
        EXPECT_FLOAT_EQ (p.engine.pitchBend, c.bend) << c.lsb << " " << c.msb;
    }
}

TEST (BlockProcessing, ControllersAndPressureReachTheEngine)
{
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);

    process (p, 64, oneEvent (juce::MidiMessage::controllerEvent (5, 64, 100), 3));
    EXPECT_TRUE (p.engine.sustainPedal);
    process (p, 64, oneEvent (juce::MidiMessage::controllerEvent (1, 64, 63), 3));
    EXPECT_FALSE (p.engine.sustainPedal);

    process (p, 64, oneEvent (juce::MidiMessage::controllerEvent (2, 1, 127), 0));
    EXPECT_FLOAT_EQ (p.engine.modWheel, 1.0f);
    process (p, 64, oneEvent (juce::MidiMessage::controllerEvent (2, 7, 0), 0)); // other controllers are ignored
    EXPECT_FLOAT_EQ (p.engine.modWheel, 1.0f);

    process (p, 64, oneEvent (juce::MidiMessage::channelPressureChange (1, 127), 0));
    EXPECT_FLOAT_EQ (p.engine.aftertouch, 1.0f);
    process (p, 64, oneEvent (juce::MidiMessage::aftertouchChange (1, 60, 0), 0)); // poly pressure: d2
    EXPECT_FLOAT_EQ (p.engine.aftertouch, 0.0f);
    process (p, 64, oneEvent (juce::MidiMessage::aftertouchChange (1, 127, 64), 0));
    EXPECT_NEAR (p.engine.aftertouch, 64.0f / 127.0f, 1.0e-6f);
}

TEST (BlockProcessing, AllNotesOffSilencesHeldNotes)
{
    SKIP_IF_ENGINE_SILENT();
    for (int controller : { 120, 123 })
    {
        OstraProcessor p;
        p.prepareToPlay (44100.0, 512);
        process (p, 512, oneEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0));
        const float held = peakOf (process (p, 512));
        ASSERT_GT (held, 0.0f);
        process (p, 512, oneEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0));
        float later = 0.0f;
        for (int i = 0; i < 200; ++i) // up to 2.3 s for the release to end
            later = peakOf (process (p, 512));
        EXPECT_LT (later, held * 0.001f) << "controller " << controller;
    }
}

TEST (BlockProcessing, QualityChangeMovesTheEngineAndKeepsTheDcBlocker)
{
    OstraProcessor switched, steady;
    for (auto* p : { &switched, &steady })
    {
        p->prepareToPlay (48000.0, 256);
        leaveDcTail (*p, 0.5f, 0.5f);
    }
    EXPECT_EQ (switched.engine.sampleRate, 96000.0);

    setPlain (switched, "quality", 0.0f);
    const auto a = process (switched, 256);
    const auto b = process (steady, 256);
    EXPECT_EQ (switched.engine.sampleRate, 48000.0);
    EXPECT_EQ (steady.engine.sampleRate, 96000.0);
    ASSERT_GT (peakOf (b), 0.4f);
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (a.getSample (0, i), b.getSample (0, i));

    setPlain (switched, "quality", 1.0f);
    process (switched, 16);
    EXPECT_EQ (switched.engine.sampleRate, 96000.0);
}

TEST (BlockProcessing, QualityChangeSilencesAHeldChordAndTheNextNotePlays)
{
    SKIP_IF_ENGINE_SILENT();
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::MidiBuffer chord;
    for (int key : { 60, 64, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    process (p, 512, chord);
    const float before = sig::rms (process (p, 512).getReadPointer (0), 512);
    ASSERT_GT (before, 0.0f);

    setPlain (p, "quality", 0.0f);
    process (p, 512);
    const float after = sig::rms (process (p, 512).getReadPointer (0), 512);
    EXPECT_LT (after, before * 0.03f);

    const auto next = process (p, 2048, oneEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0));
    EXPECT_GT (peakOf (next), before * 0.1f);
}

TEST (BlockProcessing, MasterAtItsFloorIsExactSilence)
{
    OstraProcessor p;
    setPlain (p, "master", -48.0f);
    p.prepareToPlay (44100.0, 512);
    leaveDcTail (p, 0.9f, 0.9f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    for (int i = 0; i < 10; ++i)
    {
        const auto out = process (p, 512, midi);
        midi.clear();
        ASSERT_EQ (peakOf (out), 0.0f) << "block " << i;
    }
    EXPECT_EQ (p.peakLevel.load(), 0.0f);
}

TEST (BlockProcessing, MasterRampsUpOverFiftyMilliseconds)
{
    OstraProcessor p;
    setPlain (p, "master", -48.0f);
    p.prepareToPlay (44100.0, 4096);
    setPlain (p, "master", 0.0f);
    p.masterGain.setCurrentAndTargetValue (0.0f);
    // A tail of known shape: the DC blocker's decay from a stored output of 1.
    leaveDcTail (p, 1.0f, 1.0f);
    const auto out = process (p, 4096);

    const float c = (float) (1.0 - 16.0 * juce::MathConstants<double>::pi / 44100.0);
    auto gainAt = [&] (int i) { return out.getSample (0, i) / std::pow (c, (float) (i + 1)); };
    EXPECT_NEAR (gainAt (0), 1.0f / 2205.0f, 1.0e-4f);
    EXPECT_NEAR (gainAt (1102), 0.5f, 2.0e-3f);
    EXPECT_NEAR (gainAt (2204), 1.0f, 2.0e-3f);
    EXPECT_NEAR (gainAt (3000), 1.0f, 2.0e-3f);
}

TEST (BlockProcessing, PeakMeterFallsToNinetyPercentPerSilentBlock)
{
    OstraProcessor p;
    p.prepareToPlay (44100.0, 256);
    p.peakLevel = 1.0f;
    process (p, 256);
    EXPECT_FLOAT_EQ (p.peakLevel.load(), 0.9f);
    process (p, 17);
    EXPECT_FLOAT_EQ (p.peakLevel.load(), 0.81f);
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
        leaveDcTail (*p, 0.8f, 0.2f);
    }
    const auto s = process (stereo, 512);
    const auto m = process (mono, 512, {}, 1);
    ASSERT_GT (peakOf (m), 0.4f);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (m.getSample (0, i), 0.5f * (s.getSample (0, i) + s.getSample (1, i)));
}

TEST (BlockProcessing, EmptyBlockOnlyClearsAndEventsOutsideTheBlockAreClamped)
{
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    p.processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());

    // Unsplit: an event past the end of the block applies at its end.
    process (p, 64, oneEvent (juce::MidiMessage::pitchWheel (1, 0), 500));
    EXPECT_FLOAT_EQ (p.engine.pitchBend, -1.0f);
}

TEST (BlockProcessing, NonFiniteDcMemoryCostsOneSilentBlockThenSoundReturns)
{
    OstraProcessor p;
    p.prepareToPlay (44100.0, 512);
    p.dcLastIn[0] = std::numeric_limits<float>::quiet_NaN();
    p.dcLastOut[1] = std::numeric_limits<float>::infinity();

    const auto poisoned = process (p, 512);
    EXPECT_TRUE (sig::allFinite (poisoned.getReadPointer (0), 512));
    EXPECT_TRUE (sig::allFinite (poisoned.getReadPointer (1), 512));
    for (float v : { p.dcLastIn[0], p.dcLastIn[1], p.dcLastOut[0], p.dcLastOut[1] })
        EXPECT_TRUE (std::isfinite (v));

    leaveDcTail (p, 0.5f, 0.5f);
    EXPECT_GT (peakOf (process (p, 512)), 0.4f);

    if (testkit::engineSounds())
    {
        const auto note = process (p, 4096, oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0));
        EXPECT_GT (sig::rms (note.getReadPointer (0) + 2048, 2048), 1.0e-3f);
    }
}

TEST (BlockProcessing, OddHostRatesAndBlockSizesAreSafe)
{
    OstraProcessor p;
    p.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ (p.hostRate, 44100.0);
    EXPECT_EQ (p.maxBlock, 1);
    auto out = process (p, 100, oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 50));
    EXPECT_TRUE (sig::allFinite (out.getReadPointer (0), 100));

    p.prepareToPlay (-1.0, 1 << 30); // a host asking for a gigantic block gets the split path
    EXPECT_EQ (p.hostRate, 44100.0);
    EXPECT_EQ (p.maxBlock, OstraProcessor::maxPreparedBlock);
    EXPECT_EQ (p.workBuffer.getNumSamples(), OstraProcessor::maxPreparedBlock);
}
