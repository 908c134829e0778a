#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

// Tests that measure a level play takes whose voices start from seeds (their phases,
// drift and random sources), never from the clock, so a run hears the same takes every
// time and no bound fails by chance. A test plays draw 0 of its takes. With
// QUARN_SEED_DRAWS=N in the environment it plays draws 0 to N-1 instead and prints each
// bound's worst margin over them, which shows how much room the fixed draw leaves.
namespace seeddraws
{
inline int draws()
{
    const auto* text = std::getenv ("QUARN_SEED_DRAWS");
    return text != nullptr ? std::max (1, std::atoi (text)) : 1;
}

// The first seed of a draw whose figure is made of `takes` takes: draws never share a seed.
inline uint64_t firstSeed (int draw, int takes)
{
    return (uint64_t) draw * (uint64_t) takes + 1;
}

// Checks each bound on every draw and keeps the smallest margin each showed (in the
// bound's own unit, positive while it holds), printed when the test ends.
class Margins
{
public:
    ~Margins()
    {
        if (draws() < 2)
            return;
        for (const auto& [bound, worst] : worstByBound)
            std::printf ("[margin] %s: worst %+.3f (%s) over %d draws\n", bound.c_str(), worst.margin, worst.where.c_str(), draws());
    }

    void below (const std::string& bound, const juce::String& where, double value, double limit)
    {
        EXPECT_LT (value, limit) << bound;
        keep (bound, where, limit - value);
    }

    void above (const std::string& bound, const juce::String& where, double value, double limit)
    {
        EXPECT_GT (value, limit) << bound;
        keep (bound, where, value - limit);
    }

private:
    struct Worst
    {
        double margin = std::numeric_limits<double>::max();
        std::string where;
    };

    void keep (const std::string& bound, const juce::String& where, double margin)
    {
        auto& worst = worstByBound[bound];
        if (margin < worst.margin)
            worst = { margin, where.toStdString() };
    }

    std::map<std::string, Worst> worstByBound;
};
} // namespace seeddraws
