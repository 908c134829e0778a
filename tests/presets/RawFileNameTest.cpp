#include "PresetTestFolder.h"
#include "presets/PackStore.h"
#include "presets/UserPresets.h"
#include "processor/OstraProcessor.h"
#include "support/RawNames.h"

using namespace ostra;

namespace
{
// Names sorted, one a line, so that a failure shows them.
juce::String listing (juce::StringArray names)
{
    names.sort (false);
    return names.joinIntoString ("\n");
}

juce::String asText (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
} // namespace

class RawFileNames : public PresetFolderTest
{
protected:
    void TearDown() override
    {
        rawnames::removeAll (root.getFullPathName().toStdString());
        PresetFolderTest::TearDown();
    }
};

// The preset and pack folders may hold names that are not text. Every listing takes
// each name that is text exactly as it is, and leaves the others out: such a name can
// neither be shown nor opened again as the same file.
TEST_F (RawFileNames, ListingsTakeEveryNameThatIsTextAndNoOther)
{
    OstraProcessor saver;
    saver.getParameterState().getParameter ("drift")->setValueNotifyingHost (0.4f);
    ASSERT_TRUE (saver.savePresetFile ("template"));
    const auto templateFile = userPresetFolder().getChildFile ("template.quarnpreset");
    const auto preset = templateFile.loadFileAsString().toStdString();
    ASSERT_TRUE (templateFile.deleteFile());
    // Without a name attribute a pack is listed under its file's name.
    const std::string pack = "<OSTRAPACK><PRESET name=\"One\"><OSTRA/></PRESET></OSTRAPACK>";

    const auto users = userPresetFolder().getFullPathName().toStdString();
    const auto legacy = root.getChildFile ("Ostra/Presets");
    const auto packs = packsFolder();
    ASSERT_TRUE (legacy.createDirectory().wasOk());
    ASSERT_TRUE (packs.createDirectory().wasOk());

    juce::StringArray presetNames, packNames;
    for (const auto& name : rawnames::names())
    {
        SCOPED_TRACE (name.what);
        ASSERT_TRUE (rawnames::writeFile (rawnames::join (users, name.bytes + ".quarnpreset"), preset));
        ASSERT_TRUE (rawnames::writeFile (rawnames::join (legacy.getFullPathName().toStdString(), "Old " + name.bytes + ".ostrapreset"), preset));
        ASSERT_TRUE (rawnames::writeFile (rawnames::join (packs.getFullPathName().toStdString(), name.bytes + ".quarnpack"), pack));
        if (name.text)
        {
            presetNames.add (asText (name.bytes));
            presetNames.add ("Old " + asText (name.bytes));
            packNames.add (asText (name.bytes));
        }
    }

    const auto listed = listUserPresets();
    juce::StringArray listedNames;
    for (const auto& file : listed)
    {
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        listedNames.add (file.getFileNameWithoutExtension());
    }
    EXPECT_EQ (listing (listedNames), listing (presetNames));

    // Loading a listed preset finds its place in the list and plays what was saved.
    for (int i = 0; i < listed.size(); ++i)
    {
        OstraProcessor loader;
        ASSERT_TRUE (loader.loadPresetFile (listed[i]));
        EXPECT_EQ (loader.getPatch().presetIndex, i);
        EXPECT_EQ (loader.getPresetName(), listed[i].getFileNameWithoutExtension());
        EXPECT_NEAR (loader.getParameterState().getRawParameterValue ("drift")->load(), 0.4f, 1.0e-6f);
    }

    PackStore store;
    store.rescan();
    juce::StringArray listedPacks;
    for (const auto& info : store)
        listedPacks.add (info.name);
    EXPECT_EQ (listing (listedPacks), listing (packNames));

    // A pack made of the user's presets bundles the listed ones.
    juce::File out;
    ASSERT_EQ (exportPresetPack ("Mine", "", "", out), "");
    PackInfo made;
    ASSERT_TRUE (readPack (out, made, nullptr));
    juce::StringArray bundled;
    for (const auto& entry : made.presets)
        bundled.add (entry.name);
    EXPECT_EQ (listing (bundled), listing (presetNames));
}
