#include "support/UiTestKit.h"
#include "ui/Palette.h"
#include "ui/StyleColours.h"
#include "ui/WavetableView.h"

#include "engine/wavetable/Wavetable.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace ostra;
using namespace ostra::ui;

namespace
{
constexpr int opB = 1;
constexpr int classicTable = 1, customTable = 12; // a 32-frame table and the imported one

// A table of `frames` frames, frame f a sine whose level grows with f, so every
// outline differs from its neighbours.
std::shared_ptr<ostra::Wavetable> growingSines (int frames)
{
    std::vector<float> samples ((size_t) frames * ostra::Wavetable::frameSize);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < ostra::Wavetable::frameSize; ++i)
            samples[(size_t) (f * ostra::Wavetable::frameSize + i)]
                = (0.2f + 0.8f * (float) f / (float) juce::jmax (frames - 1, 1))
                  * std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) ostra::Wavetable::frameSize);
    return makeWavetableFromFrames (samples, frames, "Grow");
}

struct WavetableViewFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    uitest::Canvas canvas;
    WavetableView view { *processor, opB };

    void SetUp() override
    {
        canvas.setSize (290, 110);
        view.setBounds (0, 0, 290, 110);
        canvas.addAndMakeVisible (view);
        uitest::setPlain (*processor, "opB_on", 1.0f);
    }

    void useTable (std::shared_ptr<ostra::Wavetable> table)
    {
        processor->setCustomTable (opB, std::move (table));
        uitest::setPlain (*processor, "opB_table", (float) customTable);
    }

    // What the engine would publish for the modulated position.
    void publishPosition (float position)
    {
        processor->getRenderPath().engine.displayValues[modDestinationIndex ("opB_pos")].store (position);
    }
};

TEST_F (WavetableViewFixture, OutlinesSpreadOverTheTableUpToTwentyFour)
{
    const struct { int frames; int outlines; } cases[] { { 32, 24 }, { 12, 12 }, { 2, 2 }, { 1, 0 } };
    for (const auto& c : cases)
    {
        useTable (growingSines (c.frames));
        ASSERT_TRUE (view.refresh());
        EXPECT_EQ (view.framePaths.size(), c.outlines) << c.frames << " frames";
    }

    // Back to front: the first outline is the last frame (the loudest, highest and
    // furthest right), the last one the first frame at the front.
    useTable (growingSines (12));
    view.refresh();
    const auto back = view.framePaths.getFirst().getBounds(), front = view.framePaths.getLast().getBounds();
    EXPECT_GT (back.getHeight(), 3.0f * front.getHeight());
    EXPECT_LT (back.getCentreY(), front.getCentreY());
    EXPECT_NEAR (back.getX() - front.getX(), 0.28f * (290 - 16), 0.5f);

    // No table, or no room: nothing to draw, nothing to crash on.
    view.setSize (0, 110);
    EXPECT_TRUE (view.framePaths.isEmpty());
    view.setSize (290, 110);
    EXPECT_EQ (view.framePaths.size(), 12) << "a new size rebuilds them";
}

TEST_F (WavetableViewFixture, RepaintsOnlyForChangesWorthAPixelAndRebuildsOutlinesOnlyForANewTable)
{
    uitest::setPlain (*processor, "opB_table", (float) classicTable);
    publishPosition (0.4f);
    ASSERT_TRUE (view.refresh());
    EXPECT_FALSE (view.refresh()) << "nothing changed";
    const auto outlines = view.framePaths;

    publishPosition (0.4015f);
    EXPECT_FALSE (view.refresh());
    publishPosition (0.4025f);
    EXPECT_TRUE (view.refresh());
    EXPECT_FLOAT_EQ (view.position, 0.4025f);
    ASSERT_EQ (view.framePaths.size(), outlines.size());
    for (int i = 0; i < outlines.size(); ++i)
        EXPECT_TRUE (view.framePaths[i] == outlines[i]) << "a position change keeps the outlines";

    // Warp amount by the same rule; warp mode and the on switch at any change.
    processor->getRenderPath().engine.displayValues[modDestinationIndex ("opB_warp")].store (0.0015f);
    EXPECT_FALSE (view.refresh());
    processor->getRenderPath().engine.displayValues[modDestinationIndex ("opB_warp")].store (0.0025f);
    EXPECT_TRUE (view.refresh());
    uitest::setPlain (*processor, "opB_warpmode", 1.0f);
    EXPECT_TRUE (view.refresh());
    EXPECT_EQ (view.warpMode, 1);
    uitest::setPlain (*processor, "opB_on", 0.0f);
    EXPECT_TRUE (view.refresh());
    EXPECT_FALSE (view.operatorOn);

    // Another table: new outlines, and the view holds the table it shows.
    useTable (growingSines (12));
    EXPECT_TRUE (view.refresh());
    EXPECT_EQ (view.table, processor->getOperatorTable (opB));
    EXPECT_EQ (view.framePaths.size(), 12);
    EXPECT_FALSE (view.framePaths[0] == outlines[0]);
}

TEST_F (WavetableViewFixture, LabelNamesTheTableAndTheFrameShown)
{
    uitest::setPlain (*processor, "opB_table", (float) classicTable);
    const auto name = processor->getOperatorTable (opB)->name;
    const std::pair<float, const char*> cases[] { { 0.0f, "  1/32" }, { 0.5f, "  17/32" }, { 1.0f, "  32/32" } };
    for (auto [position, counter] : cases)
    {
        publishPosition (position);
        view.refresh();
        EXPECT_EQ (view.labelText(), name + counter) << position;
    }

    uitest::setPlain (*processor, "opB_table", 0.0f); // Sine: one frame, no counter
    view.refresh();
    EXPECT_EQ (view.labelText(), "Sine");
    EXPECT_TRUE (view.framePaths.isEmpty());
}

TEST_F (WavetableViewFixture, LiveCurveIsBrightWhenOnFaintWhenOffAndShowsTheWarp)
{
    uitest::setPlain (*processor, "opB_table", 0.0f); // one sine cycle at the front
    publishPosition (0.0f);
    view.refresh();
    const auto colour = operatorColour (opB);
    // The front curve's area: x 8..205, y 51..99 (its base line at 75).
    const juce::Rectangle<int> curveArea (6, 46, 202, 58);

    const auto on = uitest::paintToImage (canvas);
    const int brightOn = uitest::countNear (on, curveArea, colour, 24);
    EXPECT_GT (brightOn, 150) << "a 1.8 px line in the operator's colour along the cycle";

    uitest::setPlain (*processor, "opB_on", 0.0f);
    ASSERT_TRUE (view.refresh());
    const auto off = uitest::paintToImage (canvas);
    EXPECT_LT (uitest::countNear (off, curveArea, colour, 24), brightOn / 20) << "no bright line when off";
    // A faint one: pixels well away from the display's colour (the floor grid, at
    // alpha 18, stays within the tolerance).
    const int drawn = curveArea.getWidth() * curveArea.getHeight() - uitest::countNear (off, curveArea, palette::display, 20);
    EXPECT_GT (drawn, 150) << "but a faint one";

    // Sync at half warp plays 4.5 cycles: the bright line peaks five times across
    // the picture (counting, per column, where the line is highest).
    uitest::setPlain (*processor, "opB_on", 1.0f);
    uitest::setPlain (*processor, "opB_warpmode", 1.0f);
    processor->getRenderPath().engine.displayValues[modDestinationIndex ("opB_warp")].store (0.5f);
    view.refresh();
    const auto synced = uitest::paintToImage (canvas);
    std::vector<int> top;
    for (int x = curveArea.getX() + 3; x < curveArea.getRight() - 3; ++x)
        for (int y = curveArea.getY(); y < curveArea.getBottom(); ++y)
            if (uitest::near (synced.getPixelAt (x, y), colour, 24))
            {
                top.push_back (y);
                break;
            }
    ASSERT_FALSE (top.empty());
    const int highest = *std::min_element (top.begin(), top.end());
    int peaks = 0;
    bool inPeak = false;
    for (int y : top)
    {
        const bool nearTop = y <= highest + 3;
        peaks += nearTop && ! inPeak ? 1 : 0;
        inPeak = nearTop;
    }
    EXPECT_EQ (peaks, 5);
}
}
