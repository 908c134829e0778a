#include "support/DialogToolStandIn.h"
#include "support/RawNames.h"
#include "support/UiTestKit.h"
#include "ui/DownloadFolder.h"
#include "ui/OstraEditor.h"
#include "ui/SettingsFile.h"
#include "ui/SynthPage.h"
#include "ui/TopBar.h"

#include "presets/PackStore.h"
#include "presets/PresetFolders.h"
#include "presets/UserPresets.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace
{
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Until the condition holds or the time is up; returns the condition.
bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
{
    for (int waited = 0; ! condition() && waited < timeoutMilliseconds; waited += 20)
        runMessageLoop (20);
    return condition();
}

std::string overlongName()
{
    for (const auto& name : rawnames::names())
        if (juce::String (name.what).startsWith ("overlong"))
            return name.bytes;
    return {};
}
} // namespace

// The editor's file choosers on a desktop that has a dialog tool: the tool prints the
// chosen path as the file system's bytes. A path that is not text counts as no choice:
// JUCE's string copies would overrun on it, and read as Windows-1252 it names another
// file (here a decoy that must not be loaded instead).
TEST (DesktopFileDialog, AChosenPathThatIsNotTextIsNoChoice)
{
    const std::string folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString() + "/Chosen";
    rawnames::removeAll (folder);
    ASSERT_TRUE (rawnames::makeFolder (folder));
    std::vector<float> saw (4096);
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = (float) (i % 128) / 64.0f - 1.0f;
    const auto decoy = juce::File (folder).getChildFile (juce::String::fromUTF8 ("Caf\xc3\xa9 Saw.wav"));
    uitest::writeWav (decoy, saw);
    juce::MemoryBlock wav;
    ASSERT_TRUE (decoy.loadFileAsData (wav));
    const std::string wavBytes (static_cast<const char*> (wav.getData()), wav.getSize());
    const std::string pack = "<OSTRAPACK name=\"Chosen\"><PRESET name=\"One\"><OSTRA/></PRESET></OSTRAPACK>";

    struct Case
    {
        const char* what;
        bool wavetable; // else the pack install
        std::string name;
        std::string contents;
        bool taken;
    };
    const Case cases[] {
        { "a wavetable named in text", true, "Caf\xc3\xa9 Saw.wav", {}, true },
        { "a wavetable named in overlong forms", true, overlongName() + ".wav", wavBytes, false },
        { "a wavetable named in Latin-1, whose Windows-1252 reading is the decoy", true, "Caf\xe9 Saw.wav", wavBytes, false },
        { "a pack named in text", false, "Chosen \xe2\x9c\x93.quarnpack", pack, true },
        { "a pack named in overlong forms", false, overlongName() + ".quarnpack", pack, false },
    };
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.contents.empty() || rawnames::writeFile (folder + "/" + c.name, c.contents));
        juce::File (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)).deleteRecursively();

        auto processor = uitest::makeProcessor();
        ostra::ui::writeColourStyleSetting (0);
        auto editor = std::make_unique<ui::OstraEditor> (*processor);
        uitest::NoticeCapture notices;
        auto* page = dynamic_cast<ostra::ui::SynthPage*> (editor->pages[0]);
        ASSERT_NE (page, nullptr);
        const auto tableBefore = processor->getOperatorTable (1);

        uitest::answerNextDialog (folder + "/" + c.name);
        if (c.wavetable)
            page->chooseWavetableFile (1);
        else
            editor->chooseAndInstallPack();
        ASSERT_TRUE (runUntil (uitest::dialogAnswerTaken)) << "the dialog tool ran";

        if (c.taken)
        {
            // The file chosen, and no other.
            if (c.wavetable)
                EXPECT_TRUE (runUntil ([&] { return processor->getOperatorTable (1)->name == "Caf\xc3\xa9 Saw"; }));
            else
                EXPECT_TRUE (runUntil ([&] { return processor->getPatch().packs.size() == 1; }));
        }
        else
        {
            // The tool has finished; JUCE looks at it every 100 ms.
            runMessageLoop (1000);
            EXPECT_EQ (processor->getOperatorTable (1), tableBefore) << processor->getOperatorTable (1)->name;
            EXPECT_TRUE (processor->getPatch().packs.empty());
            EXPECT_TRUE (notices.notices.empty());
        }
        editor.reset();
        workingFolder.setAsCurrentWorkingDirectory(); // the dialog changes it
    }
    rawnames::removeAll (folder);
}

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
