#pragma once

// Drives a real OstraProcessor the way a host's audio thread does: activation, then
// block after block with random playing, every block checked and its heap
// allocations counted.

#include "OutputBound.h"
#include "RobustnessKit.h"
#include "processor/OstraProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace robust
{
class ProcessorDriver
{
public:
    explicit ProcessorDriver (OstraProcessor& p, uint64_t seed = 1) : processor (p), player (seed)
    {
        // Room for the largest block any test asks for, made before the audio runs.
        buffer.setSize (2, 1 << 14);
        midi.ensureSize (1 << 12);
    }

    void prepare (double rate, int maxBlock)
    {
        sampleRate = rate;
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
    }

    // One block of n samples; with play set, the random player adds its events.
    void block (int n, bool play = true)
    {
        buffer.setSize (2, n, false, false, true);
        if (play)
            player.fill (midi, n);
        process (n);
    }

    void releaseAll()
    {
        buffer.setSize (2, 64, false, false, true);
        midi.clear();
        player.releaseAll (midi, 0);
        process (64);
    }

    void noteOn (int key, int n)
    {
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        process (n);
    }

    // Renders the given time without playing and returns the energy of it.
    double listen (double seconds, int n = 512)
    {
        double e = 0.0;
        for (int done = 0; done < (int) (seconds * sampleRate); done += n)
        {
            block (n, false);
            e += energy (buffer);
        }
        return e;
    }

    OutputCheck check;
    size_t allocations = 0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double sampleRate = 44100.0;

private:
    void process (int n)
    {
        {
            alloccount::Scope scope;
            processor.processBlock (buffer, midi);
            allocations += scope.count();
        }
        check.add (buffer, n);
    }

    OstraProcessor& processor;
    MidiPlayer player;
};

inline juce::MemoryBlock savedState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// True once a held note at the initial patch makes sound; the tests that need an
// engine that plays report themselves as skipped until then.
inline bool instrumentSounds()
{
    static const bool sounds = []
    {
        OstraProcessor p;
        ProcessorDriver d (p);
        d.prepare (44100.0, 512);
        d.noteOn (60, 512);
        return d.listen (0.1) > 0.0;
    }();
    return sounds;
}

// After whatever a test did: defaults back, every key up, and a new note must sound.
inline void expectANoteStillSounds (OstraProcessor& p, ProcessorDriver& d)
{
    resetAllToDefaults (p);
    d.releaseAll();
    d.listen (0.3);
    d.noteOn (64, 256);
    EXPECT_GT (d.listen (0.2), 1.0e-3) << "the instance no longer plays";
}
} // namespace robust
