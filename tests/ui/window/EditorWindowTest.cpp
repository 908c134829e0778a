#include "support/PaintCounter.h"
#include "support/RealInput.h"
#include "support/UiTestKit.h"
#include "ui/ArpPanel.h"
#include "ui/Content.h"
#include "ui/OstraEditor.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"
#include "ui/StepLane.h"
#include "ui/TopBar.h"

#include <gtest/gtest.h>

using namespace ostra::ui;

namespace
{
// The editor as a window of its own, driven by real pointer events.
struct EditorWindowFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    std::unique_ptr<OstraEditor> editor;
    uitest::RealInput input;

    void SetUp() override
    {
        writeColourStyleSetting (0);
        editor = std::make_unique<OstraEditor> (*processor);
        uitest::showAsWindow (*editor, { 40, 40 });
        ASSERT_TRUE (editor->isShowing());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pump (100);
        editor.reset();
        uitest::pump (100);
    }

    TopBar& bar() { return *editor->topBar; }

    // The screen point of a canvas point.
    juce::Point<int> onScreen (juce::Point<int> canvasPoint)
    {
        return editor->canvas->localPointToGlobal (canvasPoint);
    }
};

TEST_F (EditorWindowFixture, ArrowOpensThePopOverAndAClickBesideItClosesItWithoutReachingTheSwitchBelow)
{
    input.click (bar().arpDropButton);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return editor->isArpPanelVisible(); }));

    // The step lane takes clicks through the open pop-over.
    const int before = processor->arpSteps[0].load();
    input.moveTo (bar().arpPanel->lane->getScreenBounds().getTopLeft().translated (10, 40));
    input.press();
    input.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return processor->arpSteps[0].load() == (before + 1) % 3; }));

    // A click on the Fx page beside the pop-over closes it; the page does not see it.
    editor->showPage (2);
    const auto driveLed = onScreen ({ 30, 62 + 18 });
    const bool driveWasOn = processor->parameters.getRawParameterValue ("drv_on")->load() > 0.5f;
    input.moveTo (driveLed);
    input.press();
    input.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return ! editor->isArpPanelVisible(); }));
    uitest::pump (100);
    EXPECT_EQ (processor->parameters.getRawParameterValue ("drv_on")->load() > 0.5f, driveWasOn);

    // With the pop-over closed the same click reaches the switch.
    input.press();
    input.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] {
        return (processor->parameters.getRawParameterValue ("drv_on")->load() > 0.5f) != driveWasOn; }));
}

TEST_F (EditorWindowFixture, StyleChosenFromTheBoxRebuildsTheWindowInThatStyle)
{
    editor->showPage (1);
    input.click (bar().styleBox);
    ASSERT_TRUE (uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").size() == 1; }));
    auto* menu = uitest::desktopWindowsNamed ("menu").getFirst();
    EXPECT_EQ (&menu->getLookAndFeel(), &editor->lookAndFeel);

    // The third item, "Paper".
    juce::Array<juce::Component*> items;
    for (auto* child : menu->getChildren())
        items.add (child);
    std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    ASSERT_GE (items.size(), 4);
    uitest::pump (300); // menus ignore clicks in their first moments
    input.click (*items[2]);

    ASSERT_TRUE (uitest::pumpUntil ([] { return colourStyle == paperStyle; }));
    uitest::pump (200);
    EXPECT_EQ (readColourStyleSetting(), 2);
    EXPECT_EQ (bar().styleBox.getText(), "Paper");
    EXPECT_TRUE (bar().pages[1]->isShowing());
}

TEST_F (EditorWindowFixture, NothingIsRepaintedWhileNothingChanges)
{
    editor->showPage (2);
    uitest::PaintCounter counter (*editor);
    uitest::pump (500); // first paints, the timer settling on what it shows
    input.moveTo (editor->getScreenBounds().getBottomRight().translated (100, 100)); // the pointer away
    uitest::pump (300);

    counter.paints = 0;
    uitest::pump (1500);
    EXPECT_EQ (counter.paints, 0) << "about 45 timer ticks found nothing to show";

    // The counter sees a change when there is one: the level readout.
    processor->peakLevel.store (0.5f);
    EXPECT_TRUE (uitest::pumpUntil ([&] { return counter.paints > 0; }));
    editor->removeChildComponent (&counter);
}
}
