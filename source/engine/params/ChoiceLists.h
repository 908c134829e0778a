#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// The choice lists of the parameters, each a process-wide immutable list built on
// first use. The editor fills its menus from them; a choice parameter stores an index.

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
const juce::StringArray& qualityChoices();
const juce::StringArray& arpModeChoices();
const juce::StringArray& arpRateChoices();

// The modulation destinations by index, "none" first: the choices of a slot's
// destination. Built from the parameter table (engine/params/ParameterList.cpp).
const juce::StringArray& modDestinationIds();
} // namespace ostra
