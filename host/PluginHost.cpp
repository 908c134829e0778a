/*
 * Wraps JUCE's plug-in hosting for offline rendering. loadPlugin makes an instance from the first
 * VST 3 class in a bundle. renderSequence then prepares it and feeds timed MIDI block by block,
 * advancing a TransportPlayHead after each block, and returns the whole output in one buffer.
 * Around that sit MIDI sources (a built-in phrase or a file), a 24-bit WAV writer, level
 * measurement and a text report of buses, parameters and programs. The component-state helpers
 * wrap and unwrap a module's raw state bytes inside an XML document with an IComponent child.
 * componentBank reads one attribute back out of those bytes.
 */
#include "PluginHost.h"

namespace quarnhost
{
juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    // With provide false, an empty optional tells the plug-in there is no transport at all.
    // Otherwise tempo and ppq appear only when their flags allow, while playing state, sample time
    // and a fixed 4/4 signature are always filled in.
    if (! provide)
        return {};

    PositionInfo info;
    if (provideTempo)
        info.setBpm (bpm);
    if (providePosition)
        info.setPpqPosition (ppq);
    info.setIsPlaying (playing);
    info.setTimeInSamples (samplePosition);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return info;
}

// The sample counter moves on every call, but ppq moves only while playing and only while both
// tempo and position are finite, so a NaN or infinite value set for a test stays as it was.
// Example: 512 samples at 48000 Hz and 120 BPM add 512 / 48000 * 120 / 60 ≈ 0.02133 quarter notes.
void TransportPlayHead::advance (int numSamples)
{
    samplePosition += numSamples;
    if (playing && std::isfinite (bpm) && std::isfinite (ppq))
        ppq += numSamples / sampleRate * bpm / 60.0;
}

// Scans the bundle with JUCE's VST 3 format and keeps only the first description found. The error
// text is written either here or by createInstanceFromDescription, and callers detect failure by a
// null instance.
LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin result;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "No VST 3 plug-in class found in " + bundle.getFullPathName();
        return result;
    }

    result.description = *found[0];
    result.instance = format.createInstanceFromDescription (result.description, sampleRate, blockSize, error);
    // createInstanceFromDescription can fail without writing any text, so a generic message is
    // supplied to keep error non-empty on failure.
    if (result.instance == nullptr && error.isEmpty())
        error = "The plug-in could not be instantiated.";
    return result;
}

// Uses the caller's play head as it is, tempo and playing state included, or a local one seeded
// from options. sampleRate is set on either, because advance divides by it.
juce::AudioBuffer<float> renderSequence (juce::AudioPluginInstance& plugin, const juce::MidiMessageSequence& sequence,
                                         const RenderOptions& options, TransportPlayHead* playHead)
{
    TransportPlayHead ownPlayHead;
    auto& head = playHead != nullptr ? *playHead : ownPlayHead;
    if (playHead == nullptr)
    {
        head.bpm = options.bpm;
        head.playing = options.playing;
    }
    head.sampleRate = options.sampleRate;

    // Cleared again after the loop, because ownPlayHead is a local that dies when this function
    // returns.
    plugin.setPlayHead (&head);
    // The plug-in is prepared with preparedBlockSize (blockSize when that is 0 or less) but fed
    // blocks of blockSize, so a host that sends a size other than the one it announced can be
    // imitated.
    const int preparedBlock = options.preparedBlockSize > 0 ? options.preparedBlockSize : options.blockSize;
    plugin.setRateAndBufferSizeDetails (options.sampleRate, preparedBlock);
    plugin.prepareToPlay (options.sampleRate, preparedBlock);
    // The program change comes after prepareToPlay, and beforeBlock runs after both.
    if (options.program >= 0)
        plugin.setCurrentProgram (options.program);

    // Rounds up: 3.0 s at 48000 Hz gives 144000 samples, and 0.00001 s still gives 1.
    const int total = (int) std::ceil (options.seconds * options.sampleRate);
    // At least one channel, so both buffers have a valid shape even for a plug-in that reports no
    // outputs.
    const int channels = juce::jmax (1, plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> out (channels, total);
    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::MidiBuffer midi;

    int eventIndex = 0;
    // The last block is shorter: 144000 samples in blocks of 512 make 281 full blocks and one of
    // 128.
    for (int start = 0; start < total; start += options.blockSize)
    {
        const int n = juce::jmin (options.blockSize, total - start);
        if (options.beforeBlock)
            options.beforeBlock (start);
        midi.clear();
        // eventIndex only moves forward, so sequence must be sorted by time. Each event goes to
        // the block that contains its rounded sample position.
        while (eventIndex < sequence.getNumEvents())
        {
            const auto& msg = sequence.getEventPointer (eventIndex)->message;
            // Example: an event at 0.05 s and 48000 Hz lands on sample 2400. With 512-sample
            // blocks it joins the block starting at 2048, at offset 352.
            const auto pos = (juce::int64) std::llround (msg.getTimeStamp() * options.sampleRate);
            if (pos >= start + n)
                break;
            // An event with a negative timestamp is clamped to offset 0 of the first block instead
            // of being dropped.
            midi.addEvent (msg, (int) juce::jmax ((juce::int64) 0, pos - start));
            ++eventIndex;
        }

        // avoidReallocating keeps the full-size storage when the final, shorter block shrinks the
        // buffer. clear then gives the plug-in silent input on every block.
        block.setSize (channels, n, false, false, true);
        block.clear();
        plugin.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, block, c, 0, n);
        // Advances after processing, so while a block is processed ppq refers to its first sample.
        head.advance (n);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return out;
}

// Builds four bars of 4/4 on MIDI channel 1. Each bar has a three-note chord held 3.75 beats, and
// above it eight melody notes start two beats apart and last 1.5 beats each. Example: at 120 BPM a
// beat is 0.5 s, so the second chord runs from 2.0 s to 3.875 s.
juce::MidiMessageSequence demoPhrase (double bpm)
{
    // Four bars: a minor chord progression with a melody on top.
    juce::MidiMessageSequence seq;
    const double beat = 60.0 / bpm;
    auto note = [&seq, beat] (int key, double startBeat, double lengthBeats, int velocity)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), startBeat * beat);
        seq.addEvent (juce::MidiMessage::noteOff (1, key), (startBeat + lengthBeats) * beat);
    };
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 }, { 52, 55, 59 } };
    for (int bar = 0; bar < 4; ++bar)
        for (int k : chords[bar])
            note (k, bar * 4.0, 3.75, 90);
    const int melody[] = { 76, 74, 72, 71, 72, 74, 76, 79 };
    for (int i = 0; i < 8; ++i)
        note (melody[i], i * 2.0, 1.5, 100);
    // Links each note-off to its note-on, then sorts by time as renderSequence requires.
    seq.updateMatchedPairs();
    seq.sort();
    return seq;
}

// Converts ticks to seconds so the timestamps match renderSequence's time base, then merges every
// track into one sorted sequence. out is cleared only after a successful read, so on failure it is
// left untouched.
bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& out, juce::String& error)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
    {
        error = "Cannot read MIDI file " + file.getFullPathName();
        return false;
    }
    midiFile.convertTimestampTicksToSeconds();
    out.clear();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        out.addSequence (*midiFile.getTrack (t), 0.0);
    out.sort();
    return true;
}

bool writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // FileOutputStream appends to an existing file, so any old file is deleted first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    if (static_cast<juce::FileOutputStream*> (stream.get())->failedToOpen())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Non-finite samples set finite to false and are left out of both peak and the sum. The RMS still
// divides by every sample, so such samples count as silence. Example: one channel of {0.5, NaN,
// -0.5, 0} gives peak 0.5 and rms sqrt(0.5 / 4) ≈ 0.354.
Levels measure (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float x = audio.getSample (c, i);
            if (! std::isfinite (x))
            {
                levels.finite = false;
                continue;
            }
            levels.peak = juce::jmax (levels.peak, std::abs (x));
            sum += (double) x * x;
        }
    // jmax keeps an empty buffer from dividing by zero; it then reports rms 0.
    const auto count = (double) juce::jmax (1, audio.getNumChannels() * audio.getNumSamples());
    levels.rms = (float) std::sqrt (sum / count);
    return levels;
}

// Builds a plain-text report with one item per line: description fields, each bus with its layout,
// a mono-output probe, MIDI, latency and tail, then tab-separated parameter and program tables.
juce::String describe (juce::AudioPluginInstance& plugin, const juce::PluginDescription& d)
{
    juce::String s;
    s << "vendor: " << d.manufacturerName << "\n"
      << "class: " << d.name << "\n"
      << "category: " << d.category << "\n"
      << "version: " << d.version << "\n"
      << "instrument: " << (d.isInstrument ? "yes" : "no") << "\n"
      << "format: " << d.pluginFormatName << "\n";

    for (const bool input : { true, false })
    {
        const int count = plugin.getBusCount (input);
        s << (input ? "input buses: " : "output buses: ") << count << "\n";
        for (int b = 0; b < count; ++b)
            if (auto* bus = plugin.getBus (input, b))
                s << "  " << bus->getName() << ": " << bus->getCurrentLayout().getDescription()
                  << (bus->isEnabledByDefault() ? " (enabled)" : " (disabled)") << "\n";
    }

    // Works on a copy of the current layout and only asks whether a mono first output bus would be
    // supported; the instance's own layout is not changed.
    auto layout = plugin.getBusesLayout();
    if (! layout.outputBuses.isEmpty())
    {
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        s << "mono output accepted: " << (plugin.checkBusesLayoutSupported (layout) ? "yes" : "no") << "\n";
    }
    s << "midi in: " << (plugin.acceptsMidi() ? "yes" : "no") << "\n"
      << "midi out: " << (plugin.producesMidi() ? "yes" : "no") << "\n"
      << "latency: " << plugin.getLatencySamples() << "\n"
      << "tail: " << plugin.getTailLengthSeconds() << " s\n";

    const auto& params = plugin.getParameters();
    s << "parameters: " << params.size() << "\n";
    for (auto* p : params)
    {
        juce::String id;
        // Only hosted parameters carry an ID. The others print an empty field, so the
        // tab-separated columns stay aligned.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = hosted->getParameterID();
        s << "  " << p->getParameterIndex() << "\t" << id << "\t" << p->getName (256) << "\t"
          << juce::String (p->getDefaultValue(), 6) << "\t" << p->getLabel()
          << (p->isAutomatable() ? "" : "\t(hidden)") << "\n";
    }

    s << "programs: " << plugin.getNumPrograms() << "\n";
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        s << "  " << i << "\t" << plugin.getProgramName (i) << "\n";
    return s;
}
// Builds what getComponentState takes apart: an element with one IComponent child holding the
// bytes in Base64. It is turned into JUCE's binary XML form and handed to setStateInformation.
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentBytes)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (componentBytes.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    juce::MemoryBlock component;
    // Gives an empty block when the state is not JUCE binary XML or has no IComponent child.
    if (const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = head->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

juce::String componentBank (juce::AudioPluginInstance& plugin)
{
    const auto component = getComponentState (plugin);
    // Treats the module's own bytes as JUCE binary XML and reads the bank attribute of its EXTRA
    // child. Any step that fails gives an empty string.
    if (const auto state = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize()))
        if (auto* extra = state->getChildByName ("EXTRA"))
            return extra->getStringAttribute ("bank");
    return {};
}
} // namespace quarnhost
