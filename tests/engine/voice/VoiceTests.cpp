/*
 * Renders notes through the engine and measures the audio. Zero crossings give the pitch for
 * operator ratios, bend, transpose and unison detune. RMS gives the stereo balance and the unison
 * level, and spectra show FM sidebands and wavetable aliasing; envelope timing is checked directly
 * on Envelope. Unison tests repeat over seeded draws, so each margin holds across several start
 * seeds. The group test compares voices played together with the sample-by-sample sum of each
 * voice played alone.
 */
#include "engine/EngineFixture.h"
#include "engine/voice/VoiceFilter.h"
#include "support/SeedDraws.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

// The first 4800 samples (0.1 s) are skipped so that the note's onset does not bias the
// zero-crossing frequency.
double pitchOf (const std::vector<float>& x, size_t skip = 4800)
{
    return sig::zeroCrossingFrequency (x.data() + skip, x.size() - skip, rate);
}

// Interval from ref to hz in semitones: 12 * log2(hz / ref), so 880 against 440 gives 12.
double semitones (double hz, double ref) { return 12.0 * std::log2 (hz / ref); }
} // namespace

TEST (VoicePitch, DefaultPatchPlaysA4At440Hz)
{
    auto e = makeEngine (defaultSettings());
    e->noteOn (69, 0.8f);
    const auto out = render (*e, 48000);
    EXPECT_NEAR (pitchOf (out.left), 440.0, 0.2);
    EXPECT_GT (sig::rms (out.left), 0.05f);
    // Equal RMS on both sides shows the single default voice is centred.
    EXPECT_FLOAT_EQ (sig::rms (out.left), sig::rms (out.right));
}

TEST (VoicePitch, CoarseAndFineSetTheOperatorRatio)
{
    struct Case { float coarse, fine; double expectedHz; };
    // Coarse 0 gives half the note's frequency and coarse 3 three times it; coarse 2 with fine 1
    // gives four times it. Each case must be within 0.1 %.
    for (const auto& c : { Case { 1, 0, 440.0 }, Case { 0, 0, 220.0 }, Case { 2, 1, 1760.0 }, Case { 3, 0, 1320.0 } })
    {
        auto s = defaultSettings();
        setDestination (s, "opA_coarse", c.coarse);
        setDestination (s, "opA_fine", c.fine);
        auto e = makeEngine (s);
        e->noteOn (69, 1.0f);
        EXPECT_NEAR (pitchOf (render (*e, 48000).left), c.expectedHz, c.expectedHz * 0.001)
            << "coarse " << c.coarse << " fine " << c.fine;
    }
}

TEST (VoicePitch, PitchWheelMovesByTheBendRange)
{
    struct Case { int bendRange, wheel; double expectedSemitones; };
    // The wheel spans 0..16383 and rests at 8192. Its ends reach the full bend range either way,
    // so range 12 at full up is an octave, and the centre gives no shift at any range. The wheel
    // moves before noteOn, so the bend applies from the note's first sample.
    for (const auto& c : { Case { 2, 16383, 2.0 }, Case { 2, 0, -2.0 }, Case { 12, 16383, 12.0 }, Case { 7, 8192, 0.0 } })
    {
        auto s = defaultSettings();
        s.bendRange = c.bendRange;
        auto e = makeEngine (s);
        e->handlePitchWheel (c.wheel);
        e->noteOn (69, 1.0f);
        EXPECT_NEAR (semitones (pitchOf (render (*e, 48000).left), 440.0), c.expectedSemitones, 0.01)
            << "range " << c.bendRange << " wheel " << c.wheel;
    }
}

TEST (VoicePitch, TransposeAndOperatorDetuneShiftPitch)
{
    auto s = defaultSettings();
    // A -12 semitone transpose plus a detune of 50 lands at -11.5 semitones, so this detune counts
    // in cents and the two shifts add.
    setDestination (s, "transpose", -12.0f);
    setDestination (s, "opA_detune", 50.0f);
    auto e = makeEngine (s);
    e->noteOn (69, 1.0f);
    EXPECT_NEAR (semitones (pitchOf (render (*e, 48000).left), 440.0), -11.5, 0.01);
}

TEST (VoiceUnison, TwoSubVoicesSitHardLeftAndRightDetunedBySpreadSquared)
{
    // Each draw checks its values against fixed limits through the margins object, by check name
    // and sub-voice count.
    seeddraws::Margins margins;
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
    {
        auto s = defaultSettings();
        s.unisonCount = 2;
        setDestination (s, "uni_width", 1.0f);
        setDestination (s, "uni_detune", 0.5f); // 0.25 semitones at the outer voices
        auto e = makeEngine (s);
        // The draw's seed fixes the engine's random start, so each draw is repeatable.
        e->startSeed = seeddraws::firstSeed (draw, 1);
        e->noteOn (69, 1.0f);
        const auto out = render (*e, 48000);

        // With two sub-voices both are outer ones: 0.5 squared gives 0.25 semitone, flat on the
        // left and sharp on the right.
        EXPECT_NEAR (semitones (pitchOf (out.left), 440.0), -0.25, 0.005);
        EXPECT_NEAR (semitones (pitchOf (out.right), 440.0), 0.25, 0.005);
        // Hard panned: each side carries exactly one sub-voice at the same level.
        margins.below ("left against right within 0.1 dB", "2 sub-voices",
                       std::abs (sig::toDb (sig::rms (out.left)) - sig::toDb (sig::rms (out.right))), 0.1);
    }
}

TEST (VoiceUnison, EveryCountIsBalancedAndKeepsItsLevel)
{
    seeddraws::Margins margins;
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
    {
        float oneVoiceRms = 0.0f;
        // Counts run upward from 1, so the one-voice RMS is set at n = 1 before any later count
        // compares its level with it.
        for (int n = 1; n <= 8; ++n)
        {
            auto s = defaultSettings();
            s.unisonCount = n;
            setDestination (s, "uni_width", 1.0f);
            setDestination (s, "uni_detune", 1.0f);
            auto e = makeEngine (s);
            e->startSeed = seeddraws::firstSeed (draw, 1);
            e->noteOn (69, 1.0f);
            const auto out = render (*e, 96000);
            const float l = sig::rms (out.left), r = sig::rms (out.right);
            const auto count = juce::String (n) + " sub-voices";
            margins.below ("left against right within 0.5 dB", count, std::abs (sig::toDb (l) - sig::toDb (r)), 0.5);
            if (n == 1)
                oneVoiceRms = l;
            // The 1 / sqrt(n) scaling keeps the power of uncorrelated sub-voices constant.
            margins.below ("level within 1.5 dB of one voice's", count, std::abs (sig::toDb (l) - sig::toDb (oneVoiceRms)), 1.5);
        }
    }
}

TEST (VoiceEnvelope, ZeroAttackStillRampsOverHalfAMillisecond)
{
    Envelope env;
    // With zero attack, the attack stage still lasts 24 samples, so a note never starts with a
    // step. The 1000-sample bound keeps a stuck stage from hanging the test.
    env.setParameters (0.0f, 1.0f, 1.0f, 0.0f, rate);
    env.noteOn();
    int samples = 0;
    while (env.stage == Envelope::attack && samples < 1000)
    {
        env.tick();
        ++samples;
    }
    EXPECT_EQ (samples, 24); // 0.5 ms at 48 kHz
}

TEST (VoiceEnvelope, ZeroReleaseFallsNinetyNinePercentInAboutTwoMilliseconds)
{
    Envelope env;
    env.setParameters (0.0f, 1.0f, 1.0f, 0.0f, rate);
    env.noteOn();
    // 100 ticks take the envelope past its 24-sample attack before the release starts.
    for (int i = 0; i < 100; ++i)
        env.tick();
    env.noteOff();
    int samples = 0;
    while (env.level > 0.01f)
    {
        env.tick();
        ++samples;
    }
    // The count until the level falls below 1 % is converted to ms. 96 samples are 2 ms at 48 kHz,
    // and the tolerance of 0.05 ms is about 2.4 samples.
    EXPECT_NEAR (samples / rate * 1000.0, 2.0, 0.05);
}

TEST (VoiceEnvelope, RetriggeredVoiceAttacksFromItsCurrentLevel)
{
    auto s = defaultSettings();
    s.ampAttack = 0.5f; // slow enough that a restart from 0 would be obvious
    s.ampRelease = 2.0f;
    auto e = makeEngine (s);
    e->noteOn (60, 1.0f);
    render (*e, 48000);
    e->noteOff (60);
    // 0.1 s into a 2 s release the level is still above 0.5, which is asserted before going on.
    render (*e, 4800);
    const float before = e->voices[0].envelopes[Voice::ampEnvelope].level;
    ASSERT_GT (before, 0.5f);

    // Replaying the releasing key reuses voice 0: the active count stays 1, the stage returns to
    // attack, the level rises from where it was, and voice 1 stays unused (note -1).
    e->noteOn (60, 1.0f);
    EXPECT_EQ (e->activeVoiceCount.load() + 0, 1);
    const auto out = render (*e, 32);
    const auto& v = e->voices[0];
    EXPECT_EQ (v.envelopes[Voice::ampEnvelope].stage, Envelope::attack);
    EXPECT_GT (v.envelopes[Voice::ampEnvelope].level, before);
    EXPECT_GT (sig::peak (out.left), 0.05f) << "no drop to silence at the retrigger";
    EXPECT_EQ (e->voices[1].note, -1) << "the retrigger takes no other voice";
}

TEST (VoiceWarp, PhaseWarpsMatchTheirDefinitions)
{
    struct Case { int mode; float x, w, expected; };
    // The fourth argument is 6 * 1 + 1 = 7 for bend and 1 for every other mode; all cases pass 4
    // as the last argument.
    const float b = 6.0f * 1.0f + 1.0f;
    // Mirror maps 0.25 and 0.75 to 0.5 and the midpoint to just under 1. Sync at amount 1 maps 0.3
    // to 0.4. PWM at 0, off and fold at 0.7 leave the phase as it is, and bend keeps 0.5 fixed.
    for (const auto& c : { Case { warpMirror, 0.25f, 1.0f, 0.5f }, Case { warpMirror, 0.75f, 1.0f, 0.5f },
                           Case { warpMirror, 0.5f, 1.0f, 0.99999f }, Case { warpSync, 0.3f, 1.0f, 0.4f },
                           Case { warpPwm, 0.25f, 0.0f, 0.25f }, Case { warpBend, 0.5f, 1.0f, 0.5f },
                           Case { warpOff, 0.7f, 1.0f, 0.7f }, Case { warpFold, 0.7f, 1.0f, 0.7f } })
        EXPECT_NEAR (warpPhase (c.mode, c.x, c.w, c.mode == warpBend ? b : 1.0f, 4.0f), c.expected, 1.0e-5)
            << "mode " << c.mode << " x " << c.x;
    // fastSin matches std::sin to 1e-6 at 1 rad but only to 1e-3 at 10 rad.
    EXPECT_NEAR (ostra::fastSin (1.0f), std::sin (1.0f), 1.0e-6);
    EXPECT_NEAR (ostra::fastSin (10.0f), std::sin (10.0f), 1.0e-3); // near pi the odd polynomial is coarser
}

TEST (VoiceFm, ModulatorAddsSidebandsAndInactiveOperatorsAreSilent)
{
    auto s = defaultSettings();
    // With B on and routed into A at 0.5, note 57 (220 Hz) must show its third harmonic at 660 Hz
    // within 30 dB of the fundamental. Both are measured over 8192 samples after skipping 4096.
    s.operators[1].on = true;
    setDestination (s, "fm_BA", 0.5f);
    auto e = makeEngine (s);
    e->noteOn (57, 1.0f);
    auto out = render (*e, 16384).left;
    const double fundamental = sig::toneLevelDb (out.data() + 4096, 8192, 220.0, rate);
    const double third = sig::toneLevelDb (out.data() + 4096, 8192, 660.0, rate);
    EXPECT_GT (third, fundamental - 30.0) << "B at ratio 1 modulating A makes harmonics";

    // B on but without a table: A plays a clean sine.
    s.operators[1].table = nullptr;
    auto e2 = makeEngine (s);
    e2->noteOn (57, 1.0f);
    out = render (*e2, 16384).left;
    // The 660 Hz level must be at least 60 dB under the fundamental, so a table-less B adds
    // nothing.
    EXPECT_LT (sig::toneLevelDb (out.data() + 4096, 8192, 660.0, rate),
               sig::toneLevelDb (out.data() + 4096, 8192, 220.0, rate) - 60.0);
}

TEST (VoiceTable, PositionSweepsBetweenFrames)
{
    auto s = defaultSettings();
    // Position 1 reads the table's far frame; at note 57 (220 Hz) the output measures 440 Hz, an
    // octave up.
    s.operators[0].table = sineToOctaveTable();
    setDestination (s, "opA_pos", 1.0f);
    auto e = makeEngine (s);
    e->noteOn (57, 1.0f);
    EXPECT_NEAR (pitchOf (render (*e, 48000).left), 440.0, 0.5);
}

TEST (VoiceTable, HighNotesReadAMipLevelWithoutAliasing)
{
    auto s = defaultSettings();
    s.operators[0].table = sawTable();
    auto e = makeEngine (s);
    e->noteOn (108, 1.0f); // 4186 Hz: only five harmonics fit below 0.45 fs
    const auto out = render (*e, 32768).left;
    // At this pitch the voice picks mip level 8 for operator 0.
    EXPECT_EQ (e->voices[0].mipLevels[0], 8);
    const auto spectrum = sig::magnitudeSpectrum (out.data() + 8192, 16384);
    // 16384 samples are analysed after skipping 8192; each bin is 48000 / 16384, about 2.93 Hz.
    const double binHz = rate / 16384.0;
    double peakAbove = 0.0, fundamental = 0.0;
    for (size_t bin = 1; bin < spectrum.size(); ++bin)
    {
        const double hz = bin * binHz;
        if (std::abs (hz - 4186.0) < 20.0)
            fundamental = std::max (fundamental, spectrum[bin]);
        // Anything that is not a harmonic of the note would be an alias.
        const double h = hz / 4186.0;
        // A bin counts as an alias when it lies more than 60 Hz from the nearest multiple of 4186
        // Hz. The loudest such bin must be 60 dB below the fundamental, which is the largest bin
        // within 20 Hz of 4186.
        if (std::abs (h - std::round (h)) * 4186.0 > 60.0)
            peakAbove = std::max (peakAbove, spectrum[bin]);
    }
    EXPECT_LT (20.0 * std::log10 (peakAbove / fundamental), -60.0);
}

// The engine renders voices in groups (operator kernels of two voices side by side,
// filters of four): every voice must sound exactly as it would playing alone. Five
// notes make a group of four and one left over; one voice per sub-voice keeps the
// voices' starting phases fixed, so that the sums compare sample for sample.
TEST (VoiceGroups, EveryVoiceSoundsAsIfItPlayedAlone)
{
    // Three cases cover the filter types. The flag adds an A-into-C route (fm_AC) on top of the
    // chain of D into itself, D into C, C into B and B into A.
    struct Case
    {
        const char* name;
        bool filterOn;
        int filterType;
        bool lowerModulatesHigher; // then the operators take turns sample by sample
    };
    const Case cases[] = {
        { "ladder, operators block by block", true, VoiceFilter::lp24, false },
        { "state-variable, operators sample by sample", true, VoiceFilter::band, true },
        { "no filter", false, VoiceFilter::lp24, false },
    };
    const int notes[] = { 45, 52, 57, 64, 71 };
    constexpr int n = 8192;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = defaultSettings();
        for (auto& op : s.operators)
        {
            op.on = true;
            // Every operator is on with a saw table, so every kernel in the group does work.
            op.table = sawTable();
        }
        setDestination (s, "fm_DD", 0.4f);
        setDestination (s, "fm_DC", 0.5f);
        setDestination (s, "fm_CB", 0.3f);
        setDestination (s, "fm_BA", 0.6f);
        if (c.lowerModulatesHigher)
            setDestination (s, "fm_AC", 0.2f);
        s.filterOn = c.filterOn;
        s.filterType = c.filterType;
        setDestination (s, "flt_res", 0.7f);

        // One engine plays all five notes, and five engines each play one note. The sum of the
        // five single-note engines must equal the shared engine's output.
        auto together = makeEngine (s);
        for (int key : notes)
            together->noteOn (key, 0.8f);
        const auto all = render (*together, n);

        std::vector<float> sumLeft (n, 0.0f), sumRight (n, 0.0f);
        for (int key : notes)
        {
            auto alone = makeEngine (s);
            alone->noteOn (key, 0.8f);
            const auto one = render (*alone, n);
            for (int i = 0; i < n; ++i)
            {
                sumLeft[(size_t) i] += one.left[(size_t) i];
                sumRight[(size_t) i] += one.right[(size_t) i];
            }
        }
        EXPECT_GT (sig::rms (all.left), 0.05f);
        // Vectors are compared for exact equality, not within a tolerance, so any difference
        // between grouped and lone rendering shows.
        EXPECT_EQ (all.left, sumLeft);
        EXPECT_EQ (all.right, sumRight);
    }
}
