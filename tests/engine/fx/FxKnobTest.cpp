// Every knob of the drive and of each effect moves what a listener hears: each is set
// two ways (the rest at their defaults, the effect switched on) and a measure of the
// output must grow from the one to the other, or, for knobs that change the character
// rather than an amount (modes, rates), the two outputs must lie clearly apart.
#include "FxTestSignals.h"
#include "engine/params/ParameterTable.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace fxtest;

namespace
{
const int burstEnd = samples (0.3);
const int length = samples (1.2);
const int afterFade = samples (0.03);

// Noise with a 220 Hz tone in it for 0.3 s, then silence: the effect's own sound,
// and then its tail.
Stereo burst()
{
    Stereo in = noise (length, 0.2f, 7);
    const Stereo t = tone (220.0, length, 0.3f);
    for (int i = 0; i < length; ++i)
    {
        const float gate = i < burstEnd ? 1.0f : 0.0f;
        in.left[(size_t) i] = (in.left[(size_t) i] + t.left[(size_t) i]) * gate;
        in.right[(size_t) i] = (in.right[(size_t) i] * 0.5f + t.right[(size_t) i]) * gate;
    }
    return in;
}

double rmsOf (const std::vector<float>& x, int from, int to) { return sig::rms (slice (x, from, to)); }

// High-frequency share: the level of the first difference against the level.
double brightness (const std::vector<float>& x, int from, int to)
{
    std::vector<float> d;
    for (int i = from + 1; i < std::min (to, (int) x.size()); ++i)
        d.push_back (x[(size_t) i] - x[(size_t) i - 1]);
    return sig::rms (d) / std::max (1.0e-12, rmsOf (x, from, to));
}

enum class Measure
{
    change,          // how far the output moves from the dry input while it plays
    tail,            // the level after the input has stopped
    brightness,      // the high-frequency share while the input plays
    tailBrightness,  // the high-frequency share of the tail
    leftShare,       // the left channel's share of the tail
    onset,           // how late the first output appears once the effect has faded in
    flatness,        // how unlike a plain sine the output is (a dry 220 Hz tone in)
    apart,           // how far the two outputs lie apart, against their level
};

struct Knob
{
    const char* id;
    Measure measure;
    // Sets the knob one way or the other; `more` is the side the measure grows to.
    void (*set) (FxSettings&, bool more);
    bool drive = false; // runs through the drive stage instead of the rack
};

Stereo render (const Knob& knob, bool more)
{
    FxSettings fx;
    knob.set (fx, more);
    const Stereo in = knob.measure == Measure::flatness ? tone (220.0, length, 0.4f) : burst();
    return knob.drive ? renderDrive (in, fx) : renderRack (in, fx);
}

double measure (const Knob& knob, bool more)
{
    const Stereo in = burst();
    const Stereo out = render (knob, more);

    switch (knob.measure)
    {
        case Measure::change:
        {
            std::vector<float> d;
            for (int i = afterFade; i < burstEnd; ++i)
                d.push_back (out.left[(size_t) i] - in.left[(size_t) i]);
            return sig::rms (d);
        }
        case Measure::tail:           return rmsOf (out.left, burstEnd + samples (0.05), length) + rmsOf (out.right, burstEnd + samples (0.05), length);
        case Measure::brightness:     return brightness (out.left, afterFade, burstEnd);
        case Measure::tailBrightness: return brightness (out.left, burstEnd + samples (0.05), length);
        case Measure::leftShare:
        {
            const double l = rmsOf (out.left, burstEnd, length), r = rmsOf (out.right, burstEnd, length);
            return l / std::max (1.0e-12, l + r);
        }
        case Measure::onset:          return (double) sig::firstAbove (slice (out.left, afterFade, length), 1.0e-3f);
        case Measure::flatness:
        {
            // The 220 Hz tone's share of the output: a shaper that adds harmonics takes
            // some of it away.
            const auto x = slice (out.left, samples (0.5), samples (0.5) + 16384);
            const double toneDb = sig::toneLevelDb (x.data(), x.size(), 220.0, rate);
            return 20.0 * std::log10 (sig::rms (x) * std::sqrt (2.0)) - toneDb;
        }
        case Measure::apart:
        {
            const Stereo other = render (knob, ! more);
            std::vector<float> d;
            for (int i = afterFade; i < length; ++i)
                d.push_back (out.left[(size_t) i] - other.left[(size_t) i]);
            return sig::rms (d) / std::max (1.0e-12, rmsOf (out.left, afterFade, length));
        }
    }
    return 0.0;
}

const Knob knobs[] = {
    // Drive.
    { "drv_on", Measure::change, [] (FxSettings& f, bool h) { f.driveOn = h; f.driveAmount = 0.8f; }, true },
    { "drv_mode", Measure::apart, [] (FxSettings& f, bool h) { f.driveOn = true; f.driveAmount = 0.5f; f.driveMode = h ? 2 : 0; }, true },
    { "drv_amt", Measure::flatness, [] (FxSettings& f, bool h) { f.driveOn = true; f.driveAmount = h ? 0.9f : 0.1f; f.driveTone = 1.0f; }, true },
    { "drv_tone", Measure::brightness, [] (FxSettings& f, bool h) { f.driveOn = true; f.driveAmount = 0.6f; f.driveTone = h ? 1.0f : 0.0f; }, true },
    { "drv_mix", Measure::change, [] (FxSettings& f, bool h) { f.driveOn = true; f.driveAmount = 0.8f; f.driveMix = h ? 1.0f : 0.1f; }, true },

    // Crusher.
    { "crs_on", Measure::change, [] (FxSettings& f, bool h) { f.crushOn = h; } },
    { "crs_bits", Measure::change, [] (FxSettings& f, bool h) { f.crushOn = true; f.crushRate = 0.0f; f.crushBits = h ? 3.0f : 12.0f; } },
    { "crs_rate", Measure::change, [] (FxSettings& f, bool h) { f.crushOn = true; f.crushBits = 16.0f; f.crushRate = h ? 0.8f : 0.1f; } },
    { "crs_mix", Measure::change, [] (FxSettings& f, bool h) { f.crushOn = true; f.crushMix = h ? 1.0f : 0.2f; } },

    // Phaser.
    { "phs_on", Measure::change, [] (FxSettings& f, bool h) { f.phaserOn = h; } },
    { "phs_rate", Measure::apart, [] (FxSettings& f, bool h) { f.phaserOn = true; f.phaserRate = h ? 8.0f : 0.02f; } },
    { "phs_depth", Measure::apart, [] (FxSettings& f, bool h) { f.phaserOn = true; f.phaserRate = 3.0f; f.phaserDepth = h ? 1.0f : 0.0f; } },
    { "phs_fb", Measure::change, [] (FxSettings& f, bool h) { f.phaserOn = true; f.phaserFeedback = h ? 0.95f : 0.0f; } },
    { "phs_mix", Measure::change, [] (FxSettings& f, bool h) { f.phaserOn = true; f.phaserMix = h ? 1.0f : 0.1f; } },

    // Chorus and flanger.
    { "cho_on", Measure::change, [] (FxSettings& f, bool h) { f.chorusOn = h; } },
    { "cho_mode", Measure::apart, [] (FxSettings& f, bool h) { f.chorusOn = true; f.chorusMode = h ? 2 : 0; f.chorusMix = 1.0f; } },
    { "cho_rate", Measure::apart, [] (FxSettings& f, bool h) { f.chorusOn = true; f.chorusDepth = 1.0f; f.chorusRate = h ? 8.0f : 0.05f; } },
    { "cho_depth", Measure::change, [] (FxSettings& f, bool h) { f.chorusOn = true; f.chorusRate = 4.0f; f.chorusDepth = h ? 1.0f : 0.0f; } },
    { "cho_fb", Measure::tail, [] (FxSettings& f, bool h) { f.chorusOn = true; f.chorusMode = 3; f.chorusFeedback = h ? 1.0f : 0.0f; } },
    { "cho_mix", Measure::change, [] (FxSettings& f, bool h) { f.chorusOn = true; f.chorusMix = h ? 1.0f : 0.1f; } },

    // Delay.
    { "dly_on", Measure::tail, [] (FxSettings& f, bool h) { f.delayOn = h; } },
    // A fully wet delay or reverb: the first output is the first echo.
    { "dly_sync", Measure::onset, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayMix = 1.0f; f.delayDivision = 8; f.delayTime = 100.0f; f.delaySync = h; } },
    { "dly_time", Measure::onset, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayMix = 1.0f; f.delaySync = false; f.delayTime = h ? 500.0f : 100.0f; } },
    { "dly_div", Measure::onset, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayMix = 1.0f; f.delayDivision = h ? 8 : 2; } },
    { "dly_fb", Measure::tail, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayDivision = 0; f.delayFeedback = h ? 0.9f : 0.0f; } },
    { "dly_pp", Measure::leftShare, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayDivision = 4; f.delayFeedback = 0.0f; f.delayPingPong = h; } },
    { "dly_tone", Measure::apart, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayDivision = 0; f.delayFeedback = 0.9f; f.delayTone = h ? 1.0f : 0.0f; } },
    { "dly_mix", Measure::tail, [] (FxSettings& f, bool h) { f.delayOn = true; f.delayMix = h ? 0.8f : 0.1f; } },

    // Reverb.
    { "rev_on", Measure::tail, [] (FxSettings& f, bool h) { f.reverbOn = h; } },
    { "rev_size", Measure::apart, [] (FxSettings& f, bool h) { f.reverbOn = true; f.reverbSize = h ? 1.0f : 0.0f; } },
    { "rev_decay", Measure::tail, [] (FxSettings& f, bool h) { f.reverbOn = true; f.reverbDecay = h ? 0.9f : 0.1f; } },
    // Damping darkens: the brighter tail is the undamped one.
    { "rev_damp", Measure::tailBrightness, [] (FxSettings& f, bool h) { f.reverbOn = true; f.reverbDamping = h ? 0.0f : 1.0f; } },
    { "rev_pre", Measure::onset, [] (FxSettings& f, bool h) { f.reverbOn = true; f.reverbMix = 1.0f; f.reverbPreDelay = h ? 200.0f : 0.0f; } },
    { "rev_mix", Measure::tail, [] (FxSettings& f, bool h) { f.reverbOn = true; f.reverbMix = h ? 0.8f : 0.05f; } },

    // Tape.
    { "tape_on", Measure::change, [] (FxSettings& f, bool h) { f.tapeOn = h; } },
    { "tape_wow", Measure::apart, [] (FxSettings& f, bool h) { f.tapeOn = true; f.tapeFlutter = 0.0f; f.tapeWow = h ? 1.0f : 0.0f; } },
    { "tape_flutter", Measure::apart, [] (FxSettings& f, bool h) { f.tapeOn = true; f.tapeWow = 0.0f; f.tapeFlutter = h ? 1.0f : 0.0f; } },
    // Age darkens: the brighter side is the younger tape.
    { "tape_age", Measure::brightness, [] (FxSettings& f, bool h) { f.tapeOn = true; f.tapeAge = h ? 0.0f : 1.0f; } },
    { "tape_hiss", Measure::tail, [] (FxSettings& f, bool h) { f.tapeOn = true; f.tapeHiss = h ? 1.0f : 0.0f; } },

    // Compressor.
    { "cmp_on", Measure::change, [] (FxSettings& f, bool h) { f.compOn = h; } },
    { "cmp_amt", Measure::change, [] (FxSettings& f, bool h) { f.compOn = true; f.compAmount = h ? 1.0f : 0.0f; } },
    { "cmp_mix", Measure::change, [] (FxSettings& f, bool h) { f.compOn = true; f.compAmount = 1.0f; f.compMix = h ? 1.0f : 0.1f; } },
};
} // namespace

TEST (FxKnobs, EveryKnobMovesTheSound)
{
    for (const auto& knob : knobs)
    {
        if (knob.measure == Measure::apart)
        {
            EXPECT_GT (measure (knob, true), 0.1) << knob.id;
            continue;
        }
        const double less = measure (knob, false), more = measure (knob, true);
        EXPECT_GT (more, less * 1.1 + 1.0e-6) << knob.id << ": " << less << " -> " << more;
    }
}

TEST (FxKnobs, EveryEffectParameterOfTheTableHasAKnobCase)
{
    // An effect parameter added to the table without a case here fails this test.
    int effectParameters = 0;
    for (const auto& row : ostra::parameterTable)
    {
        if (row.field.record != ostra::ParamRecord::fx)
            continue;
        ++effectParameters;
        const bool covered = std::any_of (std::begin (knobs), std::end (knobs),
                                          [&row] (const Knob& k) { return juce::String (k.id) == row.id; });
        EXPECT_TRUE (covered) << row.id;
    }
    EXPECT_EQ (effectParameters, (int) std::size (knobs));
}
