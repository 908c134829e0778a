#pragma once

#include "engine/params/ChoiceLists.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
// The host's parameter set, made from the parameter table (engine/params): the id
// builders, the choice lists and the modulation destinations come with it.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace ostra
