/*
 * Tests for preset packs: how a pack file is read and which message each fault gives, how a
 * PackStore rescan lists the install and legacy folders, and how installing and exporting write
 * files. They also cover how OstraProcessor loads a pack preset and names its bank, when file
 * stamps let a listing reuse what it read earlier, and how a bank named in a restored host state
 * is found once the packs are listed. Files are written with the PresetFolderTest helpers write,
 * snapshot and writeHostileFiles, and each load is recognised by the drift value its preset state
 * carries.
 */
#include "PresetTestFolder.h"
#include "presets/BankSelection.h"
#include "presets/FileStamp.h"
#include "presets/PackStore.h"
#include "presets/TextLimits.h"
#include "presets/UserPresets.h"
#include "processor/OstraProcessor.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostra;

namespace
{
// Builds the smallest processor state, one that sets only drift, so that a later load can be
// identified by the drift it leaves.
juce::String state (float drift)
{
    return "<OSTRA><PARAM id=\"drift\" value=\"" + juce::String (drift) + "\"/></OSTRA>";
}

// A pack document: presets given as name:category pairs (category optional), each
// holding a state whose drift is 0.1 times its position plus 0.1.
juce::String packText (const juce::String& rootAttributes, const juce::StringArray& presets,
                       const juce::String& extra = {})
{
    // The extra text goes straight after the root's opening tag, so categories and stray elements
    // come before every preset in document order.
    juce::String text = "<OSTRAPACK " + rootAttributes + ">" + extra;
    for (int i = 0; i < presets.size(); ++i)
    {
        // Without a colon, the name is the whole entry and the category is empty, so no category
        // attribute is written: "One:Keys" gives name One and category Keys, and "Two" gives just
        // the name Two.
        const auto name = presets[i].upToFirstOccurrenceOf (":", false, false);
        const auto category = presets[i].fromFirstOccurrenceOf (":", false, false);
        // Preset i holds drift 0.1 × (i + 1), so the second preset carries 0.2, which is the value
        // the load tests look for.
        text << "<PRESET name=\"" << name << "\"" << (category.isNotEmpty() ? " category=\"" + category + "\"" : juce::String())
             << ">" << state (0.1f * (float) (i + 1)) << "</PRESET>";
    }
    return text + "</OSTRAPACK>";
}

juce::String named (const juce::String& name)
{
    return "name=\"" + name + "\"";
}

// Collects the names in the store's iteration order, which the tests treat as the listed order.
juce::StringArray names (const PackStore& store)
{
    juce::StringArray result;
    for (const auto& pack : store)
        result.add (pack.name);
    return result;
}

float drift (OstraProcessor& p)
{
    return p.getParameterState().getRawParameterValue ("drift")->load();
}
} // namespace

// Downloads lies outside every folder the store scans; legacy is the older Ostra/Packs folder,
// which a rescan also reads.
class Packs : public PresetFolderTest
{
protected:
    juce::File downloads() const { return root.getChildFile ("Downloads"); }
    juce::File legacy() const { return root.getChildFile ("Ostra/Packs"); }
};

TEST_F (Packs, ReadingGivesEachFaultItsMessageAndLeavesTheInfoAlone)
{
    const auto folder = downloads();
    juce::String many;
    // Builds one preset more than maxPackPresets; the "exactly 999" case cuts off the last PRESET
    // to reach the limit.
    for (int i = 0; i < maxPackPresets + 1; ++i)
        many << "<PRESET name=\"p" << i << "\"><OSTRA/></PRESET>";

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String message; // empty: reads
    };
    const juce::String notAPack = "That isn't a Quarn preset pack.";
    // Each case expects either a specific message or a successful read, covering missing paths, a
    // folder, a pack with no presets, too many presets and a lower-case root.
    std::vector<Case> cases = {
        { "empty path", {}, "That file doesn't exist." },
        { "a folder", folder, "That file doesn't exist." },
        { "nothing there", folder.getChildFile ("gone.quarnpack"), "That file doesn't exist." },
        { "no presets", write (folder.getChildFile ("empty.quarnpack"), "<OSTRAPACK name=\"E\"><CATEGORY name=\"x\"/></OSTRAPACK>"),
          "That pack has no presets in it." },
        { "too many presets", write (folder.getChildFile ("many.quarnpack"), "<OSTRAPACK>" + many + "</OSTRAPACK>"),
          "That pack has more than 999 presets in it; a pack can hold at most 999." },
        { "root in lower case", write (folder.getChildFile ("lower.quarnpack"), "<ostrapack><preset name=\"a\"><OSTRA/></preset></ostrapack>"), {} },
        { "exactly 999 presets",
          write (folder.getChildFile ("full.quarnpack"), "<OSTRAPACK>" + many.substring (0, many.lastIndexOf ("<PRESET")) + "</OSTRAPACK>"), {} },
    };
    // Each hostile file brings its own expected pack message.
    for (const auto& h : writeHostileFiles (folder, ".quarnpack", "<OSTRA><PRESET name=\"a\"/></OSTRA>"))
        cases.push_back ({ h.what, h.file, h.packMessage });

    for (const auto& c : cases)
    {
        PackInfo info;
        // Setting a name first lets a failed read be checked for leaving the info as it was.
        info.name = "untouched";
        juce::String error;
        // readPack must succeed exactly when no message is expected, and it must write the error
        // text either way.
        EXPECT_EQ (readPack (c.file, info, &error), c.message.isEmpty()) << c.what;
        EXPECT_EQ (error, c.message) << c.what;
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (info.name, "untouched") << c.what;
        }
    }
    // A null error pointer is accepted on failure; the temporary PackInfo lives until the end of
    // the full expression.
    EXPECT_FALSE (readPack (folder.getChildFile ("gone.quarnpack"), *std::make_unique<PackInfo>(), nullptr));
}

TEST_F (Packs, ReadingTakesNamesAndCategoriesInDocumentOrder)
{
    PackInfo info;
    // The root has no name attribute, so the pack takes "Fallback Name" from the file name; the
    // extra text lists categories before any preset.
    const auto file = write (downloads().getChildFile ("Fallback Name.ostrapack"),
                             packText ("author=\"Ann\" version=\"2\" description=\"d\"", { "One:Keys", "Two", "Three:Bass", "Four:Keys" },
                                       "<CATEGORY name=\"Pads\"/><CATEGORY name=\"Keys\"/><CATEGORY name=\"Pads\"/><CATEGORY/><OTHER/>"));
    ASSERT_TRUE (readPack (file, info, nullptr));
    EXPECT_EQ (info.name, "Fallback Name");
    EXPECT_EQ (info.author, "Ann");
    EXPECT_EQ (info.version, "2");
    EXPECT_EQ (info.description, "d");
    EXPECT_EQ (info.file, file);
    // The CATEGORY elements come first in order with the repeated "Pads" dropped; a nameless
    // CATEGORY gives "" and OTHER is ignored. Then "Presets" is added for the uncategorised "Two"
    // and "Bass" for "Three", while "Keys" already stands.
    EXPECT_EQ (info.categories, juce::StringArray ({ "Pads", "Keys", "", "Presets", "Bass" }));
    ASSERT_EQ (info.presets.size(), 4u);
    EXPECT_EQ (info.presets[1].name, "Two");
    EXPECT_EQ (info.presets[1].category, "Presets");
    EXPECT_EQ (info.presets[2].category, "Bass");

    // An explicit empty name attribute stays empty and is not replaced by the file name.
    write (file, packText ("name=\"\"", { "One" }));
    ASSERT_TRUE (readPack (file, info, nullptr));
    EXPECT_EQ (info.name, "");
}

TEST_F (Packs, RescanListsEachNameOnceSortedIgnoringCase)
{
    // Extensions are matched without regard to case, broken XML and .txt files are skipped, and
    // the legacy .quarnpack and the My Packs file are not listed.
    const auto installed = packsFolder();
    write (installed.getChildFile ("b.quarnpack"), packText (named ("Zeta"), { "z" }));
    write (installed.getChildFile ("a.quarnpack"), packText (named ("Alpha"), { "a" }));
    write (installed.getChildFile ("c.OSTRAPACK"), packText (named ("Alpha"), { "not this one" }));
    write (installed.getChildFile ("d.QuarnPack"), packText (named ("alpha"), { "lower" }));
    write (installed.getChildFile ("broken.quarnpack"), "<OSTRAPACK name=\"Broken\">");
    write (installed.getChildFile ("notes.txt"), packText (named ("Text"), { "t" }));
    write (legacy().getChildFile ("old.ostrapack"), packText (named ("Beta"), { "b" }));
    write (legacy().getChildFile ("new.quarnpack"), packText (named ("Gamma"), { "g" }));
    write (legacy().getChildFile ("dup.ostrapack"), packText (named ("Zeta"), { "older zeta" }));
    write (root.getChildFile ("Quarn/My Packs/mine.quarnpack"), packText (named ("Mine"), { "m" }));

    PackStore store;
    store.rescan();
    auto listed = names (store);
    // "Alpha" in c.OSTRAPACK repeats a.quarnpack's exact name and is dropped; "alpha" differs in
    // case and stays. The legacy "Zeta" gives way to the installed one, leaving four names.
    ASSERT_EQ (listed.size(), 4) << listed.joinIntoString (",");
    // Both spellings of alpha are listed, and the test fixes no order between them.
    EXPECT_TRUE (listed[0].equalsIgnoreCase ("alpha") && listed[1].equalsIgnoreCase ("alpha") && listed[0] != listed[1]);
    EXPECT_EQ (listed[2], "Beta");
    EXPECT_EQ (listed[3], "Zeta");
    // The kept Alpha is the one from a.quarnpack, and the kept Zeta holds the installed preset "z"
    // rather than the legacy "older zeta".
    for (const auto& pack : store)
    {
        if (pack.name == "Alpha")
        {
            EXPECT_EQ (pack.file.getFileName(), "a.quarnpack");
        }
        if (pack.name == "Zeta")
        {
            EXPECT_EQ (pack.presets[0].name, "z");
        }
    }

    // A missing folder lists nothing.
    root.getChildFile ("Quarn").deleteRecursively();
    legacy().deleteRecursively();
    store.rescan();
    EXPECT_TRUE (store.empty());
}

TEST_F (Packs, InstallCopiesIntoThePackFolderAndReplacesOlderCopiesOfTheSamePack)
{
    PackStore store;
    const auto source = write (downloads().getChildFile ("strings-v1.quarnpack"), packText (named ("Strings"), { "Violin" }));
    // The installed file is named after the pack's name, not after the source file.
    const auto target = packsFolder().getChildFile ("Strings.quarnpack");

    juce::String summary;
    EXPECT_EQ (store.installPack (source, &summary), "");
    // The summary is the pack name followed by its preset count in parentheses.
    EXPECT_EQ (summary, "Strings (1 presets)");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (source.existsAsFile()) << "a file from outside the folders stays where it was";
    EXPECT_EQ (names (store), juce::StringArray ({ "Strings" }));

    // Re-installing, and installing the very file that is installed.
    write (source, packText (named ("Strings"), { "Violin", "Cello" }));
    // Installing the updated source replaces the earlier copy, and installing the installed file
    // itself also succeeds, leaving one listed pack with two presets.
    EXPECT_EQ (store.installPack (source, &summary), "");
    EXPECT_EQ (summary, "Strings (2 presets)");
    EXPECT_EQ (store.installPack (target, &summary), "");
    EXPECT_EQ (summary, "Strings (2 presets)");
    ASSERT_EQ (store.size(), 1);
    EXPECT_EQ (store[0].presets.size(), 2u);

    // A listed copy in the legacy folder goes once the new one is in place.
    const auto old = write (legacy().getChildFile ("Strings.ostrapack"), packText (named ("Strings"), { "Old" }));
    const auto oldBrass = write (legacy().getChildFile ("Brass.ostrapack"), packText (named ("Brass"), { "Horn" }));
    // With the installed copy gone, the rescan lists the legacy Strings copy, which the next
    // install must then remove.
    target.deleteFile();
    store.rescan();
    EXPECT_EQ (store.installPack (source, nullptr), "");
    EXPECT_FALSE (old.exists());

    // Installing a legacy file itself copies it first, then removes the source.
    EXPECT_EQ (store.installPack (oldBrass, &summary), "");
    EXPECT_FALSE (oldBrass.exists());
    EXPECT_TRUE (packsFolder().getChildFile ("Brass.quarnpack").existsAsFile());
    EXPECT_EQ (names (store), juce::StringArray ({ "Brass", "Strings" }));
}

TEST_F (Packs, InstallNeverWritesOutsideThePackFolderNorOverADifferentPack)
{
    PackStore store;
    struct Case
    {
        juce::String packName, fileName;
    };
    // Pack names are turned into file names by dropping '/' and '~': "../../escape" keeps its dots
    // and becomes "....escape.quarnpack", and "~" leaves just the extension.
    const Case cases[] = {
        { "~", ".quarnpack" },
        { "~/evil", "evil.quarnpack" },
        { "../../escape", "....escape.quarnpack" },
        { "A/B", "AB.quarnpack" },
    };
    for (const auto& c : cases)
    {
        // The same source file is rewritten on every round, so the whole root ends up holding four
        // packs plus that one source.
        const auto source = write (downloads().getChildFile ("in.quarnpack"), packText (named (c.packName), { "p" }));
        EXPECT_EQ (store.installPack (source, nullptr), "") << c.packName;
        EXPECT_TRUE (packsFolder().getChildFile (c.fileName).existsAsFile()) << c.packName;
    }
    EXPECT_EQ (packsFolder().findChildFiles (juce::File::findFiles, false).size(), 4);
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true).size(), 5) << "the packs and the one source";

    // "AB" maps to the file of the installed "A/B": refused, that pack kept.
    const auto clash = write (downloads().getChildFile ("in.quarnpack"), packText (named ("AB"), { "p" }));
    const auto beforeClash = snapshot();
    const auto error = store.installPack (clash, nullptr);
    // Installing "AB" would land on the file of the installed "A/B". It is refused with a message
    // naming the installed pack, and the snapshot and listing stay unchanged.
    EXPECT_TRUE (error.startsWith ("A different pack, \"A/B\", is already installed as ")) << error;
    EXPECT_EQ (snapshot(), beforeClash);
    EXPECT_TRUE (names (store).contains ("A/B"));
    EXPECT_FALSE (names (store).contains ("AB"));
}

TEST_F (Packs, AFailedOrRefusedInstallLeavesTheInstalledPackAsItWas)
{
    PackStore store;
    const auto first = write (downloads().getChildFile ("v1.quarnpack"), packText (named ("Keys"), { "Rhodes" }));
    ASSERT_EQ (store.installPack (first, nullptr), "");
    const auto legacyCopy = write (legacy().getChildFile ("Keys.ostrapack"), packText (named ("Keys"), { "Legacy" }));

    juce::StringArray bigger;
    for (int i = 0; i < 50; ++i)
        bigger.add ("Preset " + juce::String (i));
    const auto second = write (downloads().getChildFile ("v2.quarnpack"), packText (named ("Keys"), bigger));
    store.rescan();
    const auto before = snapshot();
    {
        // The file size limit holds only inside this block; it lets v1 fit but not the 50-preset
        // v2, so the copy fails.
        FileSizeLimit limit ((rlim_t) first.getSize() + 16);
        EXPECT_EQ (store.installPack (second, nullptr), "Couldn't copy the pack into " + packsFolder().getFullPathName());
    }
    // The failed copy leaves the installed files untouched, and the legacy Keys copy is kept
    // because it is removed only once a new copy is in place.
    EXPECT_EQ (snapshot(), before);
    EXPECT_TRUE (legacyCopy.existsAsFile());

    // Hostile files are refused with their message and touch nothing.
    for (const auto& h : writeHostileFiles (downloads().getChildFile ("hostile"), ".quarnpack", "<OSTRA/>"))
    {
        const auto unchanged = snapshot();
        EXPECT_EQ (store.installPack (h.file, nullptr), h.packMessage) << h.what;
        EXPECT_EQ (snapshot(), unchanged) << h.what;
    }
    EXPECT_EQ (store.installPack (downloads().getChildFile ("nothing.quarnpack"), nullptr), "That file doesn't exist.");

    // A file where the pack folder should be.
    packsFolder().deleteRecursively();
    write (packsFolder(), "in the way");
    EXPECT_EQ (store.installPack (first, nullptr), "Couldn't create the pack folder: " + packsFolder().getFullPathName());
}

TEST_F (Packs, ExportBundlesTheSavedPresetsAndSkipsOtherFiles)
{
    juce::File out;
    // With no saved presets, export reports so and leaves out empty.
    EXPECT_EQ (exportPresetPack ("Mine", "Me", "All of them", out),
               "You haven't saved any presets yet. Use SAVE first, then make a pack from them.");
    EXPECT_EQ (out, juce::File());

    write (userPresetFolder().getChildFile ("junk.quarnpreset"), "not xml");
    // An unreadable file and one of another kind are both skipped; since nothing readable remains,
    // no pack is written and the My Packs folder is not even created.
    write (userPresetFolder().getChildFile ("foreign.quarnpreset"), "<OSTRAPACK/>");
    EXPECT_EQ (exportPresetPack ("Mine", "Me", "All of them", out), "None of your saved presets could be read, so no pack was made.");
    EXPECT_FALSE (root.getChildFile ("Quarn/My Packs").exists());

    OstraProcessor p;
    p.getParameterState().getParameter ("drift")->setValueNotifyingHost (0.4f);
    ASSERT_TRUE (p.savePresetFile ("Bass: Deep"));
    // Presets in the legacy Ostra/Presets folder are bundled too.
    write (root.getChildFile ("Ostra/Presets/Old.ostrapreset"), state (0.6f));

    // Exporting twice writes the same file: "My/Pack" loses its '/' to become MyPack.quarnpack,
    // and the folder still holds one file.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (exportPresetPack ("My/Pack", "Me", "All of them", out), "");
        EXPECT_EQ (out, root.getChildFile ("Quarn/My Packs/MyPack.quarnpack"));
    }
    EXPECT_EQ (root.getChildFile ("Quarn/My Packs").findChildFiles (juce::File::findFiles, false).size(), 1);

    PackInfo info;
    ASSERT_TRUE (readPack (out, info, nullptr));
    EXPECT_EQ (info.name, "My/Pack");
    EXPECT_EQ (info.author, "Me");
    // Export writes "1.0" as the version and files every preset under "Presets", with "Old" first
    // and the saved "Bass: Deep" stored as "Bass Deep".
    EXPECT_EQ (info.version, "1.0");
    EXPECT_EQ (info.description, "All of them");
    EXPECT_TRUE (out.loadFileAsString().contains ("format=\"1\"")) << "the writer marks the format";
    EXPECT_EQ (info.categories, juce::StringArray ({ "Presets" }));
    ASSERT_EQ (info.presets.size(), 2u);
    EXPECT_EQ (info.presets[0].name, "Old");
    EXPECT_EQ (info.presets[1].name, "Bass Deep");

    // Installed again, the exported presets play as they were saved; the export
    // folder itself is not listed.
    PackStore store;
    store.rescan();
    EXPECT_TRUE (store.empty());
    ASSERT_EQ (p.getPatch().packs.installPack (out, nullptr), "");
    // Drift is reset to 0 so that a load which applied nothing would fail the checks that follow.
    p.getParameterState().getParameter ("drift")->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (p.loadPackPreset (0, 1));
    EXPECT_NEAR (drift (p), 0.4f, 1.0e-6f);
    ASSERT_TRUE (p.loadPackPreset (0, 0));
    EXPECT_NEAR (drift (p), 0.6f, 1.0e-6f);
}

TEST_F (Packs, LoadingAPackPresetSelectsItOrChangesNothing)
{
    // Two holds First and Second, then "Empty" with no document and "Alien" holding a pack root
    // instead of a preset state.
    write (packsFolder().getChildFile ("Two.quarnpack"),
           packText (named ("Two"), { "First", "Second" })
               .replace ("</OSTRAPACK>", "<PRESET name=\"Empty\"/><PRESET name=\"Alien\"><OSTRAPACK/></PRESET></OSTRAPACK>"));
    write (packsFolder().getChildFile ("One.quarnpack"), packText (named ("One"), { "Solo" }));

    OstraProcessor p;
    EXPECT_TRUE (p.getPatch().packs.empty()) << "an instance lists its packs when first needed, not while it is built";
    p.getPatch().packs.rescan();
    // The listing is sorted, so One is pack 0 and Two is pack 1.
    ASSERT_EQ (names (p.getPatch().packs), juce::StringArray ({ "One", "Two" }));

    ASSERT_TRUE (p.loadPackPreset (1, 1));
    EXPECT_NEAR (drift (p), 0.2f, 1.0e-6f);
    EXPECT_EQ (p.getPresetName(), "Second");
    EXPECT_EQ (p.getPatch().bankIndex, 1);
    EXPECT_EQ (p.getPatch().presetIndex, 1);
    EXPECT_EQ (p.getBankName(), "Two");

    // Beyond the end, a preset without a document, one of another kind, a pack that
    // isn't there: nothing changes.
    const std::pair<int, int> refused[] = { { 1, 4 }, { 1, 2 }, { 1, 3 }, { 2, 0 }, { -1, 0 }, { 0, -1 } };
    for (auto [pack, preset] : refused)
    {
        EXPECT_FALSE (p.loadPackPreset (pack, preset)) << pack << "/" << preset;
        EXPECT_NEAR (drift (p), 0.2f, 1.0e-6f);
        EXPECT_EQ (p.getPresetName(), "Second");
        EXPECT_EQ (p.getPatch().bankIndex, 1);
        EXPECT_EQ (p.getPatch().presetIndex, 1);
    }

    // Presets are read from the file when loaded: one whose file now holds another
    // pack, or is gone, loads nothing; one rewritten with the same pack still loads.
    write (packsFolder().getChildFile ("One.quarnpack"), packText (named ("Other"), { "Solo" }));
    EXPECT_FALSE (p.loadPackPreset (0, 0));
    write (packsFolder().getChildFile ("One.quarnpack"), "<!-- moved -->" + packText (named ("One"), { "Solo" }));
    ASSERT_TRUE (p.loadPackPreset (0, 0));
    EXPECT_EQ (p.getPresetName(), "Solo");
    packsFolder().getChildFile ("One.quarnpack").deleteFile();
    EXPECT_FALSE (p.loadPackPreset (0, 0));
    EXPECT_EQ (p.getPresetName(), "Solo");

    struct BankCase
    {
        int bankIndex;
        const char* name;
    };
    // -2 names the user bank and -1 the factory bank, 0 is the listed pack One, and an index past
    // the last pack falls back to "Factory".
    for (auto c : { BankCase { -2, "User" }, BankCase { -1, "Factory" }, BankCase { 0, "One" }, BankCase { 3, "Factory" } })
    {
        p.getPatch().bankIndex = c.bankIndex;
        EXPECT_EQ (p.getBankName(), c.name) << c.bankIndex;
    }
}

TEST_F (Packs, EveryLinkToAFileListsAsOnePack)
{
    // A named pack reached by symbolic links, a hard link and a link in the legacy
    // folder; a pack without a name reached by two links, listed under the first
    // path in candidate order.
    const auto linked = write (packsFolder().getChildFile ("Linked.quarnpack"), packText (named ("Linked"), { "One", "Two" }));
    const auto unnamed = write (packsFolder().getChildFile ("unnamed.quarnpack"), packText ({}, { "Solo" }));
    for (const auto* link : { "s1.quarnpack", "s2.ostrapack", "zz.quarnpack" })
        ASSERT_TRUE (linked.createSymbolicLink (packsFolder().getChildFile (link), true));
    // Adds a hard link to the same file; link returns 0 on success.
    ASSERT_EQ (::link (linked.getFullPathName().toRawUTF8(), packsFolder().getChildFile ("hard.quarnpack").getFullPathName().toRawUTF8()), 0);
    legacy().createDirectory();
    ASSERT_TRUE (linked.createSymbolicLink (legacy().getChildFile ("old.ostrapack"), true));
    for (const auto* link : { "a-link.quarnpack", "z-link.quarnpack" })
        ASSERT_TRUE (unnamed.createSymbolicLink (packsFolder().getChildFile (link), true));

    OstraProcessor p;
    p.getPatch().packs.rescan();
    // The unnamed pack takes its name from the first path it was reached by, "a-link"; all paths
    // to the named pack give a single "Linked" entry, recorded under hard.quarnpack.
    ASSERT_EQ (names (p.getPatch().packs), juce::StringArray ({ "a-link", "Linked" }));
    EXPECT_EQ (p.getPatch().packs[0].file.getFileName(), "a-link.quarnpack");
    EXPECT_EQ (p.getPatch().packs[1].file.getFileName(), "hard.quarnpack") << "the first path in candidate order stands";
    ASSERT_TRUE (p.loadPackPreset (0, 0));
    EXPECT_EQ (p.getPresetName(), "Solo");
    ASSERT_TRUE (p.loadPackPreset (1, 1));
    EXPECT_NEAR (drift (p), 0.2f, 1.0e-6f);
}

TEST_F (Packs, ASparsePackIsReadOnlyAsFarAsItsText)
{
    // Files at the size cap whose holes read as 0 bytes: an opening and a hole is no
    // pack; a whole pack and a hole after it lists and loads, its scan having read
    // only the bytes written.
    const auto sparse = [] (const juce::File& file, const juce::String& text)
    {
        write (file, text);
        // Extending the file to the size cap with truncate leaves a hole after the written text
        // that reads as zero bytes.
        EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) safexml::packLimits.maxBytes), 0);
        return file;
    };
    for (int i = 0; i < 20; ++i)
        sparse (packsFolder().getChildFile ("s" + juce::String (i) + ".quarnpack"),
                "<OSTRAPACK name=\"Sparse " + juce::String (i) + "\"><PRESET name=\"p\"><OSTRA>");
    const auto text = packText (named ("Trailing"), { "One" });
    sparse (packsFolder().getChildFile ("t.quarnpack"), text);

    juce::String error;
    PackInfo info;
    // An unclosed document followed by zero bytes is not a pack.
    EXPECT_FALSE (readPack (packsFolder().getChildFile ("s0.quarnpack"), info, &error));
    EXPECT_EQ (error, "That isn't a Quarn preset pack.");

    OstraProcessor p;
    p.getPatch().packs.rescan();
    ASSERT_EQ (names (p.getPatch().packs), juce::StringArray ({ "Trailing" }));
    // The listed pack's location covers only the written text, measured in UTF-8 bytes, not the
    // full capped file size.
    EXPECT_EQ (p.getPatch().packs[0].location.bytes, (size_t) text.getNumBytesAsUTF8());
    ASSERT_TRUE (p.loadPackPreset (0, 0));
    EXPECT_NEAR (drift (p), 0.1f, 1.0e-6f);
}

TEST (FileStamps, WhatWasReadHoldsOnlyForTheSameFileUnchangedAndSettled)
{
    // Times are given in nanoseconds, so one second is 10^9.
    constexpr juce::int64 second = 1000000000;
    FileStamp then;
    then.device = 8;
    then.inode = 1234;
    then.size = 500;
    then.modified = 100 * second;
    then.changed = 101 * second;
    then.taken = 200 * second;

    struct Case
    {
        const char* what;
        std::function<void (FileStamp& then, FileStamp& now)> change;
        bool holds;
    };
    // A stamp holds only when device, inode, size and both times match, the file exists (size -1
    // means it doesn't) and neither stamp is default. Both times must also lie safely before when
    // the stamp was taken: a tenth of a second after the last change is too soon.
    const Case cases[] = {
        { "unchanged, read long after its last change", [] (FileStamp&, FileStamp&) {}, true },
        { "another link's stamp of the same file", [] (FileStamp&, FileStamp& now) { now.taken += second; }, true },
        { "another file", [] (FileStamp&, FileStamp& now) { now.inode = 99; }, false },
        { "another device", [] (FileStamp&, FileStamp& now) { now.device = 9; }, false },
        { "another size", [] (FileStamp&, FileStamp& now) { now.size = 501; }, false },
        { "modified since", [] (FileStamp&, FileStamp& now) { now.modified += 1; }, false },
        { "changed since", [] (FileStamp&, FileStamp& now) { now.changed += 1; }, false },
        { "nothing there now", [] (FileStamp&, FileStamp& now) { now.size = -1; }, false },
        { "changed while it was read", [] (FileStamp& then, FileStamp& now) { now = then = FileStamp(); }, false },
        // A second write within one tick of the clock would leave every field as it was.
        { "read a moment after its last change", [] (FileStamp& then, FileStamp& now) { now.taken = then.taken = then.changed + second / 10; }, false },
        { "its times in the future", [] (FileStamp& then, FileStamp& now) { now.changed = then.changed = then.taken + second; }, false },
    };
    for (const auto& c : cases)
    {
        // Each case starts from two copies of the same stamp, and its change alters one or both of
        // them.
        auto a = then, b = then;
        c.change (a, b);
        EXPECT_EQ (stillHolds (a, b), c.holds) << c.what;
    }
}

TEST_F (Packs, APackRewrittenInPlaceUnderTheSameSizeAndTimesIsReadAgain)
{
    // A rewrite within one tick of the file system's clock can leave the size and the
    // times as they were; a listing made within a moment of a change trusts neither.
    const auto file = write (packsFolder().getChildFile ("p.quarnpack"), packText (named ("Alpha"), { "First" }));
    PackStore store;
    store.rescan();
    ASSERT_EQ (names (store), juce::StringArray ({ "Alpha" }));

    struct stat before {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);
    const auto rewritten = packText (named ("Gamma"), { "Other" }).toStdString();
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::pwrite (fd, rewritten.data(), rewritten.size(), 0), (ssize_t) rewritten.size());
    // futimens puts the access and modification times back to their values before the write.
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ (::futimens (fd, times), 0);
    ::close (fd);
    ASSERT_EQ (file.getSize(), (juce::int64) before.st_size);

    // The first listing came right after the file was written, so its stamp was not trusted and
    // the file is read again.
    store.rescan();
    EXPECT_EQ (names (store), juce::StringArray ({ "Gamma" }));
    EXPECT_EQ (store[0].presets[0].name, "Other");
}

TEST_F (Packs, APackChangedFromOutsideAfterItWasListedIsListedAnew)
{
    // A listing keeps what it read from a file until the file changes. Files written a
    // moment ago are read anew anyway, so this waits until the two packs are old
    // enough to be trusted; then one is rewritten in place and the other replaced by
    // a new file, as an editor or a copy from outside would.
    const auto inPlace = write (packsFolder().getChildFile ("a.quarnpack"), packText (named ("Alpha"), { "First" }));
    const auto replaced = write (packsFolder().getChildFile ("b.quarnpack"), packText (named ("Beta"), { "First" }));
    for (const auto& file : { inPlace, replaced })
    {
        // Waits up to 60 s, in 50 ms steps, until a fresh stamp holds against itself, which
        // happens once the file's times are old enough to trust.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        FileStamp stamp;
        while (! stillHolds (stamp = stampOf (file), stamp) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (50);
        // Comparing against a second fresh stamp also shows that nothing changed between the two.
        ASSERT_TRUE (stillHolds (stamp, stampOf (file))) << file.getFileName() << " never settled";
    }
    PackStore store;
    store.rescan();
    // The second rescan can reuse what the first read, now that the stamps hold.
    store.rescan(); // this one from what the first read
    ASSERT_EQ (names (store), juce::StringArray ({ "Alpha", "Beta" }));

    {
        // Truncating and writing through the same stream rewrites the file in place, keeping its
        // inode.
        juce::FileOutputStream out (inPlace);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        ASSERT_TRUE (out.truncate().wasOk());
        out.writeText (packText (named ("Alpha"), { "Second", "Third" }), false, false, nullptr);
    }
    // Moving b.new over b.quarnpack replaces the file with a different one, as a copy from outside
    // would.
    const auto newer = write (packsFolder().getChildFile ("b.new"), packText (named ("Gamma"), { "Other" }));
    ASSERT_TRUE (newer.moveFileTo (replaced));

    store.rescan();
    ASSERT_EQ (names (store), juce::StringArray ({ "Alpha", "Gamma" }));
    ASSERT_EQ (store[0].presets.size(), 2u);
    EXPECT_EQ (store[0].presets[1].name, "Third");
    EXPECT_EQ (store[1].presets[0].name, "Other");
}

TEST_F (Packs, APackNamedByAStateBeforeThePacksAreListedIsFoundOnceTheyAre)
{
    write (packsFolder().getChildFile ("night.quarnpack"), packText (named ("Night"), { "One", "Two", "Two" }));
    write (packsFolder().getChildFile ("user.quarnpack"), packText (named ("@user"), { "One" }));

    // Builds a state with only an EXTRA element naming the preset and bank, wrapped in the
    // processor's binary XML format.
    const auto restore = [] (OstraProcessor& p, const juce::String& bank, const juce::String& preset)
    {
        juce::XmlElement state ("OSTRA");
        auto* extra = state.createNewChildElement ("EXTRA");
        extra->setAttribute ("preset", preset);
        extra->setAttribute ("bank", bank);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    };
    const auto savedBank = [] (OstraProcessor& p)
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())
            ->getChildByName ("EXTRA")->getStringAttribute ("bank");
    };

    struct Case
    {
        const char* what;
        juce::String bank, preset;
        juce::String bankName; // once listed
        int bankIndex, presetIndex;
    };
    // Sorted, the listing is "@user" then "Night". The first of Night's two "Two" presets is index
    // 1, and a missing preset falls back to index 0. "@@user" names the pack called "@user".
    const Case cases[] = {
        { "a pack and its preset", "Night", "Two", "Night", 1, 1 },
        { "a pack lacking the preset", "Night", "Three", "Night", 1, 0 },
        { "a pack not installed", "Gone", "Two", "Factory", -1, 0 },
        { "a pack named like the user bank", "@@user", "One", "@user", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OstraProcessor p;
        restore (p, c.bank, c.preset);
        EXPECT_FALSE (p.getPatch().packs.listed) << "a host's restore reads no folder";
        // Before listing, the bank name is the restored text with "@@" read as a literal "@", and
        // saving writes it back exactly as it was restored.
        EXPECT_EQ (p.getBankName(), c.bank == "@@user" ? "@user" : c.bank);
        EXPECT_EQ (savedBank (p), c.bank) << "saved under the name it was restored with";

        selectNamedPack (p.getPatch());
        EXPECT_TRUE (p.getPatch().packs.listed);
        EXPECT_EQ (p.getBankName(), c.bankName);
        EXPECT_EQ (p.getPatch().bankIndex, c.bankIndex);
        EXPECT_EQ (p.getPatch().presetIndex, c.presetIndex);
    }

    // A text longer than any pack's name names none and is not kept; any later choice
    // of preset replaces a pack waiting to be looked up.
    OstraProcessor p;
    // A name two characters past maxNameLength cannot name any pack, so the factory bank is chosen
    // and saved as "@factory".
    restore (p, juce::String::repeatedString ("x", maxNameLength + 2), "One");
    EXPECT_EQ (p.getPatch().bankIndex, -1);
    EXPECT_EQ (savedBank (p), "@factory");
    restore (p, "Night", "One");
    // Choosing factory preset 3 drops the pending lookup of Night, so the later selectNamedPack
    // keeps factory preset 3.
    p.applyFactoryPreset (3);
    EXPECT_EQ (p.getBankName(), "Factory");
    selectNamedPack (p.getPatch());
    EXPECT_EQ (p.getPatch().bankIndex, -1);
    EXPECT_EQ (p.getPatch().presetIndex, 3);
}
