/*
 * Tests where the colour style setting lives and how it is read and written. It covers the file
 * path and PropertiesFile options, immediate XML round trips, and values out of range or not
 * numbers being clamped to a style. It also checks that any malformed or oversized file reads as
 * the default and is replaced on the next change. A change must keep other entries, and an
 * unchanged style must leave the file untouched. The fixture deletes the settings file before and
 * after each test. storeRaw writes any string under the style key through JUCE's PropertiesFile
 * with the options the code under test uses.
 */
#include "ui/Palette.h"
#include "ui/SettingsFile.h"

#include <gtest/gtest.h>
#include <filesystem>

using namespace ostra;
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
    // "~" resolves to the test binary's private home, which is why its path carries the marker
    // checked below.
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
    // The save delay is 3000 ms, yet the next test expects the style on disk at once.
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
    // PropertiesFile's XML keeps each entry as an element with name and val attributes; 1 was the
    // last style written.
    EXPECT_EQ (xml->getChildByAttribute ("name", "style")->getStringAttribute ("val"), "1");
}

TEST_F (SettingsFile, MissingOrOddValuesGiveAStyleThroughTheClamp)
{
    EXPECT_FALSE (settingsFileLocation().exists());
    EXPECT_EQ (readColourStyleSetting(), 0);

    // Values past either end land on the nearest end, neonStyle below and monoStyle above. That
    // holds for overflowing numbers and the smallest int as well. Text that isn't a number reads
    // as neonStyle, while " 3 " is still read as a number.
    const std::pair<juce::String, int> cases[] { { "abc", neonStyle }, { "7", monoStyle }, { "-1", neonStyle },
                                                 { "2", paperStyle }, { "", neonStyle }, { " 3 ", monoStyle },
                                                 { "99999999999", monoStyle }, { "-2147483648", neonStyle },
                                                 { "<style>2</style>", neonStyle } };
    for (const auto& [stored, expected] : cases)
    {
        storeRaw (stored);
        // The stored value goes through setColourStyle, so the check covers the read and the clamp
        // together.
        setColourStyle (readColourStyleSetting());
        EXPECT_EQ (colourStyle, expected) << stored;
    }

    settingsFileLocation().replaceWithText ("not xml at all");
    EXPECT_EQ (readColourStyleSetting(), 0);
}

// Anything at the file's path that is not a small, well-formed properties file reads
// as the default style and is replaced by a good file at the next change of style.
// (What such files cost in time and memory, the hostile corpus measures.)
TEST_F (SettingsFile, AnythingButASmallPropertiesFileGivesTheDefaultAndIsReplacedOnTheNextChange)
{
    // An unfinished file that would otherwise give style 2, so reading the default in each case
    // shows that the file as a whole was rejected.
    const juce::String goodStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                   "  <VALUE name=\"style\" val=\"2\"/>\n";
    auto repeated = [] (const char* text, int times)
    {
        juce::String out;
        out.preallocateBytes ((size_t) times * std::strlen (text));
        for (int i = 0; i < times; ++i)
            out << text;
        return out;
    };
    const auto file = settingsFileLocation();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // No byte order mark and no line-ending conversion, so the bytes on disk are exactly the text.
    auto writeText = [&file] (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)); };

    const std::pair<const char*, std::function<void()>> cases[] {
        { "nested deeply", [&] { writeText (goodStart + repeated ("<a>", 20000)); } },
        { "nested one level past the bound",
          [&] { writeText (goodStart + repeated ("<a>", 8) + repeated ("</a>", 8) + "</PROPERTIES>\n"); } },
        { "larger than the bound", [&] { writeText (goodStart + "<!--" + repeated (" ", 70000) + "-->\n</PROPERTIES>\n"); } },
        { "a sparse gigabyte",
          [&]
          {
              writeText (goodStart + "</PROPERTIES>\n");
              // Extends the file to 2^30 bytes, so its size alone is past any bound while the
              // start is still valid.
              std::filesystem::resize_file (file.getFullPathName().toStdString(), std::uintmax_t (1) << 30);
          } },
        { "not text",
          [&]
          {
              static constexpr char bytes[] = "<PROPERTIES>\0\xff\xfe<VALUE/>";
              ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes) - 1));
          } },
        { "overlong UTF-8", [&] { writeText (goodStart.replace ("style", "st\xc0\xbcyle") + "</PROPERTIES>"); } },
        { "garbage", [&] { writeText ("style=2\n"); } },
        { "another root", [&] { writeText ("<SETTINGS><VALUE name=\"style\" val=\"2\"/></SETTINGS>"); } },
        { "unfinished", [&] { writeText (goodStart); } },
        { "a document type", [&] { writeText ("<!DOCTYPE PROPERTIES>" + goodStart + "</PROPERTIES>"); } },
        { "no style entry", [&] { writeText ("<PROPERTIES><VALUE name=\"Style\" val=\"2\"/></PROPERTIES>"); } },
        { "a folder", [&] { ASSERT_TRUE (file.createDirectory()); } },
    };

    for (const auto& [what, make] : cases)
    {
        SCOPED_TRACE (what);
        // Recursive, because the previous case may have left a folder at the path.
        file.deleteRecursively();
        make();
        EXPECT_EQ (readColourStyleSetting(), neonStyle);

        // The next change writes a file JUCE's own PropertiesFile reads too.
        writeColourStyleSetting (monoStyle);
        if (file.isDirectory())
            continue; // nothing can be written where a folder stands; the style still applies
        EXPECT_EQ (readColourStyleSetting(), monoStyle);
        // The replacement is a fresh, small file, not the rejected contents with the style
        // changed.
        EXPECT_LT (file.getSize(), 200);
        // Read with JUCE's own PropertiesFile to check the written format is one it accepts.
        juce::PropertiesFile juceReading (file, settingsFileOptions());
        EXPECT_EQ (juceReading.getIntValue ("style", -1), monoStyle);
    }
    file.deleteRecursively();
}

TEST_F (SettingsFile, AChangeKeepsEveryOtherEntryAndAnUnchangedStyleWritesNothing)
{
    {
        // Scoped so that this PropertiesFile object is gone before the code under test reads the
        // file.
        juce::PropertiesFile file (settingsFileLocation(), settingsFileOptions());
        file.setValue ("window", "1152 x 756");
        file.setValue ("style", 1);
        file.setValue ("recent", "<LIST><ITEM path=\"a\"/><ITEM path=\"b\"/></LIST>");
        ASSERT_TRUE (file.save());
    }
    // A stored 1 reads as studioStyle.
    EXPECT_EQ (readColourStyleSetting(), studioStyle);

    writeColourStyleSetting (paperStyle);
    {
        juce::PropertiesFile file (settingsFileLocation(), settingsFileOptions());
        EXPECT_EQ (file.getIntValue ("style"), paperStyle);
        EXPECT_EQ (file.getValue ("window"), "1152 x 756");
        const auto recent = juce::parseXML (file.getValue ("recent"));
        ASSERT_NE (recent, nullptr);
        EXPECT_EQ (recent->getNumChildElements(), 2);
    }

    // The same style again leaves the file as it is.
    ASSERT_TRUE (settingsFileLocation().replaceWithText (settingsFileLocation().loadFileAsString() + "<!-- mark -->"));
    writeColourStyleSetting (paperStyle);
    EXPECT_TRUE (settingsFileLocation().loadFileAsString().contains ("<!-- mark -->"));
}
}
