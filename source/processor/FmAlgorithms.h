#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace ostra
{
// The nine classic FM routings the editor loads at a click. Operators are 0..3
// for A..D; a link (from, to) means operator `from` modulates operator `to`.
struct FmAlgorithm
{
    struct Link
    {
        int from = 0;
        int to = 0;
    };

    std::vector<Link> links;
    std::vector<int> outputs;
};

constexpr int numFmAlgorithms = 9;

// Process-wide immutable tables, built on first use.
const std::vector<FmAlgorithm>& fmAlgorithmTable();
const juce::StringArray& fmAlgorithmNames();
} // namespace ostra
