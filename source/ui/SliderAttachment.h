#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace ostra::ui
{
// JUCE's attachment of a slider to a parameter, for a slider that only ever holds a
// number. The attachment hands the slider whatever the parameter holds, and a host
// that goes around the VST 3 client's guard can leave NaN there: a slider holding NaN
// never settles (the value differs from itself, so each update posts another) and the
// message thread spins. Here a value that is no number leaves the slider where it
// stands; every number snaps exactly as the attachment's own range snaps it.
std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    attachSlider (juce::AudioProcessorValueTreeState& parameters, const juce::String& paramId, juce::Slider& slider);
}
