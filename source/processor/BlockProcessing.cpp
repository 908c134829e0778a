#include "OstraProcessor.h"

#include <cmath>

namespace ostra
{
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

} // namespace

void OstraProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    pieceMidi.ensureSize ((size_t) midiCapacityBytes);
    splitMidi.ensureSize ((size_t) midiCapacityBytes);
    pullRenderSettings();
    renderPath.prepare (sampleRate, maximumExpectedSamplesPerBlock, renderSettings);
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
        renderPath.stop();
        bypassed = true;
    }
}

void OstraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    bypassed = false;
    const int total = buffer.getNumSamples();
    const int maxBlock = renderPath.getMaxBlock();
    if (total <= maxBlock)
    {
        renderPiece (buffer, midi, 0, total);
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
        renderPiece (splitView, splitMidi, start, total);
    }
    midi.clear();
}

void OstraProcessor::renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offsetInHostBlock,
                                  int hostBlockLength)
{
    buffer.clear();
    const int n = buffer.getNumSamples();

    // Nothing to render, or never activated (JUCE always activates first).
    if (n == 0 || ! renderPath.isPrepared() || n > renderPath.getMaxBlock())
    {
        midi.clear();
        return;
    }

    // The piece's MIDI is worked on in a buffer sized at activation, so neither the
    // keyboard merge nor the arpeggiator can make it grow on the audio thread.
    pieceMidi.clear();
    copyMidi (pieceMidi, midi, 0, -1, 0);
    keyboardState.processNextMidiBuffer (pieceMidi, 0, n, true);

    readPlayHead (offsetInHostBlock);
    pullRenderSettings();
    pullArpSettings();
    pullVoiceSettings (voiceSettings);
    pullFxSettings (fxSettings);

    // A patch replaced while the last block rendered, or since, counts as replaced.
    const auto replacements = patchReplacements.load (std::memory_order_acquire);
    const bool replaced = replacements != patchReplacementsSeen;
    patchReplacementsSeen = replacements;

    renderPath.process (buffer, pieceMidi, { voiceSettings, fxSettings, arpSettings, renderSettings, transport,
                                             hostBlockLength - offsetInHostBlock, replaced });
    midi.clear();
}

void OstraProcessor::readPlayHead (int offsetInHostBlock)
{
    // Tempo and position come from outside: only finite values are taken, so a host
    // reporting NaN or infinity leaves the previous position and 120 BPM.
    transport.bpm = 120.0;
    transport.isPlaying = false;
    transport.hasPosition = false;

    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        transport.bpm = juce::jlimit (20.0, 400.0, *bpm);
    transport.isPlaying = position->getIsPlaying();
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        // The host's position is for the start of its block; a later piece of a split
        // block starts that many samples further on while the transport runs.
        const double beatsIn = transport.isPlaying
                                   ? offsetInHostBlock / renderPath.getHostRate() * transport.bpm / 60.0
                                   : 0.0;
        transport.ppqPosition = *ppq + beatsIn;
        transport.hasPosition = true;
    }
}

void OstraProcessor::pullArpSettings()
{
    ostra::PatchRecords records;
    records.arp = &arpSettings;
    raw.fill (records);
    for (int i = 0; i < ostra::numArpSteps; ++i)
        arpSettings.steps[i] = patch.arpSteps[i].load (std::memory_order_relaxed);
}

void OstraProcessor::pullRenderSettings()
{
    ostra::PatchRecords records;
    records.render = &renderSettings;
    raw.fill (records);
}
} // namespace ostra
