#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The installed preset packs. Not built yet: the list stays empty.
struct PackInfo
{
    juce::File file;
    juce::String name;
};

class PackStore
{
public:
    void rescan();

    std::vector<PackInfo> packs;
};
