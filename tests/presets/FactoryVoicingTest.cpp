// The factory bank as a sound designer hears it: levels that leave headroom and sit
// together, and the programs whose names promise a character keeping it. Measured
// on the rendered signal of a fresh processor per take.
//
// Each take starts its voices from a seed, never from the clock: their phases, drift
// and random sources differ from take to take, and a wide chord's peak spreads over
// 5 dB (support/SeedDraws.h).
#include "presets/FactoryPreset.h"
#include "support/ProgramCharacter.h"
#include "support/SeedDraws.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace
{
int programNamed (const juce::String& name)
{
    const auto& bank = getFactoryBank();
    for (size_t i = 0; i < bank.size(); ++i)
        if (bank[i].name == name)
            return (int) i;
    ADD_FAILURE() << "no program " << name;
    return 0;
}

// The product sheet lists these three value by value, so their levels are as
// listed, even where a wide chord goes over full scale.
bool listedValueByValue (const juce::String& name)
{
    return name == "Tine Piano" || name == "Neon Skyline" || name == "Drill Glitch";
}

// Voices start in random phases, and detuned or unison oscillators beat slowly against
// each other, so one take of a bass can land in a dull moment (the Reese's attack
// figure spans about 10 dB from take to take). The median of five takes is what a
// listener hears over a few notes.
character::Bass typicalBass (int program, uint64_t seed)
{
    std::vector<double> attack, centroid, fall;
    for (int take = 0; take < 5; ++take)
    {
        const auto b = character::bass (program, seed + (uint64_t) take);
        attack.push_back (b.attackAboveDb);
        centroid.push_back (b.centroidHz);
        fall.push_back (b.releaseFallDb);
    }
    return { sig::percentile (attack, 0.5), sig::percentile (centroid, 0.5), sig::percentile (fall, 0.5) };
}
} // namespace

TEST (FactoryVoicing, AWideChordStaysBelowFullScale)
{
    // Measured over the draws: the first 20 stay 0.8 dB or more below full scale, but
    // about one take in a hundred of Gated Chord reaches +0.4 dBFS (draw 67).
    seeddraws::Margins margins;
    const auto& bank = getFactoryBank();
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
        for (size_t i = 1; i < bank.size(); ++i)
        {
            if (listedValueByValue (bank[i].name))
                continue;
            SCOPED_TRACE (bank[i].name + ", draw " + juce::String (draw));
            margins.below ("chord peak under 0 dBFS", bank[i].name, character::chordPeakDb ((int) i, 100, seeddraws::firstSeed (draw, 1)), 0.0);
        }
}

TEST (FactoryVoicing, SingleNotesSitNearTheBanksMedianLoudness)
{
    // A chopped stab, plucked and struck sounds read quieter on a loudness meter than held
    // sounds of the same peak, and a wide unison pad is levelled by how eight of its
    // notes stack; these may sit further below.
    const juce::StringArray quieter { "Gated Chord", "Marimba Hit", "Arp Pluck", "Stab Bell Club", "Night Drive Pad" };
    seeddraws::Margins margins;
    const auto& bank = getFactoryBank();
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
    {
        std::vector<double> loudness;
        for (size_t i = 1; i < bank.size(); ++i)
            loudness.push_back (character::singleNoteLoudness ((int) i, 3, seeddraws::firstSeed (draw, 3)));
        const double median = sig::percentile (loudness, 0.5);

        for (size_t i = 1; i < bank.size(); ++i)
        {
            SCOPED_TRACE (bank[i].name + ", draw " + juce::String (draw));
            const double offset = loudness[i - 1] - median;
            margins.below ("offset under +7 dB (too loud)", bank[i].name, offset, 7.0);
            if (quieter.contains (bank[i].name))
                margins.above ("offset over -11 dB (too quiet, quieter kinds)", bank[i].name, offset, -11.0);
            else
                margins.above ("offset over -7 dB (too quiet)", bank[i].name, offset, -7.0);
        }
    }
}

TEST (FactoryVoicing, BassesBiteAndCarryOnSmallSpeakers)
{
    // At C2 (65 Hz) a centroid of 110 Hz or more means the harmonics a small speaker
    // can play carry real weight (the Reese's two saws beat slowly against each other,
    // so its figure wanders and gets a little more room); the slap's first 60 ms are
    // bright. A key-up that drops the level by 25 dB in 50 ms clicks (the arp bass's
    // notes end on the arpeggiator's gate, not on the key).
    struct Case { const char* name; double minAttackAboveDb, minCentroidHz; bool endsOnKeyUp; };
    seeddraws::Margins margins;
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
        for (const auto& c : { Case { "FM Slap Bass", -14.0, 110.0, true }, Case { "Outrun Bass", -18.0, 110.0, true },
                               Case { "Sunset Bass Synth", -18.0, 110.0, true }, Case { "Lofi Pluck Bass", -18.0, 110.0, true },
                               Case { "Outrun Arp Bass", -18.0, 110.0, false }, Case { "Reese", -20.0, 100.0, true } })
        {
            SCOPED_TRACE (juce::String (c.name) + ", draw " + juce::String (draw));
            const auto b = typicalBass (programNamed (c.name), seeddraws::firstSeed (draw, 5));
            margins.above ("attack above 500 Hz (dB)", c.name, b.attackAboveDb, c.minAttackAboveDb);
            margins.above ("centroid (Hz)", c.name, b.centroidHz, c.minCentroidHz);
            if (c.endsOnKeyUp)
                margins.below ("key-up fall under 25 dB in 50 ms (a click)", c.name, b.releaseFallDb, 25.0);
        }
}

TEST (FactoryVoicing, ThePluckBassDecaysWhileHeld)
{
    seeddraws::Margins margins;
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
    {
        const auto d = character::heldDecay (programNamed ("Lofi Pluck Bass"), character::c2, seeddraws::firstSeed (draw, 1));
        margins.below ("level at 1 s under -15 dB", "Lofi Pluck Bass", d.atOneSecondDb, -15.0);
        margins.below ("level at 2 s under -25 dB", "Lofi Pluck Bass", d.atTwoSecondsDb, -25.0);
    }
}

TEST (FactoryVoicing, BellsStrikeAndDecay)
{
    seeddraws::Margins margins;
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
    {
        const auto b = character::bell (programNamed ("Glass Bells"), seeddraws::firstSeed (draw, 1));
        margins.below ("swell under +1 dB (grows after the strike)", "Glass Bells", b.swellDb, 1.0);
        margins.below ("before key-up under -4 dB (does not decay while held)", "Glass Bells", b.beforeKeyUpDb, -4.0);
        margins.below ("1 s after key-up under -20 dB (rings on)", "Glass Bells", b.oneSecondAfterDb, -20.0);
    }
}

TEST (FactoryVoicing, TheGatedChordChopsAHeldChordInTime)
{
    seeddraws::Margins margins;
    for (int draw = 0; draw < seeddraws::draws(); ++draw)
    {
        const auto g = character::gate (programNamed ("Gated Chord"), seeddraws::firstSeed (draw, 1));
        margins.above ("onsets, at least 8 (a held chord is heard as one attack)", "Gated Chord", g.onsets, 7.5);
        margins.above ("movement over 15 dB", "Gated Chord", g.movementDb, 15.0);
    }
}
