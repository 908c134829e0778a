#include "OstraProcessor.h"
#include "RenderStages.h"
#include "engine/MidiEvent.h"

#include <cmath>

namespace
{
// Bytes one event takes inside a juce::MidiBuffer besides its own data.
constexpr int midiEventOverhead = (int) (sizeof (int32_t) + sizeof (uint16_t));
// Room kept free after the host's events for the on-screen keyboard and the
// arpeggiator, which add events to the same buffer.
constexpr int midiHeadroomBytes = 4096;

// Copies the events of src with positions in [start, start + length) (all of them
// when length is negative), shifted by delta. Events that would not fit into the
// room dst was given in prepareToPlay are dropped: the audio thread never grows it.
void copyMidi (juce::MidiBuffer& dst, const juce::MidiBuffer& src, int start, int length, int delta)
{
    const int limit = OstraProcessor::midiCapacityBytes - midiHeadroomBytes;
    auto it = length < 0 ? src.cbegin() : src.findNextSamplePosition (start);
    for (; it != src.cend(); ++it)
    {
        const auto event = *it;
        if (length >= 0 && event.samplePosition >= start + length)
            break;
        if (dst.data.size() + event.numBytes + midiEventOverhead > limit)
            break;
        dst.addEvent (event.data, event.numBytes, event.samplePosition + delta);
    }
}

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

void OstraProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that reports no usable rate gets the default one rather than a DC
    // blocker and engine tuned to nonsense.
    hostRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    maxBlock = juce::jlimit (1, maxPreparedBlock, maximumExpectedSamplesPerBlock);

    oversampler.reset (makeOversampler (maxBlock));
    workBuffer.setSize (2, maxBlock);
    workBuffer.clear();
    {
        // The engine renders from silence, so upsampling the work buffer each block
        // would only filter zeros into a buffer that is then cleared. One pass here
        // finds that buffer (it lives as long as the oversampler); renderBlock writes
        // into it directly and only the way down is filtered.
        juce::dsp::AudioBlock<float> work (workBuffer);
        auto up = oversampler->processSamplesUp (work);
        for (int c = 0; c < 2; ++c)
            upsampledChannels[c] = up.getChannelPointer ((size_t) c);
        oversampler->reset();
    }
    pieceMidi.ensureSize ((size_t) midiCapacityBytes);
    splitMidi.ensureSize ((size_t) midiCapacityBytes);

    pullRenderSettings();
    oversampled = renderSettings.highQuality;
    engine.setSampleRate (oversampled ? hostRate * 2.0 : hostRate);
    engine.reset();

    drive.prepare (hostRate);
    drive2x.prepare (hostRate * 2.0);
    fxRack.prepare (hostRate, maxBlock);
    arpeggiator.prepare (hostRate);

    masterGain.reset (hostRate, 0.05);
    masterGain.setCurrentAndTargetValue (renderstages::masterGainForDb (renderSettings.masterDb));

    for (int c = 0; c < 2; ++c)
        dcLastIn[c] = dcLastOut[c] = 0.0f;
}

void OstraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The host's bypass: silence, and the MIDI goes nowhere. A key released meanwhile
    // would never reach its voice or the arpeggiator and would hang on once the bypass
    // is lifted, so everything sounding or held stops when the bypass begins.
    buffer.clear();
    midi.clear();
    if (! bypassed)
    {
        engine.reset();
        arpeggiator.prepare (hostRate); // forgets keys and steps; its buffer is already sized
        bypassed = true;
    }
}

void OstraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    bypassed = false;
    pieceOffset = 0;
    const int total = buffer.getNumSamples();
    if (total <= maxBlock)
    {
        renderBlock (buffer, midi);
        return;
    }

    // Pieces refer to the host's channels in place. At most two channels are
    // viewed (the output is mono or stereo), so the view never allocates; any
    // further channel is cleared here once.
    buffer.clear();
    const int channels = juce::jmin (2, buffer.getNumChannels());
    for (int start = 0; start < total; start += maxBlock)
    {
        const int length = juce::jmin (maxBlock, total - start);
        splitView.setDataToReferTo (buffer.getArrayOfWritePointers(), channels, start, length);
        splitMidi.clear();
        copyMidi (splitMidi, midi, start, length, -start);
        pieceOffset = start;
        renderBlock (splitView, splitMidi);
    }
    pieceOffset = 0;
    midi.clear();
}

void OstraProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    const int n = buffer.getNumSamples();

    // Nothing to render, or never activated (JUCE always activates first).
    if (n == 0 || n > workBuffer.getNumSamples() || oversampler == nullptr)
    {
        midi.clear();
        return;
    }
    jassert (n <= maxBlock);

    // The piece's MIDI is worked on in a buffer sized at activation, so neither the
    // keyboard merge nor the arpeggiator can make it grow on the audio thread.
    pieceSamples = n;
    pieceMidi.clear();
    copyMidi (pieceMidi, midi, 0, -1, 0);
    keyboardState.processNextMidiBuffer (pieceMidi, 0, n, true);

    readPlayHead();
    pullRenderSettings();
    applyQuality();

    fillArpSettings();
    arpeggiator.process (pieceMidi, n, arpSettings, voiceSettings.bpm,
                         voiceSettings.isPlaying && hostGavePosition, voiceSettings.ppqPosition);

    pullVoiceSettings (voiceSettings);
    engine.setSettings (voiceSettings);

    for (int c = 0; c < 2; ++c)
        workBuffer.clear (c, 0, n);
    pullFxSettings (fxSettings);

    float* left = workBuffer.getWritePointer (0);
    float* right = workBuffer.getWritePointer (1);
    juce::dsp::AudioBlock<float> work (workBuffer.getArrayOfWritePointers(), 2, (size_t) n);

    if (oversampled)
    {
        juce::dsp::AudioBlock<float> up (upsampledChannels, 2, (size_t) (2 * n));
        up.clear();
        float* upChannels[2] = { upsampledChannels[0], upsampledChannels[1] };
        renderSegments (upChannels[0], upChannels[1], 2);
        drive2x.process (upChannels, 2 * n, fxSettings);
        renderstages::downsample (*oversampler, up, work);
    }
    else
    {
        renderSegments (left, right, 1);
        float* channels[2] = { left, right };
        drive.process (channels, n, fxSettings);
    }

    // The DC blocker treats a non-finite sample of the mix as silence and clears
    // its own memory if that ever overflows.
    const float dcCoefficient = renderstages::dcBlockerCoefficient (hostRate);
    renderstages::removeDc (left, n, dcCoefficient, dcLastIn[0], dcLastOut[0]);
    renderstages::removeDc (right, n, dcCoefficient, dcLastIn[1], dcLastOut[1]);

    // The rack sees exactly the n samples of this piece.
    rackView.setDataToReferTo (workBuffer.getArrayOfWritePointers(), 2, 0, n);
    fxRack.process (rackView, fxSettings);

    masterGain.setTargetValue (renderstages::masterGainForDb (renderSettings.masterDb));
    const float blockPeak = renderstages::applyMasterGain (left, right, n, masterGain);
    peakLevel.exchange (juce::jmax (peakLevel.load() * 0.9f, blockPeak));

    renderstages::writeOutput (buffer, left, right, n);
    midi.clear();
}

void OstraProcessor::renderSegments (float* left, float* right, int factor)
{
    constexpr float inv127 = 1.0f / 127.0f;
    const int n = pieceSamples;
    int pos = 0;

    for (const auto event : pieceMidi)
    {
        // The engine runs up to the event, never sample by sample.
        const int e = juce::jlimit (0, n, event.samplePosition) * factor;
        if (e > pos)
        {
            engine.render (left + pos, right + pos, e - pos);
            pos = e;
        }

        using Kind = ostra::MidiEvent::Kind;
        const auto message = ostra::decodeMidi (event.data, event.numBytes);
        switch (message.kind)
        {
            case Kind::noteOn:          engine.noteOn (message.number, (float) message.value * inv127); break;
            case Kind::noteOff:         engine.noteOff (message.number); break;
            case Kind::pitchWheel:      engine.handlePitchWheel (message.value); break;
            case Kind::controller:      engine.handleController (message.number, message.value); break;
            case Kind::channelPressure: // one aftertouch value for the whole instrument
            case Kind::polyPressure:    engine.aftertouch = (float) message.value * inv127; break;
            case Kind::other:           break;
        }
    }

    if (pos < n * factor)
        engine.render (left + pos, right + pos, n * factor - pos);
}

void OstraProcessor::readPlayHead()
{
    // Tempo and position come from outside: only finite values are taken, so a
    // host reporting NaN or infinity leaves the previous position and 120 BPM.
    voiceSettings.bpm = 120.0;
    voiceSettings.isPlaying = false;
    hostGavePosition = false;

    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        voiceSettings.bpm = juce::jlimit (20.0, 400.0, *bpm);
    voiceSettings.isPlaying = position->getIsPlaying();
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        // The host's position is for the start of its block; a later piece of a split
        // block starts that many samples further on while the transport runs.
        const double beatsIn = voiceSettings.isPlaying ? pieceOffset / hostRate * voiceSettings.bpm / 60.0 : 0.0;
        voiceSettings.ppqPosition = *ppq + beatsIn;
        hostGavePosition = true;
    }
}

void OstraProcessor::applyQuality()
{
    const bool high = renderSettings.highQuality;
    if (high == oversampled)
        return;

    // Notes stop at once and the engine moves to its new rate; drive, rack and DC
    // blocker keep their state so the tail does not click.
    oversampled = high;
    engine.reset();
    engine.setSampleRate (hostRate * (high ? 2.0 : 1.0));
    oversampler->reset();
}

void OstraProcessor::fillArpSettings()
{
    ostra::PatchRecords records;
    records.arp = &arpSettings;
    raw.fill (records);
    for (int i = 0; i < numArpSteps; ++i)
        arpSettings.steps[i] = arpSteps[i].load (std::memory_order_relaxed);
}

void OstraProcessor::pullRenderSettings()
{
    ostra::PatchRecords records;
    records.render = &renderSettings;
    raw.fill (records);
}
