/*
 * Builds parameter ids and operator letters from member numbers. For example, operator 1 with
 * suffix "pos" gives "opB_pos".
 */
#include "ParameterIds.h"

namespace ostra
{
// The letter is computed as 'A' + op, so an op of 4 gives "E".
juce::String operatorLetter (int op) { return juce::String::charToString ((juce::juce_wchar) ('A' + op)); }
juce::String operatorParamId (int op, const juce::String& suffix) { return "op" + operatorLetter (op) + "_" + suffix; }
// For example, modulator 1 and carrier 2 give "fm_BC".
juce::String fmAmountParamId (int modulator, int carrier) { return "fm_" + operatorLetter (modulator) + operatorLetter (carrier); }
juce::String operatorOutParamId (int op) { return "out_" + operatorLetter (op); }
// The envelope number is used as given, so 2 gives "env2_".
juce::String envParamId (int envelopeNumber, const juce::String& suffix) { return "env" + juce::String (envelopeNumber) + "_" + suffix; }
// LFOs, slots and macros add 1 to the index: lfo 0 gives "lfo1_".
juce::String lfoParamId (int lfo, const juce::String& suffix) { return "lfo" + juce::String (lfo + 1) + "_" + suffix; }
juce::String modSlotParamId (int slot, const juce::String& suffix) { return "mod" + juce::String (slot + 1) + "_" + suffix; }
juce::String macroParamId (int macro) { return "macro" + juce::String (macro + 1); }
} // namespace ostra
