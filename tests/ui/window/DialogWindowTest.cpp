#include "support/EditorWindowFixture.h"
#include "ui/SourceChip.h"
#include "ui/SynthPage.h"

#include <gtest/gtest.h>

using namespace ostra::ui;

namespace
{
// The editor's dialogs in a real window, answered with real keys.
struct DialogWindowFixture : uitest::EditorWindowFixture
{
    SynthPage& page() { return *dynamic_cast<SynthPage*> (editor->topBar->pages[0]); }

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
    EXPECT_EQ ((int) processor->parameters.getRawParameterValue ("opB_table")->load(), 0) << "nothing was loaded";
}
}
