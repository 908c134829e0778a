#pragma once

#include "engine/params/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <vector>

namespace ostra
{
// The raw-value atomics of every parameter the audio thread reads each block, looked
// up once when the processor is built, so a block never composes an id string or
// searches the tree. Values are still loaded fresh every block.
class ParameterCache
{
public:
    using Raw = const std::atomic<float>*;

    // Binds every parameter of the table; an id the tree lacks reads as a constant 0
    // instead of crashing.
    static ParameterCache bind (const juce::AudioProcessorValueTreeState& tree);

    // Copies the current value of every parameter that fills a field of the records
    // given (the others are left alone).
    void fill (ostra::PatchRecords& records) const noexcept;

    // The parameters that fill no field of their own: each operator's table choice and
    // the modulation slots, which the snapshot turns into tables and routes.
    Raw operatorTable[ostra::numOperators] {};
    struct Slot
    {
        Raw source = nullptr, destination = nullptr, amount = nullptr;
    };
    Slot slots[ostra::numModSlots];

private:
    struct Entry
    {
        Raw raw = nullptr;
        ostra::FieldWriter write = nullptr;
        int member = 0;
    };
    // By record: the voice's, the effects', the arpeggiator's, the render path's.
    std::vector<Entry> voiceEntries, fxEntries, arpEntries, renderEntries;
    std::vector<Entry>& entriesFor (ostra::ParamRecord record);
};

// Reading rules shared by every snapshot: an index is the raw value truncated toward
// zero. A non-finite value reads as 0, and an index is kept inside int range, so a
// damaged value can never become a wild array index.
inline float rawValue (ParameterCache::Raw p) noexcept
{
    const float v = p->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

inline int indexValue (ParameterCache::Raw p) noexcept { return ostra::detail::fromParameterValue<int> (rawValue (p)); }
} // namespace ostra
