// The factory bank as a sound designer hears it: levels that leave headroom and sit
// together, and the programs whose names promise a character keeping it. Measured
// on the rendered signal of a fresh processor per take.
#include "presets/FactoryPreset.h"
#include "support/ProgramCharacter.h"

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
character::Bass typicalBass (int program)
{
    std::vector<double> attack, centroid, fall;
    for (int take = 0; take < 5; ++take)
    {
        const auto b = character::bass (program);
        attack.push_back (b.attackAboveDb);
        centroid.push_back (b.centroidHz);
        fall.push_back (b.releaseFallDb);
    }
    return { sig::percentile (attack, 0.5), sig::percentile (centroid, 0.5), sig::percentile (fall, 0.5) };
}
} // namespace

TEST (FactoryVoicing, AWideChordStaysBelowFullScale)
{
    // Voices start in random phases, so a take is one draw: a wide unison chord's peak
    // spreads over 5 dB from take to take. The bank is levelled so that the loudest of
    // 400 takes of each program still stays a third of a decibel or more below full scale.
    const auto& bank = getFactoryBank();
    for (size_t i = 1; i < bank.size(); ++i)
    {
        if (listedValueByValue (bank[i].name))
            continue;
        SCOPED_TRACE (bank[i].name);
        EXPECT_LT (character::chordPeakDb ((int) i, 100, 2.0, 2.5), 0.0);
    }
}

TEST (FactoryVoicing, SingleNotesSitNearTheBanksMedianLoudness)
{
    // A chopped stab, plucked and struck sounds read quieter on a loudness meter than held
    // sounds of the same peak, and a wide unison pad is levelled by how eight of its
    // notes stack; these may sit further below.
    const juce::StringArray quieter { "Gated Chord", "Marimba Hit", "Arp Pluck", "Stab Bell Club", "Night Drive Pad" };
    const auto& bank = getFactoryBank();
    std::vector<double> loudness;
    for (size_t i = 1; i < bank.size(); ++i)
        loudness.push_back (character::singleNoteLoudness ((int) i, 3));
    const double median = sig::percentile (loudness, 0.5);

    for (size_t i = 1; i < bank.size(); ++i)
    {
        SCOPED_TRACE (bank[i].name);
        const double offset = loudness[i - 1] - median;
        EXPECT_LT (offset, 7.0) << "too loud";
        EXPECT_GT (offset, quieter.contains (bank[i].name) ? -11.0 : -7.0) << "too quiet";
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
    for (const auto& c : { Case { "FM Slap Bass", -14.0, 110.0, true }, Case { "Outrun Bass", -18.0, 110.0, true },
                           Case { "Sunset Bass Synth", -18.0, 110.0, true }, Case { "Lofi Pluck Bass", -18.0, 110.0, true },
                           Case { "Outrun Arp Bass", -18.0, 110.0, false }, Case { "Reese", -20.0, 100.0, true } })
    {
        SCOPED_TRACE (c.name);
        const auto b = typicalBass (programNamed (c.name));
        EXPECT_GT (b.attackAboveDb, c.minAttackAboveDb);
        EXPECT_GT (b.centroidHz, c.minCentroidHz);
        if (c.endsOnKeyUp)
        {
            EXPECT_LT (b.releaseFallDb, 25.0) << "the key-up clicks";
        }
    }
}

TEST (FactoryVoicing, ThePluckBassDecaysWhileHeld)
{
    const auto d = character::heldDecay (programNamed ("Lofi Pluck Bass"), character::c2);
    EXPECT_LT (d.atOneSecondDb, -15.0);
    EXPECT_LT (d.atTwoSecondsDb, -25.0);
}

TEST (FactoryVoicing, BellsStrikeAndDecay)
{
    const auto b = character::bell (programNamed ("Glass Bells"));
    EXPECT_LT (b.swellDb, 1.0) << "grows after the strike";
    EXPECT_LT (b.beforeKeyUpDb, -4.0) << "does not decay while held";
    EXPECT_LT (b.oneSecondAfterDb, -20.0) << "rings on after key-up";
}

TEST (FactoryVoicing, TheGatedChordChopsAHeldChordInTime)
{
    const auto g = character::gate (programNamed ("Gated Chord"));
    EXPECT_GE (g.onsets, 8) << "a held chord is heard as one attack";
    EXPECT_GT (g.movementDb, 15.0);
}
