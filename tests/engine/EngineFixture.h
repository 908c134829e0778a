#pragma once

#include "engine/SynthEngine.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

using namespace ostra;

// Shared by the engine tests: patch records at the parameter defaults, hand-built
// tables, and rendering helpers.
namespace enginetest
{
// A one-frame sine table, every level the pure fundamental.
std::shared_ptr<ostra::Wavetable> sineTable();
// A band-limited saw table: level L holds harmonics 1 .. min(1024 >> L, 1023).
std::shared_ptr<ostra::Wavetable> sawTable();
// Two frames: frame 0 a sine, frame 1 its second harmonic (position sweeps between).
std::shared_ptr<ostra::Wavetable> sineToOctaveTable();

// Every value at its parameter default, operator tables set to the sine.
VoiceSettings defaultSettings();
// Sets a modulation destination by parameter id to a plain value (norm follows).
void setDestination (VoiceSettings& s, const juce::String& paramId, float plainValue);
float destinationPlain (const VoiceSettings& s, const juce::String& paramId);
int destinationIndex (const juce::String& paramId);

struct Stereo
{
    std::vector<float> left, right;
    std::vector<float> mono() const;
};

// Engine with settings applied at the given rate.
std::unique_ptr<SynthEngine> makeEngine (const VoiceSettings& s, double rate = 48000.0);
// Renders n samples in host-sized blocks (settings re-applied every block, as the
// processor does).
Stereo render (SynthEngine& e, int n, int blockSize = 512);
} // namespace enginetest
