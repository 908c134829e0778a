/*
 * Runs JUCE's FileBrowserComponent over the editor to check which names it shows. The folders
 * contain entries whose names come from rawnames::names(), and only some of those names are text.
 * SetUp rebuilds Documents and Downloads under the home folder with a wav file, a folder and a
 * .quarnpack file for every name. Non-text names also get a wav in Samples. The tests open the
 * load and pack-install browsers and compare the names shown against textNames. They move between
 * folders with real double-clicks and the up button, then import a chosen file.
 */
#include "support/EditorWindowFixture.h"
#include "support/RawNames.h"
#include "ui/SynthPage.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace
{
// Searches depth-first, checking each child before descending into it, so the first match in child
// order wins; returns nullptr when nothing matches, and the default matcher accepts any component
// of the type.
template <typename Type>
Type* findInside (juce::Component& parent, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;
        if (auto* found = findInside<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

juce::String asText (const std::string& bytes)
{
    // The raw name bytes are read as UTF-8 using their exact byte count; only names marked text
    // are passed through here.
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

// Names sorted, one a line, so that a failure shows them.
juce::String listing (juce::StringArray names)
{
    // Both the expected and the shown lists pass through the same sort, so the comparison does not
    // depend on the browser's order.
    names.sort (false);
    return names.joinIntoString ("\n");
}

// JUCE's own file browser (no desktop dialog tool on this display) over the editor,
// in folders whose names are partly not text. It lists every name that is text as it
// is, leaves the others out, and is navigated with real clicks.
struct FileBrowserFixture : uitest::EditorWindowFixture
{
    const std::string home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString();
    const std::string documents = home + "/Documents";
    const std::string downloads = home + "/Downloads";

    void SetUp() override
    {
        // Leftovers from an earlier run are removed first so they cannot appear in a listing.
        rawnames::removeAll (documents);
        rawnames::removeAll (downloads);
        ASSERT_TRUE (rawnames::makeFolder (documents));
        ASSERT_TRUE (rawnames::makeFolder (downloads));
        ASSERT_TRUE (rawnames::makeFolder (documents + "/Samples"));
        uitest::writeWav (juce::File (documents + "/Samples/Pad.wav"), saw());
        juce::MemoryBlock written;
        // Pad.wav is read back so that every other wav written below is a byte-for-byte copy of
        // it.
        ASSERT_TRUE (juce::File (documents + "/Samples/Pad.wav").loadFileAsData (written));
        const std::string wav (static_cast<const char*> (written.getData()), written.getSize());
        for (const auto& name : rawnames::names())
        {
            ASSERT_TRUE (rawnames::writeFile (documents + "/" + name.bytes + ".wav", wav)) << name.what;
            ASSERT_TRUE (rawnames::makeFolder (documents + "/" + name.bytes)) << name.what;
            ASSERT_TRUE (rawnames::writeFile (downloads + "/" + name.bytes + ".quarnpack", "<OSTRAPACK/>")) << name.what;
            // The || skips the extra write for text names, so the Samples folder should list only
            // Pad.wav once non-text names are hidden.
            ASSERT_TRUE (name.text || rawnames::writeFile (documents + "/Samples/" + name.bytes + ".wav", wav)) << name.what;
        }
        // The base fixture opens the editor window only after every file and folder exists.
        uitest::EditorWindowFixture::SetUp();
    }

    void TearDown() override
    {
        // Teardown runs in reverse: the editor closes before the folders are removed.
        uitest::EditorWindowFixture::TearDown();
        rawnames::removeAll (documents);
        rawnames::removeAll (downloads);
    }

    static std::vector<float> saw()
    {
        std::vector<float> samples (4096);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.8f * (float) (i % 256) / 128.0f - 0.8f;
        return samples;
    }

    // The names a browser should show in each folder: everything whose name is text.
    juce::String textNames (const juce::String& suffix, bool withFolders) const
    {
        juce::StringArray list;
        for (const auto& name : rawnames::names())
            if (name.text)
            {
                list.add (asText (name.bytes) + suffix);
                // With folders, each text name appears twice: once as a file with the suffix and
                // once as a bare folder; Samples is added because SetUp made it in Documents.
                if (withFolders)
                    list.add (asText (name.bytes));
            }
        if (withFolders)
            list.add ("Samples");
        return listing (list);
    }

    juce::FileBrowserComponent* openBrowser (const juce::String& title, const std::function<void()>& open)
    {
        open();
        // Returns nullptr when no window with this title appears within the wait.
        if (! uitest::pumpUntil ([&] { return uitest::desktopWindowsNamed (title).size() == 1; }))
            return nullptr;
        auto* browser = findInside<juce::FileBrowserComponent> (*uitest::desktopWindowsNamed (title).getFirst());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that
        // returns a pointer.
        EXPECT_TRUE (browser == nullptr || listed (*browser));
        return browser;
    }

    static juce::DirectoryContentsList& contents (juce::FileBrowserComponent& browser)
    {
        return browser.getDisplayComponent()->directoryContentsList;
    }

    // Waits until the browser has read the whole folder.
    static bool listed (juce::FileBrowserComponent& browser)
    {
        return uitest::pumpUntil ([&] { return ! contents (browser).isStillLoading(); });
    }

    static juce::String shownNames (juce::FileBrowserComponent& browser)
    {
        juce::StringArray names;
        auto& list = contents (browser);
        for (int i = 0; i < list.getNumFiles(); ++i)
            names.add (list.getFile (i).getFileName());
        return listing (names);
    }

    // Double-clicks the row of the named entry, as a user opens a folder or picks a file.
    void doubleClick (juce::FileBrowserComponent& browser, const juce::String& name)
    {
        auto& list = contents (browser);
        // The display component must be a ListBox for rows to be located; the test fails
        // otherwise.
        auto* rows = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
        ASSERT_NE (rows, nullptr);
        for (int i = 0; i < list.getNumFiles(); ++i)
            if (list.getFile (i).getFileName() == name)
            {
                // The row is scrolled into view and events pumped before its position is read, so
                // the point aimed at is on screen.
                rows->scrollToEnsureRowIsOnscreen (i);
                uitest::pump (50);
                // The row's centre is converted from list-box coordinates to screen coordinates
                // for the real pointer.
                input.moveTo (rows->localPointToGlobal (rows->getRowPosition (i, true).getCentre()));
                input.doubleClick();
                return;
            }
        // Reached only when no row in the folder has this name.
        FAIL() << "no row named " << name;
    }
};

TEST_F (FileBrowserFixture, LoadListsOnlyNamesThatAreTextAndOpensTheFileChosenInASubfolder)
{
    // Operator B's LOAD button.
    const juce::String title = "Load a wavetable or sample for operator B";
    auto* page = dynamic_cast<ostra::ui::SynthPage*> (editor->pages[0]);
    ASSERT_NE (page, nullptr);
    // Operator B's LOAD button is found by hit-testing the page at (596, 18).
    auto* load = dynamic_cast<juce::TextButton*> (page->getComponentAt (juce::Point<int> (316 + 280, 18)));
    ASSERT_NE (load, nullptr);
    auto* browser = openBrowser (title, [&] { input.click (*load); });
    ASSERT_NE (browser, nullptr);
    const juce::File documentsFolder (documents), samples (documents + "/Samples");
    EXPECT_EQ (browser->getRoot(), documentsFolder);
    // Non-text names are expected to be left out entirely, not shown in some altered form.
    EXPECT_EQ (shownNames (*browser), textNames (".wav", true));
    uitest::keepPicture (browser->getTopLevelComponent()->createComponentSnapshot (browser->getTopLevelComponent()->getLocalBounds()));

    // Into the folder, up again with the browser's own button, and back in.
    doubleClick (*browser, "Samples");
    ASSERT_TRUE (uitest::pumpUntil ([&] { return browser->getRoot() == samples; }));
    ASSERT_TRUE (listed (*browser));
    EXPECT_EQ (shownNames (*browser), "Pad.wav");

    // The up button is found by its tooltip text, not by its position.
    auto* up = findInside<juce::Button> (*browser, [] (juce::Button& b) { return b.getTooltip() == "Go up to parent directory"; });
    ASSERT_NE (up, nullptr);
    input.click (*up);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return browser->getRoot() == documentsFolder; }));
    ASSERT_TRUE (listed (*browser));
    EXPECT_EQ (shownNames (*browser), textNames (".wav", true));

    doubleClick (*browser, "Samples");
    ASSERT_TRUE (uitest::pumpUntil ([&] { return browser->getRoot() == samples; }));
    ASSERT_TRUE (listed (*browser));

    // Picking the one file there imports it into operator B and closes the browser.
    doubleClick (*browser, "Pad.wav");
    ASSERT_TRUE (uitest::pumpUntil ([&] { return uitest::desktopWindowsNamed (title).isEmpty(); }));
    // Operator table index 1 is checked for a table named after the file without its extension.
    EXPECT_TRUE (uitest::pumpUntil ([&] { auto table = processor->getOperatorTable (1); return table != nullptr && table->name == "Pad"; }));
    EXPECT_EQ ((int) processor->getParameterState().getRawParameterValue ("opB_table")->load(), 12);
}

TEST_F (FileBrowserFixture, PackInstallListsOnlyNamesThatAreText)
{
    const juce::String title = "Install a Quarn preset pack";
    auto* browser = openBrowser (title, [this] { editor->chooseAndInstallPack(); });
    ASSERT_NE (browser, nullptr);
    // The pack browser starts in Downloads and shows only the .quarnpack files whose names are
    // text.
    EXPECT_EQ (browser->getRoot(), juce::File (downloads));
    EXPECT_EQ (shownNames (*browser), textNames (".quarnpack", false));

    // Somewhere else the user goes, the same.
    browser->setRoot (juce::File (documents));
    ASSERT_TRUE (listed (*browser));
    juce::StringArray folders;
    for (const auto& name : rawnames::names())
        if (name.text)
            folders.add (asText (name.bytes));
    folders.add ("Samples");
    // In Documents, only the folders are expected, so the pack browser is expected to leave the
    // .wav files out.
    EXPECT_EQ (shownNames (*browser), listing (folders));
}
} // namespace
