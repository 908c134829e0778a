#pragma once

#include "SynthEngine.h"
#include "engine/arp/Arpeggiator.h"
#include "engine/core/MidiEvent.h"
#include "engine/fx/DriveStage.h"
#include "engine/fx/FxRack.h"
#include "engine/params/EngineSettings.h"
#include "engine/params/ParameterList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <memory>

namespace ostra
{
// The records of one block, as the render path takes them. The effect record holds
// plain parameter values: the render path applies the global modulation itself.
struct BlockSettings
{
    const VoiceSettings& voice;
    const FxSettings& fx;
    const ArpSettings& arp;
    const RenderSettings& render;
    const Transport& transport;
    // The voices' continuous values move from where they stand to this block's on a
    // line that ends with the host's block: this many samples from the block's start
    // (the rest of the host's block when it was cut into pieces; the block's own length
    // when 0).
    int samplesToHostBlockEnd = 0;
    // The patch was replaced (a program, a preset, a state) since the last block: its
    // values are a new sound, taken at once rather than swept to from the old one.
    bool patchReplaced = false;
};

// Everything from MIDI to output samples: the arpeggiator, the engine (at the host's
// rate or twice it), the drive, the way back down, a DC blocker, the effects rack, the
// master gain and the peak meter. It takes plain records, a transport and MIDI, and
// knows nothing of a host or its parameters. Audio thread only, apart from prepare and
// the published values (peakLevel, the engine's display values, the arpeggiator's
// current step).
class RenderPath
{
public:
    // The largest block prepared for; whoever feeds longer ones cuts them up first.
    static constexpr int maxPreparedBlock = 32768;

    // Sizes everything for blocks of up to maxBlockSize samples (kept to
    // 1..maxPreparedBlock) at the host's rate (one that is not usable counts as
    // 44.1 kHz) and starts silent, at the quality and master gain given. Allocates;
    // never runs while a block does.
    void prepare (double sampleRate, int maxBlockSize, const RenderSettings& render);
    bool isPrepared() const noexcept { return oversampler != nullptr; }
    double getHostRate() const noexcept { return hostRate; }
    int getMaxBlock() const noexcept { return maxBlock; }

    // Renders one block into out, whose length is at most the prepared maximum and
    // whose channels are cleared: channels 0 and 1, or their average into a single
    // one. The arpeggiator rewrites midi; the block's events are consumed.
    void process (juce::AudioBuffer<float>& out, juce::MidiBuffer& midi, const BlockSettings& block);

    // Silences every voice and forgets every key and step (the host's bypass).
    void stop() noexcept;

    // The effect record of the last block, global modulation applied.
    const FxSettings& effectSettings() const noexcept { return fx; }
    // One effect destination's modulated plain value for this block; shows the modulated
    // position in the engine's display values.
    float fxModulatedValue (int destination) noexcept;

    SynthEngine engine;
    Arpeggiator arpeggiator;
    std::atomic<float> peakLevel { 0.0f }; // the output meter, for the editor

    // The DC blocker's memory per channel (last input, last output) and the master ramp.
    float dcLastIn[2] {};
    float dcLastOut[2] {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> masterGain { 0.0f };

private:
    void applyQuality (bool high) noexcept;
    void modulateEffects (const FxSettings& base, double tempo) noexcept;
    void renderSegments (float* left, float* right, int factor, const juce::MidiBuffer& midi, int n) noexcept;
    void apply (const MidiEvent& event) noexcept;

    DriveStage drive;   // at the host rate
    DriveStage drive2x; // at twice the host rate
    FxRack fxRack;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    // The oversampler's own 2x buffer, which the engine renders into at High quality.
    float* upsampledChannels[2] {};
    juce::AudioBuffer<float> workBuffer;
    // The n-sample view of the work buffer that the effects rack sees.
    juce::AudioBuffer<float> rackView;
    bool oversampled = true;
    double hostRate = 44100.0;
    int maxBlock = 512;
    FxSettings fx;
    // Each destination's range, by modulation index, from the parameter table.
    const juce::NormalisableRange<float>* ranges = destinationRanges();
    // Effect-destination modulation sums of this block, by destination index.
    float fxModSum[maxDestinations] {};
};
} // namespace ostra
