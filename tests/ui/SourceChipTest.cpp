/*
 * Tests the SourceChip control. A left press counts as a click only while the pointer stays near
 * where it went down, and a longer move starts a drag once and suppresses the click. Right presses
 * only report, and hovering publishes the chip's source number through the shared hoveredSource.
 * Painting fills an active chip with its source colour. The drag description string carrying a
 * source from 1 to 16 is tested too. The fixture resets hoveredSource around each test because it
 * is shared state, and press() sends down, an optional drag and up.
 */
#include "support/UiTestKit.h"
#include "ui/HoveredSource.h"
#include "ui/Palette.h"
#include "ui/SourceChip.h"
#include "ui/SourceDrag.h"
#include "ui/StyleColours.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
struct ChipFixture : ::testing::Test
{
    uitest::Canvas canvas;
    juce::Component plainParent; // no drag container above
    SourceChip chip { 4, "LFO 1" };
    int clicks = 0, rightClicks = 0;

    void SetUp() override
    {
        hoveredSource = 0;
        chip.setBounds (0, 0, 76, 20);
        chip.onClick = [this] { ++clicks; };
        chip.onRightClick = [this] { ++rightClicks; };
    }

    void TearDown() override { hoveredSource = 0; }

    // Each press starts at (30, 10); a drag event is sent only when there is a move, and the up
    // event is flagged as after a drag if there was one.
    void press (juce::Point<float> move, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> at (30.0f, 10.0f);
        chip.mouseDown (uitest::mouseEvent (chip, at, button, at));
        if (move != juce::Point<float>())
            chip.mouseDrag (uitest::mouseEvent (chip, at + move, button, at, true));
        chip.mouseUp (uitest::mouseEvent (chip, at + move, button, at, move != juce::Point<float>()));
    }
};

TEST_F (ChipFixture, APressIsAClickUntilItMovesFourPixels)
{
    plainParent.addAndMakeVisible (chip);
    // The cut lies between 3.4 and 3.5 of straight-line distance: (2, 2), about 2.83 away, is a
    // click, while (3, 3), about 4.24 away, is not.
    const std::pair<juce::Point<float>, bool> cases[] {
        { { 0.0f, 0.0f }, true },  { { 3.0f, 0.0f }, true },  { { 0.0f, -3.0f }, true }, { { 2.0f, 2.0f }, true },
        { { 3.4f, 0.0f }, true },  { { 3.5f, 0.0f }, false }, { { 4.0f, 0.0f }, false }, { { 3.0f, 3.0f }, false },
        { { 0.0f, 40.0f }, false },
    };
    for (const auto& [move, isClick] : cases)
    {
        clicks = 0;
        press (move);
        EXPECT_EQ (clicks, isClick ? 1 : 0) << move.toString();
        EXPECT_FALSE (chip.dragging);
    }
    EXPECT_EQ (rightClicks, 0);
}

TEST_F (ChipFixture, ADragStartsOncePerPressAndIsNeverAClick)
{
    canvas.addAndMakeVisible (chip);
    const juce::Point<float> at (30.0f, 10.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    chip.mouseDown (uitest::mouseEvent (chip, at, left, at));
    // Three pixels doesn't start a drag; four does, on the next event.
    chip.mouseDrag (uitest::mouseEvent (chip, at.translated (3.0f, 0.0f), left, at, true));
    EXPECT_FALSE (chip.dragging);
    chip.mouseDrag (uitest::mouseEvent (chip, at.translated (4.0f, 0.0f), left, at, true));
    EXPECT_TRUE (chip.dragging);
    // Back within the threshold before letting go: still no click.
    chip.mouseUp (uitest::mouseEvent (chip, at.translated (1.0f, 0.0f), left, at, true));
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (chip.dragging);

    press ({});
    EXPECT_EQ (clicks, 1);
}

TEST_F (ChipFixture, ARightPressReportsAndNeverDragsOrClicks)
{
    canvas.addAndMakeVisible (chip);
    for (auto move : { juce::Point<float>(), juce::Point<float> (10.0f, 0.0f) })
    {
        press (move, juce::ModifierKeys::rightButtonModifier);
        EXPECT_FALSE (chip.dragging);
    }
    EXPECT_EQ (rightClicks, 2);
    EXPECT_EQ (clicks, 0);

    // Presses with empty callbacks must not crash.
    chip.onRightClick = nullptr; // optional callbacks may be empty
    chip.onClick = nullptr;
    press ({}, juce::ModifierKeys::rightButtonModifier);
    press ({});
}

TEST_F (ChipFixture, HoverPublishesTheSourceUntilTheMouseLeaves)
{
    const juce::Point<float> at (5.0f, 5.0f);
    chip.mouseEnter (uitest::mouseEvent (chip, at, {}, at));
    EXPECT_EQ (hoveredSource, 4);
    chip.mouseExit (uitest::mouseEvent (chip, at, {}, at));
    EXPECT_EQ (hoveredSource, 0);

    // Leaving clears hoveredSource only while it holds this chip's source.
    hoveredSource = 9; // another chip's hover stays
    chip.mouseExit (uitest::mouseEvent (chip, at, {}, at));
    EXPECT_EQ (hoveredSource, 9);
}

TEST (SourceDrag, DescriptionRoundTripsForEverySource)
{
    // Each source from 1 to 16 is written as "src:N" and read back.
    for (int source = 1; source <= 16; ++source)
    {
        EXPECT_EQ (sourceDragDescription (source).toString(), "src:" + juce::String (source));
        EXPECT_EQ (sourceFromDragDescription (sourceDragDescription (source)), source);
    }
    // Leading digits are read and trailing text ignored; a plus sign, spaces and leading zeros are
    // accepted. 0, negatives, 17, a prefix not at the start and a non-string all read as 0.
    const std::pair<juce::var, int> cases[] { { "src:12abc", 12 }, { "src:+3", 3 }, { "src:  5", 5 }, { "src:", 0 },
                                              { "src:x4", 0 }, { "src:0", 0 }, { "src:-4", 0 }, { "src:17", 0 },
                                              { "xsrc:4", 0 }, { juce::var (4), 0 }, { "src:00000000000000000007", 7 } };
    for (const auto& [description, source] : cases)
        EXPECT_EQ (sourceFromDragDescription (description), source) << description.toString();
}

TEST_F (ChipFixture, ActiveChipIsFilledAndNamedInItsColour)
{
    canvas.setBounds (0, 0, 76, 20);
    canvas.addAndMakeVisible (chip);
    const auto c = modSourceColour (4);

    // Painted at scale 2, so image pixel (140, 20) is chip point (70, 10), and the rectangles are
    // in image pixels.
    auto image = uitest::paintToImage (canvas, 2.0f);
    EXPECT_TRUE (uitest::near (image.getPixelAt (140, 20), palette::panel, 3));
    EXPECT_GT (uitest::countNear (image, { 10, 10, 6, 20 }, c, 20), 0);         // the grip
    EXPECT_GT (uitest::countNear (image, { 30, 6, 110, 28 }, palette::text, 40), 10); // the name
    EXPECT_EQ (uitest::countNear (image, { 30, 6, 110, 28 }, c, 40), 0);

    chip.active = true;
    image = uitest::paintToImage (canvas, 2.0f);
    // An active chip's fill is the background blended toward the source colour by 56/255.
    EXPECT_TRUE (uitest::near (image.getPixelAt (140, 20), palette::background.interpolatedWith (c, 56.0f / 255.0f), 4));
    EXPECT_GT (uitest::countNear (image, { 30, 6, 110, 28 }, c, 40), 10);
}
}
