#pragma once

#include "engine/core/Random.h"
#include "engine/params/EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace ostra
{
// Turns held notes into timed steps ahead of the engine. Once per block it rewrites the
// block's MIDI: while off it only watches the keys and passes everything through; while
// on it swallows the played notes and emits its own, on a step grid locked to the host's
// beat position when the host plays, or to its own clock when the host is stopped.
// Audio thread only, apart from currentStep.
class Arpeggiator
{
public:
    static constexpr int maxHeldNotes = 32;
    static constexpr int maxPendingOffs = 64;

    // Activation: takes the rate, forgets every key, note and step (the random state
    // stays) and sizes the output buffer. Message thread, never while process runs.
    void prepare (double sampleRate);

    // Rewrites the block's MIDI in place. Never allocates once prepared, as long as the
    // caller's buffer has room for the block's output (size it with ensureSize too).
    void process (juce::MidiBuffer& midi, int numSamples, const ArpSettings& settings,
                  double bpm, bool isPlaying, double ppqPosition);

    // Lane index 0..15 of the last step, -1 when idle. Written by the audio thread,
    // read by the editor's step lane.
    std::atomic<int32_t> currentStep { -1 };

private:
    struct HeldNote
    {
        int32_t key = 0;
        float velocity = 0.0f;
    };

    struct PendingOff
    {
        int32_t key = 0;
        int32_t sample = 0; // relative to the current block
    };

    static constexpr double noStep = -1.0e18;

    void processOff (const juce::MidiBuffer& midi);
    void processOn (const juce::MidiBuffer& midi);
    void handleEvent (const juce::MidiMessageMetadata& event, int sample);
    void noteOn (int key, float velocity, int sample);
    void noteOff (int key);
    void allNotesOff (int sample);
    void runSegment (int pos, int end);
    void triggerStep (juce::MidiBuffer& out, int sample, int64_t step, double samplesPerBeat);
    void sendNote (juce::MidiBuffer& out, int key, float velocity, int sample, int gateSamples);

    double stepTime (int64_t step) const noexcept;
    int64_t firstStepFrom (double beat) const noexcept;
    double beatAt (int sample) const noexcept;
    double clockBeat() const noexcept;
    void setClock (double beat, int64_t samples) noexcept;
    int earliestPendingOff() const noexcept;
    void removePendingOff (int index) noexcept;
    void addHeldNote (int key, float velocity) noexcept;
    void removeHeldNote (int key) noexcept;
    bool anyKeyDown() const noexcept;

    double sampleRate = 44100.0;
    const ArpSettings* settings = nullptr;
    HeldNote heldNotes[maxHeldNotes] {};
    int32_t heldCount = 0;
    PendingOff pendingOffs[maxPendingOffs] {};
    int32_t pendingCount = 0;
    bool keyDown[ostra::numMidiKeys] {};
    float keyVelocity[ostra::numMidiKeys] {};
    int64_t stepCounter = 0;
    bool running = false;
    bool wasOn = false;
    // Own beat clock (quarter notes) while the host is stopped: clock + clockSamples / b.
    // Whole samples are counted apart from the beat base, so the clock reads the same at
    // a given sample however the host cuts the blocks; they fold into the base when the
    // tempo changes.
    double clock = 0.0;
    int64_t clockSamples = 0;
    double clockSamplesPerBeat = 22050.0;
    double lastStepTime = noStep; // beat time of the last step played
    ostra::Lcg48 randomState { 1234 }; // the Random mode's generator

    // The host's beat position at the end of the last block it played: when the host
    // stops, the own clock carries on from there so the grid runs on without a gap.
    bool hostWasPlaying = false;
    double hostBeatAtBlockEnd = 0.0;

    // Per-block values, fixed for the whole walk.
    int blockSamples = 0;
    double samplesPerBeat = 22050.0;
    double stepBeats = 0.25;
    double swingBeats = 0.0;
    bool hostPlaying = false;
    double hostBeat = 0.0;

    // The rewritten MIDI, sized in prepare and copied back into the caller's buffer.
    juce::MidiBuffer output;
};
} // namespace ostra
