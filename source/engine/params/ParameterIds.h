#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// The parameter-id scheme: the one way to compose the id of a numbered or lettered
// parameter. Operators are 0..3 for A..D, LFOs, slots and macros count from 0 here and
// from 1 in their ids, envelopes are given by their own number (2 or 3).

juce::String operatorLetter (int op);
juce::String operatorParamId (int op, const juce::String& suffix);
juce::String fmAmountParamId (int modulator, int carrier);
juce::String operatorOutParamId (int op);
juce::String envParamId (int envelopeNumber, const juce::String& suffix);
juce::String lfoParamId (int lfo, const juce::String& suffix);
juce::String modSlotParamId (int slot, const juce::String& suffix);
juce::String macroParamId (int macro);
} // namespace ostra
