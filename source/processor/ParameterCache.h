#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The raw-value atomics of every parameter the audio thread reads each block,
// looked up once when the processor is built, so a block never composes an id
// string or searches the tree. Values are still loaded fresh every block.
struct ParameterCache
{
    using Raw = const std::atomic<float>*;

    Raw quality = nullptr, master = nullptr;

    Raw arpOn = nullptr, arpMode = nullptr, arpRate = nullptr, arpOctaves = nullptr, arpGate = nullptr,
        arpSwing = nullptr, arpLatch = nullptr, arpLength = nullptr;

    struct Operator
    {
        Raw on = nullptr, warpMode = nullptr, velocity = nullptr, attack = nullptr, decay = nullptr,
            sustain = nullptr, release = nullptr, table = nullptr;
    };
    Operator operators[4];

    Raw noiseOn = nullptr, filterOn = nullptr, filterType = nullptr;
    Raw ampAttack = nullptr, ampDecay = nullptr, ampSustain = nullptr, ampRelease = nullptr, ampVelocity = nullptr;

    struct Envelope
    {
        Raw attack = nullptr, decay = nullptr, sustain = nullptr, release = nullptr;
    };
    Envelope envelopes[2]; // env 2, env 3

    struct Lfo
    {
        Raw shape = nullptr, sync = nullptr, division = nullptr, mode = nullptr, phase = nullptr, delay = nullptr;
    };
    Lfo lfos[4];

    Raw poly = nullptr, legato = nullptr, glide = nullptr, bend = nullptr, unisonCount = nullptr;
    Raw macros[4] {};

    struct Slot
    {
        Raw source = nullptr, destination = nullptr, amount = nullptr;
    };
    Slot slots[16];

    // The effect values that are not modulation destinations.
    Raw driveOn = nullptr, driveMode = nullptr, crushOn = nullptr, phaserOn = nullptr, chorusOn = nullptr,
        chorusMode = nullptr, chorusFeedback = nullptr, delayOn = nullptr, delaySync = nullptr,
        delayPingPong = nullptr, delayDivision = nullptr, reverbOn = nullptr, reverbPreDelay = nullptr,
        tapeOn = nullptr, compOn = nullptr;

    // Binds every pointer; an id the tree lacks reads as a constant 0 instead of crashing.
    static ParameterCache bind (const juce::AudioProcessorValueTreeState& tree);
};

// Reading rules shared by every snapshot: a flag is a raw value above 0.5, an index
// the raw value truncated toward zero. A non-finite value reads as 0, and an index
// is kept inside int range, so a damaged value can never become a wild array index.
inline float rawValue (ParameterCache::Raw p) noexcept
{
    const float v = p->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

inline bool flagValue (ParameterCache::Raw p) noexcept { return rawValue (p) > 0.5f; }

inline int indexValue (ParameterCache::Raw p) noexcept
{
    return (int) juce::jlimit (-1.0e9f, 1.0e9f, rawValue (p));
}
