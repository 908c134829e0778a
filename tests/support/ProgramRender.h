#pragma once

#include "processor/OstraProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <initializer_list>
#include <vector>

using namespace ostra;

// Plays a factory program on a fresh processor the way a host would (no transport,
// so the instrument runs at its own 120 BPM): keys pressed together at the start,
// released together after `held` seconds, rendered for `total` seconds. The voices
// start from `seed` (phases, drift, random sources), never from the clock: the same
// seed gives the same take, and a bound a test puts on it holds or fails every time.
// Header only: whoever includes it links the plug-in's shared code.
namespace programrender
{
constexpr double rate = 48000.0;
constexpr int block = 512;

struct Take
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
    size_t at (double seconds) const { return (size_t) (seconds * rate); }
};

inline Take play (int program, const std::vector<int>& keys, int velocity, double held, double total, uint64_t seed)
{
    OstraProcessor p;
    p.setCurrentProgram (program);
    p.prepareToPlay (rate, block);
    p.getRenderPath().engine.startSeed = seed;

    const auto length = (size_t) (total * rate), release = (size_t) (held * rate);
    Take take;
    take.left.resize (length);
    take.right.resize (length);
    juce::AudioBuffer<float> buffer (2, block);
    for (size_t start = 0; start < length; start += block)
    {
        const int n = (int) std::min<size_t> (block, length - start);
        juce::MidiBuffer midi;
        for (int key : keys)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0);
            if (release >= start && release < start + (size_t) n)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), (int) (release - start));
        }
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        p.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, take.left.begin() + (long) start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, take.right.begin() + (long) start);
    }
    p.releaseResources();
    return take;
}

// The chord the voicing is judged by: C2 G2 C3 G3 C4 E4 G4 C5, a wide open voicing
// that stacks every voice of a pad.
inline const std::vector<int>& wideChord()
{
    static const std::vector<int> keys { 36, 43, 48, 55, 60, 64, 67, 72 };
    return keys;
}

inline float peak (const Take& t)
{
    float p = 0.0f;
    for (size_t i = 0; i < t.size(); ++i)
        p = std::max ({ p, std::abs (t.left[i]), std::abs (t.right[i]) });
    return p;
}

// Left and right summed to mono, for spectral measurements.
inline std::vector<float> mono (const Take& t, size_t from, size_t to)
{
    std::vector<float> m;
    for (size_t i = from; i < std::min (to, t.size()); ++i)
        m.push_back (0.5f * (t.left[i] + t.right[i]));
    return m;
}
} // namespace programrender
