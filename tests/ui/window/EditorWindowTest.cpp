#include "support/EditorWindowFixture.h"
#include "support/PaintCounter.h"
#include "ui/ArpPanel.h"
#include "ui/Content.h"
#include "ui/OstraEditor.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"
#include "ui/StepLane.h"
#include "ui/TopBar.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
using uitest::EditorWindowFixture;

TEST_F (EditorWindowFixture, ArrowOpensThePopOverAndAClickBesideItClosesItWithoutReachingTheSwitchBelow)
{
    input.click (bar().arpDropButton);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return editor->isArpPanelVisible(); }));

    // The step lane takes clicks through the open pop-over.
    const int before = processor->getPatch().arpSteps[0].load();
    input.moveTo (editor->arpPanel->lane->getScreenBounds().getTopLeft().translated (10, 40));
    input.press();
    input.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return processor->getPatch().arpSteps[0].load() == (before + 1) % 3; }));

    // A click on the Fx page beside the pop-over closes it; the page does not see it.
    editor->showPage (2);
    const auto driveLed = onScreen ({ 30, 62 + 18 });
    const bool driveWasOn = processor->getParameterState().getRawParameterValue ("drv_on")->load() > 0.5f;
    input.moveTo (driveLed);
    input.press();
    input.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return ! editor->isArpPanelVisible(); }));
    uitest::pump (100);
    EXPECT_EQ (processor->getParameterState().getRawParameterValue ("drv_on")->load() > 0.5f, driveWasOn);

    // With the pop-over closed the same click reaches the switch.
    input.press();
    input.release();
    EXPECT_TRUE (uitest::pumpUntil ([&] {
        return (processor->getParameterState().getRawParameterValue ("drv_on")->load() > 0.5f) != driveWasOn; }));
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
    EXPECT_TRUE (editor->pages[1]->isShowing());
}

TEST_F (EditorWindowFixture, NothingIsRepaintedWhileNothingChanges)
{
    uitest::PaintCounter counter (*editor);
    input.moveTo (editor->getScreenBounds().getBottomRight().translated (100, 100)); // the pointer away

    // The Synth page polls the most: four wavetable views, the LFO editor, readouts.
    for (int page : { 0, 2 })
    {
        editor->showPage (page);
        // The first paints, and the timer settling on what it shows, take as long as
        // the machine needs: over once a few ticks in a row paint nothing.
        uitest::pumpUntil ([&]
        {
            const int before = counter.paints;
            uitest::pump (200);
            return counter.paints == before;
        });
        counter.paints = 0;
        uitest::pump (1500);
        EXPECT_EQ (counter.paints, 0) << "page " << page << ": about 45 timer ticks found nothing to show";
    }

    // The counter sees a change when there is one: the level readout.
    processor->getRenderPath().peakLevel.store (0.5f);
    EXPECT_TRUE (uitest::pumpUntil ([&] { return counter.paints > 0; }));
    editor->removeChildComponent (&counter);
}
}
