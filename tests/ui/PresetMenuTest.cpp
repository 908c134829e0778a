/*
 * Checks the preset menu built from the factory bank, installed packs and user preset files, the
 * decoding of its item ids, the download folder lookup, and the editor's preset stepping, loading,
 * saving and pack install paths. Menus are read back into plain Entry trees, so tests compare
 * texts, ids and ticks without walking JUCE's popup structures. The editor fixture gives each test
 * a private Documents folder through the folder override. It also swaps the desktop opener for one
 * that records requests, and restores both in TearDown. Notices are captured, and expectNotice
 * asserts exactly one notice and then clears the list.
 */
#include "support/UiTestKit.h"
#include "ui/BankLabel.h"
#include "ui/DownloadFolder.h"
#include "ui/OstraEditor.h"
#include "ui/PresetMenu.h"
#include "ui/SettingsFile.h"

#include "presets/FactoryPreset.h"
#include "presets/PackStore.h"
#include "presets/PresetFolders.h"
#include "presets/UserPresets.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
// The items of a menu, read back: text, id, enabled, ticked, and the items of each
// submenu under the submenu's text.
struct Entry
{
    juce::String text;
    int id = 0;
    // separator and header copy the JUCE item flags; texts() shows a separator as "--" so layouts
    // can be compared as one string list.
    bool enabled = true, ticked = false, separator = false, header = false;
    std::vector<Entry> sub;
};

// Walks one level with JUCE's item iterator and recurses into each submenu, so the result mirrors
// the menu's tree; an item without a submenu keeps an empty sub.
std::vector<Entry> readMenu (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        Entry e { item.text, item.itemID, item.isEnabled, item.isTicked, item.isSeparator, item.isSectionHeader, {} };
        if (item.subMenu != nullptr)
            e.sub = readMenu (*item.subMenu);
        entries.push_back (std::move (e));
    }
    return entries;
}

// Exact, case-sensitive text match, first hit wins, null when absent; the pointer points into the
// vector, so it is only good while that vector lives.
const Entry* find (const std::vector<Entry>& entries, const juce::String& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

juce::StringArray texts (const std::vector<Entry>& entries)
{
    juce::StringArray list;
    for (const auto& e : entries)
        list.add (e.separator ? "--" : e.text);
    return list;
}

// Builds a pack in memory, category by category, with presets named "<category> <i>". For example
// {Bass, Keys} with 2 gives Bass 0, Bass 1, Keys 0, Keys 1, so Keys 1 sits at position 3 of the
// pack.
PackInfo packInfo (const juce::String& name, const juce::String& author, const juce::String& description,
                   const juce::StringArray& categories, int presetsPerCategory)
{
    PackInfo info;
    info.name = name;
    info.author = author;
    info.description = description;
    info.categories = categories;
    for (const auto& category : categories)
        for (int i = 0; i < presetsPerCategory; ++i)
            info.presets.push_back ({ category + " " + juce::String (i), category });
    return info;
}

TEST (PresetMenu, ListsTheThreeBanksWithTheirTicks)
{
    const auto& bank = getFactoryBank();
    PackStore packs;
    // The description is 110 characters, longer than the 70-character header cut checked below.
    packs.packs.push_back (packInfo ("Analog Dreams", "Mira", juce::String::repeatedString ("long words ", 10), { "Bass", "Keys" }, 2));
    // No author and no description, for the title without parentheses and the missing header.
    packs.packs.push_back (packInfo ("Bare", "", "", { "Leads" }, 3));
    // Two files whose names differ only in case, so both must be listed and only the exact name
    // ticked.
    const juce::Array<juce::File> users { juce::File ("/u/Glass.quarnpreset"), juce::File ("/u/glass.quarnpreset") };

    struct Case
    {
        PresetSelection selection;
        juce::String tickedTop;
        juce::StringArray tickedItems;
    };
    // A selection is name, bank (-1 factory, -2 user, 0 and up a pack's position) and preset
    // index. The top-level tick follows the bank alone, while an item tick needs the name inside
    // that bank, as the last case shows.
    const Case cases[] {
        { { bank[7].name, -1, 7 }, "Factory", { bank[7].name } },
        { { "Keys 1", 0, 3 }, "Packs", { "Keys 1" } },
        { { "Glass", -2, 0 }, "User", { "Glass" } },          // names compare case-sensitively
        { { "Leads 0", -1, 0 }, "Factory", {} },              // a pack's name in another bank ticks nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tickedTop + " " + c.selection.presetName);
        const auto menu = readMenu (buildPresetMenu (c.selection, packs, users));
        EXPECT_EQ (texts (menu), juce::StringArray ({ "Factory", "Packs", "User", "--", "Save current sound..." }));
        EXPECT_EQ (menu.back().id, presetMenuIds::saveSound);
        for (const auto& top : menu)
        {
            // Only the three bank submenus carry a tick to check; the separator and the save item
            // have no submenu.
            if (! top.separator && top.sub.size() > 0)
            {
                EXPECT_EQ (top.ticked, top.text == c.tickedTop) << top.text;
            }
        }

        juce::StringArray ticked;
        // A std::function is needed because the lambda calls itself; only items with a positive id
        // count, so headers and other entries without one are left out.
        std::function<void (const std::vector<Entry>&)> collect = [&] (const std::vector<Entry>& entries)
        {
            for (const auto& e : entries)
            {
                if (e.id > 0 && e.ticked)
                    ticked.add (e.text);
                collect (e.sub);
            }
        };
        collect (menu);
        EXPECT_EQ (ticked, c.tickedItems);
    }

    const auto menu = readMenu (buildPresetMenu ({ "Init", -1, 0 }, packs, users));

    // Factory: the categories in order, each preset once under its id in bank order.
    const auto& factory = find (menu, "Factory")->sub;
    EXPECT_EQ (texts (factory), factoryCategories());
    int listed = 0;
    for (const auto& category : factory)
        for (const auto& item : category.sub)
        {
            // Factory ids are one-based, so id 1 is bank[0]; the assert keeps the index below from
            // going negative.
            ASSERT_GE (item.id, 1);
            EXPECT_EQ (bank[(size_t) item.id - 1].name, item.text);
            EXPECT_EQ (bank[(size_t) item.id - 1].category, category.text);
            ++listed;
        }
    // The count equal to the bank size, with the name checks above, shows that each preset appears
    // exactly once.
    EXPECT_EQ (listed, (int) bank.size());

    // Packs: the author in the title, the description cut to 70 characters as a header,
    // the categories in the pack's order, ids 100000 + 1000 pack + preset.
    const auto& packMenu = find (menu, "Packs")->sub;
    // The author is appended after three spaces; "Bare" has no author, so it shows its name alone.
    EXPECT_EQ (texts (packMenu), juce::StringArray ({ "Analog Dreams   (Mira)", "Bare", "--", "Install pack...", "Open pack folder" }));
    const auto& dreams = packMenu[0].sub;
    // The description header, then Bass and Keys.
    ASSERT_EQ (dreams.size(), 3u);
    EXPECT_TRUE (dreams[0].header);
    EXPECT_EQ (dreams[0].text.length(), 70);
    EXPECT_EQ (dreams[2].text, "Keys");
    EXPECT_EQ (dreams[2].sub[1].text, "Keys 1");
    // Keys 1 is at position 3 in pack 0: 100000 + 1000 * 0 + 3.
    EXPECT_EQ (dreams[2].sub[1].id, 100000 + 3);
    // Pack 1 ("Bare"), Leads 2: 100000 + 1000 * 1 + 2 = 101002; its first entry is the category
    // itself because there is no description header.
    EXPECT_EQ (packMenu[1].sub[0].sub[2].id, 101000 + 2);
    EXPECT_EQ (packMenu[1].sub[0].text, "Leads") << "no header without a description";
    // packMenu[2] is the separator.
    EXPECT_EQ (packMenu[3].id, presetMenuIds::installPack);
    EXPECT_EQ (packMenu[4].id, presetMenuIds::openPackFolder);

    // User: display names under 5000 + position, then the pack and folder items.
    const auto& user = find (menu, "User")->sub;
    EXPECT_EQ (texts (user), juce::StringArray ({ "Glass", "glass", "--", "Make a pack from my presets...", "Open user preset folder" }));
    // The second file, "glass", is at position 1 of the list, so its id is 5000 + 1.
    EXPECT_EQ (user[1].id, 5001);
    // Enabled here because there are user presets to pack; the empty case below expects it
    // disabled.
    EXPECT_TRUE (user[3].enabled);
    EXPECT_EQ (user[3].id, presetMenuIds::makePack);
    EXPECT_EQ (user[4].id, presetMenuIds::openUserFolder);
}

TEST (PresetMenu, EmptyBanksAndTheNinetyPackLimit)
{
    PackStore none;
    const auto empty = readMenu (buildPresetMenu ({ "Init", -1, 0 }, none, {}));
    const auto& packs = find (empty, "Packs")->sub;
    // With nothing installed, a disabled placeholder takes the packs' place and the two actions
    // remain.
    EXPECT_EQ (texts (packs), juce::StringArray ({ "(no packs installed yet)", "--", "Install pack...", "Open pack folder" }));
    EXPECT_FALSE (packs[0].enabled);
    const auto& user = find (empty, "User")->sub;
    EXPECT_EQ (texts (user), juce::StringArray ({ "(none saved yet)", "--", "Make a pack from my presets...", "Open user preset folder" }));
    EXPECT_FALSE (user[0].enabled);
    EXPECT_FALSE (user[2].enabled) << "nothing to make a pack of";

    // 95 packs, the last one selected: the first 90 are listed, the selection shows
    // only on Packs. A pack of 1,200 presets lists the first 1,000.
    PackStore many;
    // Two-digit names, "Pack 00" to "Pack 94".
    for (int p = 0; p < 95; ++p)
        many.packs.push_back (packInfo ("Pack " + juce::String (p).paddedLeft ('0', 2), "", "", { "All" }, 1));
    // Position 1 is replaced by a pack with 1,200 presets, to hit the per-pack limit.
    many.packs[1] = packInfo ("Pack 01", "", "", { "All" }, 1200);
    // The selected pack, position 94, lies past the 90 listed.
    const auto menu = readMenu (buildPresetMenu ({ "All 0", 94, 0 }, many, {}));
    const auto& listed = find (menu, "Packs")->sub;
    // 90 packs plus the separator and the two actions.
    EXPECT_EQ (listed.size(), 90u + 3u);
    EXPECT_EQ (listed[89].text, "Pack 89");
    EXPECT_TRUE (find (menu, "Packs")->ticked);
    EXPECT_EQ (listed[1].sub[0].sub.size(), 1000u);
    // The last listed preset of pack 1 is index 999: 100000 + 1000 * 1 + 999 = 101999, so the
    // limit keeps each pack inside its own block of 1,000 ids.
    EXPECT_EQ (listed[1].sub[0].sub.back().id, 101999);
}

TEST (PresetMenu, DecodesItemIds)
{
    using Kind = PresetMenuChoice::Kind;
    struct Case
    {
        int id;
        Kind kind;
        int bank, index;
    };
    // Ranges traced by these cases: 0 and below mean nothing. Ids from 1 give factory index id -
    // 1, and 4000 to 4004 are the actions. From 5000 an id gives user index id - 5000. From 100000
    // the bank is (id - 100000) / 1000 and the index is the remainder, so 189042 gives 89042,
    // which is bank 89, index 42.
    const Case cases[] {
        { 0, Kind::nothing, 0, 0 },          { -1, Kind::nothing, 0, 0 },        { 1, Kind::factoryPreset, 0, 0 },
        { 59, Kind::factoryPreset, 0, 58 },  { 4000, Kind::saveSound, 0, 0 },     { 4001, Kind::openUserFolder, 0, 0 },
        { 4002, Kind::installPack, 0, 0 },   { 4003, Kind::openPackFolder, 0, 0 }, { 4004, Kind::makePack, 0, 0 },
        { 5000, Kind::userPreset, 0, 0 },    { 99999, Kind::userPreset, 0, 94999 }, { 100000, Kind::packPreset, 0, 0 },
        { 100999, Kind::packPreset, 0, 999 }, { 189042, Kind::packPreset, 89, 42 },
    };
    for (const auto& c : cases)
    {
        const auto choice = decodePresetMenuId (c.id);
        EXPECT_EQ (choice.kind, c.kind) << c.id;
        EXPECT_EQ (choice.bank, c.bank) << c.id;
        EXPECT_EQ (choice.index, c.index) << c.id;
    }
}

TEST (DownloadFolder, ReadsTheDesktopSettingThenFallsBack)
{
    const juce::File home ("/home/someone");
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Only a quoted value is taken; $HOME is expanded and the line may be indented. An unquoted,
    // relative or unterminated value, another key or empty text gives an empty File, whose full
    // path is "".
    const Case cases[] {
        { "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", "/home/someone/Fetched" },
        { "XDG_DOWNLOAD_DIR=\"/data/dl\"", "/data/dl" },
        { "  XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/someone" },
        { "XDG_DOWNLOAD_DIR=$HOME/x", "" },
        { "XDG_DOWNLOAD_DIR=\"relative/x\"", "" },
        { "XDG_DOWNLOAD_DIR=\"", "" },
        { "XDG_MUSIC_DIR=\"$HOME/Music\"", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (xdgDownloadDir (c.text, home).getFullPathName(), juce::String (c.expected)) << c.text;

    // On disk: a configured folder that exists, else ~/Downloads, else home.
    const auto temp = juce::File::createTempFile ("quarn-home");
    temp.createDirectory();
    // Nothing configured and no Downloads folder: home itself.
    EXPECT_EQ (downloadFolder (temp), temp);
    temp.getChildFile ("Downloads").createDirectory();
    EXPECT_EQ (downloadFolder (temp), temp.getChildFile ("Downloads"));
    temp.getChildFile (".config").createDirectory();
    temp.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOWNLOAD_DIR=\"$HOME/Gone\"\n");
    EXPECT_EQ (downloadFolder (temp), temp.getChildFile ("Downloads")) << "a folder that does not exist is no start";
    temp.getChildFile ("Gone").createDirectory();
    EXPECT_EQ (downloadFolder (temp), temp.getChildFile ("Gone"));
    // Removes the temporary home and everything created under it.
    temp.deleteRecursively();
}

//==============================================================================
// A real editor on a real processor, with no window, and a Documents folder of its
// own; notices and desktop requests are captured.
struct EditorPresetFixture : ::testing::Test
{
    // A fresh temporary path per test, created as a folder in SetUp.
    juce::File documents = juce::File::createTempFile ("quarn-documents");
    std::unique_ptr<OstraProcessor> processor;
    std::unique_ptr<OstraEditor> editor;
    std::unique_ptr<uitest::NoticeCapture> notices;
    std::vector<std::pair<DesktopRequest, juce::File>> opened;
    Opener previousOpener;

    // The Documents override is set before the processor and editor are created, so they are built
    // with it in place.
    void SetUp() override
    {
        documents.createDirectory();
        presetfolders::setDocumentsOverride (documents);
        processor = uitest::makeProcessor();
        writeColourStyleSetting (0);
        editor = std::make_unique<OstraEditor> (*processor);
        notices = std::make_unique<uitest::NoticeCapture>();
        // replaceOpener hands back the previous opener, which TearDown puts back.
        previousOpener = replaceOpener ([this] (DesktopRequest r, const juce::File& f) { opened.push_back ({ r, f }); });
    }

    // Undoes SetUp in reverse order; the editor goes before the processor it was built on.
    void TearDown() override
    {
        replaceOpener (previousOpener);
        notices.reset();
        editor.reset();
        processor.reset();
        presetfolders::setDocumentsOverride ({});
        documents.deleteRecursively();
    }

    juce::File userFile (const juce::String& name) { return userPresetFolder().getChildFile (name + ".quarnpreset"); }

    // A user preset file holding factory preset `index` under this name.
    juce::File saveFactoryAs (int index, const juce::String& name)
    {
        // The sound of factory preset `index` is what the save below captures.
        processor->applyFactoryPreset (index);
        EXPECT_TRUE (processor->savePresetFile (name));
        return userFile (name);
    }

    // A pack of `count` presets (factory presets 1.. under the names "<name> i"),
    // written outside the packs folder, to install.
    juce::File writePackFile (const juce::String& name, int count)
    {
        std::vector<PackPresetEntry> entries;
        for (int i = 0; i < count; ++i)
        {
            processor->applyFactoryPreset (i + 1);
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            entries.push_back ({ name + " " + juce::String (i), "All", juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()) });
        }
        const auto file = documents.getChildFile ("incoming/" + name + ".quarnpack");
        EXPECT_TRUE (writePack (file, name, "", "1.0", "", { "All" }, std::move (entries)));
        return file;
    }

    void expectNotice (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
    {
        // A fatal assertion inside a helper only returns from the helper, so callers go on after a
        // failure here.
        ASSERT_EQ (notices->notices.size(), 1u);
        EXPECT_EQ (notices->notices[0].icon, icon);
        EXPECT_EQ (notices->notices[0].title, title);
        EXPECT_EQ (notices->notices[0].text, text);
        // Cleared so that the next expectNotice counts only new notices.
        notices->notices.clear();
    }

    juce::String name() const { return processor->getPresetName(); }
};

TEST_F (EditorPresetFixture, StepsTheFactoryBank)
{
    const auto& bank = getFactoryBank();
    const int last = (int) bank.size() - 1;
    struct Case
    {
        int start;
        const char* renamedTo; // a name that matches nothing, as after a save
        int delta;
        int expected;
    };
    // Stepping wraps at both ends of the bank. After a rename the position is lost, so stepping
    // starts from an end: forwards gives 0, backwards gives the last preset.
    const Case cases[] {
        { 0, nullptr, 1, 1 }, { 0, nullptr, -1, last }, { last, nullptr, 1, 0 }, { 20, nullptr, -1, 19 },
        { 20, "Mine", 1, 0 }, { 20, "Mine", -1, last },
    };
    for (const auto& c : cases)
    {
        processor->applyFactoryPreset (c.start);
        if (c.renamedTo != nullptr)
            processor->setPresetName (c.renamedTo);
        editor->stepPreset (c.delta);
        EXPECT_EQ (processor->getPatch().bankIndex, -1);
        EXPECT_EQ (processor->getPatch().presetIndex, c.expected) << c.start << " " << c.delta;
        EXPECT_EQ (name(), bank[(size_t) c.expected].name);
    }
}

TEST_F (EditorPresetFixture, StepsTheUserBankByTheListOnDiskPassingOverBrokenFiles)
{
    saveFactoryAs (3, "Amber");
    saveFactoryAs (4, "Bronze");
    saveFactoryAs (5, "Cobalt");
    // Sorts between Bronze and Cobalt but isn't a preset, so forward steps must skip it.
    userFile ("Bronze 2").replaceWithText ("not a preset");

    ASSERT_TRUE (processor->loadPresetFile (userFile ("Amber")));
    const juce::StringArray forwards { "Bronze", "Cobalt", "Amber" }; // "Bronze 2" is passed over
    for (const auto& expected : forwards)
    {
        editor->stepPreset (1);
        EXPECT_EQ (name(), expected);
        EXPECT_EQ (processor->getPatch().bankIndex, -2);
    }
    editor->stepPreset (-1);
    EXPECT_EQ (name(), "Cobalt") << "wraps backwards";

    // A preset added on disk is found at once; the position is the current name's.
    saveFactoryAs (6, "Coral");
    ASSERT_TRUE (processor->loadPresetFile (userFile ("Cobalt")));
    editor->stepPreset (1);
    EXPECT_EQ (name(), "Coral");

    // When nothing loads, the sound stays.
    for (const auto& n : { "Amber", "Bronze", "Cobalt" })
        userFile (n).replaceWithText ("<broken");
    const auto before = processor->getParameterState().copyState().toXmlString();
    editor->stepPreset (1);
    editor->stepPreset (-1);
    EXPECT_EQ (name(), "Coral");
    EXPECT_EQ (processor->getParameterState().copyState().toXmlString(), before);

    // With the folder empty the factory bank steps from an end.
    userPresetFolder().deleteRecursively();
    editor->stepPreset (1);
    EXPECT_EQ (processor->getPatch().bankIndex, -1);
    EXPECT_EQ (processor->getPatch().presetIndex, 0);
    // Put back into the user bank by hand to check that a backward step starts from the factory
    // bank's last preset.
    processor->getPatch().bankIndex = -2;
    editor->stepPreset (-1);
    EXPECT_EQ (processor->getPatch().presetIndex, (int) getFactoryBank().size() - 1);
}

TEST_F (EditorPresetFixture, StepsThePackAndKeepsItAcrossInstallsAndRescans)
{
    const auto midnightFile = writePackFile ("Midnight", 3), auroraFile = writePackFile ("Aurora", 2);
    // Midnight is the only pack, at position 0.
    editor->showPackInstallResult (midnightFile);
    expectNotice (juce::MessageBoxIconType::InfoIcon, "Pack installed",
                  "Installed Midnight (3 presets).\nYou'll find it under Packs in the preset menu.");
    // The last of the three presets, so the next step must wrap.
    ASSERT_TRUE (processor->loadPackPreset (0, 2));

    editor->stepPreset (1);
    EXPECT_EQ (name(), "Midnight 0") << "wraps forwards";
    editor->stepPreset (-1);
    EXPECT_EQ (name(), "Midnight 2") << "wraps backwards";

    // A pack installed before it in the list: the selection moves with its pack.
    editor->showPackInstallResult (auroraFile);
    notices->notices.clear();
    EXPECT_EQ (processor->getPatch().bankIndex, 1);
    EXPECT_EQ (processor->getBankName(), "Midnight");
    editor->stepPreset (1);
    EXPECT_EQ (name(), "Midnight 0");

    // A preset of the pack that no longer loads is passed over: the installed file now
    // holds a document of another kind in its place.
    std::vector<PackPresetEntry> rewritten;
    for (int i = 0; i < 3; ++i)
        rewritten.push_back ({ "Midnight " + juce::String (i), "All", std::make_unique<juce::XmlElement> (i == 1 ? "OTHER" : "OSTRA") });
    ASSERT_TRUE (writePack (processor->getPatch().packs[1].file, "Midnight", "", "1.0", "", { "All" }, std::move (rewritten)));
    editor->stepPreset (1);
    EXPECT_EQ (name(), "Midnight 2");

    // The menu rescans: with the pack gone the factory bank is stepped.
    processor->getPatch().packs[1].file.deleteFile();
    // After the rescan the bank falls back to factory; the name "Midnight 2" matches no factory
    // preset, so the step starts from 0.
    editor->rescanPacks();
    EXPECT_EQ (processor->getPatch().bankIndex, -1);
    editor->stepPreset (1);
    EXPECT_EQ (processor->getPatch().presetIndex, 0);
}

TEST_F (EditorPresetFixture, APackAStateNamedBeforeThePacksWereListedShowsAndSteps)
{
    // Copied into the pack folder by hand: nothing has listed the packs yet.
    ASSERT_TRUE (packsFolder().createDirectory());
    ASSERT_TRUE (writePackFile ("Midnight", 3).copyFileTo (packsFolder().getChildFile ("Midnight.quarnpack")));
    processor->applyFactoryPreset (0);
    juce::MemoryBlock block;
    // The saved state names the pack bank by name only, through its EXTRA element, before any
    // listing has run.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<OSTRA><EXTRA preset=\"Midnight 1\" bank=\"Midnight\"/></OSTRA>"), block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_FALSE (processor->getPatch().packs.listed);
    // The label is built from the bank name without the packs being listed.
    EXPECT_EQ (bankLabelText (*processor), "MIDNIGHT  PACK");

    // Stepping lists the packs, finds Midnight at position 0 and moves from Midnight 1 to Midnight
    // 2.
    editor->stepPreset (1);
    EXPECT_EQ (name(), "Midnight 2");
    EXPECT_EQ (processor->getPatch().bankIndex, 0);
    EXPECT_EQ (bankLabelText (*processor), "MIDNIGHT  PACK");

    // The menu's listing looks it up too; a pack that is not installed leaves the
    // factory bank.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<OSTRA><EXTRA preset=\"x\" bank=\"Dawn\"/></OSTRA>"), block);
    auto fresh = uitest::makeProcessor();
    fresh->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (bankLabelText (*fresh), "DAWN  PACK");
    OstraEditor other (*fresh);
    other.rescanPacks();
    EXPECT_EQ (fresh->getPatch().bankIndex, -1);
    EXPECT_EQ (bankLabelText (*fresh), "FACTORY");
}

TEST_F (EditorPresetFixture, MenuResultsLoadFromTheCopiedListsAndOpenFolders)
{
    const auto amber = saveFactoryAs (3, "Amber");
    editor->showPackInstallResult (writePackFile ("Midnight", 2));
    notices->notices.clear();
    const juce::Array<juce::File> copied { amber };

    // Id 13 is factory index 12.
    editor->handlePresetMenuResult (1 + 12, copied);
    EXPECT_EQ (name(), getFactoryBank()[12].name);
    // Id 100001 is pack 0, preset 1.
    editor->handlePresetMenuResult (100000 + 1, copied);
    EXPECT_EQ (name(), "Midnight 1");
    EXPECT_EQ (processor->getPatch().bankIndex, 0);
    // Id 5000 loads entry 0 of the copied list passed in, not a fresh scan of the folder.
    editor->handlePresetMenuResult (5000, copied);
    EXPECT_EQ (name(), "Amber");
    EXPECT_EQ (processor->getPatch().bankIndex, -2);

    // Ids beyond the copied list, a pack that is not there, a deleted file, a dismissed
    // menu: nothing changes.
    amber.deleteFile();
    // 5001 and 99999 lie past the one copied file. 102000 names pack 2, which doesn't exist, and
    // 100999 names preset 999 of a two-preset pack. 5000 now points at the deleted file, and 0 is
    // a dismissed menu.
    for (int id : { 5001, 99999, 102000, 100000 + 999, 5000, 0 })
    {
        editor->handlePresetMenuResult (id, copied);
        EXPECT_EQ (name(), "Amber") << id;
        EXPECT_EQ (processor->getPatch().bankIndex, -2) << id;
    }

    ASSERT_TRUE (opened.empty());
    // 4001 opens the user preset folder and 4003 the pack folder.
    editor->handlePresetMenuResult (4001, copied);
    editor->handlePresetMenuResult (4003, copied);
    ASSERT_EQ (opened.size(), 2u);
    EXPECT_EQ (opened[0].first, DesktopRequest::openFolder);
    EXPECT_EQ (opened[0].second, userPresetFolder());
    EXPECT_EQ (opened[1].second, packsFolder());
    // The pack folder exists afterwards even though nothing created it before the request.
    EXPECT_TRUE (packsFolder().isDirectory());
    EXPECT_TRUE (notices->notices.empty());
}

TEST_F (EditorPresetFixture, SaveAndMakePackTakeTheTypedTextAndReportFailures)
{
    processor->applyFactoryPreset (5);
    // Whitespace-only names are ignored without a notice.
    for (const auto& blank : { "", "   ", "\t\n" })
        editor->saveUserPreset (blank);
    EXPECT_TRUE (listUserPresets().isEmpty());
    EXPECT_TRUE (notices->notices.empty());

    // Surrounding whitespace is trimmed from the saved name.
    editor->saveUserPreset ("  Warm Pad \n");
    EXPECT_TRUE (userFile ("Warm Pad").existsAsFile());
    EXPECT_EQ (name(), "Warm Pad");
    EXPECT_EQ (processor->getPatch().bankIndex, -1) << "saving keeps the bank";

    // Make a pack: a blank name, then one that works and is shown in the file manager.
    editor->makePackFromDialog ("  ", "Me", "");
    expectNotice (juce::MessageBoxIconType::WarningIcon, "Make a pack", "Give the pack a name.");
    // Each field is trimmed before the pack is written.
    editor->makePackFromDialog (" Night Set ", " Me ", " Dark ");
    EXPECT_TRUE (notices->notices.empty());
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].first, DesktopRequest::revealFile);
    PackInfo made;
    // The file revealed in the file manager is the pack that was made.
    ASSERT_TRUE (readPack (opened[0].second, made, nullptr));
    EXPECT_EQ (made.name, "Night Set");
    EXPECT_EQ (made.author, "Me");
    EXPECT_EQ (made.description, "Dark");

    // Presets that all fail to parse make no pack, and say so.
    userFile ("Warm Pad").replaceWithText ("<nothing");
    editor->makePackFromDialog ("Broken", "", "");
    expectNotice (juce::MessageBoxIconType::WarningIcon, "Make a pack",
                  "None of your saved presets could be read, so no pack was made.");
    userPresetFolder().deleteRecursively();
    editor->makePackFromDialog ("Empty", "", "");
    expectNotice (juce::MessageBoxIconType::WarningIcon, "Make a pack",
                  "You haven't saved any presets yet. Use SAVE first, then make a pack from them.");
    // Neither failure revealed a file; only the earlier success did.
    EXPECT_EQ (opened.size(), 1u);

    // A Documents folder that cannot hold a folder: the save fails and says so.
    documents.deleteRecursively();
    documents.replaceWithText ("a file where the folder should be");
    editor->saveUserPreset ("Lost");
    expectNotice (juce::MessageBoxIconType::WarningIcon, "Save preset", "Couldn't write the preset file.");
    // The file is removed here because TearDown expects to remove a folder at this path.
    documents.deleteFile();
}

TEST_F (EditorPresetFixture, InstallTakesTheChosenFile)
{
    // Cancelled or a folder: nothing.
    editor->showPackInstallResult ({});
    editor->showPackInstallResult (documents);
    EXPECT_TRUE (notices->notices.empty());

    // The extension is right but the contents are not a pack.
    const auto text = documents.getChildFile ("not a pack.quarnpack");
    text.replaceWithText ("hello");
    editor->showPackInstallResult (text);
    expectNotice (juce::MessageBoxIconType::WarningIcon, "Couldn't install the pack", "That isn't a Quarn preset pack.");
    EXPECT_TRUE (processor->getPatch().packs.empty());

    editor->showPackInstallResult (writePackFile ("Sunrise", 4));
    expectNotice (juce::MessageBoxIconType::InfoIcon, "Pack installed",
                  "Installed Sunrise (4 presets).\nYou'll find it under Packs in the preset menu.");
    ASSERT_EQ (processor->getPatch().packs.size(), 1);
    // The installed copy lives in the packs folder, not where the source file was.
    EXPECT_EQ (processor->getPatch().packs[0].file.getParentDirectory(), packsFolder());
}
}
