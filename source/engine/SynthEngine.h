#pragma once

#include "SettingsGlide.h"
#include "engine/core/Dimensions.h"
#include "engine/params/EngineSettings.h"
#include "engine/params/ParameterList.h"
#include "engine/voice/Lfo.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceContext.h"

#include <atomic>

namespace ostra
{
// The polyphonic core: sixteen voices, the engine-wide LFOs, the held-key stack and the
// performance controllers. Every call except construction runs on the audio thread;
// note and controller calls arrive between render calls in time order.
class SynthEngine
{
public:
    static constexpr int numVoices = ostra::numVoices;
    static constexpr int subBlockSize = ostra::subBlockSize;
    static constexpr int maxHeldKeys = ostra::numMidiKeys;

    SynthEngine();
    ~SynthEngine();

    void setSampleRate (double rate);
    // The block's voice record. The continuous values it changes glide there on a
    // straight line over the next glideLength samples of render (at the engine's rate);
    // with 0 they are taken at once.
    void setSettings (const VoiceSettings& newSettings, int glideLength = 0);
    // Silences everything at once; the next settings are taken at once too.
    void reset();

    void noteOn (int key, float velocity);
    void noteOff (int key);
    void allNotesOff();
    void handleController (int controller, int value);
    void handlePitchWheel (int value);

    // Adds numSamples of every sounding voice into left and right.
    void render (float* left, float* right, int numSamples);

    float getGlobalSourceValue (int source) const noexcept;

    // The poly voice choice among the first `poly` voices.
    Voice* findVoiceForNote (int key) noexcept;
    void advanceGlobalLfos (int numSamples) noexcept;
    // The rate of an LFO in Hz: tempo-synced when its sync is on, else the free rate.
    float getSyncedLfoRate (int lfo, float freeRate) const noexcept;

    double sampleRate = 44100.0;
    VoiceSettings settings;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    bool sustainPedal = false;
    LfoState globalLfos[ostra::numLfos];
    float globalLfoOut[ostra::numLfos] {};
    float sourceValues[ostra::numModSources] {};

    // Published once per block for the editor (message thread reads).
    std::atomic<float> displayValues[VoiceSettings::maxDestinations] {};
    std::atomic<float> lfoDisplayPhases[ostra::numLfos] {};
    std::atomic<int32_t> activeVoiceCount { 0 };

    Voice voices[numVoices];
    uint64_t startCounter = 0;
    // Where a note's start draws (its oscillators' phases, drift, the Random source and
    // random LFO levels) come from. 0, the instrument's own: the clock, so that no two
    // takes of a chord sound alike, as with analogue voices. Tests that measure a level
    // set a seed, which makes each take one they can name and repeat.
    uint64_t startSeed = 0;
    int32_t heldKeys[maxHeldKeys] {};
    int32_t heldKeyCount = 0;
    float lastNote = -1.0f;

private:
    // What every voice reads of the engine during a sub-block.
    VoiceContext context() const noexcept
    {
        return { settings, sampleRate, pitchBend, modWheel, aftertouch, globalLfoOut, destinationRanges, startSeed };
    }

    const juce::NormalisableRange<float>* destinationRanges = ostra::destinationRanges();
    // Moves settings' continuous values across the block, a step per sub-block.
    ostra::SettingsGlide glide { settings };

    bool isPoly() const noexcept { return settings.poly > 1; }
    bool glideOn() const noexcept { return settings.glide > 0.0005f; }
    void removeHeldKey (int key) noexcept;
    void pushHeldKey (int key) noexcept;
    void stampStart (Voice& v) noexcept { v.startOrder = ++startCounter; }
    void monoNoteOn (int key, float velocity) noexcept;
    void releaseOrSustain (Voice& v) noexcept;
    void publish() noexcept;
};
} // namespace ostra
