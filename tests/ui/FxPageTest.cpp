/*
 * Checks the effects page at 1280 x 720: eight effect panels in a four-by-two grid, their LED
 * on/off switches bound to parameters, the three combo boxes, the knob rectangles, the arrows
 * painted between neighbouring panels, and the delay's sync switch that decides whether the time
 * knob or the division box is the active control. Each test works through the fixture's page,
 * processor, canvas and knob lookup, and calls tick() before checking anything that the page
 * updates on its timer.
 */
#include "support/PageFixture.h"
#include "ui/FxPage.h"
#include "ui/ModKnob.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
struct FxPageFixture : uitest::PageFixture<FxPage>
{
    void SetUp() override { makePage (1280, 720); }

    // Collects only the page's direct children that are combo boxes, in child order; the bounds
    // list in the first test depends on that order.
    std::vector<juce::ComboBox*> boxes()
    {
        std::vector<juce::ComboBox*> found;
        for (auto* c : page->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (c))
                found.push_back (box);
        return found;
    }
};

TEST_F (FxPageFixture, EightPanelsInSignalOrderWithTheirTitlesAndSwitches)
{
    const char* titles[] { "1  DRIVE", "2  CRUSH", "3  PHASER", "4  CHORUS", "5  DELAY", "6  REVERB", "7  TAPE", "8  COMP" };
    ASSERT_EQ (page->sections.size(), 8u);
    for (int d = 0; d < 8; ++d)
    {
        const auto& s = page->sections[(size_t) d];
        EXPECT_EQ (s.title, titles[d]);
        EXPECT_EQ (s.titleX, 34);
        // Panel d sits in column d % 4 with a 316 stride (306 wide plus a 10 gap) from x = 12, in
        // row 0 at y = 4 or row 1 at y = 364; for example, d = 5 gives (328, 364).
        EXPECT_EQ (s.area, juce::Rectangle<int> (12 + 316 * (d % 4), d < 4 ? 4 : 364, 306, 352)) << d;
    }

    // Each panel's on/off switch is an LED (no text) at its top left, bound by id.
    const char* onIds[] { "drv_on", "crs_on", "phs_on", "cho_on", "dly_on", "rev_on", "tape_on", "cmp_on" };
    for (int d = 0; d < 8; ++d)
    {
        // Probes 10 right and 9 down from (20 + 316 * column, 9 or 369), so d = 0 probes (30, 18).
        // getComponentAt returns the deepest child there, so the LED itself has to cover that
        // point.
        auto* led = dynamic_cast<juce::ToggleButton*> (page->getComponentAt (20 + 316 * (d % 4) + 10, (d < 4 ? 9 : 369) + 9));
        ASSERT_NE (led, nullptr) << d;
        EXPECT_TRUE (led->getButtonText().isEmpty());
        // The toggle state is read straight after each setPlain, with no tick() in between.
        uitest::setPlain (*processor, onIds[d], 1.0f);
        EXPECT_TRUE (led->getToggleState()) << onIds[d];
        uitest::setPlain (*processor, onIds[d], 0.0f);
        EXPECT_FALSE (led->getToggleState()) << onIds[d];
    }

    // Only DRIVE and CHORUS have a mode box at the panel's top right; the third box is
    // the delay's division.
    std::vector<juce::Rectangle<int>> boxBounds;
    for (auto* box : boxes())
        boxBounds.push_back (box->getBounds());
    // Each mode box ends 8 px inside its panel's right edge: 192 + 118 = 310 in the drive panel
    // (right edge 318), and 1140 + 118 = 1258 in the chorus panel (right edge 1266).
    EXPECT_EQ (boxBounds, (std::vector<juce::Rectangle<int>> { { 192, 8, 118, 20 }, { 1140, 8, 118, 20 }, { 196, 398, 112, 22 } }));
    EXPECT_EQ (boxes()[0]->getItemText (0), driveModeChoices()[0]);
    EXPECT_EQ (boxes()[1]->getNumItems(), chorusModeChoices().size());
    EXPECT_EQ (boxes()[2]->getNumItems(), delayDivisionChoices().size());
}

TEST_F (FxPageFixture, KnobsSitOnTheWorkedRectangles)
{
    EXPECT_EQ (registry.knobs.size(), 29);
    // Page coordinates: a two-knob row puts 133-wide knobs at panel x + 14 and + 159. A lone knob
    // is centred, so 12 + (306 - 133) / 2 = 98.5 gives 98. Reverb uses 84-wide knobs.
    const struct { const char* id; juce::Rectangle<int> bounds; } cases[] {
        { "drv_amt", { 26, 44, 133, 122 } },     { "drv_tone", { 171, 44, 133, 122 } },  { "drv_mix", { 98, 174, 133, 122 } },
        { "crs_mix", { 316 + 98, 174, 133, 122 } },                                       // a short last row is centred
        { "dly_time", { 26, 434, 133, 122 } },   { "dly_fb", { 171, 434, 133, 122 } },
        { "dly_tone", { 26, 564, 133, 122 } },   { "dly_mix", { 171, 564, 133, 122 } },
        { "rev_size", { 316 + 27, 404, 84, 122 } }, { "rev_damp", { 316 + 219, 404, 84, 122 } },
        { "rev_pre", { 316 + 75, 534, 84, 122 } }, { "rev_mix", { 316 + 171, 534, 84, 122 } },
        { "cmp_amt", { 974, 404, 133, 122 } },   { "cmp_mix", { 1119, 404, 133, 122 } },
        { "cho_fb", { 948 + 26, 174, 133, 122 } }, { "tape_hiss", { 632 + 171, 534, 133, 122 } },
    };
    for (const auto& c : cases)
    {
        auto* k = knob (c.id);
        ASSERT_NE (k, nullptr) << c.id;
        EXPECT_EQ (k->getBounds(), c.bounds) << c.id;
        // The knobs are children of the page itself, not of the panels.
        EXPECT_EQ (k->getParentComponent(), page.get());
    }
    EXPECT_EQ (knob ("crs_rate")->label, "DOWNSAMPLE");
    EXPECT_EQ (knob ("cho_fb")->label, "FLANGE FB");
    EXPECT_EQ (knob ("rev_pre")->label, "PRE-DELAY");
    EXPECT_EQ (page->timeKnob, knob ("dly_time"));
}

TEST_F (FxPageFixture, ArrowsJoinNeighboursButNotTheEndOfTheTopRowToTheNextRow)
{
    const auto image = uitest::paintToImage (canvas);
    // The gap between two panels, around their vertical middle.
    auto arrowPixels = [&] (int i)
    {
        // i is the panel on the left of the gap. x = column * 316 + 318 is that panel's right
        // edge, and y is the middle of its row. For example, i = 5 gives (634, 540). The probe is
        // 10 wide, the same width as the gap.
        const int x = (i % 4) * 316 + 318, y = (i / 4) * 360 + 180;
        return uitest::countNear (image, { x, y - 6, 10, 12 }, palette::faint, 10);
    };
    for (int i : { 0, 1, 2, 4, 5, 6 })
        EXPECT_GT (arrowPixels (i), 15) << i;
    // Panel 3 ends the top row, so nothing joins it to panel 4 below.
    EXPECT_EQ (arrowPixels (3), 0);
}

TEST_F (FxPageFixture, SyncGreysTheTimeKnobOrTheDivisionBoxWhateverTurnsIt)
{
    auto* time = page->timeKnob;
    auto* division = page->divisionBox;
    ASSERT_NE (time, nullptr);
    ASSERT_NE (division, nullptr);

    // The two controls are enabled oppositely, and their greyed alphas differ: 0.35 for the knob,
    // 0.4 for the box.
    auto expectSynced = [&] (bool synced, const char* how)
    {
        EXPECT_EQ (time->isEnabled(), ! synced) << how;
        EXPECT_NEAR (time->getAlpha(), synced ? 0.35f : 1.0f, 0.005f) << how; // JUCE keeps alpha in 8 bits
        EXPECT_EQ (division->isEnabled(), synced) << how;
        EXPECT_NEAR (division->getAlpha(), synced ? 1.0f : 0.4f, 0.005f) << how;
    };

    // The default is synced, shown from the start.
    expectSynced (true, "at construction");

    // The switch itself.
    page->syncToggle->setToggleState (false, juce::sendNotificationSync);
    // Clicking the switch writes the parameter at once, but the greying is only checked after
    // tick().
    EXPECT_FALSE (processor->getParameterState().getRawParameterValue ("dly_sync")->load() > 0.5f);
    tick();
    expectSynced (false, "the switch");

    // The host.
    uitest::setPlain (*processor, "dly_sync", 1.0f);
    tick();
    expectSynced (true, "the host");
    EXPECT_TRUE (page->syncToggle->getToggleState());

    // A state (as a preset or the host's project) with sync off.
    uitest::setPlain (*processor, "dly_sync", 0.0f);
    juce::MemoryBlock unsynced;
    // Saves a state with sync off and then turns sync on and ticks, so restoring the saved state
    // is a real change from what the page shows.
    processor->getStateInformation (unsynced);
    uitest::setPlain (*processor, "dly_sync", 1.0f);
    tick();
    processor->setStateInformation (unsynced.getData(), (int) unsynced.getSize());
    tick();
    expectSynced (false, "a restored state");

    // Ticks that find nothing to change leave both alone.
    tick();
    expectSynced (false, "a quiet tick");
}
}
