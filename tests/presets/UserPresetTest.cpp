/*
 * Tests saving, listing and loading user presets through the processor, inside the temporary
 * folders the fixture provides. Saving turns a display name into a file name inside the user
 * preset folder. Loading takes the preset name from the file name and selects the user bank at the
 * file's position in the listing. Hostile files, failed writes and names that reduce to nothing
 * must leave both the processor and the disk unchanged. The last test checks which Documents
 * folder is chosen as the base.
 */
#include "PresetTestFolder.h"
#include "presets/SafeFileName.h"
#include "presets/UserPresets.h"
#include "processor/OstraProcessor.h"

using namespace ostra;

namespace
{
// Reads drift as its plain value, which is what the checks after each load compare.
float drift (OstraProcessor& p)
{
    return p.getParameterState().getRawParameterValue ("drift")->load();
}

void setDrift (OstraProcessor& p, float value)
{
    // Goes through the host-notifying path, as a user edit would, so value is normalised to the
    // range 0 to 1.
    p.getParameterState().getParameter ("drift")->setValueNotifyingHost (value);
}

juce::StringArray fileNames (const juce::Array<juce::File>& files, const juce::File& root)
{
    // Paths relative to root let the expected names read like "Quarn/Presets/b.quarnpreset".
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getRelativePathFrom (root));
    return names;
}
} // namespace

using UserPresets = PresetFolderTest;

TEST_F (UserPresets, SavedPresetLoadsBackUnderItsFileNameInTheUserBankAtItsPosition)
{
    OstraProcessor saver;
    setDrift (saver, 0.25f);
    ASSERT_TRUE (saver.savePresetFile ("A pad"));
    setDrift (saver, 0.75f);
    ASSERT_TRUE (saver.savePresetFile ("Lead: Bright?"));
    EXPECT_EQ (saver.getPresetName(), "Lead: Bright?");
    EXPECT_EQ (saver.getPatch().bankIndex, -1) << "saving does not change the bank selection";

    // Characters a file name cannot hold are dropped, so "Lead: Bright?" is stored as "Lead
    // Bright". A loader then shows the file name, not the name that was typed.
    const auto file = userPresetFolder().getChildFile ("Lead Bright.quarnpreset");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // The saved text starts with JUCE's XML header followed by a blank line, both in CR LF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OSTRA")) << text.substring (0, 80);

    OstraProcessor loader;
    ASSERT_TRUE (loader.loadPresetFile (file));
    EXPECT_NEAR (drift (loader), 0.75f, 1.0e-6f);
    EXPECT_EQ (loader.getPresetName(), "Lead Bright");
    EXPECT_EQ (loader.getPatch().bankIndex, -2);
    // Position 1 follows from the listing placing "A pad" before "Lead Bright".
    EXPECT_EQ (loader.getPatch().presetIndex, 1);
    // After a file load bankIndex is -2, which getBankName reports as "User".
    EXPECT_EQ (loader.getBankName(), "User");

    // Saving the same name again replaces the file.
    setDrift (saver, 0.5f);
    ASSERT_TRUE (saver.savePresetFile ("Lead: Bright?"));
    // There are still two files, because saving the same name again replaced the first file.
    EXPECT_EQ (listUserPresets().size(), 2);
    ASSERT_TRUE (loader.loadPresetFile (file));
    EXPECT_NEAR (drift (loader), 0.5f, 1.0e-6f);

    // A file from anywhere else still selects the user bank, at position 0.
    const auto elsewhere = root.getChildFile ("Downloads/Gift.quarnpreset");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.copyFileTo (elsewhere));
    // Setting the index to 7 beforehand proves that loading a file absent from the listing resets
    // it to 0.
    loader.getPatch().presetIndex = 7;
    ASSERT_TRUE (loader.loadPresetFile (elsewhere));
    EXPECT_EQ (loader.getPresetName(), "Gift");
    EXPECT_EQ (loader.getPatch().bankIndex, -2);
    EXPECT_EQ (loader.getPatch().presetIndex, 0);
}

TEST_F (UserPresets, EveryNameBecomesAFileInsideThePresetFolder)
{
    struct Case
    {
        juce::String name;
        juce::String fileName; // empty: the name is refused
    };
    const Case cases[] = {
        { "Lead: Bright?", "Lead Bright.quarnpreset" },
        { "???", ".quarnpreset" },
        { "../../../etc/evil", "......etcevil.quarnpreset" },
        { "~", ".quarnpreset" },
        { "~root/x", "rootx.quarnpreset" },
        { "~~/.ssh", ".ssh.quarnpreset" },
        { "line\nbreak\ttab", "linebreaktab.quarnpreset" },
        { ".", {} },
        { "..", {} },
        { "~..", {} },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100) + ".quarnpreset" },
    };

    for (const auto& c : cases)
    {
        OstraProcessor p;
        // The snapshot taken before the save shows that a refused save writes nothing.
        const auto before = snapshot();
        const bool saved = p.savePresetFile (c.name);
        EXPECT_EQ (saved, c.fileName.isNotEmpty()) << c.name;
        if (saved)
        {
            const auto file = userPresetFolder().getChildFile (c.fileName);
            EXPECT_TRUE (file.existsAsFile()) << c.name;
            EXPECT_EQ (file.getParentDirectory(), userPresetFolder());
            EXPECT_EQ (p.getPresetName(), c.name);
            // Deleting the file lets the check below find the folder empty before the next case
            // runs.
            file.deleteFile();
        }
        else
        {
            // A refused name leaves the preset name at "Init".
            EXPECT_EQ (p.getPresetName(), "Init") << c.name;
            EXPECT_EQ (snapshot(), before) << c.name;
        }
        EXPECT_EQ (userPresetFolder().findChildFiles (juce::File::findFiles, false).size(), 0) << c.name;
        // The recursive check over the whole test root shows that no name can create a file
        // anywhere else.
        EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true).size(), 0) << "wrote outside the folder: " << c.name;
    }
}

TEST_F (UserPresets, ListingSortsByPathFindsAnyCaseAndHidesLegacyCopies)
{
    const auto user = userPresetFolder();
    const auto legacy = root.getChildFile ("Ostra/Presets");
    for (auto name : { "b.quarnpreset", "A.QUARNPRESET", "Pad.quarnpreset", "Pad.ostrapreset", "notes.txt", "Pad.quarnpreset.bak" })
        write (user.getChildFile (name), "<OSTRA/>");
    user.getChildFile ("folder.quarnpreset").createDirectory();
    for (auto name : { "Pad.ostrapreset", "pad.ostrapreset", "Old.OSTRAPRESET", "New.quarnpreset" })
        write (legacy.getChildFile (name), "<OSTRA/>");

    // The user folder takes both extensions in any letter case, while the legacy folder takes only
    // .ostrapreset. A legacy copy is hidden when the user folder holds exactly the same file name,
    // so Pad.ostrapreset is hidden but pad.ostrapreset is listed. The order ignores case, so b
    // sorts before Pad.
    const juce::StringArray expected { "Ostra/Presets/Old.OSTRAPRESET", "Ostra/Presets/pad.ostrapreset",
                                       "Quarn/Presets/A.QUARNPRESET", "Quarn/Presets/b.quarnpreset",
                                       "Quarn/Presets/Pad.ostrapreset", "Quarn/Presets/Pad.quarnpreset" };
    EXPECT_EQ (fileNames (listUserPresets(), root), expected);

    user.deleteRecursively();
    legacy.deleteRecursively();
    EXPECT_TRUE (listUserPresets().isEmpty());
}

TEST_F (UserPresets, HostileOrForeignFilesLoadNothingAndChangeNothing)
{
    OstraProcessor p;
    setDrift (p, 0.3f);
    p.setPresetName ("Mine");
    p.getPatch().bankIndex = -1;
    p.getPatch().presetIndex = 4;

    // The pack document given here is a valid file of the wrong kind for a preset load.
    auto files = writeHostileFiles (userPresetFolder(), ".quarnpreset", "<OSTRAPACK name=\"x\"><PRESET><OSTRA/></PRESET></OSTRAPACK>");
    files.push_back ({ "missing file", userPresetFolder().getChildFile ("gone.quarnpreset"), {} });
    files.push_back ({ "folder", root, {} });

    for (const auto& hostile : files)
    {
        // Every load fails and leaves the parameters, preset name and bank selection exactly as
        // they were set above.
        EXPECT_FALSE (p.loadPresetFile (hostile.file)) << hostile.what;
        EXPECT_NEAR (drift (p), 0.3f, 1.0e-6f) << hostile.what;
        EXPECT_EQ (p.getPresetName(), "Mine") << hostile.what;
        EXPECT_EQ (p.getPatch().bankIndex, -1) << hostile.what;
        EXPECT_EQ (p.getPatch().presetIndex, 4) << hostile.what;
    }
}

TEST_F (UserPresets, AFailedSaveKeepsTheOlderFile)
{
    OstraProcessor p;
    setDrift (p, 0.2f);
    ASSERT_TRUE (p.savePresetFile ("Keep"));
    const auto file = userPresetFolder().getChildFile ("Keep.quarnpreset");
    const auto older = file.loadFileAsString();

    setDrift (p, 0.9f);
    {
        // While limit is in scope the save must fail, and the older file must survive unchanged.
        FileSizeLimit limit (64);
        EXPECT_FALSE (p.savePresetFile ("Keep"));
    }
    EXPECT_EQ (file.loadFileAsString(), older);
    // Exactly one file remains, so the failed save left no temporary copy behind.
    EXPECT_EQ (userPresetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file left";

    // A folder in the way of the file is not replaced either.
    userPresetFolder().getChildFile ("Dir.quarnpreset").createDirectory();
    // A directory with the target name makes the save fail, and the directory is not removed.
    EXPECT_FALSE (p.savePresetFile ("Dir"));
    EXPECT_TRUE (userPresetFolder().getChildFile ("Dir.quarnpreset").isDirectory());
}

TEST (DocumentsFolder, FallsBackToTheHomeDocumentsAndNeverToTheRoot)
{
    const juce::File docs ("/home/someone/Docs"), home ("/home/someone"), root ("/");
    struct Case
    {
        juce::File system, home, expected;
    };
    // The system folder is used unless it is empty or the root. Otherwise home's Documents is
    // used, unless home is also empty or the root, in which case the result is an empty file.
    const Case cases[] = {
        { docs, home, docs },
        { {}, home, home.getChildFile ("Documents") },
        { root, home, home.getChildFile ("Documents") },
        { root, root, {} },
        { {}, {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetfolders::chooseDocuments (c.system, c.home), c.expected)
            << c.system.getFullPathName() << " | " << c.home.getFullPathName();

    // With no folder there is no file to write to.
    EXPECT_EQ (safename::childFile ({}, "Pad", ".quarnpreset"), juce::File());
}
