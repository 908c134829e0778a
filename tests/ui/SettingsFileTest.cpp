#include "ui/Palette.h"
#include "ui/SettingsFile.h"

#include <gtest/gtest.h>

using namespace ostra::ui;

namespace
{
// Each case starts from no file at all; the private HOME of the test binary keeps
// the real settings out of reach.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { settingsFileLocation().deleteFile(); }
    void TearDown() override { settingsFileLocation().deleteFile(); }

    static void storeRaw (const juce::String& value)
    {
        juce::PropertiesFile file (settingsFileLocation(), settingsFileOptions());
        file.setValue ("style", value);
        ASSERT_TRUE (file.save());
    }
};

TEST_F (SettingsFile, LivesInTheConfigurationFolderOfThePrivateHome)
{
    const auto home = juce::File ("~").getFullPathName();
    EXPECT_TRUE (home.contains ("quarn-ui-home-")) << home;
    EXPECT_EQ (settingsFileLocation().getFullPathName(), home + "/.config/Quarn/Quarn.settings");
    // Presets and packs land in the private home too.
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).isAChildOf (juce::File (home)));

    const auto options = settingsFileOptions();
    EXPECT_EQ (options.applicationName, "Quarn");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "Quarn");
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.processLock, nullptr);
}

TEST_F (SettingsFile, StyleRoundTripsThroughTheFile)
{
    for (int style : { 2, 0, 3, 1 })
    {
        writeColourStyleSetting (style);
        EXPECT_EQ (readColourStyleSetting(), style);
    }
    // Stored as XML straight away, not after the save delay.
    auto xml = juce::parseXML (settingsFileLocation());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "style")->getStringAttribute ("val"), "1");
}

TEST_F (SettingsFile, MissingOrOddValuesGiveAStyleThroughTheClamp)
{
    EXPECT_FALSE (settingsFileLocation().exists());
    EXPECT_EQ (readColourStyleSetting(), 0);

    const std::pair<juce::String, int> cases[] { { "abc", neonStyle }, { "7", monoStyle }, { "-1", neonStyle },
                                                 { "2", paperStyle }, { "", neonStyle } };
    for (const auto& [stored, expected] : cases)
    {
        storeRaw (stored);
        setColourStyle (readColourStyleSetting());
        EXPECT_EQ (colourStyle, expected) << stored;
    }

    settingsFileLocation().replaceWithText ("not xml at all");
    EXPECT_EQ (readColourStyleSetting(), 0);
}
}
