#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The instrument's parameter set, the id scheme and the shared choice lists.
// Every list here is a process-wide immutable static, built on first use.

juce::String operatorParamId (int op, const juce::String& suffix);
juce::String fmAmountParamId (int modulator, int carrier);
juce::String operatorOutParamId (int op);
juce::String envParamId (int envelopeNumber, const juce::String& suffix);
juce::String lfoParamId (int lfo, const juce::String& suffix);
juce::String modSlotParamId (int slot, const juce::String& suffix);
juce::String macroParamId (int macro);

const juce::StringArray& wavetableChoices();
const juce::StringArray& warpModeChoices();
const juce::StringArray& filterTypeChoices();
const juce::StringArray& lfoShapeChoices();
const juce::StringArray& lfoModeChoices();
const juce::StringArray& lfoDivisionChoices();
const juce::StringArray& delayDivisionChoices();
const juce::StringArray& driveModeChoices();
const juce::StringArray& chorusModeChoices();
const juce::StringArray& modSourceChoices();

// Ordered table of modulation destinations: "none" first, 1..64 act inside each
// voice, 65..91 on the effects. A slot's destination parameter stores an index here.
const juce::StringArray& modDestinationIds();
int modDestinationIndex (const juce::String& paramId);

namespace ModDest
{
    constexpr int count = 92;
    constexpr int firstVoice = 1;
    constexpr int lastVoice = 64;
    constexpr int firstFx = 65;

    // Voice destinations by index (see modDestinationIds).
    constexpr int opBase (int op) { return 1 + 6 * op; } // + 0 pos, 1 warp, 2 coarse, 3 fine, 4 detune, 5 level
    constexpr int fm (int modulator, int carrier) { return 25 + 4 * modulator + carrier; }
    constexpr int out (int op) { return 41 + op; }
    constexpr int filterCutoff = 45, filterRes = 46, filterDrive = 47, filterKey = 48, filterMix = 49;
    constexpr int noiseLevel = 50, noiseColor = 51, ampLevel = 52, transpose = 53;
    constexpr int unisonDetune = 54, unisonWidth = 55, drift = 56;
    constexpr int lfoRate (int lfo) { return 57 + 2 * lfo; }
    constexpr int lfoSmooth (int lfo) { return 58 + 2 * lfo; }
}

namespace ModSource
{
    enum : int
    {
        none = 0, env2 = 1, env3 = 2, ampEnv = 3, lfo1 = 4, lfo2 = 5, lfo3 = 6, lfo4 = 7,
        velocity = 8, note = 9, modWheel = 10, aftertouch = 11, random = 12,
        macro1 = 13, macro2 = 14, macro3 = 15, macro4 = 16,
        count = 17
    };
}

constexpr int numParameters = 245;

juce::NormalisableRange<float> makeSkewedRange (float end, float centre);
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
