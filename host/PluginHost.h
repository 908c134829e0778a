#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace quarnhost
{
// The transport a DAW would report: tempo, position (advanced per block while
// playing) and the playing flag. Any of them can be withheld or made odd.
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    bool provide = true;       // false: the host reports no position at all
    bool provideTempo = true;
    bool providePosition = true;
    double bpm = 120.0;
    double ppq = 0.0;          // quarter notes at the start of the current block
    bool playing = true;
    juce::int64 samplePosition = 0;
    double sampleRate = 44100.0;

    void advance (int numSamples);
};

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
};

// Loads the first plug-in class of a VST 3 bundle; an empty instance and an error
// text when it cannot.
LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

struct RenderOptions
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    int preparedBlockSize = 0; // the size announced at activation; 0: blockSize
    double seconds = 4.0;
    int program = -1;          // -1 keeps the current program
    double bpm = 120.0;
    bool playing = true;
    // Called before each block with its first sample (after activation and the
    // program change), for parameter changes at block boundaries.
    std::function<void (int startSample)> beforeBlock;
};

// Timed MIDI in seconds (as from a file), played through the instance block by block.
juce::AudioBuffer<float> renderSequence (juce::AudioPluginInstance& plugin, const juce::MidiMessageSequence& sequence,
                                         const RenderOptions& options, TransportPlayHead* playHead = nullptr);

// A short musical phrase used when no MIDI file is given.
juce::MidiMessageSequence demoPhrase (double bpm);
bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& out, juce::String& error);

bool writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
    bool finite = true;
};
Levels measure (const juce::AudioBuffer<float>& audio);

juce::String describe (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description);

// A VST 3 host keeps its own document around each module's state; the module's part
// is the "IComponent" entry, the bytes IComponent::getState wrote. These hand raw bytes
// to IComponent::setState, and read back what getState writes.
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentBytes);
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin);

// The bank named in the module's saved state ("@factory", "@user" or a pack's name);
// empty when the state cannot be read back.
juce::String componentBank (juce::AudioPluginInstance& plugin);
} // namespace quarnhost
