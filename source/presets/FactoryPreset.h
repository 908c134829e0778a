#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace ostra
{
// One factory preset: a difference from the reset state.
struct FactoryPreset
{
    struct Param
    {
        juce::String id;
        float value = 0.0f; // plain value in the parameter's own units
    };
    using ParamList = std::vector<Param>;

    struct Route
    {
        int32_t source = 0;
        juce::String destination;
        float amount = 0.0f;
    };

    struct LfoShape
    {
        int32_t lfo = 0;
        std::vector<float> points;
    };

    FactoryPreset (juce::String name, juce::String category, int algorithm,
                   ParamList params, std::vector<Route> routes, std::vector<LfoShape> lfoShapes);

    juce::String name;
    juce::String category;
    ParamList params;
    std::vector<Route> routes;
    std::vector<LfoShape> lfoShapes;
    int32_t algorithm = -1;
    std::vector<int32_t> arpSteps;
    juce::StringArray macroNames;
};

using ParamList = FactoryPreset::ParamList;

// The process-wide bank in program order, built on first use and never changed.
const std::vector<FactoryPreset>& getFactoryBank();
// The eight category names in menu order, "Init" first.
juce::StringArray factoryCategories();

// The entries of a followed by those of b.
ParamList mergeParamLists (const ParamList& a, const ParamList& b);
// Pads the macro names to four and names each unnamed macro after its first route.
void defaultMacroNames (FactoryPreset& preset);
// Orders records by the position of their category in factoryCategories().
bool factoryCategoryLess (const FactoryPreset& a, const FactoryPreset& b);
} // namespace ostra
