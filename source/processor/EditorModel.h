#pragma once

#include "engine/core/Dimensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace ostra
{
class PackStore;
class Wavetable;

// The instrument as the editor sees it: what it shows, what it edits and what it asks
// for. The processor is the one implementation; the editor's layer includes nothing
// else of it. Message thread, apart from the published values, which the audio thread
// writes and the editor's timer reads.
class EditorModel
{
public:
    virtual ~EditorModel() = default;

    // The processor, for the window's base class.
    virtual juce::AudioProcessor& getAudioProcessor() = 0;

    //==========================================================================
    // What it shows.
    virtual juce::AudioProcessorValueTreeState& getParameterState() = 0;
    // A modulation destination's modulated position, 0..1, as the engine last published it.
    virtual float getDisplayValue (int destination) const = 0;
    virtual float getLfoDisplayPhase (int lfo) const = 0;
    virtual int getActiveVoiceCount() const = 0;
    virtual float getPeakLevel() const = 0;
    // The arpeggiator step playing, or -1.
    virtual int getCurrentArpStep() const = 0;

    virtual juce::String getPresetName() const = 0;
    virtual juce::String getBankName() const = 0;
    virtual bool isPackSelected() const = 0;
    // -2 user presets, -1 the factory bank, 0.. an installed pack; the preset in it.
    virtual int getBankIndex() const = 0;
    virtual int getPresetIndex() const = 0;
    virtual const PackStore& getPacks() const = 0;

    virtual juce::String getMacroName (int index) const = 0;
    virtual int getModSource (int slot) const = 0;
    virtual int getModDestination (int slot) const = 0;
    virtual float getModAmount (int slot) const = 0;
    virtual std::shared_ptr<Wavetable> getOperatorTable (int op) = 0;

    //==========================================================================
    // What it edits.
    virtual juce::MidiKeyboardState& getKeyboardState() = 0;
    // The patch's arpeggiator steps (0 rest, 1 note, 2 accent) and drawn LFO points,
    // which the audio thread reads every block.
    virtual std::atomic<int32_t>& arpStep (int step) = 0;
    virtual std::atomic<float>& lfoPoint (int lfo, int point) = 0;

    // A parameter from a plain value in its own units, as a host edit would set it.
    virtual void setParameterPlain (const juce::String& id, float plainValue) = 0;
    virtual void setModSlot (int slot, int source, int destination, float amount) = 0;
    virtual void setMacroName (int index, const juce::String& name) = 0;
    virtual void applyFmAlgorithm (int index) = 0;
    // An error text, empty on success; a file only partly used leaves a word in *notice.
    virtual juce::String loadWavetableFile (int op, const juce::File& file, juce::String* notice) = 0;

    //==========================================================================
    // What it asks for: programs, presets and packs.
    virtual void applyFactoryPreset (int index) = 0;
    // listPosition: the file's place in the user list just listed, or -1.
    virtual bool loadPresetFile (const juce::File& file, int listPosition) = 0;
    virtual bool loadPackPreset (int pack, int preset) = 0;
    virtual bool savePresetFile (const juce::String& name) = 0;
    // The previous (-1) or next (+1) preset of the selected bank that loads.
    virtual void stepPreset (int delta) = 0;
    // Lists the installed packs again, the selected one kept selected.
    virtual void rescanPacks() = 0;
    // Installs a pack file, the selected one kept selected: an error text, or empty
    // and what was installed in summary.
    virtual juce::String installPack (const juce::File& packFile, juce::String& summary) = 0;
};

// Made by the editor's layer (ui/), which the processor does not include.
juce::AudioProcessorEditor* createOstraEditor (EditorModel& model);
} // namespace ostra
