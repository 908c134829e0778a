#pragma once

#include "engine/params/ParameterTable.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace ostra
{
// The parameter table spelled out: one entry per parameter, in host order, with its
// whole id and name. Built once per process on first use and never changed.
struct Parameter
{
    juce::String id;
    juce::String name;
    const ParamRow* row = nullptr;
    int member = 0;                        // which operator, envelope, LFO, macro or slot
    float defaultValue = 0.0f;             // in the parameter's own units
    int destination = 0;                   // its modulation index, 0 when it is none
    juce::NormalisableRange<float> range;  // the host's range
};

const std::vector<Parameter>& parameterList();

// The range of a modulation destination's parameter, by modulation index: what maps a
// modulated normalised value back into the parameter's units. Index 0 and indices past
// the table have a plain 0..1 range.
const juce::NormalisableRange<float>& destinationRange (int destination) noexcept;
// All of them, by modulation index (maxDestinations entries), for a caller that keeps them.
const juce::NormalisableRange<float>* destinationRanges() noexcept;

// Writes every parameter's default into the records given.
void applyParameterDefaults (PatchRecords& records) noexcept;

// The index of a parameter id in modDestinationIds (case-sensitive), or -1.
int modDestinationIndex (const juce::String& paramId);

// 0..end with the skew that puts centre at mid travel.
juce::NormalisableRange<float> makeSkewedRange (float end, float centre);
} // namespace ostra
