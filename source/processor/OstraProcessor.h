#pragma once

#include "HostPatchNotice.h"
#include "ParameterCache.h"
#include "ParameterLayout.h"
#include "PatchEditing.h"
#include "engine/EngineSettings.h"
#include "engine/RenderPath.h"
#include "presets/PackStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <vector>

// The instrument as the host sees it: the parameters, the patch beyond them, programs
// and state. Each block it reads the host's transport and the parameters into plain
// records and hands them, with the block's MIDI, to the render path.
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

    // Factory bank
    void applyFactoryPreset (int index);

    // Patch editing (message thread)
    std::shared_ptr<ostra::Wavetable> getOperatorTable (int op);
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    void applyFmAlgorithm (int index);
    void setModSlot (int slot, int source, int destination, float amount);
    int getModSource (int slot) const;
    int getModDestination (int slot) const;
    float getModAmount (int slot) const;
    // Returns an error text, empty on success; a file only partly used (longer than
    // an import takes) leaves a word about it in *notice.
    juce::String loadWavetableFile (int op, const juce::File& file, juce::String* notice = nullptr);
    void setCustomTable (int op, std::shared_ptr<ostra::Wavetable> table);
    void setMacroName (int index, const juce::String& name);
    juce::String getMacroName (int index) const;
    // Sets a parameter from a plain value in its own units, as the host would see an
    // edit; an unknown id or a non-finite value is ignored.
    void setParameterPlain (const juce::String& id, float plainValue);

    // Plug-in state (message thread)
    void restoreState (const juce::XmlElement& xml);
    void readExtraState (const juce::ValueTree& extra);
    void resetToDefaults();

    // User presets and packs (message thread)
    bool savePresetFile (const juce::String& name);
    bool loadPresetFile (const juce::File& file);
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
    juce::MidiKeyboardState keyboardState;
    ostra::RenderPath renderPath;
    // What the editor reads of the render path, under the names it has always had.
    SynthEngine& engine { renderPath.engine };
    Arpeggiator& arpeggiator { renderPath.arpeggiator };
    std::atomic<float>& peakLevel { renderPath.peakLevel };
    std::vector<juce::RangedAudioParameter*> destinationParams;
    std::atomic<float> lfoSteps[ostra::numLfos][numLfoPoints] {};
    std::atomic<int32_t> arpSteps[numArpSteps] {};
    juce::StringArray macroNames;
    juce::SpinLock tableLock;
    std::shared_ptr<ostra::Wavetable> customTables[ostra::numOperators];
    std::vector<std::shared_ptr<ostra::Wavetable>> retiredTables;
    // Serialises state loads and saves and guards retiredTables: a host may restore
    // states from several threads at once, outside VST 3's threading rules. Never
    // taken on the audio thread.
    juce::CriticalSection stateLock;
    mutable juce::SpinLock nameLock;
    juce::String presetName { "Init" };
    int32_t currentProgram = 0;
    PackStore packs;
    int32_t bankIndex = -1; // -2 user presets, -1 factory bank, 0.. an installed pack
    int32_t presetIndex = 0;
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

    void renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offsetInHostBlock, int hostBlockLength);
    void readPlayHead (int offsetInHostBlock);
    void pullArpSettings();
    void pullRenderSettings();
    // Drops every retired table nobody else holds any more (message thread).
    void purgeRetiredTables();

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
