#pragma once

#include "FmAlgorithms.h"
#include "HostPatchNotice.h"
#include "ParameterCache.h"
#include "ParameterLayout.h"
#include "engine/EngineSettings.h"
#include "engine/RenderPath.h"
#include "presets/PatchState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <vector>

// The instrument as the host sees it: the parameters, the patch beyond them, programs
// and state. Each block it reads the host's transport and the parameters into plain
// records and hands them, with the block's MIDI, to the render path. The patch's
// state, presets and packs are the presets layer's work, on `patch`.
class OstraProcessor : public juce::AudioProcessor
{
public:
    OstraProcessor();
    ~OstraProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Programs: the factory bank.
    void applyFactoryPreset (int index);

    // Patch editing (message thread).
    std::shared_ptr<ostra::Wavetable> getOperatorTable (int op);
    void applyFmAlgorithm (int index);
    void setModSlot (int slot, int source, int destination, float amount);
    int getModSource (int slot) const;
    int getModDestination (int slot) const;
    float getModAmount (int slot) const;
    // Returns an error text, empty on success; a file only partly used (longer than
    // an import takes) leaves a word about it in *notice.
    juce::String loadWavetableFile (int op, const juce::File& file, juce::String* notice = nullptr);
    // Sets a parameter from a plain value in its own units, as the host would see an
    // edit; an unknown id or a non-finite value is ignored.
    void setParameterPlain (const juce::String& id, float plainValue);
    void setCustomTable (int op, std::shared_ptr<ostra::Wavetable> table) { patch.setCustomTable (op, std::move (table)); }
    juce::String getPresetName() const { return patch.getPresetName(); }
    void setPresetName (const juce::String& name) { patch.setPresetName (name); }
    juce::String getMacroName (int index) const { return patch.getMacroName (index); }
    void setMacroName (int index, const juce::String& name) { patch.setMacroName (index, name); }

    // State, user presets and packs (message thread).
    void restoreState (const juce::XmlElement& xml);
    bool savePresetFile (const juce::String& name);
    // listPosition: the file's place in listUserPresets when the caller has just
    // listed them, else -1 to look it up.
    bool loadPresetFile (const juce::File& file, int listPosition = -1);
    bool loadPackPreset (int pack, int preset);
    juce::String getBankName() const;

    // The per-block snapshot (audio thread): every field of the records but the
    // transport, from the parameters and the patch.
    void pullVoiceSettings (VoiceSettings& s);
    void pullFxSettings (FxSettings& fx);

    static constexpr int numLfoPoints = ostra::numLfoPoints;
    static constexpr int numArpSteps = ostra::numArpSteps;
    // Room for this many bytes of MIDI per piece (about 5,000 short events).
    static constexpr int midiCapacityBytes = 1 << 16;

    // Members, in construction order.
    juce::AudioProcessorValueTreeState parameters;
    PatchState patch { parameters };
    juce::MidiKeyboardState keyboardState;
    ostra::RenderPath renderPath;
    std::vector<juce::RangedAudioParameter*> destinationParams; // by modulation index

    // What the editor reads, under the names it has always had: the render path's
    // and the patch's members.
    SynthEngine& engine { renderPath.engine };
    Arpeggiator& arpeggiator { renderPath.arpeggiator };
    std::atomic<float>& peakLevel { renderPath.peakLevel };
    std::atomic<float> (&lfoSteps)[ostra::numLfos][numLfoPoints] { patch.lfoSteps };
    std::atomic<int32_t> (&arpSteps)[numArpSteps] { patch.arpSteps };
    PackStore& packs { patch.packs };
    int32_t& bankIndex { patch.bankIndex };
    int32_t& presetIndex { patch.presetIndex };

    // This block's records (audio thread).
    VoiceSettings voiceSettings;
    FxSettings fxSettings;
    ArpSettings arpSettings;
    RenderSettings renderSettings;
    ostra::Transport transport;

private:
    // Marks the time a whole patch is being replaced, on the message thread.
    struct ReplacingPatch
    {
        explicit ReplacingPatch (std::atomic<uint32_t>& c) : count (c) { count.fetch_add (1, std::memory_order_release); }
        ~ReplacingPatch() { count.fetch_add (1, std::memory_order_release); }
        std::atomic<uint32_t>& count;
    };

    // Runs a preset or pack preset load as one replacement of the whole patch.
    bool loadWholePatch (const std::function<bool()>& load);
    void renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offsetInHostBlock, int hostBlockLength);
    void readPlayHead (int offsetInHostBlock);
    void pullArpSettings();
    void pullRenderSettings();

    // Raw-value atomics, bound once by the constructor.
    ParameterCache raw;
    // Sized by prepareToPlay so no block allocates: the MIDI of the current piece
    // (host events, keyboard notes, arpeggiator output) and the split path's views.
    juce::MidiBuffer pieceMidi;
    juce::MidiBuffer splitMidi;
    juce::AudioBuffer<float> splitView;
    // Whether the last block came through the host's bypass (audio thread).
    bool bypassed = false;
    // Counts up as a program, preset or state starts and as it has been applied (message
    // thread); a block that sees it changed takes the patch's values at once instead of
    // gliding to them.
    std::atomic<uint32_t> patchReplacements { 0 };
    // The count of patch replacements the last block saw (audio thread).
    uint32_t patchReplacementsSeen = 0;
    // Last, so that it goes first: no notice of a load is delivered once the
    // processor is being taken down.
    HostPatchNotice hostNotice { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstraProcessor)
};

// Made by the editor's layer (ui/), which the processor does not include.
juce::AudioProcessorEditor* createOstraEditor (OstraProcessor& processor);
