/*
 * Tests the modulation page's widgets against the processor they edit. Before each test the
 * fixture clears every modulation slot and builds a fresh page at 1280 by 720. The tests drive the
 * page's combo boxes, sliders and clear buttons and read the results back from the processor. They
 * also set slots on the processor directly and check that the widgets follow. Layout is checked by
 * exact bounds, and colour by painting the canvas after a tick.
 */
#include "support/PageFixture.h"
#include "ui/ModPage.h"
#include "ui/Palette.h"
#include "ui/StyleColours.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
struct ModPageFixture : uitest::PageFixture<ModPage>
{
    void SetUp() override
    {
        // Slots are cleared before the page is made, so its widgets start from empty slots rather
        // than from whatever an earlier test left in the processor.
        uitest::clearSlots (*processor);
        makePage (1280, 720);
    }
};

TEST_F (ModPageFixture, DestinationBoxListsTheParametersNamesAndPicksByIndex)
{
    const auto& ids = modDestinationIds();
    auto* box = page->destinationBoxes[4];
    // Item 0 is the "-" entry, so 91 parameter names plus it make 92 items, matching the id list
    // one to one by index.
    ASSERT_EQ (box->getNumItems(), 92);
    ASSERT_EQ (ids.size(), 92);
    EXPECT_EQ (box->getItemText (0), "-");
    for (int k = 1; k < 92; ++k)
    {
        const auto* param = processor->getParameterState().getParameter (ids[k]);
        ASSERT_NE (param, nullptr) << ids[k];
        // Each item must be the parameter's display name cut to 40 characters, never its raw id;
        // the length check below holds the same limit.
        EXPECT_EQ (box->getItemText (k), param->getName (40)) << ids[k];
        EXPECT_NE (box->getItemText (k), ids[k]);
        EXPECT_LE (box->getItemText (k).length(), 40);
    }
    EXPECT_EQ (box->getItemText (modDestinationIndex ("flt_cutoff")), "Cutoff");

    // The order mixes the first (1) and last (91) entries, the empty entry (0) and neighbours (64,
    // 65). A synchronous notification means each pick must reach the processor before the next
    // line reads it.
    for (int k : { 45, 1, 91, 0, 64, 65 })
    {
        box->setSelectedItemIndex (k, juce::sendNotificationSync);
        EXPECT_EQ (processor->getModDestination (4), k);
    }
    // Slot 4 gets source 3, destination 17 and amount 0.2, set on the processor rather than
    // through the box.
    processor->setModSlot (4, 3, 17, 0.2f);
    EXPECT_EQ (box->getSelectedItemIndex(), 17) << "the box follows the parameter";
}

TEST_F (ModPageFixture, RowsSitInTwoColumnsOfEight)
{
    // Worked layout: rows are 68 px apart (96 + 7 * 68 = 572), and the right column is the left
    // one shifted 624 px (56 to 680). Within a row there is an 8 px gap between widgets: 56 + 120
    // + 8 = 184, 184 + 190 + 8 = 382, 382 + 210 + 8 = 600.
    const struct { int slot; juce::Rectangle<int> source, amount, destination, clear; } cases[] {
        { 0, { 56, 96, 120, 24 }, { 184, 96, 190, 24 }, { 382, 96, 210, 24 }, { 600, 96, 28, 24 } },
        { 7, { 56, 572, 120, 24 }, { 184, 572, 190, 24 }, { 382, 572, 210, 24 }, { 600, 572, 28, 24 } },
        { 8, { 680, 96, 120, 24 }, { 808, 96, 190, 24 }, { 1006, 96, 210, 24 }, { 1224, 96, 28, 24 } },
        { 15, { 680, 572, 120, 24 }, { 808, 572, 190, 24 }, { 1006, 572, 210, 24 }, { 1224, 572, 28, 24 } },
    };
    for (const auto& c : cases)
    {
        const auto i = (size_t) c.slot;
        EXPECT_EQ (page->sourceBoxes[i]->getBounds(), c.source) << c.slot;
        EXPECT_EQ (page->amountSliders[i]->getBounds(), c.amount) << c.slot;
        EXPECT_EQ (page->destinationBoxes[i]->getBounds(), c.destination) << c.slot;
        EXPECT_EQ (page->clearButtons[i]->getBounds(), c.clear) << c.slot;
    }
    // Slot 9's number, first of the right column.
    bool found = false;
    // The caption sits 4 px left of the source box (648 + 28 = 676, against 680) and starts 4 px
    // above the row.
    for (const auto& caption : page->captions)
        found = found || (caption.text == "9" && caption.area == juce::Rectangle<int> (648, 92, 28, 30));
    EXPECT_TRUE (found);
    EXPECT_EQ (page->sourceBoxes[0]->getItemText (4), "LFO 1");
    EXPECT_EQ (page->sourceBoxes[0]->getTooltip(), "Source");
    EXPECT_EQ (page->clearButtons[0]->getTooltip(), "Clear this slot");
}

TEST_F (ModPageFixture, ClearButtonEmptiesItsSlotOnly)
{
    processor->setModSlot (3, 4, modDestinationIndex ("flt_cutoff"), 0.5f);
    processor->setModSlot (4, 5, modDestinationIndex ("flt_res"), -0.25f);
    EXPECT_EQ (page->sourceBoxes[3]->getSelectedItemIndex(), 4);

    // The click handler is invoked directly, so the test exercises the clearing logic without any
    // mouse events.
    page->clearButtons[3]->onClick();

    const auto slots = uitest::readSlots (*processor);
    EXPECT_EQ (slots[3], (uitest::SlotState { 0, 0, 0.0f }));
    // Slot 4 is a neighbour with a negative amount, and it must survive unchanged, which proves
    // the clear touches only slot 3.
    EXPECT_EQ (slots[4], (uitest::SlotState { 5, modDestinationIndex ("flt_res"), -0.25f }));
    EXPECT_EQ (page->sourceBoxes[3]->getSelectedItemIndex(), 0);
    EXPECT_EQ (page->destinationBoxes[3]->getSelectedItemIndex(), 0);
    EXPECT_DOUBLE_EQ (page->amountSliders[3]->getValue(), 0.0);
}

TEST_F (ModPageFixture, AmountBarTakesTheColourOfItsSourceWithinOneTick)
{
    auto* slider = page->amountSliders[2];
    // The slider is flagged bipolar through its properties and spans -1 to 1, so zero sits at its
    // centre.
    EXPECT_TRUE ((bool) slider->getProperties()["bipolar"]);
    EXPECT_EQ (slider->getMinimum(), -1.0);
    EXPECT_EQ (slider->getMaximum(), 1.0);

    // Each source change is followed by one tick, and by then the track colour must already follow
    // the new source.
    for (int source : { 5, 0, 13, 8, 4 })
    {
        page->sourceBoxes[2]->setSelectedItemIndex (source, juce::sendNotificationSync);
        tick();
        EXPECT_EQ (slider->findColour (juce::Slider::trackColourId), modSourceColour (source)) << source;
    }

    // The bar is drawn in that colour, from the centre.
    processor->setModSlot (2, 5, 45, -0.6f);
    tick();
    const auto image = uitest::paintToImage (canvas);
    const auto track = slider->getBounds();
    // With amount -0.6 the bar runs leftwards from the centre. More than 40 track pixels match
    // source 5's colour, but the rightmost 40 pixels of the 190 px track hold none.
    EXPECT_GT (uitest::countNear (image, track, modSourceColour (5), 10), 40);
    EXPECT_EQ (uitest::countNear (image, track.withTrimmedLeft (track.getWidth() - 40), modSourceColour (5), 10), 0);
}
}
