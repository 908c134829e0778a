#pragma once

#include "RealInput.h"
#include "UiTestKit.h"
#include "ui/Content.h"
#include "ui/OstraEditor.h"
#include "ui/SettingsFile.h"
#include "ui/TopBar.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ostra;

namespace uitest
{
// The editor on a real processor as a window of its own, in the Neon style, driven by
// real pointer and key events. Tear-down closes any menu and the window.
struct EditorWindowFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = makeProcessor();
    std::unique_ptr<ui::OstraEditor> editor;
    RealInput input;

    void SetUp() override
    {
        ostra::ui::writeColourStyleSetting (0);
        openEditor();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (100);
        editor.reset();
        pump (100);
    }

    // A new window on the same processor, as a host opens it again.
    void openEditor()
    {
        editor = std::make_unique<ui::OstraEditor> (*processor);
        showAsWindow (*editor, { 40, 40 });
        ASSERT_TRUE (editor->isShowing());
    }

    ostra::ui::TopBar& bar() { return *editor->topBar; }

    // The screen point of a canvas point.
    juce::Point<int> onScreen (juce::Point<int> canvasPoint)
    {
        return editor->canvas->localPointToGlobal (canvasPoint);
    }
};
}
