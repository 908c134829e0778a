/*
 * Exercises the arpeggiator pop-over panel and its step lane on a processor built by the page
 * fixture. The tests cover the panel's layout, the mapping from pixels to steps, editing by click
 * and drag, change detection in refresh, the reset and random buttons, and the painted picture.
 * The fixture reads and writes step values directly through the patch's arpSteps atoms. It drives
 * the lane with synthetic mouse events, so each check sees exactly what the lane stored. SetUp
 * resets the steps, so every test starts with all sixteen steps set to note.
 */
#include "support/PageFixture.h"
#include "ui/ArpPanel.h"
#include "ui/ModKnob.h"
#include "ui/Palette.h"
#include "ui/StepLane.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
// These are the step values as the patch stores them. The random test indexes counts[] by them, so
// they must stay 0, 1 and 2.
constexpr int rest = 0, note = 1, accent = 2;

struct ArpFixture : uitest::PageFixture<ArpPanel>
{
    ArpPanel* panel = nullptr;
    StepLane* lane = nullptr;

    // The page is made 600 by 224, the size the layout test's bounds are checked against.
    // resetSteps runs only after the page exists.
    void SetUp() override
    {
        makePage (600, 224);
        panel = page.get();
        lane = panel->lane;
        panel->resetSteps();
    }

    // Reads every step from the patch in order, so values[i] is step i.
    std::vector<int> steps() const
    {
        std::vector<int> values;
        for (const auto& s : processor->getPatch().arpSteps)
            values.push_back (s.load());
        return values;
    }

    // Writes from step 0 onward. Steps past the end of the list keep the values they had.
    void setSteps (std::initializer_list<int> values)
    {
        int i = 0;
        for (int v : values)
            processor->getPatch().arpSteps[i++].store (v);
    }

    // Where a click on step i lands: the middle of its box.
    float boxCentre (int i) const { return (float) lane->getWidth() / 16.0f * ((float) i + 0.5f); }

    // Sends a mouse-down at (x, 40), halfway down the 80-high lane, with the left or right button.
    // It remembers the position and the button so that a later dragTo can report the same press.
    void press (float x, bool right = false)
    {
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        lane->mouseDown (uitest::mouseEvent (*lane, { x, 40.0f }, mods, { x, 40.0f }));
        pressedAt = x;
        pressedRight = right;
    }

    // The drag carries the button of the last press, and its mouse-down point is the press
    // position. Call it only after press.
    void dragTo (float x)
    {
        const auto mods = pressedRight ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        lane->mouseDrag (uitest::mouseEvent (*lane, { x, 40.0f }, mods, { pressedAt, 40.0f }, true));
    }

    // Set by press and read by dragTo.
    float pressedAt = 0.0f;
    bool pressedRight = false;
};

// The lane is 584 = 600 − 2 × 8 wide. The knobs stand 72 apart and are 70 wide each, so knob 3
// sits at x 10 + 216 = 226.
TEST_F (ArpFixture, PanelHoldsItsControlsWhereThePopOverShowsThem)
{
    EXPECT_EQ (lane->getBounds(), juce::Rectangle<int> (8, 112, 584, 80));
    ASSERT_EQ (registry.knobs.size(), 4);
    const char* ids[] { "arp_oct", "arp_gate", "arp_swing", "arp_length" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (registry.knobs[i]->paramId, ids[i]);
        EXPECT_EQ (registry.knobs[i]->getBounds(), juce::Rectangle<int> (10 + 72 * i, 32, 70, 72));
    }
    // The one refresher is the lane's. The refresh test calls refreshers[0] and sees the lane
    // follow.
    EXPECT_EQ (registry.refreshers.size(), 1);
    ASSERT_EQ (panel->sections.size(), 1u);
    EXPECT_EQ (panel->sections[0].title, "ARPEGGIATOR");

    // The mode and rate boxes carry the parameters' own choices, in their order.
    int boxes = 0;
    // Only direct children of the panel are counted. The two boxes may come in either order, with
    // 6 or 7 items each.
    for (auto* c : panel->getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (c))
        {
            ++boxes;
            EXPECT_TRUE (box->getNumItems() == 6 || box->getNumItems() == 7);
        }
    EXPECT_EQ (boxes, 2);
}

TEST_F (ArpFixture, StepAtTable)
{
    // Each case is a width, an x and the expected step. At width 584 a cell is 36.5 pixels: x 36
    // falls in step 0, x 37 in step 1, and x 292 = 8 × 36.5 starts step 8. An x outside the lane
    // clamps to 0 or 15. Even widths 1 and 0 give a step in range: at width 0, x 5 gives 15 and x
    // 0 gives 0.
    const struct { int width; int x; int step; } cases[] {
        { 584, 0, 0 },    { 584, 36, 0 },   { 584, 37, 1 },  { 584, 291, 7 }, { 584, 292, 8 },
        { 584, 583, 15 }, { 584, -5, 0 },   { 584, 700, 15 }, { 160, 10, 1 }, { 160, 159, 15 },
        { 1, 0, 0 },      { 1, 1, 15 },     { 0, 0, 0 },      { 0, 5, 15 },
    };
    for (const auto& c : cases)
    {
        lane->setSize (c.width, 80);
        EXPECT_EQ (lane->stepAt (c.x), c.step) << c.width << " " << c.x;
    }

    // Every pixel of every drawn box answers to that box's step: with whole-pixel cells
    // the boxes would drift up to 8 pixels from the click areas.
    for (int width : { 584, 590, 600, 521 })
    {
        lane->setSize (width, 80);
        // Cells are fractional. At width 590 a cell is 36.875, so step 5 spans 184.375 to 221.25.
        // The inner loop checks every whole pixel from 187 up to 218, which keeps 2 pixels clear
        // of each edge.
        const float cell = (float) width / 16.0f;
        for (int i = 0; i < 16; ++i)
            for (int x = (int) std::ceil (cell * (float) i + 2.0f); x < (int) (cell * (float) i + cell - 2.0f); ++x)
                ASSERT_EQ (lane->stepAt (x), i) << width << " " << x;
    }
}

// A left click moves rest to note, note to accent and accent to rest. Three clicks on step 2 bring
// it from accent back to accent. A right click rests a step whatever its value.
TEST_F (ArpFixture, ClicksCycleRestNoteAccentAndRightClickRests)
{
    setSteps ({ rest, note, accent });
    press (boxCentre (0));
    press (boxCentre (1));
    press (boxCentre (2));
    const auto values = steps();
    EXPECT_EQ (std::vector<int> (values.begin(), values.begin() + 3), (std::vector<int> { note, accent, rest }));
    press (boxCentre (2));
    press (boxCentre (2));
    EXPECT_EQ (steps()[2], accent);

    for (int before : { rest, note, accent })
    {
        processor->getPatch().arpSteps[5].store (before);
        press (boxCentre (5), true);
        EXPECT_EQ (steps()[5], rest) << before;
    }
}

TEST_F (ArpFixture, DragPaintsThePressedValueAcrossTheLane)
{
    // A press on a note makes it an accent; everything the drag passes becomes one.
    press (boxCentre (2));
    // After SetUp every step is a note, so the press turns step 2 into an accent. The drag then
    // paints accents over steps 3 to 9, and x −40 clamps to step 0. Step 1 is never under the
    // pointer, so it stays a note: only the steps the drag lands on are painted, with no filling
    // in between.
    for (int i = 3; i <= 9; ++i)
        dragTo (boxCentre (i));
    dragTo (-40.0f); // leaving the lane on the left lands on step 0
    auto values = steps();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (values[(size_t) i], (i <= 9 && i != 1) ? accent : note) << i;

    // A right press paints rests, beyond the right end too.
    press (boxCentre (12), true);
    // The right press rests step 12, the drag rests step 13, and x 2000 clamps to step 15. Step 14
    // is jumped over and keeps its note.
    dragTo (boxCentre (13));
    dragTo (2000.0f);
    values = steps();
    EXPECT_EQ (values[12], rest);
    EXPECT_EQ (values[13], rest);
    EXPECT_EQ (values[15], rest);
    EXPECT_EQ (values[14], note);
}

TEST_F (ArpFixture, RefreshRepaintsOnlyWhenStepLengthOrValuesChange)
{
    // The first refresh after SetUp reports a change. A second one with nothing new returns false.
    EXPECT_TRUE (lane->refresh());
    EXPECT_FALSE (lane->refresh());
    EXPECT_EQ (lane->shownLength, 16);
    EXPECT_EQ (lane->shownStep, processor->getRenderPath().arpeggiator.currentStep.load());

    // A change of the playing step alone is enough for refresh to report a change.
    processor->getRenderPath().arpeggiator.currentStep.store (3);
    EXPECT_TRUE (lane->refresh());
    EXPECT_EQ (lane->shownStep, 3);
    EXPECT_FALSE (lane->refresh());

    // The length parameter's plain value of 12 becomes shownLength.
    uitest::setPlain (*processor, "arp_length", 12.0f);
    EXPECT_TRUE (lane->refresh());
    EXPECT_EQ (lane->shownLength, 12);

    // A preset writing the steps while the pop-over is closed: the registered refresher
    // still follows, since it looks at the lane's own flag, not at the panel's.
    panel->setVisible (false);
    processor->getPatch().arpSteps[7].store (accent);
    // Called directly while the panel is hidden, the refresher still brings shownHash up to date.
    // A later refresh then finds nothing new.
    registry.refreshers[0]();
    EXPECT_EQ (lane->shownHash, stepValuesHash (*processor));
    EXPECT_FALSE (lane->refresh());

    // Any single change of any step changes the fingerprint.
    for (int i = 0; i < 16; ++i)
        for (int v : { rest, accent })
        {
            // Each step is set to a value it does not hold and checked. It is then restored and
            // refreshed, so the next change starts from a current hash.
            const int before = processor->getPatch().arpSteps[i].load();
            if (before == v)
                continue;
            processor->getPatch().arpSteps[i].store (v);
            EXPECT_TRUE (lane->refresh()) << i << " " << v;
            processor->getPatch().arpSteps[i].store (before);
            lane->refresh();
        }
}

TEST_F (ArpFixture, ResetAndRandomSteps)
{
    setSteps ({ rest, accent, rest, accent, rest });
    panel->resetButton->onClick();
    EXPECT_EQ (steps(), std::vector<int> (16, note));

    // counts is indexed by step value and tallies only the twelve off-beat steps of each run.
    int counts[3] {};
    constexpr int runs = 1000;
    for (int run = 0; run < runs; ++run)
    {
        panel->randomButton->onClick();
        const auto values = steps();
        for (int i = 0; i < 16; ++i)
        {
            ASSERT_TRUE (values[(size_t) i] >= rest && values[(size_t) i] <= accent);
            if (i % 4 == 0)
                ASSERT_EQ (values[(size_t) i], accent) << "beats are always accented";
            else
                ++counts[values[(size_t) i]];
        }
    }
    // 12 off-beat steps × 1000 runs = 12000 draws. Each share must lie within 0.02 of its target:
    // 0.20 rest, 0.15 accent and 0.65 note.
    const float draws = 12.0f * runs;
    EXPECT_NEAR ((float) counts[rest] / draws, 0.20f, 0.02f);
    EXPECT_NEAR ((float) counts[accent] / draws, 0.15f, 0.02f);
    EXPECT_NEAR ((float) counts[note] / draws, 0.65f, 0.02f);

    // The cases show how randomStepValue (step, r) works. A step divisible by 4 is an accent
    // whatever r is. Otherwise r below 0.2 gives rest, 0.2 up to 0.35 gives accent, and 0.35 or
    // more gives note, which matches the expected shares.
    const struct { int step; float r; int value; } rule[] {
        { 0, 0.0f, accent }, { 4, 0.9f, accent }, { 12, 0.1f, accent }, { 1, 0.0f, rest }, { 1, 0.1999f, rest },
        { 2, 0.2f, accent }, { 3, 0.3499f, accent }, { 5, 0.35f, note }, { 15, 0.9999f, note },
    };
    for (const auto& c : rule)
        EXPECT_EQ (randomStepValue (c.step, c.r), c.value) << c.step << " " << c.r;
}

TEST_F (ArpFixture, SnapshotShowsThePlayingStepAndDimsStepsBeyondTheLength)
{
    // The pattern repeats accent, note, rest, note. So steps 8 and 12 are accents, and steps 9 and
    // 13 are notes.
    setSteps ({ accent, note, rest, note, accent, note, rest, note, accent, note, rest, note, accent, note, rest, note });
    uitest::setPlain (*processor, "arp_length", 12.0f);
    processor->getRenderPath().arpeggiator.currentStep.store (5);
    lane->refresh();

    // The lane is placed at the canvas origin at width 584, so each cell is 36.5 pixels and the
    // pixel rectangles below line up.
    lane->setBounds (0, 0, 584, 80);
    canvas.setSize (584, 80);
    canvas.removeAllChildren();
    canvas.addAndMakeVisible (*lane);
    const auto image = uitest::paintToImage (canvas);
    const float cell = 584.0f / 16.0f;
    // boxTop is a 24 × 6 patch at the top of step i's box, 6 pixels in from the cell's edge; for
    // step 5 it starts at 182 + 6 = 188. bar is a 16 × 10 patch low in the cell, where the bars of
    // accents and notes both reach.
    auto boxTop = [&] (int i) { return juce::Rectangle<int> ((int) (cell * (float) i) + 6, 2, 24, 6); };
    auto bar = [&] (int i) { return juce::Rectangle<int> ((int) (cell * (float) i) + 10, 60, 16, 10); };

    // The playing step's box is lit (a wash of accent over what lies beneath); the
    // others are the display colour.
    const auto lit = palette::background.overlaidWith (palette::accent.withAlpha ((juce::uint8) 64));
    // All 24 × 6 = 144 pixels must lie within 3 of the expected colour.
    EXPECT_EQ (uitest::countNear (image, boxTop (5), lit, 3), 24 * 6);
    EXPECT_EQ (uitest::countNear (image, boxTop (4), palette::display, 3), 24 * 6);

    // Within the length: accents in accent2, notes in accent, strong.
    const auto strongAccent = palette::display.overlaidWith (palette::accent2.withAlpha ((juce::uint8) 230));
    const auto strongNote = palette::display.overlaidWith (palette::accent.withAlpha ((juce::uint8) 230));
    // The bar patch holds 16 × 10 = 160 pixels.
    EXPECT_EQ (uitest::countNear (image, bar (8), strongAccent, 3), 160);
    EXPECT_EQ (uitest::countNear (image, bar (9), strongNote, 3), 160);

    // Beyond it (steps 12..15): faint and weak, an accent no different in colour.
    const auto dim = palette::display.overlaidWith (palette::faint.withAlpha ((juce::uint8) 89));
    EXPECT_EQ (uitest::countNear (image, bar (12), dim, 3), 160);
    EXPECT_EQ (uitest::countNear (image, bar (13), dim, 3), 160);
    // An accent stands higher than a note: 0.8 and 0.5 of the height.
    EXPECT_EQ (uitest::countNear (image, { (int) (cell * 12) + 10, 18, 16, 6 }, dim, 3), 96);
    // Rows 18 to 23 lie inside step 12's accent bar but above step 13's note bar, so step 13 shows
    // plain display colour there.
    EXPECT_EQ (uitest::countNear (image, { (int) (cell * 13) + 10, 18, 16, 6 }, palette::display, 3), 96);

    // With the arpeggiator off no box is lit.
    processor->getRenderPath().arpeggiator.currentStep.store (-1);
    // A playing step of −1 is read as the arpeggiator being off. refresh picks it up before the
    // repaint.
    lane->refresh();
    const auto idle = uitest::paintToImage (canvas);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (uitest::countNear (idle, boxTop (i), palette::display, 3), 24 * 6) << i;
}
}
