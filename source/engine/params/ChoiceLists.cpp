/*
 * Each function returns a reference to a string list that is built on its first call and never
 * changed after that. A choice parameter's host range is 0 to one less than the list's size, and
 * it stores the index into the list. The position of each entry therefore matters: other code
 * reads these indices, including the ModSource enum, the beat table in arpStepBeatsForRate and the
 * index comments on the settings records.
 */
#include "ChoiceLists.h"

namespace ostra
{
const juce::StringArray& wavetableChoices()
{
    // Inserting a name shifts the index of every later entry, so it changes what a stored table
    // choice means.
    static const juce::StringArray list { "Sine", "Classic", "Pulse", "Harmonic", "Vowel", "FM Sweep",
                                          "Organ", "Metal", "Grit", "Digital", "Chip", "Noise", "Custom" };
    return list;
}

const juce::StringArray& warpModeChoices()
{
    // The indices 0..6 match the warpMode comment in OperatorSettings.
    static const juce::StringArray list { "Off", "Sync", "Bend", "PWM", "Mirror", "Fold", "Crush" };
    return list;
}

const juce::StringArray& filterTypeChoices()
{
    // The default index 1 gives "LP 24"; the order matches the filterType comment in
    // VoiceSettings.
    static const juce::StringArray list { "LP 12", "LP 24", "HP 12", "HP 24", "Band", "Notch", "Comb +", "Comb -" };
    return list;
}

const juce::StringArray& lfoShapeChoices()
{
    static const juce::StringArray list { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H", "Drift", "Custom" };
    return list;
}

const juce::StringArray& lfoModeChoices()
{
    // Index 0 is the default, so the mode starts on "Retrig".
    static const juce::StringArray list { "Retrig", "Free", "One-shot" };
    return list;
}

const juce::StringArray& lfoDivisionChoices()
{
    // The default index 4 gives "1/4".
    static const juce::StringArray list { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/4 T",
                                          "1/8", "1/8 T", "1/16", "1/16 T", "1/32" };
    return list;
}

const juce::StringArray& delayDivisionChoices()
{
    // The entries run from the shortest time to the longest; the default index 7 gives "1/8 D".
    static const juce::StringArray list { "1/32", "1/16 T", "1/16", "1/8 T", "1/16 D", "1/8",
                                          "1/4 T", "1/8 D", "1/4", "1/4 D", "1/2", "1 bar" };
    return list;
}

const juce::StringArray& driveModeChoices()
{
    static const juce::StringArray list { "Tube", "Hard", "Fold", "Rectify" };
    return list;
}

const juce::StringArray& chorusModeChoices()
{
    static const juce::StringArray list { "Chorus I", "Chorus II", "Wide", "Flanger" };
    return list;
}

const juce::StringArray& modSourceChoices()
{
    // The order and the count of 17 must match the ModSource enum, whose static_assert checks the
    // count.
    static const juce::StringArray list { "None", "Env 2", "Env 3", "Amp Env", "LFO 1", "LFO 2", "LFO 3", "LFO 4",
                                          "Velocity", "Note", "Mod Wheel", "Aftertouch", "Random",
                                          "Macro 1", "Macro 2", "Macro 3", "Macro 4" };
    return list;
}

const juce::StringArray& qualityChoices()
{
    // The index fills a bool, so only index 1 ("High") reads as true; it is also the default.
    static const juce::StringArray list { "Normal", "High" };
    return list;
}

const juce::StringArray& arpModeChoices()
{
    static const juce::StringArray list { "Up", "Down", "Up-Down", "Random", "As Played", "Chord" };
    return list;
}

const juce::StringArray& arpRateChoices()
{
    // Each entry lines up with arpStepBeatsForRate's beat table: "1/4" is 1.0 beat, and the
    // default index 4 ("1/16") is 0.25 beats.
    static const juce::StringArray list { "1/4", "1/8 D", "1/8", "1/8 T", "1/16", "1/16 T", "1/32" };
    return list;
}
} // namespace ostra
