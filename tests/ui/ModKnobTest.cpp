/*
 * Checks ModKnob, the knob that shows and edits the routes from the processor's 16 modulation
 * slots to its own parameter. The tests cover construction for different parameters, accepting
 * "src:N" drag descriptions and writing them into a free slot, when refresh() reports that a
 * repaint is needed, Alt-drag editing of a route amount inside one host gesture, the route menu
 * built by buildKnobMenu and answered by handleKnobMenuResult, and the rings painted around the
 * dial. hoveredSource is shared state read by refresh(), so the fixture zeroes it before and after
 * every test.
 */
#include "support/UiTestKit.h"
#include "ui/HoveredSource.h"
#include "ui/KnobMenu.h"
#include "ui/ModKnob.h"
#include "ui/ModSlots.h"
#include "ui/OstraLook.h"
#include "ui/Palette.h"
#include "ui/SourceDrag.h"
#include "ui/StyleColours.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;
using uitest::SlotState;

namespace
{
// Used both as the slot destination in setModSlot and as the index into the engine's
// displayValues.
constexpr int cutoff = 45; // destination index of flt_cutoff

struct ModKnobFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    uitest::Canvas canvas;
    // Held by pointer so a test can destroy the knob in the middle of a drag.
    std::unique_ptr<ModKnob> knob;

    void SetUp() override
    {
        hoveredSource = 0;
        // Starting from empty slots means the expected slot contents depend only on what each test
        // writes.
        uitest::clearSlots (*processor);
        knob = makeKnob ("flt_cutoff", "CUTOFF");
    }

    void TearDown() override { hoveredSource = 0; }

    // Every call resizes the shared canvas and adds the new knob to it, so knobs made later in a
    // test sit alongside the fixture's knob.
    std::unique_ptr<ModKnob> makeKnob (const juce::String& id, const juce::String& label)
    {
        auto k = std::make_unique<ModKnob> (*processor, id, label, juce::Colour (0xFF3080FF));
        canvas.setBounds (0, 0, 100, 113);
        k->setBounds (0, 0, 100, 113); // a 100 x 100 dial above the label strip
        canvas.addAndMakeVisible (*k);
        return k;
    }

    void drop (const juce::var& description)
    {
        // Drops at the dial's centre, with no source component.
        knob->itemDropped ({ description, nullptr, { 50, 50 } });
    }
};

//==============================================================================
TEST_F (ModKnobFixture, ConstructionFollowsTheParameter)
{
    EXPECT_TRUE (knob->modulatable);
    // Cutoff carries no bipolar marking; detune, below, is marked true.
    EXPECT_FALSE (knob->slider.getProperties().contains (bipolarProperty));
    EXPECT_TRUE (knob->slider.getTooltip().startsWith ("CUTOFF: drag a source here"));
    EXPECT_EQ (knob->slider.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_NEAR (knob->slider.getValue(), processor->getParameterState().getRawParameterValue ("flt_cutoff")->load(), 0.01);

    auto detune = makeKnob ("opA_detune", "DETUNE");
    EXPECT_TRUE ((bool) detune->slider.getProperties()[bipolarProperty]);

    auto attack = makeKnob ("amp_att", "ATT"); // a parameter that is no destination
    EXPECT_FALSE (attack->modulatable);
    EXPECT_TRUE (attack->slider.getTooltip().isEmpty());
    // A knob that cannot be modulated never asks for a repaint.
    EXPECT_FALSE (attack->refresh());

    auto unknown = makeKnob ("no_such_param", "");
    EXPECT_FALSE (unknown->modulatable);
    EXPECT_FALSE (unknown->slider.getProperties().contains (bipolarProperty));
    EXPECT_EQ (unknown->slider.getBounds(), juce::Rectangle<int> (0, 0, 100, 113)); // no label strip
    // The parameter does not exist, and the reset answer only has to return without harm.
    handleKnobMenuResult (unknown.get(), knobMenuIds::resetToDefault, {});
}

//==============================================================================
struct DropCase
{
    const char* name;
    std::vector<std::pair<int, SlotState>> before; // slot, contents
    juce::var description;
    int changedSlot;                               // -1: nothing changes
    // Whether a drop is expected to raise the "all slots in use" notice.
    bool fullMatrixNotice;
};

class KnobDrop : public ModKnobFixture, public ::testing::WithParamInterface<DropCase> {};

TEST_P (KnobDrop, TakesTheFirstFreeSlotOnceAndOnlyForRealSources)
{
    const auto& c = GetParam();
    for (const auto& [slot, s] : c.before)
        processor->setModSlot (slot, s.source, s.destination, s.amount);

    uitest::NoticeCapture notices;
    auto expected = uitest::readSlots (*processor);
    // A newly made route targets cutoff with a starting amount of 0.5 and the source parsed from
    // the description.
    if (c.changedSlot >= 0)
        expected[(size_t) c.changedSlot] = { sourceFromDragDescription (c.description), cutoff, 0.5f };

    // Entering lights the highlight in every case, even for descriptions that the drop then
    // rejects; the drop clears it.
    knob->itemDragEnter ({ c.description, nullptr, {} });
    EXPECT_TRUE (knob->dropHighlight);
    drop (c.description);

    EXPECT_FALSE (knob->dropHighlight);
    EXPECT_EQ (uitest::readSlots (*processor), expected);
    ASSERT_EQ (notices.notices.size(), c.fullMatrixNotice ? 1u : 0u);
    if (c.fullMatrixNotice)
    {
        EXPECT_EQ (notices.notices[0].icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (notices.notices[0].title, "Modulation");
        EXPECT_EQ (notices.notices[0].text, "All 16 modulation slots are in use. Clear one on the MOD page.");
    }
    // The knob shows what the slots now hold, without waiting for the timer.
    EXPECT_EQ (knob->routes, routeSlotsFor (*processor, cutoff));
}

// Slot s gets source 1 + s % 12 and destination 1 + s, both nonzero, and no destination is 45, so
// every slot counts as in use and none already routes to cutoff.
std::vector<std::pair<int, SlotState>> fullMatrix()
{
    std::vector<std::pair<int, SlotState>> slots;
    for (int slot = 0; slot < 16; ++slot)
        slots.push_back ({ slot, { 1 + slot % 12, 1 + slot, 0.1f } });
    return slots;
}

// The cases show that a slot with either source 0 or destination 0 is reused, that an existing
// source-to-cutoff route is not duplicated (SamePairAgain keeps -0.2), and that only sources 1 to
// 16 written as "src:N" are accepted.
INSTANTIATE_TEST_SUITE_P (Cases, KnobDrop, ::testing::Values (
    DropCase { "EmptyMatrix", {}, "src:4", 0, false },
    DropCase { "AfterTwoUsedSlots", { { 0, { 1, 10, 0.3f } }, { 1, { 8, 20, -0.4f } } }, "src:4", 2, false },
    DropCase { "SourceWithoutDestinationFirst", { { 0, { 2, 7, 0.2f } }, { 1, { 3, 0, 0.0f } } }, "src:13", 1, false },
    DropCase { "DestinationWithoutSourceFirst", { { 0, { 0, 30, 0.0f } } }, "src:16", 0, false },
    DropCase { "SamePairAgain", { { 3, { 4, cutoff, -0.2f } } }, "src:4", -1, false },
    DropCase { "SameSourceOtherKnob", { { 0, { 4, 46, 0.7f } } }, "src:4", 1, false },
    DropCase { "FullMatrix", fullMatrix(), "src:5", -1, true },
    DropCase { "SourceZero", {}, "src:0", -1, false },
    DropCase { "NegativeSource", {}, "src:-3", -1, false },
    DropCase { "SourceBeyondMacro4", {}, "src:17", -1, false },
    DropCase { "SourceNinetyNine", {}, "src:99", -1, false },
    DropCase { "HugeNumber", {}, "src:99999999999999999999", -1, false },
    DropCase { "NoPrefix", {}, "4", -1, false },
    DropCase { "NotADrag", {}, juce::var(), -1, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ModKnobFixture, InterestedOnlyInSourceDragsWhenModulatable)
{
    // A space after the colon is accepted, but a leading space before "src" is not.
    const std::pair<juce::var, bool> cases[] { { "src:1", true }, { "src:16", true }, { "src: 8", true },
                                               { "src:0", false }, { "src:17", false }, { "src:99", false },
                                               { "src:-1", false }, { " src:4", false }, { "LFO 1", false } };
    for (const auto& [description, interested] : cases)
        EXPECT_EQ (knob->isInterestedInDragSource ({ description, nullptr, {} }), interested) << description.toString();

    auto attack = makeKnob ("amp_att", "ATT");
    // A knob that cannot be modulated refuses even a valid source.
    EXPECT_FALSE (attack->isInterestedInDragSource ({ "src:4", nullptr, {} }));
}

//==============================================================================
TEST_F (ModKnobFixture, RefreshRepaintsOnlyWhenRoutesAmountsLiveValueOrHoverChange)
{
    auto& live = processor->getRenderPath().engine.displayValues[cutoff];
    EXPECT_FALSE (knob->refresh()); // nothing routed: nothing to show
    EXPECT_FLOAT_EQ (knob->displayValue, -1.0f);

    processor->setModSlot (9, 4, cutoff, 0.5f);
    processor->setModSlot (2, 0, cutoff, 0.5f); // a destination without a source is no route
    live.store (0.6f);
    EXPECT_TRUE (knob->refresh());
    EXPECT_EQ (knob->routes, juce::Array<int> { 9 });
    // The expected signatures here and below fit a sum of amount × (slot + 1): slot 9 at 0.5 gives
    // 0.5 × 10 = 5.0.
    EXPECT_FLOAT_EQ (knob->routeSignature, 5.0f);
    EXPECT_FLOAT_EQ (knob->displayValue, 0.6f);
    EXPECT_FALSE (knob->refresh());

    // 0.6015 is 0.0015 from the shown 0.6, so there is no repaint; 0.6025 is 0.0025 away and does
    // repaint.
    live.store (0.6015f); // within 0.002 of what is shown
    EXPECT_FALSE (knob->refresh());
    live.store (0.6025f);
    EXPECT_TRUE (knob->refresh());

    knob->setRouteAmount (9, 0.500005f); // weighted by slot 10: below the 0.0001 tolerance
    EXPECT_FALSE (knob->refresh());
    // 0.01 × 10 = 0.1 shifts the signature well past the tolerance.
    knob->setRouteAmount (9, 0.51f);
    EXPECT_TRUE (knob->refresh());

    processor->setModSlot (1, 6, cutoff, -0.3f);
    EXPECT_TRUE (knob->refresh());
    // Routes are listed by slot index, not by the order in which they were made.
    EXPECT_EQ (knob->routes, (juce::Array<int> { 1, 9 }));

    hoveredSource = 6; // hovering LFO 3 lights the knob
    EXPECT_TRUE (knob->refresh());
    EXPECT_TRUE (knob->hoverMatch);
    // Source 7 has no route, so the knob repaints to turn its hover light off.
    hoveredSource = 7;
    EXPECT_TRUE (knob->refresh());
    EXPECT_FALSE (knob->hoverMatch);
    hoveredSource = 0;
    // The hover light is already off, so returning to no hover changes nothing.
    EXPECT_FALSE (knob->refresh());

    processor->setModSlot (1, 0, 0, 0.0f);
    processor->setModSlot (9, 0, 0, 0.0f);
    // With every route gone, displayValue returns to -1, the nothing-to-show value.
    EXPECT_TRUE (knob->refresh());
    EXPECT_TRUE (knob->routes.isEmpty());
    EXPECT_FLOAT_EQ (knob->displayValue, -1.0f);
}

TEST_F (ModKnobFixture, MacroKnobPublishesItsSourceWhileHovered)
{
    // The macro id index is zero-based, so index 1 is labelled MACRO 2; the hover source is set by
    // hand.
    auto macro = makeKnob (macroParamId (1), "MACRO 2");
    macro->hoverSource = 14;
    const auto at = juce::Point<float> (50.0f, 50.0f);

    macro->slider.mouseEnter (uitest::mouseEvent (macro->slider, at, {}, at));
    EXPECT_EQ (hoveredSource, 14);
    macro->slider.mouseExit (uitest::mouseEvent (macro->slider, at, {}, at));
    EXPECT_EQ (hoveredSource, 0);

    hoveredSource = 4; // another source's hover is left alone
    macro->slider.mouseExit (uitest::mouseEvent (macro->slider, at, {}, at));
    EXPECT_EQ (hoveredSource, 4);
}

//==============================================================================
struct AltDrag
{
    ModKnob& knob;
    juce::Point<float> press { 50.0f, 50.0f };
    juce::ModifierKeys mods { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };

    void down() { knob.slider.mouseDown (uitest::mouseEvent (knob.slider, press, mods, press)); }
    void moveBy (float dy) { knob.slider.mouseDrag (uitest::mouseEvent (knob.slider, press.translated (3.0f, dy), mods, press, true)); }
    void up (float dy) { knob.slider.mouseUp (uitest::mouseEvent (knob.slider, press.translated (3.0f, dy), mods, press, true)); }
};

TEST_F (ModKnobFixture, AltDragEditsTheNewestRouteInOneGesture)
{
    processor->setModSlot (0, 8, cutoff, -0.4f);
    processor->setModSlot (2, 4, cutoff, 0.2f);
    knob->refresh();
    const double valueBefore = knob->slider.getValue();

    // Slot 2, the higher of the two routed slots, is the one the drag edits. Amount parameter ids
    // count from 1, so slot 2 is mod3_amt.
    uitest::GestureCounter newest (*processor->getParameterState().getParameter ("mod3_amt"));
    uitest::GestureCounter other (*processor->getParameterState().getParameter ("mod1_amt"));
    uitest::GestureCounter value (*processor->getParameterState().getParameter ("flt_cutoff"));

    AltDrag drag { *knob };
    drag.down();
    EXPECT_TRUE (knob->slider.amountDragActive);
    EXPECT_EQ (newest.begins, 1);

    // With the amount starting at 0.2, each pixel upward adds 0.006, and the result is clamped to
    // [-1, 1] and worked out from the press rather than added step by step. So -100 gives 0.8, 50
    // gives -0.1, and -200 gives 1.4, clamped to 1.0.
    const std::pair<float, float> moves[] { { -100.0f, 0.8f }, { -10.0f, 0.26f }, { 50.0f, -0.1f },
                                            { -200.0f, 1.0f }, { 300.0f, -1.0f }, { -1.0f, 0.206f } };
    for (auto [dy, amount] : moves)
    {
        drag.moveBy (dy);
        EXPECT_NEAR (processor->getModAmount (2), amount, 1.0e-4f) << dy;
    }
    drag.up (-1.0f);

    EXPECT_FALSE (knob->slider.amountDragActive);
    EXPECT_EQ (newest.begins, 1);
    EXPECT_EQ (newest.ends, 1);
    // Only the edited route's amount sees a gesture; the knob's own parameter and the other route
    // stay untouched.
    EXPECT_EQ (other.begins + other.ends + value.begins + value.ends, 0);
    EXPECT_FLOAT_EQ (processor->getModAmount (0), -0.4f);
    EXPECT_EQ (knob->slider.getValue(), valueBefore);
    EXPECT_NEAR (knob->routeSignature, -0.4f + 0.206f * 3.0f, 1.0e-3f); // the knob refreshed as it went
}

TEST_F (ModKnobFixture, AltDragEndsItsGestureWhenTheKnobGoesMidDrag)
{
    processor->setModSlot (5, 4, cutoff, 0.2f);
    knob->refresh();
    uitest::GestureCounter gestures (*processor->getParameterState().getParameter ("mod6_amt"));

    AltDrag drag { *knob };
    drag.down();
    drag.moveBy (-20.0f);
    knob.reset(); // the host closes the window mid-drag

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // 0.2 + 20 × 0.006 = 0.32; destroying the knob ends the open gesture, so begins and ends stay
    // paired.
    EXPECT_NEAR (processor->getModAmount (5), 0.32f, 1.0e-4f);
}

TEST_F (ModKnobFixture, AltPressWithoutRoutesReturnsTheKnobToItsDefault)
{
    uitest::setPlain (*processor, "flt_cutoff", 500.0f);
    uitest::GestureCounter gestures (*processor->getParameterState().getParameter ("flt_cutoff"));

    AltDrag drag { *knob };
    drag.down();
    drag.up (0.0f);

    EXPECT_FALSE (knob->slider.amountDragActive);
    // With no route to edit, the Alt press puts cutoff back to its default of 8000, and the
    // gesture calls stay balanced.
    EXPECT_NEAR (processor->getParameterState().getRawParameterValue ("flt_cutoff")->load(), 8000.0f, 1.0f);
    EXPECT_EQ (gestures.begins, gestures.ends);
}

//==============================================================================
// The menu as lines of text: "[header] ...", "(item id) text", "-", "> sub-menu".
std::vector<std::string> describe (const juce::PopupMenu& menu, const std::string& indent = "")
{
    // Recurses into sub-menus with two more spaces of indent per level. The disabled and ticked
    // flags are added after the text, and headers and separators never get the disabled flag.
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        std::string line = indent;
        if (item.isSeparator)
            line += "-";
        else if (item.isSectionHeader)
            line += "[header] " + item.text.toStdString();
        else if (item.subMenu != nullptr)
            line += "> " + item.text.toStdString();
        else
            line += "(" + std::to_string (item.itemID) + ") " + item.text.toStdString();
        if (! item.isSeparator && ! item.isSectionHeader && ! item.isEnabled)
            line += " [disabled]";
        if (item.isTicked)
            line += " [ticked]";
        lines.push_back (line);
        if (item.subMenu != nullptr)
            for (auto& sub : describe (*item.subMenu, indent + "  "))
                lines.push_back (sub);
    }
    return lines;
}

TEST_F (ModKnobFixture, MenuWithoutRoutesOffersAHintAndReset)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ (describe (buildKnobMenu (knobMenuContent (*knob))),
               (Lines { "[header] CUTOFF", "(1) No modulation. Drag a source (LFO, ENV, MACRO...) onto this knob. [disabled]",
                        "-", "(2) Reset to default" }));

    auto attack = makeKnob ("amp_att", "");
    // With an empty label, the header shows the parameter id.
    EXPECT_EQ (describe (buildKnobMenu (knobMenuContent (*attack))),
               (Lines { "[header] amp_att", "(1) This control can't be modulated [disabled]", "-", "(2) Reset to default" }));
}

TEST_F (ModKnobFixture, MenuListsEachRouteByItsPlaceInTheKnobsList)
{
    processor->setModSlot (3, 4, cutoff, 0.5f);
    processor->setModSlot (9, 5, cutoff, -0.25f);
    knob->refresh();

    using Lines = std::vector<std::string>;
    // The answer id for route k is k × 1000 plus a code: 101 inverts, 102 removes, and an amount
    // of p percent is 210 + p, so +50% is 260 and -100% is 110. The ticked item is the one
    // matching the route's current amount.
    EXPECT_EQ (describe (buildKnobMenu (knobMenuContent (*knob))),
               (Lines { "[header] CUTOFF",
                        "> LFO 1   50%",
                        "  (310) +100%", "  (260) +50% [ticked]", "  (235) +25%", "  (220) +10%",
                        "  (200) -10%", "  (185) -25%", "  (160) -50%", "  (110) -100%", "  -",
                        "  (101) Invert", "  (102) Remove",
                        "> LFO 2   -25%",
                        "  (1310) +100%", "  (1260) +50%", "  (1235) +25%", "  (1220) +10%",
                        "  (1200) -10%", "  (1185) -25% [ticked]", "  (1160) -50%", "  (1110) -100%", "  -",
                        "  (1101) Invert", "  (1102) Remove",
                        "-", "(2) Reset to default" }));

    // A source index outside the list gets an empty name, not a crash.
    KnobMenuContent odd { "X", true, { { 40, 0.333f } } };
    // Source 40 has no name, so the sub-menu title is just the spacing and 0.333 rounded to 33%.
    EXPECT_EQ (describe (buildKnobMenu (odd))[1], ">    33%");
}

TEST_F (ModKnobFixture, MenuAnswersActOnTheRoutesCopiedWhenItOpened)
{
    processor->setModSlot (3, 4, cutoff, 0.5f);
    processor->setModSlot (9, 5, cutoff, -0.25f);
    knob->refresh();
    const auto copied = knob->routes;
    ASSERT_EQ (copied, (juce::Array<int> { 3, 9 }));

    // 1101 is route 1 of the copied list, slot 9: inverting -0.25 gives 0.25, and 1260 then sets
    // it to +50%.
    handleKnobMenuResult (knob.get(), 1101, copied); // invert the second route
    EXPECT_FLOAT_EQ (processor->getModAmount (9), 0.25f);
    handleKnobMenuResult (knob.get(), 1260, copied);
    EXPECT_FLOAT_EQ (processor->getModAmount (9), 0.5f);
    handleKnobMenuResult (knob.get(), 310, copied);
    EXPECT_FLOAT_EQ (processor->getModAmount (3), 1.0f);
    handleKnobMenuResult (knob.get(), 110, copied);
    EXPECT_FLOAT_EQ (processor->getModAmount (3), -1.0f);
    EXPECT_FLOAT_EQ (knob->routeSignature, -1.0f * 4.0f + 0.5f * 10.0f); // refreshed

    // Answers that name nothing change nothing.
    const auto before = uitest::readSlots (*processor);
    // 0, 1 and 3 are not route answers, 99, 105 and 109 are not codes in the menu, and 2101 and
    // 5260 name routes beyond the two copied, so none of them changes a slot.
    for (int result : { 0, 1, 3, 99, 105, 109, 2101, 5260 })
        handleKnobMenuResult (knob.get(), result, copied);
    handleKnobMenuResult (nullptr, 1102, copied);
    EXPECT_EQ (uitest::readSlots (*processor), before);

    // The first route goes elsewhere; "Remove" of the second still means slot 9.
    processor->setModSlot (3, 0, 0, 0.0f);
    // The answer uses copied[1], slot 9, even though the knob's current routes no longer match the
    // copy.
    handleKnobMenuResult (knob.get(), 1102, copied);
    EXPECT_EQ (uitest::readSlots (*processor)[9], (SlotState { 0, 0, 0.0f }));
    EXPECT_TRUE (knob->routes.isEmpty());

    // Reset sets the knob's own parameter to its default and leaves the slots alone.
    processor->setModSlot (0, 6, cutoff, 0.3f);
    uitest::setPlain (*processor, "flt_cutoff", 300.0f);
    handleKnobMenuResult (knob.get(), knobMenuIds::resetToDefault, copied);
    EXPECT_NEAR (processor->getParameterState().getRawParameterValue ("flt_cutoff")->load(), 8000.0f, 1.0f);
    EXPECT_EQ (uitest::readSlots (*processor)[0], (SlotState { 6, cutoff, 0.3f }));
}

//==============================================================================
// The knob sits at (10, 10) of a 120 x 133 canvas painted at twice the size, so thin
// strokes cover whole pixels. Dial (0, 0, 100, 100) of the knob: centre (60, 60) of the
// canvas, base radius r = 46; the first ring at 48.5, the second at 51.5. Angles run
// clockwise from 12 o'clock.
struct RingProbe
{
    juce::Image image;

    int colourAt (float radius, float proportion, juce::Colour colour) const
    {
        // Proportion 0 to 1 sweeps 270 degrees clockwise starting from 1.25π; proportion 0.5 gives
        // 2π, straight up.
        return colourAtAngle (radius, 1.25f * juce::MathConstants<float>::pi + proportion * 1.5f * juce::MathConstants<float>::pi, colour);
    }

    int colourAtAngle (float radius, float angle, juce::Colour colour) const
    {
        // Doubled to match the 2x image, then counts matching pixels in a 3 x 3 box around that
        // point.
        const auto p = (juce::Point<float> (60.0f + radius * std::sin (angle), 60.0f - radius * std::cos (angle)) * 2.0f).roundToInt();
        return uitest::countNear (image, { p.x - 1, p.y - 1, 3, 3 }, colour, 30);
    }
};

struct RingFixture : ModKnobFixture
{
    void SetUp() override
    {
        ModKnobFixture::SetUp();
        canvas.setBounds (0, 0, 120, 133);
        // The larger canvas and the 10 px offset leave room for rings drawn beyond the dial's 100
        // px square.
        knob->setTopLeftPosition (10, 10);
    }

    RingProbe paint()
    {
        // Refreshes first so that the painted routes and live value match the slots just written.
        knob->refresh();
        return { uitest::paintToImage (canvas, 2.0f) };
    }
};

TEST_F (RingFixture, RingsRunFromTheKnobToWhereEachRoutePushesIt)
{
    // The knob sits at 0.75 of its sweep. A +0.5 route lights the arc from there towards the end
    // (0.8 to 0.98), and -0.5 lights it back to 0.25, so 0.3 to 0.7 are lit and 0.15 is not.
    processor->getParameterState().getParameter ("flt_cutoff")->setValueNotifyingHost (0.75f);
    const auto lfo1 = modSourceColour (4), env2 = modSourceColour (1);

    auto none = paint();
    EXPECT_EQ (none.colourAt (48.5f, 0.9f, lfo1), 0);

    processor->setModSlot (3, 4, cutoff, 0.5f);
    processor->getRenderPath().engine.displayValues[cutoff].store (0.2f);
    auto up = paint();
    for (float p : { 0.8f, 0.9f, 0.98f })
        EXPECT_GT (up.colourAt (48.5f, p, lfo1), 0) << p;
    for (float p : { 0.3f, 0.5f, 0.7f })
        EXPECT_EQ (up.colourAt (48.5f, p, lfo1), 0) << p;
    EXPECT_GT (up.colourAt (44.0f, 0.2f, palette::text), 0); // the live dot at r - 2

    processor->setModSlot (3, 4, cutoff, -0.5f);
    auto down = paint();
    for (float p : { 0.3f, 0.5f, 0.7f })
        EXPECT_GT (down.colourAt (48.5f, p, lfo1), 0) << p;
    EXPECT_EQ (down.colourAt (48.5f, 0.9f, lfo1), 0);
    EXPECT_EQ (down.colourAt (48.5f, 0.15f, lfo1), 0);

    // A second route gets the next ring out; the first keeps the inner one.
    processor->setModSlot (9, 1, cutoff, -0.5f);
    auto two = paint();
    // The slot 9 route (ENV 2's colour) goes on the second ring, while slot 3's LFO 1 route still
    // covers 0.4 on the inner ring.
    EXPECT_GT (two.colourAt (51.5f, 0.4f, env2), 0);
    EXPECT_EQ (two.colourAt (48.5f, 0.4f, env2), 0);
    EXPECT_GT (two.colourAt (48.5f, 0.4f, lfo1), 0);

    // An amount of 0 draws no ring.
    processor->setModSlot (3, 4, cutoff, 0.0f);
    // Slot 3 is still a route but has amount 0; slot 9 is cleared.
    processor->setModSlot (9, 0, 0, 0.0f);
    auto zero = paint();
    for (float p : { 0.5f, 0.75f, 0.9f })
        EXPECT_EQ (zero.colourAt (48.5f, p, lfo1), 0) << p;
}

TEST_F (RingFixture, HoverDiscAndDropRingShowOverTheDial)
{
    processor->setModSlot (0, 6, cutoff, 0.2f);
    const auto lfo3 = modSourceColour (6);

    hoveredSource = 6;
    auto hovered = paint();
    EXPECT_GT (hovered.colourAtAngle (50.0f, 0.0f, lfo3), 0); // outline at r + 4
    EXPECT_EQ (hovered.colourAtAngle (49.0f, 0.0f, palette::accent), 0);

    hoveredSource = 0;
    // The drop ring shows without any hover, and the hover outline does not.
    knob->itemDragEnter ({ "src:4", nullptr, {} });
    auto dropping = paint();
    EXPECT_EQ (dropping.colourAtAngle (50.0f, 0.0f, lfo3), 0);
    EXPECT_GT (dropping.colourAtAngle (49.0f, 0.0f, palette::accent), 0); // the drop ring at r + 3
    knob->itemDragExit ({ "src:4", nullptr, {} });
    EXPECT_FALSE (knob->dropHighlight);
}
}
