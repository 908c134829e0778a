#include "FactoryPreset.h"
#include "processor/OstraProcessor.h"

FactoryPreset::FactoryPreset (juce::String n, juce::String c, int a, ParamList p, std::vector<Route> r, std::vector<LfoShape> l)
    : name (std::move (n)), category (std::move (c)), params (std::move (p)), routes (std::move (r)),
      lfoShapes (std::move (l)), algorithm (a)
{
}

juce::StringArray factoryCategories()
{
    return { "Init", "80s FM", "Synthwave", "Lofi", "Faded", "Arp", "Dance", "Avant" };
}

// Not built yet: the bank holds only "Init", whose values are the defaults.
const std::vector<FactoryPreset>& getFactoryBank()
{
    static const std::vector<FactoryPreset> bank = []
    {
        std::vector<FactoryPreset> b;
        b.emplace_back ("Init", "Init", -1, ParamList {}, std::vector<FactoryPreset::Route> {},
                        std::vector<FactoryPreset::LfoShape> {});
        b.back().macroNames = juce::StringArray { "", "", "", "" };
        return b;
    }();
    return bank;
}

void OstraProcessor::applyFactoryPreset (int index)
{
    const auto& bank = getFactoryBank();
    if (index < 0 || index >= (int) bank.size())
        return;

    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    setPresetName (bank[(size_t) index].name);
    currentProgram = index;
    presetIndex = index;
    bankIndex = -1;
}
