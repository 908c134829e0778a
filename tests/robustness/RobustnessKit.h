#pragma once

// Shared by the processor-level and the host-level validation tests: a seeded random
// source, a MIDI player that behaves like a restless keyboardist, the "randomise all"
// of a host, and the checks every block of output must pass.

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <cstdint>

namespace robust
{
// A small seeded generator: runs are reproducible and need no allocation.
class Rng
{
public:
    explicit Rng (uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint32_t next() noexcept
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t) (state >> 33);
    }
    float unit() noexcept { return (float) (next() >> 8) * (1.0f / 16777216.0f); }
    int between (int lo, int hi) noexcept { return lo + (int) (next() % (uint32_t) (hi - lo + 1)); }
    bool chance (float p) noexcept { return unit() < p; }

private:
    uint64_t state;
};

// Random playing: single notes, chords, releases, pitch wheel, mod wheel, sustain
// pedal, channel and key pressure, at random positions inside each block. It keeps
// track of the keys it holds so it can end them all.
class MidiPlayer
{
public:
    explicit MidiPlayer (uint64_t seed) : rng (seed) {}

    void fill (juce::MidiBuffer& midi, int numSamples)
    {
        midi.clear();
        if (numSamples <= 0)
            return;
        const int events = rng.between (0, numSamples >= 64 ? 6 : 1);
        for (int e = 0; e < events; ++e)
            addRandomEvent (midi, rng.between (0, numSamples - 1));
    }

    // Every held key off and the pedal up, at the given position.
    void releaseAll (juce::MidiBuffer& midi, int position)
    {
        for (int key = 0; key < 128; ++key)
            if (held[key])
                midi.addEvent (juce::MidiMessage::noteOff (1, key), position);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), position);
        std::fill (std::begin (held), std::end (held), false);
    }

private:
    void addRandomEvent (juce::MidiBuffer& midi, int pos)
    {
        const int channel = rng.between (1, 16);
        switch (rng.between (0, 9))
        {
            case 0:
            case 1:
                noteOn (midi, channel, rng.between (21, 108), pos);
                break;
            case 2: // a chord of three or four keys at once
            {
                const int root = rng.between (36, 84);
                for (int k : { 0, 4, 7, 11 })
                    if (k < 11 || rng.chance (0.5f))
                        noteOn (midi, channel, root + k, pos);
                break;
            }
            case 3:
            case 4:
                for (int tries = 0; tries < 4; ++tries)
                {
                    const int key = rng.between (21, 108 + 4 + 11);
                    if (key < 128 && held[key])
                    {
                        midi.addEvent (juce::MidiMessage::noteOff (channel, key, (juce::uint8) rng.between (0, 127)), pos);
                        held[key] = false;
                        break;
                    }
                }
                break;
            case 5:
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, rng.between (0, 16383)), pos);
                break;
            case 6:
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, rng.between (0, 127)), pos);
                break;
            case 7:
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, rng.chance (0.5f) ? 127 : 0), pos);
                break;
            case 8:
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, rng.between (0, 127)), pos);
                break;
            default:
                midi.addEvent (juce::MidiMessage::aftertouchChange (channel, rng.between (0, 127), rng.between (0, 127)), pos);
                break;
        }
    }

    void noteOn (juce::MidiBuffer& midi, int channel, int key, int pos)
    {
        if (key < 0 || key > 127)
            return;
        midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) rng.between (1, 127)), pos);
        held[key] = true;
    }

    Rng rng;
    bool held[128] {};
};

// What the host's "randomise all" does: every parameter to a random normalised value,
// through the call a host's automation uses. A host that honours the step count of a
// switch or a choice sends only values on its grid (onGrid); one that does not sends
// any fraction, which a switch keeps as its normalised value although it saves only
// on or off, and which a host keeps in its own copy of a choice's value.
inline void randomiseAll (juce::AudioProcessor& processor, Rng& rng, bool onGrid = false)
{
    for (auto* p : processor.getParameters())
    {
        float v = rng.unit();
        const int steps = p->getNumSteps();
        if (onGrid && (p->isBoolean() || p->isDiscrete()) && steps > 1)
            v = std::round (v * (float) (steps - 1)) / (float) (steps - 1);
        p->setValueNotifyingHost (v);
    }
}

inline void resetAllToDefaults (juce::AudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
}

// Everything a block of output must be: finite, free of subnormal numbers (they
// cost a downstream plug-in dearly and show that a decay was left to run into the
// denormal range) and no louder than the bound of the path.
struct OutputCheck
{
    float peak = 0.0f;
    long nonFinite = 0;
    long subnormal = 0;
    long samples = 0;

    void add (const juce::AudioBuffer<float>& buffer, int numSamples = -1)
    {
        const int n = numSamples < 0 ? buffer.getNumSamples() : numSamples;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* x = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                const float v = x[i];
                if (! std::isfinite (v))
                    ++nonFinite;
                else if (std::fpclassify (v) == FP_SUBNORMAL)
                    ++subnormal;
                else
                    peak = std::max (peak, std::abs (v));
            }
        }
        samples += (long) n * buffer.getNumChannels();
    }
};

// Sum of squares of a buffer; enough to tell sound from silence.
inline double energy (const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return sum;
}
} // namespace robust

// gtest output for a check, so a failing case names what it saw.
#define EXPECT_CLEAN_OUTPUT(check, bound)                                             \
    do                                                                                \
    {                                                                                 \
        EXPECT_EQ ((check).nonFinite, 0) << "non-finite samples";                     \
        EXPECT_EQ ((check).subnormal, 0) << "subnormal samples";                      \
        EXPECT_LE ((check).peak, (bound)) << "louder than the bound of the path";     \
    } while (false)
