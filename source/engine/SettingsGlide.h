#pragma once

#include "engine/params/EngineSettings.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterTable.h"

#include <juce_core/juce_core.h>

namespace ostra
{
// Whether a parameter's value moves to a new block's on a line rather than at once:
// the continuous values the voices read. Choices, switches, counts and stepped values
// (coarse, transpose) change at once; so do the effects, whose classes smooth their own.
constexpr bool glidesInVoices (const ParamRow& row, int member) noexcept
{
    if (row.kind != ParamKind::real || row.range.interval != 0.0f)
        return false;
    const int d = row.destinationFor (member);
    return d > 0 ? d >= ModDest::firstVoice && d <= ModDest::lastVoice : row.field.record == ParamRecord::voice;
}

constexpr int countGlidingValues() noexcept
{
    int n = 0;
    for (const auto& row : parameterTable)
        for (int m = 0; m < memberCount (row.family); ++m)
            n += glidesInVoices (row, m) ? 1 : 0;
    return n;
}

// Moves the continuous values of the voice record that the voices read from where they
// stand to a new block's values on a straight line, a step per sub-block: a value that a
// host changes once per block reaches the voices' ramps and coefficients as a slope, not
// as a step at the block rate. Values that did not change are left exactly as the block
// gave them. Audio thread only, apart from construction.
class SettingsGlide
{
public:
    // Binds the record the voices read; it stays at the same address for the glide's life.
    explicit SettingsGlide (VoiceSettings& record);

    // The next block's values are taken at once: after a reset or a change of rate,
    // where nothing sounds that could glide.
    void reset() noexcept
    {
        primed = false;
        movingCount = 0;
    }

    // The record has just been given a new block's values. Those that differ from where
    // the record stood get there over the next `length` samples (at once when length is
    // 0 or below). Until the first step the record holds the block's values.
    void begin (int length) noexcept;

    // Puts into the record the values for the sub-block that ends m samples further on.
    void step (int m) noexcept
    {
        if (movingCount > 0)
            advance (m);
    }

    static constexpr int numValues = countGlidingValues();

private:
    void advance (int m) noexcept;

    struct Value
    {
        float* field = nullptr;       // in the bound record
        float* plain = nullptr;       // a destination's value in its own units, else null
        const juce::NormalisableRange<float>* range = nullptr; // a destination's range
    };

    Value values[numValues];
    float current[numValues] {};  // where each value stands
    float from[numValues] {};     // where the moving ones started
    float to[numValues] {};       // where they go
    float toPlain[numValues] {};  // a moving destination's own-units value as the block gave it
    int moving[numValues] {};
    int movingCount = 0;
    int length = 0;   // samples from begin to the block's values
    int position = 0; // samples stepped since begin
    bool primed = false;
};
} // namespace ostra
