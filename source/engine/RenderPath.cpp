#include "RenderPath.h"

#include "RenderStages.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterList.h"
#include "engine/params/RecordDefaults.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
juce::dsp::Oversampling<float>* makeOversampler (int maxBlock)
{
    auto* os = new juce::dsp::Oversampling<float> (2);
    os->clearOversamplingStages();
    os->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                              0.05f, -90.0f, 0.06f, -75.0f);
    os->initProcessing ((size_t) maxBlock);
    return os;
}
} // namespace

void RenderPath::prepare (double sampleRate, int maxBlockSize, const RenderSettings& render)
{
    // A host that reports no usable rate gets the default one rather than a DC
    // blocker and engine tuned to nonsense.
    hostRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    maxBlock = juce::jlimit (1, maxPreparedBlock, maxBlockSize);

    oversampler.reset (makeOversampler (maxBlock));
    workBuffer.setSize (2, maxBlock);
    workBuffer.clear();
    {
        // The engine renders from silence, so upsampling the work buffer each block
        // would only filter zeros into a buffer that is then cleared. One pass here
        // finds that buffer (it lives as long as the oversampler); process writes
        // into it directly and only the way down is filtered.
        juce::dsp::AudioBlock<float> work (workBuffer);
        auto up = oversampler->processSamplesUp (work);
        for (int c = 0; c < 2; ++c)
            upsampledChannels[c] = up.getChannelPointer ((size_t) c);
        oversampler->reset();
    }

    oversampled = render.highQuality;
    engine.setSampleRate (oversampled ? hostRate * 2.0 : hostRate);
    engine.reset();

    drive.prepare (hostRate, driveDefaults());
    drive2x.prepare (hostRate * 2.0, driveDefaults());
    fxRack.prepare (hostRate, maxBlock, rackDefaults());
    arpeggiator.prepare (hostRate);

    masterGain.reset (hostRate, 0.05);
    masterGain.setCurrentAndTargetValue (renderstages::masterGainForDb (render.masterDb));
    for (int c = 0; c < 2; ++c)
        dcLastIn[c] = dcLastOut[c] = 0.0f;
}

void RenderPath::stop() noexcept
{
    engine.reset();
    arpeggiator.prepare (hostRate); // forgets keys and steps; its buffer is already sized
}

void RenderPath::process (juce::AudioBuffer<float>& out, juce::MidiBuffer& midi, const BlockSettings& block)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = out.getNumSamples();

    // Nothing to render, or never prepared.
    if (n == 0 || n > workBuffer.getNumSamples() || oversampler == nullptr)
    {
        midi.clear();
        return;
    }

    const auto& transport = block.transport;
    applyQuality (block.render.highQuality);
    arpeggiator.process (midi, n, block.arp, transport.bpm, transport.isPlaying && transport.hasPosition,
                         transport.ppqPosition);

    const int factor = oversampled ? 2 : 1;
    const int glideLength = block.patchReplaced ? 0 : (block.samplesToHostBlockEnd > 0 ? block.samplesToHostBlockEnd : n) * factor;
    engine.setSettings (block.voice, glideLength);
    engine.settings.bpm = transport.bpm;
    engine.settings.ppqPosition = transport.ppqPosition;
    engine.settings.isPlaying = transport.isPlaying;

    for (int c = 0; c < 2; ++c)
        workBuffer.clear (c, 0, n);
    modulateEffects (block.fx, transport.bpm);

    float* left = workBuffer.getWritePointer (0);
    float* right = workBuffer.getWritePointer (1);
    juce::dsp::AudioBlock<float> work (workBuffer.getArrayOfWritePointers(), 2, (size_t) n);

    if (oversampled)
    {
        juce::dsp::AudioBlock<float> up (upsampledChannels, 2, (size_t) (2 * n));
        up.clear();
        float* upChannels[2] = { upsampledChannels[0], upsampledChannels[1] };
        renderSegments (upChannels[0], upChannels[1], 2, midi, n);
        drive2x.process (upChannels, 2 * n, fx);
        renderstages::downsample (*oversampler, up, work);
    }
    else
    {
        renderSegments (left, right, 1, midi, n);
        float* channels[2] = { left, right };
        drive.process (channels, n, fx);
    }

    // The DC blocker treats a non-finite sample of the mix as silence and clears
    // its own memory if that ever overflows.
    const float dcCoefficient = renderstages::dcBlockerCoefficient (hostRate);
    renderstages::removeDc (left, n, dcCoefficient, dcLastIn[0], dcLastOut[0]);
    renderstages::removeDc (right, n, dcCoefficient, dcLastIn[1], dcLastOut[1]);

    // The rack sees exactly the n samples of this block.
    rackView.setDataToReferTo (workBuffer.getArrayOfWritePointers(), 2, 0, n);
    fxRack.process (rackView, fx);

    masterGain.setTargetValue (renderstages::masterGainForDb (block.render.masterDb));
    const float blockPeak = renderstages::applyMasterGain (left, right, n, masterGain);
    peakLevel.exchange (juce::jmax (peakLevel.load() * 0.9f, blockPeak));

    renderstages::writeOutput (out, left, right, n);
    midi.clear(); // the instrument sends no MIDI
}

void RenderPath::applyQuality (bool high) noexcept
{
    if (high == oversampled)
        return;

    // Notes stop at once and the engine moves to its new rate; drive, rack and DC
    // blocker keep their state so the tail does not click.
    oversampled = high;
    engine.reset();
    engine.setSampleRate (hostRate * (high ? 2.0 : 1.0));
    oversampler->reset();
}

// Global modulation of the effects, from the source values the engine left at the end
// of its previous render (and this block's macros). Routes to voice destinations are
// the voices' job.
void RenderPath::modulateEffects (const FxSettings& base, double tempo) noexcept
{
    std::fill (std::begin (fxModSum), std::end (fxModSum), 0.0f);
    const auto& voice = engine.settings;
    for (int i = 0; i < voice.routeCount; ++i)
    {
        const auto& route = voice.routes[i];
        if (route.destination >= ModDest::firstFx && route.destination < ModDest::count)
            fxModSum[route.destination] += engine.getGlobalSourceValue (route.source) * route.amount;
    }

    fx = base;
    fx.tempo = tempo;
    PatchRecords records;
    records.fx = &fx;
    for (const auto* row : effectRows)
        if (row->destination >= ModDest::firstFx)
            row->field.write (records, 0, fxModulatedValue (row->destination));
}

float RenderPath::fxModulatedValue (int destination) noexcept
{
    const auto& voice = engine.settings;
    float v = voice.norm[destination] + fxModSum[destination];
    v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : voice.norm[destination];
    engine.displayValues[destination].store (v, std::memory_order_relaxed);
    return ranges[destination].convertFrom0to1 (v);
}

void RenderPath::renderSegments (float* left, float* right, int factor, const juce::MidiBuffer& midi, int n) noexcept
{
    int pos = 0;
    for (const auto event : midi)
    {
        // The engine runs up to the event, never sample by sample.
        const int e = juce::jlimit (0, n, event.samplePosition) * factor;
        if (e > pos)
        {
            engine.render (left + pos, right + pos, e - pos);
            pos = e;
        }
        apply (decodeMidi (event.data, event.numBytes));
    }

    if (pos < n * factor)
        engine.render (left + pos, right + pos, n * factor - pos);
}

void RenderPath::apply (const MidiEvent& event) noexcept
{
    constexpr float inv127 = 1.0f / 127.0f;
    using Kind = MidiEvent::Kind;
    switch (event.kind)
    {
        case Kind::noteOn:          engine.noteOn (event.number, (float) event.value * inv127); break;
        case Kind::noteOff:         engine.noteOff (event.number); break;
        case Kind::pitchWheel:      engine.handlePitchWheel (event.value); break;
        case Kind::controller:      engine.handleController (event.number, event.value); break;
        case Kind::channelPressure: // one aftertouch value for the whole instrument
        case Kind::polyPressure:    engine.aftertouch = (float) event.value * inv127; break;
        case Kind::other:           break;
    }
}
} // namespace ostra
