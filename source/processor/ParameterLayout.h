#pragma once

#include "engine/ModIndices.h"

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

constexpr int numParameters = 245;

juce::NormalisableRange<float> makeSkewedRange (float end, float centre);
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
