#pragma once

// The patch of a hosted instance as the host sees it and as the instrument holds it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <map>

namespace hostedpatch
{
// Holds the parameter layout outside the module, as the reference to compare with.
struct LayoutHolder final : juce::AudioProcessor
{
    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A new instance of the built module at 44.1 kHz and 512-sample blocks, as a DAW
// loads it; null, with a test failure, when it does not load.
std::unique_ptr<juce::AudioPluginInstance> load();

// The hosted parameter behind one of the instrument's string ids, or null.
juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const juce::String& id);

// The module's own block in the host's document: the instrument's state, without the
// VST 3 client's private data after it.
juce::MemoryBlock moduleState (juce::AudioPluginInstance& plugin);

// Reads the instrument's parameters from a hosted instance, with the ranges of the
// instrument's own parameter layout.
class PatchReader
{
public:
    PatchReader();

    // Every parameter value in the instrument's saved state, normalised by its own
    // range, by string id.
    std::map<juce::String, float> instrumentValues (juce::AudioPluginInstance& plugin) const;

    // What the host holds for each of the instrument's parameters, by string id.
    std::map<juce::String, float> hostValues (juce::AudioPluginInstance& plugin) const;

    // The ids whose host value differs from the instrument's, for a failure message.
    juce::StringArray mismatches (juce::AudioPluginInstance& plugin) const;

private:
    LayoutHolder holder;
    juce::AudioProcessorValueTreeState reference;
};

// Runs the message loop, as a DAW's runs between its own calls, until done() or the
// time is up; returns done().
bool runMessageLoopUntil (const std::function<bool()>& done, int milliseconds);
} // namespace hostedpatch
