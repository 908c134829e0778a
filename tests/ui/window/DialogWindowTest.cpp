#include "support/EditorWindowFixture.h"
#include "presets/FactoryPreset.h"
#include "presets/PackStore.h"
#include "presets/UserPresets.h"
#include "ui/Seams.h"
#include "ui/SourceChip.h"
#include "ui/SynthPage.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
// The editor with the given desktop windows painted over it where they sit on screen,
// kept when QUARN_UI_TEST_IMAGES names a folder.
void keepScreenPicture (juce::Component& editor, const juce::Array<juce::Component*>& windows)
{
    auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    {
        juce::Graphics g (image);
        for (auto* window : windows)
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds()),
                           window->getScreenX() - editor.getScreenX(), window->getScreenY() - editor.getScreenY());
    }
    uitest::keepPicture (image);
}

// The editor's dialogs in a real window, answered with real keys.
struct DialogWindowFixture : uitest::EditorWindowFixture
{
    SynthPage& page() { return *dynamic_cast<SynthPage*> (editor->pages[0]); }

    // Right-clicks macro 2's chip and waits for its dialog to take the keyboard.
    juce::AlertWindow* openRenameDialog()
    {
        input.click (*page().macroChips[1], 3);
        if (! uitest::pumpUntil ([&] { return editor->openDialog.get() != nullptr && editor->openDialog.get()->isShowing(); }))
            return nullptr;
        auto* dialog = editor->openDialog.get();
        // The window manager gives the keyboard to the window under the pointer.
        input.moveTo (dialog->getScreenBounds().getCentre());
        EXPECT_TRUE (uitest::pumpUntil ([&] { return dialog->getTextEditor ("name")->hasKeyboardFocus (false); }))
            << "typing goes into the name field at once";
        return dialog;
    }

    // Opens one of the editor's own dialogs and waits for its name field to take the keyboard.
    juce::AlertWindow* openEditorDialog (const std::function<void()>& open)
    {
        open();
        if (! uitest::pumpUntil ([&] { return editor->openDialog.get() != nullptr && editor->openDialog.get()->isShowing(); }))
            return nullptr;
        auto* dialog = editor->openDialog.get();
        input.moveTo (dialog->getScreenBounds().getCentre());
        EXPECT_TRUE (uitest::pumpUntil ([&] { return dialog->getTextEditor ("name")->hasKeyboardFocus (false); }));
        return dialog;
    }

    bool editorDialogGone (const juce::String& title)
    {
        return uitest::pumpUntil ([&] { return editor->openDialog.get() == nullptr && uitest::desktopWindowsNamed (title).isEmpty(); });
    }

    bool dialogGone()
    {
        return uitest::pumpUntil ([&] { return editor->openDialog.get() == nullptr && uitest::desktopWindowsNamed ("Macro 2").isEmpty(); });
    }
};

TEST_F (DialogWindowFixture, RenameDialogTakesReturnAsOkAndEscapeAsCancel)
{
    auto* dialog = openRenameDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Macro 2");
    EXPECT_EQ (&dialog->getLookAndFeel(), &editor->lookAndFeel) << "drawn in the editor's palette";
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "");
    EXPECT_EQ (dialog->getNumButtons(), 2);

    input.typeText ("wobble");
    input.typeKey ("Return");
    ASSERT_TRUE (dialogGone());
    EXPECT_EQ (processor->getMacroName (1), "wobble");
    editor->timerCallback();
    EXPECT_EQ (page().macroChips[1]->name, "WOBBLE");

    // The next opening offers the name as stored; Escape keeps it.
    dialog = openRenameDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "wobble");
    input.typeText (" bass");
    input.typeKey ("Escape");
    ASSERT_TRUE (dialogGone());
    EXPECT_EQ (processor->getMacroName (1), "wobble");
}

TEST_F (DialogWindowFixture, RenameDialogOpenAcrossAStyleChangeStillAnswers)
{
    // A change of colour style rebuilds every page while the dialog waits: OK names
    // the macro through the page there now, Cancel leaves the name alone.
    struct Case
    {
        const char* typed;
        const char* key;
        int style;
        const char* name; // the macro's name afterwards
    };
    const Case cases[] { { "wobble", "Return", 2, "wobble" }, { " bass", "Escape", 0, "wobble" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto* dialog = openRenameDialog();
        ASSERT_NE (dialog, nullptr);
        input.typeText (c.typed);
        juce::Component::SafePointer<SynthPage> pageBefore (&page());
        editor->changeColourStyle (c.style);
        ASSERT_EQ (pageBefore, nullptr) << "the page was rebuilt";
        uitest::pump (100);
        ASSERT_EQ (editor->openDialog.get(), dialog) << "the dialog stays open";
        input.moveTo (dialog->getScreenBounds().getCentre());
        input.typeKey (c.key);
        ASSERT_TRUE (dialogGone());
        EXPECT_EQ (processor->getMacroName (1), c.name);
        editor->timerCallback();
        EXPECT_EQ (page().macroChips[1]->name, juce::String (c.name).toUpperCase());
    }
}

TEST_F (DialogWindowFixture, ClosingTheWindowTakesAnOpenDialogWithIt)
{
    ASSERT_NE (openRenameDialog(), nullptr);
    input.typeText ("late");

    // The host closes the window while the dialog waits for an answer. JUCE still
    // delivers the dialog's result afterwards; nothing may act on it.
    editor.reset();
    uitest::pump (300);
    EXPECT_TRUE (uitest::desktopWindowsNamed ("Macro 2").isEmpty());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (processor->getMacroName (1), "");

    // A new window works as before.
    openEditor();
    ASSERT_NE (openRenameDialog(), nullptr);
    input.typeText ("again");
    input.typeKey ("Return");
    ASSERT_TRUE (dialogGone());
    EXPECT_EQ (processor->getMacroName (1), "again");
}

TEST_F (DialogWindowFixture, WavetableChooserOpensFromLoadAndGoesWithTheWindow)
{
    // Operator B's LOAD button. With no desktop dialog tool on this display JUCE
    // shows its own file browser window.
    const juce::String title = "Load a wavetable or sample for operator B";
    auto* load = dynamic_cast<juce::TextButton*> (page().getComponentAt (juce::Point<int> (316 + 280, 18)));
    ASSERT_NE (load, nullptr);
    input.click (*load);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return uitest::desktopWindowsNamed (title).size() == 1; }));
    ASSERT_NE (page().chooser, nullptr);

    editor.reset();
    uitest::pump (300);
    EXPECT_TRUE (uitest::desktopWindowsNamed (title).isEmpty());
    EXPECT_EQ ((int) processor->getParameterState().getRawParameterValue ("opB_table")->load(), 0) << "nothing was loaded";
}

TEST_F (DialogWindowFixture, SaveDialogTakesReturnAsSaveAndEscapeAsCancel)
{
    processor->setPresetName ("Night Drive");
    auto* dialog = openEditorDialog ([this] { input.click (bar().saveButton); });
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save preset");
    EXPECT_EQ (&dialog->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Night Drive");
    keepScreenPicture (*editor, { dialog });

    input.typeKey ("End");
    input.typeText (" 2");
    input.typeKey ("Return");
    ASSERT_TRUE (editorDialogGone ("Save preset"));
    EXPECT_EQ (processor->getPresetName(), "Night Drive 2");
    EXPECT_TRUE (userPresetFolder().getChildFile ("Night Drive 2.quarnpreset").existsAsFile());

    ASSERT_NE (openEditorDialog ([this] { editor->showSavePresetDialog(); }), nullptr);
    input.typeText ("x");
    input.typeKey ("Escape");
    ASSERT_TRUE (editorDialogGone ("Save preset"));
    EXPECT_EQ (listUserPresets().size(), 1);
}

TEST_F (DialogWindowFixture, MakePackDialogTakesReturnAsMakeAndEscapeAsCancel)
{
    ASSERT_TRUE (processor->savePresetFile ("Glass"));
    std::vector<juce::File> revealed;
    const auto previous = replaceOpener ([&] (DesktopRequest, const juce::File& f) { revealed.push_back (f); });

    auto* dialog = openEditorDialog ([this] { editor->showMakePackDialog(); });
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (&dialog->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "My Quarn Pack");
    EXPECT_NE (dialog->getTextEditor ("author"), nullptr);
    EXPECT_NE (dialog->getTextEditor ("desc"), nullptr);
    input.typeKey ("Escape");
    ASSERT_TRUE (editorDialogGone ("Make a pack"));
    EXPECT_TRUE (revealed.empty());

    ASSERT_NE (openEditorDialog ([this] { editor->showMakePackDialog(); }), nullptr);
    input.typeKey ("Return");
    ASSERT_TRUE (editorDialogGone ("Make a pack"));
    ASSERT_EQ (revealed.size(), 1u);
    PackInfo made;
    EXPECT_TRUE (readPack (revealed[0], made, nullptr));
    EXPECT_EQ (made.name, "My Quarn Pack");
    replaceOpener (previous);
}

TEST_F (DialogWindowFixture, ClosingTheWindowTakesEveryDialogBoxAndMenuWithIt)
{
    // Each of the editor's windows over it, then the host closes the editor: the
    // window goes with it, and a late answer reaches nothing.
    struct Case
    {
        const char* title;
        std::function<void (OstraEditor&)> open;
    };
    const Case cases[] {
        { "Save preset", [] (OstraEditor& e) { e.showSavePresetDialog(); } },
        { "Make a pack", [] (OstraEditor& e) { e.showMakePackDialog(); } },
        // A failure notice in the default message box, in the editor's look.
        { "Couldn't install the pack", [] (OstraEditor& e) { notifyUser ({ juce::MessageBoxIconType::WarningIcon, "Couldn't install the pack", "No." }, &e); } },
        { "menu", [] (OstraEditor& e) { e.showPresetMenu(); } },
        // JUCE's own file browser, as no desktop dialog tool is on this display.
        { "Install a Quarn preset pack", [] (OstraEditor& e) { e.chooseAndInstallPack(); } },
    };
    const int presetsBefore = listUserPresets().size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        if (editor == nullptr)
            openEditor();
        c.open (*editor);
        ASSERT_TRUE (uitest::pumpUntil ([&] { return uitest::desktopWindowsNamed (c.title).size() == 1; }));
        auto* shown = uitest::desktopWindowsNamed (c.title).getFirst();
        const bool ownLook = juce::String (c.title) != "Install a Quarn preset pack";
        EXPECT_TRUE (! ownLook || &shown->getLookAndFeel() == &editor->lookAndFeel) << "drawn in the editor's palette";

        editor.reset();
        uitest::pump (300);
        EXPECT_TRUE (uitest::desktopWindowsNamed (c.title).isEmpty());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    EXPECT_EQ (listUserPresets().size(), presetsBefore);
    EXPECT_EQ (processor->getPresetName(), "Init");
}

TEST_F (DialogWindowFixture, PresetMenuOpensOnTheNameAndLoadsTheChosenPreset)
{
    ASSERT_TRUE (processor->savePresetFile ("Glass Keys"));
    processor->applyFactoryPreset (5);
    input.click (bar().nameButton);
    ASSERT_TRUE (uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").size() == 1; }));
    uitest::pump (300); // menus ignore keys in their first moments
    // Down to "Factory", into it, down to "80s FM", into it: its first preset.
    for (const char* key : { "Down", "Right", "Down", "Right" })
    {
        input.typeKey (key);
        uitest::pump (150);
    }
    ASSERT_EQ (uitest::desktopWindowsNamed ("menu").size(), 3);
    keepScreenPicture (*editor, uitest::desktopWindowsNamed ("menu"));
    input.typeKey ("Return");
    ASSERT_TRUE (uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").isEmpty(); }));
    EXPECT_EQ (processor->getPatch().bankIndex, -1);
    EXPECT_EQ (processor->getPatch().presetIndex, 1);
    EXPECT_EQ (processor->getPresetName(), getFactoryBank()[1].name);
}
}
