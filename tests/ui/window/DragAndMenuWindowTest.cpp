/*
 * Drives a shown window with real pointer input to check three things. Dragging the LFO 1 chip
 * onto the cutoff knob creates a modulation route, and a drop away from any knob changes nothing.
 * The knob's menu draws in the canvas's look and its last item resets the parameter. A menu
 * answered after its knob is destroyed leaves the slots alone. Each test starts from cleared slots
 * and a zero hoveredSource. Teardown closes menus before the knob goes.
 */
#include "support/RealInput.h"
#include "support/UiTestKit.h"
#include "ui/HoveredSource.h"
#include "ui/ModKnob.h"
#include "ui/Palette.h"
#include "ui/SourceChip.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
constexpr int cutoff = 45; // destination index of flt_cutoff

// A window standing in for the editor: a chip (LFO 1) and the cutoff knob.
struct WindowFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    uitest::Canvas canvas;
    SourceChip chip { 4, "LFO 1" };
    std::unique_ptr<ModKnob> knob;
    uitest::RealInput input;

    void SetUp() override
    {
        // hoveredSource is shared beyond the fixture, so it is zeroed both here and in TearDown so
        // that one test cannot leave it set for the next.
        hoveredSource = 0;
        uitest::clearSlots (*processor);
        knob = std::make_unique<ModKnob> (*processor, "flt_cutoff", "CUTOFF", palette::accent);
        canvas.setSize (420, 200);
        chip.setBounds (20, 40, 76, 20);
        knob->setBounds (240, 30, 100, 113);
        canvas.addAndMakeVisible (chip);
        canvas.addAndMakeVisible (*knob);
        // ASSERT_TRUE aborts SetUp, and with it the test, when the canvas never reaches the
        // screen.
        uitest::showAsWindow (canvas, { 200, 150 });
        ASSERT_TRUE (canvas.isShowing());
    }

    void TearDown() override
    {
        // Open menus are dismissed and their events pumped before the knob is destroyed, so no
        // menu is still tied to a knob that no longer exists.
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pump (100);
        knob.reset();
        canvas.removeFromDesktop();
        hoveredSource = 0;
    }
};

TEST_F (WindowFixture, ChipDraggedOntoKnobMakesTheRoute)
{
    input.moveTo (chip.getScreenBounds().getCentre());
    input.press();
    // Holding the button while gliding 30 pixels in six steps gives the chip a drag; the wait then
    // needs both the chip's own flag and the canvas's drag-and-drop state.
    input.glideTo (chip.getScreenBounds().getCentre().translated (30, 0), 6);
    EXPECT_TRUE (uitest::pumpUntil ([&] { return chip.dragging && canvas.isDragAndDropActive(); }));
    // The description carries source number 4, the number the chip was constructed with.
    EXPECT_EQ (canvas.getCurrentDragDescription().toString(), "src:4");

    input.glideTo (knob->getScreenBounds().getCentre().translated (0, -6));
    EXPECT_TRUE (uitest::pumpUntil ([&] { return knob->dropHighlight; })); // the knob shows it would take the source
    input.release();
    uitest::pumpUntil ([&] { return ! canvas.isDragAndDropActive() && ! chip.dragging; });

    EXPECT_FALSE (knob->dropHighlight);
    EXPECT_FALSE (chip.dragging);
    // SetUp cleared every slot, so the new route lands in slot 0: source 4, destination 45, amount
    // 0.5.
    EXPECT_EQ (uitest::readSlots (*processor)[0], (uitest::SlotState { 4, cutoff, 0.5f }));
    EXPECT_EQ (knob->routes, juce::Array<int> { 0 });

    // A drop that ends away from any knob changes nothing.
    const auto before = uitest::readSlots (*processor);
    input.moveTo (chip.getScreenBounds().getCentre());
    input.press();
    // In canvas coordinates this is (150, 190): left of the knob's x range of 240 to 340 and below
    // its y range of 30 to 143, so the drop ends over no knob.
    input.glideTo (canvas.getScreenBounds().getBottomLeft().translated (150, -10));
    input.release();
    uitest::pumpUntil ([&] { return ! canvas.isDragAndDropActive(); });
    EXPECT_EQ (uitest::readSlots (*processor), before);
}

TEST_F (WindowFixture, KnobMenuOpensInTheEditorsLookAndActs)
{
    // A route is placed in slot 2 and cutoff is set to 300, then refresh makes the knob show both
    // before its menu opens.
    processor->setModSlot (2, 4, cutoff, 0.5f);
    uitest::setPlain (*processor, "flt_cutoff", 300.0f);
    knob->refresh();

    input.moveTo (knob->getScreenBounds().getCentre());
    input.press (3);
    input.release (3);
    // Opening the menu with button 3 is checked by waiting for exactly one desktop window named
    // "menu".
    ASSERT_TRUE (uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").size() == 1; }));
    auto* menu = uitest::desktopWindowsNamed ("menu").getFirst();

    // The palette reaches the menu: it draws with the editor's look-and-feel.
    EXPECT_EQ (&menu->getLookAndFeel(), &canvas.look);
    // More than half the snapshot's pixels must lie within 3 of the panel colour, and more than 5
    // must lie within 60 of accent2.
    const auto picture = menu->createComponentSnapshot (menu->getLocalBounds());
    uitest::keepPicture (picture);
    EXPECT_GT (uitest::countNear (picture, picture.getBounds(), palette::panel, 3),
               picture.getWidth() * picture.getHeight() / 2);
    EXPECT_GT (uitest::countNear (picture, picture.getBounds(), palette::accent2, 60), 5); // the header text

    // Its last item is "Reset to default".
    juce::Component* last = nullptr;
    // The child with the greatest y is the lowest item on screen, taken as the menu's last entry.
    for (auto* child : menu->getChildren())
        if (last == nullptr || child->getY() > last->getY())
            last = child;
    ASSERT_NE (last, nullptr);
    uitest::pump (300); // menus ignore clicks in their first moments
    input.click (*last);
    uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").isEmpty(); });

    EXPECT_TRUE (uitest::desktopWindowsNamed ("menu").isEmpty());
    // Reset returns cutoff to 8000, within 1, while the route in slot 2 stays as it was.
    EXPECT_NEAR (processor->getParameterState().getRawParameterValue ("flt_cutoff")->load(), 8000.0f, 1.0f);
    EXPECT_EQ (uitest::readSlots (*processor)[2], (uitest::SlotState { 4, cutoff, 0.5f }));
}

TEST_F (WindowFixture, MenuAnsweredAfterTheKnobIsGoneDoesNothing)
{
    input.moveTo (knob->getScreenBounds().getCentre());
    input.press (3);
    input.release (3);
    ASSERT_TRUE (uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").size() == 1; }));

    const auto before = uitest::readSlots (*processor);
    // Destroying the knob while its menu is open must close the menu without the menu writing
    // anything to the slots.
    knob.reset(); // the window closes with the menu open
    uitest::pumpUntil ([] { return uitest::desktopWindowsNamed ("menu").isEmpty(); });
    EXPECT_TRUE (uitest::desktopWindowsNamed ("menu").isEmpty());
    EXPECT_EQ (uitest::readSlots (*processor), before);
}
}
