#pragma once

#include "EditorModel.h"
#include "FmAlgorithms.h"
#include "HostPatchNotice.h"
#include "ParameterCache.h"
#include "ParameterLayout.h"
#include "engine/RenderPath.h"
#include "engine/params/EngineSettings.h"
#include "presets/PatchState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <vector>

namespace ostra
{
// The instrument as the host sees it: the parameters, the patch beyond them, programs
// and state. Each block it reads the host's transport and the parameters into plain
// records and hands them, with the block's MIDI, to the render path. The patch's
// state, presets and packs are the presets layer's work, on `patch`. The editor sees it
// as an EditorModel only.
class OstraProcessor : public juce::AudioProcessor, public ostra::EditorModel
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
    void applyFactoryPreset (int index) override;

    // Patch editing (message thread).
    std::shared_ptr<ostra::Wavetable> getOperatorTable (int op) override;
    void applyFmAlgorithm (int index) override;
    void setModSlot (int slot, int source, int destination, float amount) override;
    int getModSource (int slot) const override;
    int getModDestination (int slot) const override;
    float getModAmount (int slot) const override;
    // Returns an error text, empty on success; a file only partly used (longer than
    // an import takes) leaves a word about it in *notice.
    juce::String loadWavetableFile (int op, const juce::File& file, juce::String* notice = nullptr) override;
    // Sets a parameter from a plain value in its own units, as the host would see an
    // edit; an unknown id or a non-finite value is ignored.
    void setParameterPlain (const juce::String& id, float plainValue) override;
    void setCustomTable (int op, std::shared_ptr<ostra::Wavetable> table) { patch.setCustomTable (op, std::move (table)); }
    juce::String getPresetName() const override { return patch.getPresetName(); }
    void setPresetName (const juce::String& name) { patch.setPresetName (name); }
    juce::String getMacroName (int index) const override { return patch.getMacroName (index); }
    void setMacroName (int index, const juce::String& name) override { patch.setMacroName (index, name); }

    // State, user presets and packs (message thread).
    void restoreState (const juce::XmlElement& xml);
    bool savePresetFile (const juce::String& name) override;
    // listPosition: the file's place in listUserPresets when the caller has just
    // listed them, else -1 to look it up.
    bool loadPresetFile (const juce::File& file, int listPosition = -1) override;
    bool loadPackPreset (int pack, int preset) override;
    juce::String getBankName() const override;
    bool isPackSelected() const override;
    int getBankIndex() const override { return patch.bankIndex; }
    int getPresetIndex() const override { return patch.presetIndex; }
    const PackStore& getPacks() const override { return patch.packs; }
    void stepPreset (int delta) override;
    void rescanPacks() override;
    juce::String installPack (const juce::File& packFile, juce::String& summary) override;

    // What the editor shows and edits besides (published values: any thread).
    juce::AudioProcessor& getAudioProcessor() override { return *this; }
    juce::AudioProcessorValueTreeState& getParameterState() override { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterState() const noexcept { return parameters; }
    float getDisplayValue (int destination) const override;
    float getLfoDisplayPhase (int lfo) const override;
    int getActiveVoiceCount() const override;
    float getPeakLevel() const override;
    int getCurrentArpStep() const override;
    juce::MidiKeyboardState& getKeyboardState() override { return keyboardState; }
    std::atomic<int32_t>& arpStep (int step) override;
    std::atomic<float>& lfoPoint (int lfo, int point) override;

    // The patch beyond the parameters and the render path, for the state and preset
    // code that works on them and for tests.
    PatchState& getPatch() noexcept { return patch; }
    const PatchState& getPatch() const noexcept { return patch; }
    ostra::RenderPath& getRenderPath() noexcept { return renderPath; }
    // The destinations' parameters, by modulation index.
    const std::vector<juce::RangedAudioParameter*>& getDestinationParams() const noexcept { return destinationParams; }
    // The records of the last block (audio thread, or after it).
    const VoiceSettings& getVoiceSettings() const noexcept { return voiceSettings; }
    const FxSettings& getFxSettings() const noexcept { return fxSettings; }
    const ArpSettings& getArpSettings() const noexcept { return arpSettings; }
    const ostra::Transport& getTransport() const noexcept { return transport; }

    // The per-block snapshot (audio thread): every field of the records but the
    // transport, from the parameters and the patch.
    void pullVoiceSettings (VoiceSettings& s);
    void pullFxSettings (FxSettings& fx);

    // Room for this many bytes of MIDI per piece (about 5,000 short events).
    static constexpr int midiCapacityBytes = 1 << 16;

private:
    // Members, in construction order.
    juce::AudioProcessorValueTreeState parameters;
    PatchState patch { parameters };
    juce::MidiKeyboardState keyboardState;
    ostra::RenderPath renderPath;
    std::vector<juce::RangedAudioParameter*> destinationParams; // by modulation index

    // This block's records (audio thread).
    VoiceSettings voiceSettings;
    FxSettings fxSettings;
    ArpSettings arpSettings;
    RenderSettings renderSettings;
    ostra::Transport transport;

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
} // namespace ostra
