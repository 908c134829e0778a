#pragma once

#include <cstdint>

namespace ostra
{
// The instrument's two random generators, both linear congruential and both fully
// determined by their state.
// 32 bits: noise, the drift walk and the LFOs' random levels.
struct Lcg32
{
    uint32_t state = 0;

    static constexpr uint32_t step (uint32_t s) noexcept { return s * 1664525u + 1013904223u; }
    // -1..1 from a state, by its top 24 bits.
    static float bipolar (uint32_t s) noexcept { return (float) (s >> 8) / 16777216.0f * 2.0f - 1.0f; }

    uint32_t next() noexcept { return state = step (state); }
};

// 48 bits: voice starts, wavetable phases and amplitudes, the arpeggiator's Random mode.
struct Lcg48
{
    static constexpr uint64_t mask = (1ull << 48) - 1;

    uint64_t state = 0;

    uint64_t next() noexcept { return state = (state * 0x5DEECE66Dull + 11ull) & mask; }
    // The top 32 bits of the next state.
    uint32_t nextBits() noexcept { return (uint32_t) (next() >> 16); }
    // 0 .. 0.9999999 from the next state.
    float nextUnit() noexcept
    {
        const auto u = (float) ((double) nextBits() / 4294967296.0);
        return u < 0.9999999f ? u : 0.9999999f;
    }
    double nextUnitDouble() noexcept
    {
        const double u = (double) nextBits() / 4294967296.0;
        return u < 0.9999999 ? u : 0.9999999;
    }
};
} // namespace ostra
