#pragma once

#include "ParameterCache.h"
#include "ParameterLayout.h"
#include "PatchEditing.h"
#include "engine/Arpeggiator.h"
#include "engine/DriveStage.h"
#include "engine/EngineSettings.h"
#include "engine/FxRack.h"
#include "engine/SynthEngine.h"
#include "presets/PackStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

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

    static constexpr int numLfoPoints = LfoSettings::numPoints;
    static constexpr int numArpSteps = ArpSettings::numSteps;

    // Members, in construction order.
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    SynthEngine engine;
    std::atomic<float> peakLevel { 0.0f };
    std::vector<juce::RangedAudioParameter*> destinationParams;
    std::atomic<float> lfoSteps[4][numLfoPoints] {};
    std::atomic<int32_t> arpSteps[numArpSteps] {};
    juce::StringArray macroNames { "", "", "", "" };
    Arpeggiator arpeggiator;
    ArpSettings arpSettings;
    juce::SpinLock tableLock;
    std::shared_ptr<ostra::Wavetable> customTables[4];
    std::vector<std::shared_ptr<ostra::Wavetable>> retiredTables;
    // Serialises state loads and saves and guards retiredTables: a host may restore
    // states from several threads at once, outside VST 3's threading rules. Never
    // taken on the audio thread.
    juce::CriticalSection stateLock;
    mutable juce::SpinLock nameLock;
    juce::String presetName { "Init" };
    int32_t currentProgram = 0;
    PackStore packs;
    int32_t bankIndex = -1;   // -2 user presets, -1 factory bank, 0.. an installed pack
    int32_t presetIndex = 0;
    VoiceSettings voiceSettings;
    FxSettings fxSettings;
    DriveStage drive;
    DriveStage drive2x;
    ostra::FxRack fxRack;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    // The oversampler's own 2x buffer, which the engine renders into at High quality.
    float* upsampledChannels[2] {};
    // Where the current piece starts inside the host's block (the split path), so the
    // host position read for it can be moved on by that much.
    int pieceOffset = 0;
    // Whether the host gave a usable position for this piece; without one the
    // arpeggiator keeps its own clock instead of locking to a position that stands still.
    bool hostGavePosition = false;
    juce::AudioBuffer<float> workBuffer;
    bool oversampled = true;
    double hostRate = 44100.0;
    int32_t maxBlock = 512;
    float dcLastIn[2] {};
    float dcLastOut[2] {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> masterGain { 0.0f };

    // Render path (audio thread).
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void renderSegments (float* left, float* right, int factor);
    void pullVoiceSettings (VoiceSettings& s);
    void pullFxSettings (FxSettings& fx);
    float fxModulatedValue (const juce::String& id);

    // The largest block prepared for; a host asking for more gets the split path
    // instead of an unbounded allocation.
    static constexpr int maxPreparedBlock = 32768;
    // Room for this many bytes of MIDI per piece (about 5,000 short events).
    static constexpr int midiCapacityBytes = 1 << 16;

private:
    float modulatedFxValue (int destination);
    void readPlayHead();
    void applyQuality();
    void fillArpSettings();

    // Raw-value atomics, bound once by the constructor.
    ParameterCache raw;

    // Sized by prepareToPlay so no block allocates: the MIDI of the current piece
    // (host events, keyboard notes, arpeggiator output), the split path's piece
    // views, and the n-sample view of the work buffer that the effects rack sees.
    juce::MidiBuffer pieceMidi;
    juce::MidiBuffer splitMidi;
    juce::AudioBuffer<float> splitView;
    juce::AudioBuffer<float> rackView;
    int pieceSamples = 0;
    // Whether the last block came through the host's bypass (audio thread).
    bool bypassed = false;
    // Effect-destination modulation sums of this block, by destination index.
    float fxModSum[VoiceSettings::maxDestinations] {};

    // Drops every retired table nobody else holds any more (message thread).
    void purgeRetiredTables();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstraProcessor)
};
