/*
 * Checks when steps and note-offs fall: free-running from the first note, with swing and gate,
 * locked to a playing host's beat position and after the host jumps back or stops, and that
 * processing allocates nothing and survives odd host and setting values. Most cases repeat over
 * several block sizes and must give the same sample times at each. At 120 BPM and 44.1 kHz a beat
 * is 22050 samples and the default quarter-beat step 5512.5, with times rounded down: 100 + 5512.5
 * = 5612.5 gives 5612.
 */
#include "ArpeggiatorHarness.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <malloc.h>

using namespace arptest;

namespace
{
// 333 divides neither the step length nor the other sizes, so steps land at varied offsets inside
// blocks.
const int blockSizes[] = { 1, 64, 512, 333 };

std::vector<int64_t> firstSteps (const std::vector<Event>& events, size_t n)
{
    auto times = stepTimes (events);
    times.resize (std::min (n, times.size()));
    return times;
}

Script heldNoteAt100 (int blockSize)
{
    Script s;
    // The note-off at 40000 falls inside the 44100-sample run, so each run also shows the pattern
    // stopping.
    s.input = { on (100, 60), off (40000, 60) };
    s.length = 44100;
    s.blockSize = blockSize;
    return s;
}
} // namespace

TEST (ArpeggiatorTiming, FreeRunningStepsStartAtTheNoteAndIgnoreTheBlockSize)
{
    const auto reference = run (heldNoteAt100 (512));
    EXPECT_EQ (firstSteps (reference, 4), (std::vector<int64_t> { 100, 5612, 11125, 16637 }));

    for (const int blockSize : blockSizes)
    {
        SCOPED_TRACE (blockSize);
        // The whole event list, note-offs included, must match the 512-sample run.
        EXPECT_EQ (run (heldNoteAt100 (blockSize)), reference);
    }
}

TEST (ArpeggiatorTiming, SwingDelaysOnlyTheOddSteps)
{
    struct Case
    {
        // Step 1 at swing 1 is 5612.5 + 2756.25 = 8368.75, giving 8368; steps 0 and 2 stay at 100
        // and 11125 at every swing.
        float swing;
        std::vector<int64_t> steps;
    };
    // W = swing x half a step: 2,756.25 samples at swing 1, 1,378.125 at 0.5.
    const Case cases[] = {
        { 0.0f, { 100, 5612, 11125, 16637 } },
        { 0.5f, { 100, 6990, 11125, 18015 } },
        { 1.0f, { 100, 8368, 11125, 19393 } },
    };

    for (const auto& c : cases)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << "swing " << c.swing << " block " << blockSize);
            auto script = heldNoteAt100 (blockSize);
            script.settings.swing = c.swing;
            EXPECT_EQ (firstSteps (run (script), 4), c.steps);
        }
    }
}

TEST (ArpeggiatorTiming, GateSetsTheNoteLengthWithAFloorOfEightSamples)
{
    struct Case
    {
        float gate;
        double stepBeats, bpm, sampleRate;
        int64_t length;
    };
    // 0.6 × 5512.5 = 3307.5 gives 3307 and gate 0 rises to 2 % of 5512.5, 110.25, giving 110; at
    // 400 BPM and 8 kHz a beat is 1200 samples, a 1/8-beat step 150, and 2 % of that 3, raised to
    // 8.
    const Case cases[] = {
        { 0.6f, 0.25, 120.0, 44100.0, 3307 },
        { 1.0f, 0.25, 120.0, 44100.0, 5512 },
        { 0.0f, 0.25, 120.0, 44100.0, 110 }, // below the 2 % floor
        { 0.02f, 0.125, 400.0, 8000.0, 8 },  // 3 samples by the gate alone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "gate " << c.gate << " at " << c.sampleRate);
        auto script = heldNoteAt100 (64);
        script.sampleRate = c.sampleRate;
        script.settings.gate = c.gate;
        script.settings.stepBeats = c.stepBeats;
        // The host is stopped, so only its tempo counts; c is captured by reference and outlives
        // the run that uses it.
        script.transport = [&c] (int64_t) { return arptest::Transport { false, 0.0, c.bpm }; };

        const auto events = run (script);
        const auto ons = noteOns (events);
        ASSERT_FALSE (ons.empty());
        // With one key held, the first note-off belongs to the first note-on.
        const auto offIt = std::find_if (events.begin(), events.end(), [] (const Event& e) { return e.isNoteOff(); });
        ASSERT_NE (offIt, events.end());
        EXPECT_EQ (offIt->time - ons.front().time, c.length);
    }
}

TEST (ArpeggiatorTiming, LockedToAPlayingHostStepsFollowItsBeatPosition)
{
    struct Case
    {
        double bpm;
        int64_t notePosition;
        std::vector<int64_t> steps;
    };
    // The host starts at beat 3.875, an eighth of a beat before the grid step at 4.
    const Case cases[] = {
        { 120.0, 0, { 2756, 8268, 13781, 19293 } },
        { 100.0, 0, { 3307, 9922, 16537, 23152 } },
        { 120.0, 3859, { 3859, 8268, 13781, 19293 } }, // 20 % of a step late: starts at once
        { 120.0, 4962, { 8268, 13781, 19293, 24806 } }, // 40 % late: waits for the next step
    };

    for (const auto& c : cases)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << c.bpm << " BPM, note at " << c.notePosition << ", block " << blockSize);
            Script script;
            // No note-off: the key is held through all 30000 samples.
            script.input = { on (c.notePosition, 60) };
            script.length = 30000;
            script.blockSize = blockSize;
            script.transport = playingFrom (3.875, c.bpm);
            EXPECT_EQ (firstSteps (run (script), 4), c.steps);
        }
    }
}

TEST (ArpeggiatorTiming, AfterAJumpBackOrAStopTheGridRunsOnWithoutAGap)
{
    constexpr double samplesPerBeat = 22050.0;
    // 11264 is 22 × 512 and 176 × 64.
    constexpr int64_t change = 11264; // a block boundary at every block size tried
    struct Case
    {
        const char* name;
        std::function<arptest::Transport (int64_t)> transport;
        std::vector<int64_t> steps;
    };
    const Case cases[] = {
        { "the host jumps back from beat 8.5 to beat 4: the steps there play again",
          [] (int64_t start) {
              // The host stands at beat 8 at sample 0 and, from the change, at exactly beat 4, so
              // a step is due at the change and later ones follow 5512.5 samples apart.
              return arptest::Transport { true, start < change ? 8.0 + start / samplesPerBeat : 4.0 + (start - change) / samplesPerBeat };
          },
          { 0, 5512, 11025, change, change + 5512, change + 11025, change + 16537, change + 22050 } },
        { "the host stops deep into a song (bar 65): the next step comes one step later",
          [] (int64_t start) {
              // The host stops at sample 22528 and stays at 256 + 22528 / 22050 beats; the steps
              // keep their spacing through the stop, 27562.5 giving 27562 and then 33075.
              return arptest::Transport { start < 2 * change, 256.0 + std::min (start, 2 * change) / samplesPerBeat };
          },
          { 0, 5512, 11025, 16537, 22050, 27562, 33075 } },
    };

    for (const auto& c : cases)
    {
        for (const int blockSize : { 1, 64, 512 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", block " << blockSize);
            Script script;
            script.input = { on (0, 60), on (0, 64) };
            script.length = 35000;
            script.blockSize = blockSize;
            script.transport = c.transport;
            EXPECT_EQ (stepTimes (run (script)), c.steps);
        }
    }
}

TEST (ArpeggiatorTiming, ProcessingAllocatesNothing)
{
    Arpeggiator arp;
    arp.prepare (44100.0);

    auto settings = arpOn();
    // With 32 keys from 30 to 61 over four octaves, a step is 32 notes; full gate and swing keep
    // notes overlapping while keys are pressed, latched from block 101, released at block 200 and
    // the arp switched off at block 300.
    settings.mode = 5; // chord: the most events per step
    settings.octaves = 4;
    settings.stepBeats = 0.125;
    settings.gate = 1.0f;
    settings.swing = 1.0f;

    juce::MidiBuffer midi;
    // Reserved up front so events the arpeggiator writes fit without regrowth; bufferMoved turns
    // true if the storage ever moves.
    midi.ensureSize (32768);
    size_t allocations = 0;
    size_t heapGrowth = 0;
    bool bufferMoved = false;

    for (int block = 0; block < 400; ++block)
    {
        midi.clear();

        if (block == 10)
            for (int key = 30; key < 62; ++key)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), key);

        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 7);

        settings.on = block < 300;
        settings.latch = block > 100;

        if (block == 200)
            for (int key = 30; key < 62; ++key)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), 100);

        const bool playing = block > 50 && block < 250;
        // The host position falls back at block 151 from 7.5 to 0.05 beats, a jump back while
        // playing.
        const double ppq = block > 150 ? (block - 150) * 0.05 : block * 0.05;
        const auto* storage = midi.data.begin();
        // uordblks is the heap bytes in use, read just before and after the call.
        const auto heapBefore = mallinfo2().uordblks;
        {
            alloccount::Scope scope;
            // Block lengths alternate between 256 and 257 samples, so steps fall at shifting
            // offsets within blocks.
            arp.process (midi, block % 2 == 0 ? 256 : 257, settings, 140.0, playing, ppq);
            allocations += scope.count();
        }
        heapGrowth += mallinfo2().uordblks - heapBefore;
        bufferMoved = bufferMoved || midi.data.begin() != storage;
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (heapGrowth, 0u); // JUCE's containers allocate with malloc, which the counter does not see
    EXPECT_FALSE (bufferMoved);
}

TEST (ArpeggiatorTiming, OddHostValuesGiveSafeDefaults)
{
    struct Case
    {
        const char* name;
        double bpm, ppq;
        int numSamples;
    };
    const Case cases[] = {
        { "no tempo", std::numeric_limits<double>::quiet_NaN(), 0.0, 512 },
        { "absurd tempo", 1.0e12, 0.0, 512 },
        { "zero tempo", 0.0, 0.0, 512 },
        { "infinite position", 120.0, std::numeric_limits<double>::infinity(), 512 },
        { "far position", 120.0, 1.0e300, 512 },
        { "empty block", 120.0, 0.0, 0 },
        { "negative block", 120.0, 0.0, -5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const bool playing : { false, true })
        {
            Arpeggiator arp;
            arp.prepare (44100.0);
            auto settings = arpOn();
            // The settings are broken as well: a NaN step length and an infinite gate, alongside
            // each case's tempo, position and block size.
            settings.stepBeats = std::numeric_limits<double>::quiet_NaN();
            settings.gate = std::numeric_limits<float>::infinity();
            int noteOnCount = 0;

            for (int block = 0; block < 200; ++block)
            {
                // A fresh buffer each block, since allocation is not measured in this test.
                juce::MidiBuffer midi;
                // Sample 600 lies past the end of every block size here, and the note must still
                // be played.
                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 600); // past the block's end
                arp.process (midi, c.numSamples, settings, c.bpm, playing, c.ppq);

                for (const auto m : midi)
                    noteOnCount += m.getMessage().isNoteOn() ? 1 : 0;
            }

            // The published lane must be -1, idle, or an index into the 16 steps.
            const auto lane = arp.currentStep.load();
            EXPECT_TRUE (lane >= -1 && lane < 16);
            // Empty and negative blocks cover no time, so only the lane check applies to them.
            if (c.numSamples > 0)
            {
                EXPECT_GT (noteOnCount, 0) << "playing " << playing;
            }
        }
    }
}
