#include "processor/OstraProcessor.h"

juce::String OstraProcessor::getBankName() const
{
    if (bankIndex == -2)
        return "User";
    if (bankIndex >= 0 && bankIndex < packs.size())
        return packs[bankIndex].name;
    return "Factory";
}

bool OstraProcessor::loadPackPreset (int pack, int preset)
{
    const auto xml = packs.getPresetXml (pack, preset);

    // As with preset files: an entry that is not a state document changes nothing,
    // not even the name and the bank.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    restoreState (*xml);

    setPresetName (packs[pack].presets[(size_t) preset].name);
    bankIndex = pack;
    presetIndex = preset;
    return true;
}
