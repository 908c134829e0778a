#include "support/RawNames.h"
#include "support/UiTestKit.h"
#include "ui/DownloadFolder.h"

#include "presets/PresetFolders.h"
#include "presets/UserPresets.h"

#include <gtest/gtest.h>

namespace
{
std::string overlongName()
{
    for (const auto& name : rawnames::names())
        if (juce::String (name.what).startsWith ("overlong"))
            return name.bytes;
    return {};
}
} // namespace

// The desktop's settings (~/.config/user-dirs.dirs) may name folders in bytes that are
// not text. They are taken as they are, byte for byte: the Documents folder, where
// presets and packs live, and the download folder, where the pack install starts.
TEST (DesktopFolders, FoldersNamedInBytesThatAreNotTextAreTakenAsTheyAre)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString();
    const auto documents = home + "/" + overlongName();
    const auto downloads = documents + " Downloads";
    const auto settings = home + "/.config/user-dirs.dirs";
    rawnames::makeFolder (home + "/.config");
    ASSERT_TRUE (rawnames::makeFolder (documents));
    ASSERT_TRUE (rawnames::makeFolder (downloads));
    ASSERT_TRUE (rawnames::writeFile (settings, "XDG_DOCUMENTS_DIR=\"$HOME/" + overlongName() + "\"\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/" + overlongName() + " Downloads\"\n"));

    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName().toStdString(), documents);
    EXPECT_EQ (presetfolders::documents().getFullPathName().toStdString(), documents);
    EXPECT_EQ (ostra::ui::downloadFolder (juce::File (home)).getFullPathName().toStdString(), downloads);

    // A preset saved there is listed and loads.
    auto processor = uitest::makeProcessor();
    ASSERT_TRUE (processor->savePresetFile ("Keys"));
    const auto listed = listUserPresets();
    ASSERT_EQ (listed.size(), 1);
    EXPECT_EQ (listed[0].getFullPathName().toStdString(), documents + "/Quarn/Presets/Keys.quarnpreset");
    EXPECT_TRUE (processor->loadPresetFile (listed[0]));

    rawnames::removeAll (settings);
    rawnames::removeAll (documents);
    rawnames::removeAll (downloads);
}
