#include "support/RealInput.h"
#include "support/UiTestKit.h"
#include "presets/FactoryPreset.h"
#include "ui/ArpPanel.h"
#include "ui/Content.h"
#include "ui/ModPage.h"
#include "ui/OstraEditor.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"
#include "ui/TopBar.h"

#include <gtest/gtest.h>

using namespace ostra::ui;

namespace
{
// The editor as a host shows a plug-in: inside the plug-in's view (a window of its own
// within the host's window, as a DAW embeds it), in a wrapper as a plug-in format puts
// it. Keys reach the editor only while it holds the keyboard focus: without it they go
// to the wrapper.
struct HostedEditorFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    juce::Component hostWindow, pluginView;
    std::unique_ptr<OstraEditor> editor;
    uitest::RealInput input;

    void SetUp() override
    {
        writeColourStyleSetting (0);
        editor = std::make_unique<OstraEditor> (*processor);
        hostWindow.setSize (editor->getWidth() + 40, editor->getHeight() + 40);
        uitest::showAsWindow (hostWindow, { 20, 20 });
        ASSERT_NE (hostWindow.getPeer(), nullptr);
        pluginView.setBounds (editor->getBounds().withPosition (20, 20));
        pluginView.addAndMakeVisible (*editor);
        pluginView.addToDesktop (0, hostWindow.getPeer()->getNativeHandle());
        pluginView.setVisible (true);
        // Clicks are aimed where the X server shows things (RealInput::click): JUCE
        // learns late where a view inside another window sits.
        ASSERT_TRUE (uitest::waitUntilMapped (pluginView));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pump (100);
        editor.reset();
        pluginView.removeFromDesktop();
        hostWindow.removeFromDesktop();
        uitest::pump (100);
    }

    TopBar& bar() { return *editor->topBar; }

    juce::ComboBox* firstBoxIn (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                return box;
            if (auto* found = firstBoxIn (*child))
                return found;
        }
        return nullptr;
    }

    bool menuShowing() { return uitest::pumpUntil ([] { return ! uitest::desktopWindowsNamed ("menu").isEmpty(); }); }
    bool menuGone() { return uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").isEmpty(); }); }

    // Clicks the menu's item at the given place from the top (separators and headers count).
    void clickMenuItem (int index)
    {
        auto* menu = uitest::desktopWindowsNamed ("menu").getFirst();
        ASSERT_NE (menu, nullptr);
        juce::Array<juce::Component*> items;
        for (auto* child : menu->getChildren())
            items.add (child);
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        ASSERT_GT (items.size(), index);
        uitest::pump (300); // menus ignore clicks in their first moments
        input.click (*items[index]);
    }

    void typeKeys (std::initializer_list<const char*> keys)
    {
        uitest::pump (300); // menus ignore keys in their first moments
        for (const char* key : keys)
        {
            input.typeKey (key);
            uitest::pump (150);
        }
    }

    // The pointer rests on the editor, on the bank's name, which takes no clicks:
    // the window under it has the keyboard, and nothing is clicked.
    void restPointerOnEditor() { input.moveTo (input.screenCentreOf (bar().bankLabel)); }
};

TEST_F (HostedEditorFixture, KeysReachTheEditorAfterEveryKindOfMenuCloses)
{
    struct Case
    {
        const char* what;
        std::function<void (HostedEditorFixture&)> openAndClose;
        bool arpPanel; // the keys are checked on the arp pop-over
    };
    const Case cases[] {
        { "preset menu, Init chosen with the keys",
          [] (HostedEditorFixture& f)
          {
              f.input.click (f.bar().nameButton);
              ASSERT_TRUE (f.menuShowing());
              // Down to "Factory", into it, into its first group: Init.
              f.typeKeys ({ "Down", "Right", "Right", "Return" });
              ASSERT_TRUE (f.menuGone());
              EXPECT_EQ (f.processor->getPresetName(), "Init");
          },
          false },
        { "preset menu dismissed",
          [] (HostedEditorFixture& f)
          {
              f.input.click (f.bar().nameButton);
              ASSERT_TRUE (f.menuShowing());
              f.typeKeys ({ "Escape" });
          },
          false },
        { "colour style chosen",
          [] (HostedEditorFixture& f)
          {
              f.input.click (f.bar().styleBox);
              ASSERT_TRUE (f.menuShowing());
              f.clickMenuItem (2); // Paper: the window is rebuilt
              ASSERT_TRUE (f.menuGone());
              EXPECT_TRUE (uitest::pumpUntil ([] { return colourStyle == paperStyle; }));
          },
          false },
        { "modulation slot source chosen",
          [] (HostedEditorFixture& f)
          {
              f.editor->showPage (1);
              auto* page = dynamic_cast<ModPage*> (f.editor->pages[1]);
              ASSERT_NE (page, nullptr);
              f.input.click (*page->sourceBoxes[0]);
              ASSERT_TRUE (f.menuShowing());
              f.clickMenuItem (1);
              ASSERT_TRUE (f.menuGone());
              EXPECT_NE (f.processor->getModSource (0), 0);
          },
          false },
        { "knob menu dismissed",
          [] (HostedEditorFixture& f)
          {
              f.input.click (*f.bar().masterKnob, 3);
              ASSERT_TRUE (f.menuShowing());
              f.typeKeys ({ "Escape" });
          },
          false },
        { "arp mode chosen",
          [] (HostedEditorFixture& f)
          {
              f.input.click (f.bar().arpDropButton);
              ASSERT_TRUE (uitest::pumpUntil ([&] { return f.editor->isArpPanelVisible(); }));
              auto* mode = f.firstBoxIn (*f.editor->arpPanel);
              ASSERT_NE (mode, nullptr);
              f.input.click (*mode);
              ASSERT_TRUE (f.menuShowing());
              f.clickMenuItem (1);
              ASSERT_TRUE (f.menuGone());
          },
          true },
        { "arp mode dismissed",
          [] (HostedEditorFixture& f)
          {
              f.input.click (f.bar().arpDropButton);
              ASSERT_TRUE (uitest::pumpUntil ([&] { return f.editor->isArpPanelVisible(); }));
              f.input.click (*f.firstBoxIn (*f.editor->arpPanel));
              ASSERT_TRUE (f.menuShowing());
              f.typeKeys ({ "Escape" });
          },
          true },
    };

    const auto& bank = getFactoryBank();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->applyFactoryPreset (0);
        editor->setArpPanelVisible (false);
        editor->showPage (0);
        c.openAndClose (*this);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (menuGone());
        restPointerOnEditor();
        uitest::pumpUntil ([&] { return editor->hasKeyboardFocus (true); });

        if (c.arpPanel)
        {
            ASSERT_TRUE (editor->isArpPanelVisible());
            input.typeKey ("Escape");
            EXPECT_TRUE (uitest::pumpUntil ([&] { return ! editor->isArpPanelVisible(); }));
        }
        else
        {
            const int before = processor->getPresetIndex();
            input.typeKey ("Right");
            input.typeKey ("Right");
            EXPECT_TRUE (uitest::pumpUntil ([&] { return processor->getPresetIndex() == before + 2; }))
                << "the preset stayed at " << processor->getPresetName().quoted();
            EXPECT_EQ (processor->getPresetName(), bank[(size_t) before + 2].name);
        }
    }
}
}
