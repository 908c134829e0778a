/*
 * Checks what the arpeggiator plays: each mode's note order across octaves, step velocities, lane
 * rests and wrapping, latch, switching on and off, the held-key limit, and messages that are not
 * notes. Each test builds a Script, runs it through the harness and compares note-on times and
 * keys. With a stopped host at 120 BPM and 44.1 kHz the default step is 5512.5 samples, rounded
 * down, so steps from a note at 100 fall at 100, 5612, 11125, 16637 and so on.
 */
#include "ArpeggiatorHarness.h"

#include <gtest/gtest.h>

using namespace arptest;

namespace
{
using Steps = std::vector<std::vector<int>>;

// Key numbers: C is 60, and D, E and G sit 2, 4 and 7 above it.
constexpr int C = 60, D = 62, E = 64, G = 67;

// Keeps at most n steps, fewer if the run produced fewer, so a short run fails the comparison
// instead of reading past the end.
Steps firstStepKeys (const std::vector<Event>& events, size_t n)
{
    auto keys = stepKeys (events);
    keys.resize (std::min (n, keys.size()));
    return keys;
}

// Keys pressed together at sample 100 (in the given order) and held for two seconds.
Script chordHeld (std::vector<int> keys, int mode, int octaves)
{
    // No note-offs: the keys stay down for all 88200 samples, two seconds at 44.1 kHz.
    Script s;
    s.settings.mode = mode;
    s.settings.octaves = octaves;
    for (const int key : keys)
        s.input.push_back (on (100, key));
    s.length = 88200;
    return s;
}
} // namespace

TEST (ArpeggiatorPattern, ModesPlayTheHeldNotesInTheirOrderAcrossOctaves)
{
    // The enumerators take the mode numbers 0 to 5 in order, so chord is mode 5, as other tests
    // set directly.
    enum { up, down, upDown, random, asPlayed, chord };
    struct Case
    {
        const char* name;
        int mode, octaves;
        std::vector<int> keys; // in the order pressed
        Steps steps;
    };
    // Each list runs one step into the next cycle to show where the pattern wraps; in the last
    // case 120 + 12 = 132 is past 127, so the upper-octave step plays only 112.
    const Case cases[] = {
        { "up", up, 1, { G, C, E }, { { C }, { E }, { G }, { C } } },
        { "down", down, 1, { G, C, E }, { { G }, { E }, { C }, { G } } },
        { "up-down does not repeat the ends", upDown, 1, { G, C, E }, { { C }, { E }, { G }, { E }, { C }, { E }, { G } } },
        { "up-down over one note", upDown, 1, { E }, { { E }, { E }, { E } } },
        { "as played", asPlayed, 1, { G, C, E }, { { G }, { C }, { E }, { G } } },
        { "up over two octaves", up, 2, { C, E }, { { C }, { E }, { C + 12 }, { E + 12 }, { C } } },
        { "down over two octaves", down, 2, { C, E }, { { E + 12 }, { C + 12 }, { E }, { C }, { E + 12 } } },
        { "up-down over two octaves", upDown, 2, { C, E }, { { C }, { E }, { C + 12 }, { E + 12 }, { C + 12 }, { E }, { C }, { E } } },
        // The 48-bit generator from its start state 1234 gives indices 0 0 2 1 1 2 over three
        // notes and 0 0 4 3 3 4 over six positions.
        { "random", random, 1, { G, C, E }, { { C }, { C }, { G }, { E }, { E }, { G } } },
        { "random over two octaves", random, 2, { G, C, E }, { { C }, { C }, { E + 12 }, { C + 12 }, { C + 12 }, { E + 12 } } },
        { "chord", chord, 2, { G, C, E }, { { C, E, G }, { C + 12, E + 12, G + 12 }, { C, E, G } } },
        { "chord skips keys above 127", chord, 2, { 120, 100 }, { { 100, 120 }, { 112 }, { 100, 120 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case presses its keys together at sample 100, so the steps fall at 100, 5612,
        // 11125 and on.
        EXPECT_EQ (firstStepKeys (run (chordHeld (c.keys, c.mode, c.octaves)), c.steps.size()), c.steps);
    }
}

TEST (ArpeggiatorPattern, AccentAndNoteVelocitiesFollowThePlayedVelocity)
{
    struct Case
    {
        int played, lane, expected;
    };
    // Lane 2 is the accent and lane 1 a plain note; at every played velocity the accent comes out
    // louder, as when 63 gives 95 accented and 54 plain.
    const Case cases[] = {
        { 127, 2, 127 }, { 127, 1, 108 }, // full velocity
        { 63, 2, 95 },   { 63, 1, 54 },   // about half
        { 1, 2, 45 },    { 1, 1, 6 },     // a note never goes below 5 %
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "velocity " << c.played << " lane " << c.lane);
        Script script;
        script.input = { on (100, C, c.played) };
        // 4000 samples end before the second step at 5612, so exactly one note-on is expected.
        script.length = 4000;
        script.settings.steps[0] = c.lane;
        const auto ons = noteOns (run (script));
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].value, c.expected);
    }
}

TEST (ArpeggiatorPattern, AShortLaneWrapsAndItsRestsKeepTheNoteOrder)
{
    Script script;
    // A three-step lane of note, rest, accent, played over C, E and G in the default order, which
    // sorts them up.
    script.settings.length = 3;
    script.settings.steps[0] = 1;
    script.settings.steps[1] = 0;
    script.settings.steps[2] = 2;
    script.input = { on (100, G), on (100, C), on (100, E), off (36000, G), off (36000, C), off (36000, E) };
    script.length = 44100;
    script.blockSize = 441;

    std::vector<int> lanes;
    Arpeggiator arp;
    // Used as a probe, not to change settings: called before each block, it records the step the
    // previous block published in currentStep whenever it changes, and start > 0 skips the read
    // before any block has run.
    script.automate = [&] (int64_t start, ArpSettings&) {
        if (start > 0 && (lanes.empty() || lanes.back() != arp.currentStep.load()))
            lanes.push_back (arp.currentStep.load());
    };
    const auto ons = noteOns (run (script, arp));

    // The rests at 5612 and 22150 sound nothing, yet E and C follow, so the note order only moves
    // on steps that sound; accents carry 127, plain steps 108, and the release at 36000 comes
    // before the step due at 38687.
    const std::vector<Event> expected = {
        on (100, C, 108), on (11125, E, 127), on (16637, G, 108), on (27662, C, 127), on (33175, E, 108),
    };
    EXPECT_EQ (ons, expected);
    // The published lane position wraps at the lane's length and goes idle once nothing sounds.
    EXPECT_EQ (lanes, (std::vector<int> { 0, 1, 2, 0, 1, 2, 0, -1 }));
}

TEST (ArpeggiatorPattern, LatchKeepsTheChordAndANewChordReplacesIt)
{
    Script script;
    script.settings.latch = true;
    script.input = {
        on (100, C), on (100, E), on (100, G), off (3000, C), off (3000, E), off (3000, G), // released before step 1
        on (12000, D), off (13000, D), // pressed with no key down: replaces the chord
    };
    script.length = 30000;

    // C, E and G were released at 3000, yet steps keep coming until the run ends at 30000.
    const auto events = run (script);
    // The clock runs on: D comes on the grid the chord started, not at its own time.
    EXPECT_EQ (stepTimes (events), (std::vector<int64_t> { 100, 5612, 11125, 16637, 22150, 27662 }));
    EXPECT_EQ (stepKeys (events), (Steps { { C }, { E }, { G }, { D }, { D }, { D } }));
}

TEST (ArpeggiatorPattern, WithoutLatchReleasingAllKeysStopsAndTheNextNoteRestarts)
{
    Script script;
    script.input = { on (100, C), on (100, E), off (6000, C), off (6000, E), on (9000, G), off (20000, G) };
    script.length = 30000;

    // Releasing at 6000 stops the pattern after the step at 5612; G at 9000 starts a fresh clock,
    // so its second step comes 5512 samples later at 14512 rather than on the old grid at 16637.
    const auto events = run (script);
    EXPECT_EQ (stepTimes (events), (std::vector<int64_t> { 100, 5612, 9000, 14512 }));
    EXPECT_EQ (stepKeys (events), (Steps { { C }, { E }, { G }, { G } }));
}

TEST (ArpeggiatorPattern, SwitchingOffEndsTheStepsAndSoundsTheHeldChordAtOnce)
{
    // 11264 is 22 blocks of 512, so the switch falls on a block start, 139 samples after step 2
    // began at 11125.
    constexpr int64_t switchOff = 11264;
    Script script;
    script.input = { on (100, C, 100), on (100, E, 90), on (100, G, 80), off (20000, C), off (20000, E), off (20000, G) };
    script.length = 30000;
    // on is set again before every block, so it turns false from the block that starts at 11264.
    script.automate = [] (int64_t start, ArpSettings& s) { s.on = start < switchOff; };

    const auto events = run (script);
    std::vector<Event> fromSwitch;
    std::copy_if (events.begin(), events.end(), std::back_inserter (fromSwitch), [] (const Event& e) { return e.time >= switchOff; });

    // Step 2 (G) still sounds at the switch: it ends, then the held keys sound directly
    // until they are released.
    const std::vector<Event> expected = {
        off (switchOff, G), on (switchOff, C, 100), on (switchOff, E, 90), on (switchOff, G, 80),
        off (20000, C), off (20000, E), off (20000, G),
    };
    EXPECT_EQ (fromSwitch, expected);
}

TEST (ArpeggiatorPattern, SwitchingOnTakesOverTheKeysHeld)
{
    // 5120 is ten blocks of 512, so the switch falls on a block start.
    constexpr int64_t switchOn = 5120;
    Script script;
    script.input = { on (100, C), on (100, E), off (20000, C), off (20000, E) };
    script.length = 25000;
    script.automate = [] (int64_t start, ArpSettings& s) { s.on = start >= switchOn; };

    const auto events = run (script);
    const std::vector<Event> expectedStart = {
        on (100, C), on (100, E),                         // played directly while off
        off (switchOn, C), off (switchOn, E), on (switchOn, C, 108), // taken over; step 0 at once
    };
    ASSERT_GE (events.size(), expectedStart.size());
    EXPECT_EQ (std::vector<Event> (events.begin(), events.begin() + 5), expectedStart);
    // After the switch the steps run on a clock from switchOn, 5512.5 samples apart, not on the
    // grid of the notes pressed at 100.
    EXPECT_EQ (stepTimes (events), (std::vector<int64_t> { 100, switchOn, switchOn + 5512, switchOn + 11025 }));
}

TEST (ArpeggiatorPattern, AThirtyThirdHeldKeyIsIgnored)
{
    Script script;
    script.settings.mode = 5;
    // Keys 20 to 52 are 33 keys; chord mode plays every held key in one step, and 1000 samples end
    // before a second step.
    for (int key = 20; key < 53; ++key)
        script.input.push_back (on (100, key));
    script.length = 1000;

    const auto keys = stepKeys (run (script));
    ASSERT_EQ (keys.size(), 1u);
    EXPECT_EQ (keys[0].size(), 32u);
    // Key 52, the last pressed, is the one left out.
    EXPECT_EQ (std::count (keys[0].begin(), keys[0].end(), 52), 0);
}

TEST (ArpeggiatorPattern, OtherMessagesPassThroughAtTheirPositions)
{
    Script script;
    // A pitch-bend message (0xe0) is built as a raw Event since the harness has no helper for it.
    script.input = { controller (50, 1, 64), on (100, C), controller (700, 64, 127), { 900, 0xe0, 0, 80 } };
    script.length = 1024;

    std::vector<Event> passed;
    for (const auto& e : run (script))
        if (! e.isNoteOn() && ! e.isNoteOff())
            passed.push_back (e);

    // Each message keeps its own sample time, though 700 and 900 fall after the first step at 100.
    EXPECT_EQ (passed, (std::vector<Event> { controller (50, 1, 64), controller (700, 64, 127), { 900, 0xe0, 0, 80 } }));
}
