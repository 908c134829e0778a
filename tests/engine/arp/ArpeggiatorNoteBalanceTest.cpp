/*
 * Checks that the arpeggiator's output never strikes a key twice without a note-off and leaves
 * nothing sounding, first over seeded random performances and then with more pending note-offs
 * than it can hold. randomPerformance builds a Script whose input, block sizes, transport and
 * settings all draw from one shared random generator, run plays it, and balanceOf replays the
 * output against a 128-key table. The generator is drawn from while the input is built and then in
 * the order run calls the block-size, transport and automate functions, so each seed replays the
 * same performance.
 */
#include "ArpeggiatorHarness.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace arptest;

namespace
{
// Both fields empty means the output balanced; fault records only the first double strike, and
// later ones are not kept.
struct Balance
{
    std::string fault;              // the first note-on for a key already sounding
    std::vector<int> soundingAtEnd; // keys left without their note-off
};

// Follows the output as a synth would: a note-on starts a key, a note-off ends it, an
// all-notes-off ends everything.
Balance balanceOf (const std::vector<Event>& events)
{
    Balance result;
    // Indexed by key number, so every key in the output has to be 0 to 127, the range of a MIDI
    // data byte.
    bool sounding[128] {};

    // Controllers 123 (all notes off) and 120 (all sound off) clear every key; other controllers
    // and non-note messages leave the table alone.
    for (const auto& e : events)
    {
        if (e.isNoteOn())
        {
            if (sounding[e.key] && result.fault.empty())
                result.fault = "key " + std::to_string (e.key) + " struck again without a note-off at " + std::to_string (e.time);
            sounding[e.key] = true;
        }
        else if (e.isNoteOff())
            sounding[e.key] = false;
        else if (e.status == 0xb0 && (e.key == 123 || e.key == 120))
            std::fill (std::begin (sounding), std::end (sounding), false);
    }

    for (int key = 0; key < 128; ++key)
        if (sounding[key])
            result.soundingAtEnd.push_back (key);

    return result;
}

// A random performance: keys pressed and released, the odd panic, the host starting,
// stopping, jumping and changing tempo, and every arp setting changing, in blocks of
// random size. It ends either by releasing every key with latch off, or with a panic.
Script randomPerformance (unsigned seed, bool endWithPanic, int64_t& endOfPlaying)
{
    // The generator sits behind a shared pointer so that chance, pick and every std::function
    // copied from them draw from one sequence rather than each from a copy of it.
    auto rng = std::make_shared<std::mt19937> (seed);
    const auto chance = [rng] (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (*rng) < p; };
    const auto pick = [rng] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (*rng); };

    Script s;
    s.length = 44100 * 20;
    // Playing ends at 18 s of the 20 s run, leaving a two-second tail with no input in which
    // leftover notes would show.
    endOfPlaying = s.length - 44100 * 2;

    bool down[128] {};
    // Times only grow, so the input stays sorted as run requires; gaps of 50 to 9000 samples give
    // both quick changes and long holds.
    for (int64_t t = pick (0, 2000); t < endOfPlaying; t += pick (50, 9000))
    {
        // Drawn on every pass, even when a controller is chosen, so the number of draws per event
        // never varies.
        const int key = pick (36, 84);

        if (chance (0.02))
        {
            // A panic releases every key, so down is cleared and the next press of any key sends a
            // note-on.
            s.input.push_back (controller (t, 123, 0));
            std::fill (std::begin (down), std::end (down), false);
        }
        else if (chance (0.05))
            s.input.push_back (controller (t, 1, pick (0, 127)));
        else if (! down[key])
        {
            s.input.push_back (on (t, key, pick (1, 127)));
            down[key] = true;
        }
        else
        {
            s.input.push_back (off (t, key));
            down[key] = false;
        }
    }

    // The ending sits at endOfPlaying, later than every generated event, so the input stays
    // sorted.
    if (endWithPanic)
        s.input.push_back (controller (endOfPlaying, 123, 0));
    else
        for (int key = 0; key < 128; ++key)
            if (down[key])
                s.input.push_back (off (endOfPlaying, key));

    // Sizes from 1 to 700 samples place steps and note-offs anywhere relative to block edges.
    s.blockSizeAt = [pick] (int64_t) { return pick (1, 700); };

    auto transport = std::make_shared<arptest::Transport>();
    auto lastStart = std::make_shared<int64_t> (0);
    const auto end = endOfPlaying;
    // Advances the shared position by the samples since the previous call at the current tempo,
    // using 44100 to match the Script's default rate: 512 samples at 120 BPM add 512 × 120 /
    // 2,646,000 ≈ 0.0232 beats.
    s.transport = [=] (int64_t start) {
        auto& t = *transport;
        if (t.playing)
            t.ppq += (start - *lastStart) * t.bpm / (60.0 * 44100.0);
        *lastStart = start;

        // Past endOfPlaying the host no longer starts, stops, jumps or changes tempo; a playing
        // host only keeps advancing.
        if (start < end)
        {
            if (chance (0.01))
                t.playing = ! t.playing;
            if (chance (0.005))
                t.ppq = pick (0, 400) * 0.25 + (chance (0.5) ? 0.0 : 0.1);
            if (chance (0.005))
                t.bpm = pick (60, 200);
        }
        return t;
    };

    s.automate = [=] (int64_t start, ArpSettings& a) {
        if (start >= end)
        {
            // When the keys were released, latch must go off or the latched chord would keep
            // playing; after a panic latch stays as it was, so the panic alone has to end the
            // pattern.
            if (! endWithPanic)
                a.latch = false;
            return;
        }
        if (chance (0.01)) a.on = ! a.on;
        if (chance (0.01)) a.latch = ! a.latch;
        if (chance (0.01)) a.mode = pick (0, 5);
        if (chance (0.01)) a.octaves = pick (1, 4);
        if (chance (0.01)) a.gate = (float) pick (2, 100) / 100.0f;
        if (chance (0.01)) a.swing = (float) pick (0, 100) / 100.0f;
        if (chance (0.01)) a.stepBeats = arpStepBeatsForRate (pick (0, 6));
        if (chance (0.01)) a.length = pick (1, 16);
        if (chance (0.01)) a.steps[pick (0, 15)] = pick (0, 2);
    };
    return s;
}
} // namespace

TEST (ArpeggiatorNoteBalance, EveryNoteEndsThroughTransportChangesSwitchingAndPanics)
{
    // Twelve seeds, each ended both ways, give 24 performances.
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        for (const bool endWithPanic : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "seed " << seed << (endWithPanic ? ", ends with a panic" : ", ends with the keys released"));
            int64_t endOfPlaying = 0;
            const auto events = run (randomPerformance (seed, endWithPanic, endOfPlaying));
            const auto balance = balanceOf (events);

            EXPECT_EQ (balance.fault, "");
            EXPECT_EQ (balance.soundingAtEnd, std::vector<int> {});

            // Counts note-ons at or after the moment every key was released or a panic was sent.
            const auto late = std::count_if (events.begin(), events.end(), [&] (const Event& e) { return e.isNoteOn() && e.time >= endOfPlaying; });
            EXPECT_EQ (late, 0) << "the pattern plays on after every key is gone";
        }
    }
}

TEST (ArpeggiatorNoteBalance, AFullListOfPendingNoteOffsEndsTheOldestNoteInsteadOfDroppingOne)
{
    // Steps 2.3 samples apart with the 8-sample minimum note: four steps of a 32-note
    // chord overlap, more than the 64 note-offs the arpeggiator keeps.
    Script script;
    script.sampleRate = 500.0;
    script.settings.mode = 5;
    script.settings.octaves = 4;
    script.settings.stepBeats = 1.0 / 32.0;
    script.settings.gate = 0.02f;
    script.transport = [] (int64_t) { return arptest::Transport { false, 0.0, 400.0 }; };
    for (int key = 0; key < 32; ++key)
        script.input.push_back (on (10, key));
    for (int key = 0; key < 32; ++key)
        script.input.push_back (off (300, key));
    script.length = 1000;

    // One-sample blocks put each step in its own block, while 64-sample blocks pack many steps and
    // their due note-offs into one.
    for (const int blockSize : { 1, 7, 64 })
    {
        SCOPED_TRACE (blockSize);
        script.blockSize = blockSize;
        const auto events = run (script);
        const auto balance = balanceOf (events);
        // Keys are held from sample 10 to 300, about 124 steps of 32 notes, so a pattern that
        // keeps running gives far more than 1000 note-ons.
        EXPECT_GT (noteOns (events).size(), 1000u);
        EXPECT_EQ (balance.fault, "");
        EXPECT_EQ (balance.soundingAtEnd, std::vector<int> {});
    }
}
