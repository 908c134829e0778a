#pragma once

#include <string>

namespace uitest
{
// Points HOME at a fresh private folder for the rest of the process, so the settings
// file, the documents folder (presets, packs) and everything else JUCE resolves
// through "~" never touch the real ones. Call it before JUCE starts. The folder is
// removed when the returned guard goes.
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();

    const std::string& path() const { return folder; }

private:
    std::string folder;
};
}
