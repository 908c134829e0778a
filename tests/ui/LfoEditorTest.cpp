#include "support/UiTestKit.h"
#include "ui/LfoEditor.h"
#include "ui/Palette.h"
#include "ui/StyleColours.h"

#include "engine/voice/Lfo.h"

#include <gtest/gtest.h>
#include <array>
#include <set>
#include <cmath>

using namespace ostra;
using namespace ostra::ui;

namespace
{
constexpr int numPoints = ostra::numLfoPoints;
constexpr int sine = 0, triangle = 1, sampleHold = 5, drift = 6, custom = 7;

// LFO 2's editor at the page's size, 200 x 108: the plot is 188 wide from x = 6 and
// 92 high from y = 8, its centre line at y = 54.
struct LfoEditorFixture : ::testing::Test
{
    static constexpr int lfo = 1;
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    uitest::Canvas canvas;
    LfoEditor editor { *processor, lfo };

    void SetUp() override
    {
        canvas.setSize (200, 108);
        editor.setBounds (0, 0, 200, 108);
        canvas.addAndMakeVisible (editor);
    }

    static int xOf (int point) { return (int) std::lround (6.0 + 188.0 / 32.0 * (point + 0.5)); }
    static int yOf (float value) { return (int) std::lround (54.0f - 46.0f * value); }
    // The value a press at yOf (value) writes: whole pixels.
    static float valueAt (int y) { return (54.0f - (float) y) / 46.0f; }

    juce::MouseEvent event (int x, int y, bool shift, juce::Point<int> downAt, bool dragged)
    {
        auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
        return uitest::mouseEvent (editor, juce::Point<int> (x, y).toFloat(), mods, downAt.toFloat(), dragged);
    }

    juce::Point<int> down;
    void press (int x, int y, bool shift = false)
    {
        down = { x, y };
        editor.mouseDown (event (x, y, shift, down, false));
    }
    void drag (int x, int y, bool shift = false) { editor.mouseDrag (event (x, y, shift, down, true)); }

    void setShape (int shape) { uitest::setPlain (*processor, lfoParamId (lfo, "shape"), (float) shape); }
    int shapeParameter() { return (int) processor->getParameterState().getRawParameterValue (lfoParamId (lfo, "shape"))->load(); }

    std::array<float, numPoints> points()
    {
        std::array<float, numPoints> p {};
        for (int i = 0; i < numPoints; ++i)
            p[(size_t) i] = processor->getPatch().lfoSteps[lfo][i].load();
        return p;
    }

    void setPoints (const std::function<float (int)>& f)
    {
        for (int i = 0; i < numPoints; ++i)
            processor->getPatch().lfoSteps[lfo][i].store (f (i));
    }
};

TEST_F (LfoEditorFixture, FirstStrokeOnABuiltInShapeCopiesItAndSwitchesToCustom)
{
    setShape (triangle);
    uitest::setPlain (*processor, lfoParamId (lfo, "phase"), 0.3f); // the copy leaves the offset out
    uitest::GestureCounter gestures (*processor->getParameterState().getParameter (lfoParamId (lfo, "shape")));

    press (xOf (5), yOf (0.5f));

    EXPECT_EQ (shapeParameter(), custom);
    EXPECT_EQ (editor.getShape(), custom);
    EXPECT_EQ (gestures.begins, 0) << "a change from code, as the host sees a preset load";
    LfoSettings triangleShape;
    triangleShape.shape = triangle;
    const auto p = points();
    for (int i = 0; i < numPoints; ++i)
    {
        if (i != 5)
        {
            EXPECT_NEAR (p[(size_t) i], evaluateLfoShape (triangleShape, LfoState(), ((float) i + 0.5f) / 32.0f), 1.0e-6f) << i;
        }
    }
    EXPECT_FLOAT_EQ (p[5], 0.5f) << "the point under the mouse takes the mouse's value";
    EXPECT_NEAR (p[0], 4.0f * 0.5f / 32.0f, 1.0e-6f);
    EXPECT_NEAR (p[8], 1.0f - 4.0f * 0.5f / 32.0f, 1.0e-6f);

    // Later strokes on the custom shape copy nothing more.
    press (xOf (20), yOf (-0.25f));
    const auto q = points();
    for (int i = 0; i < numPoints; ++i)
    {
        if (i != 20)
        {
            EXPECT_EQ (q[(size_t) i], p[(size_t) i]) << i;
        }
    }
}

TEST_F (LfoEditorFixture, RandomShapesSwitchToCustomKeepingThePointsThere)
{
    for (int shape : { sampleHold, drift })
    {
        setPoints ([] (int i) { return (float) (i % 4) * 0.25f - 0.5f; });
        const auto before = points();
        setShape (shape);
        press (xOf (10), yOf (1.0f));
        EXPECT_EQ (shapeParameter(), custom) << shape;
        const auto after = points();
        for (int i = 0; i < numPoints; ++i)
            EXPECT_EQ (after[(size_t) i], i == 10 ? 1.0f : before[(size_t) i]) << shape << " point " << i;
    }
}

TEST_F (LfoEditorFixture, AFastDragFillsTheSkippedPointsOnAStraightLine)
{
    setShape (custom);
    setPoints ([] (int) { return 0.0f; });

    const int yStart = yOf (-0.5f), yEnd = yOf (1.0f);
    press (xOf (3), yStart);
    drag (xOf (9), yEnd);
    auto p = points();
    const float a = valueAt (yStart), b = valueAt (yEnd);
    for (int i = 3; i <= 9; ++i)
        EXPECT_NEAR (p[(size_t) i], a + (b - a) * (float) (i - 3) / 6.0f, 1.0e-6f) << i;
    EXPECT_EQ (p[2], 0.0f);
    EXPECT_EQ (p[10], 0.0f);

    // Backwards in the same stroke: from point 9 down to point 6.
    drag (xOf (6), yOf (0.0f));
    p = points();
    for (int i = 6; i <= 9; ++i)
        EXPECT_NEAR (p[(size_t) i], b + (0.0f - b) * (float) (9 - i) / 3.0f, 1.0e-6f) << i;

    // A new press starts on its own: no line back to the last stroke.
    const auto before = points();
    press (xOf (20), yOf (0.75f));
    p = points();
    for (int i = 0; i < numPoints; ++i)
        EXPECT_EQ (p[(size_t) i], i == 20 ? valueAt (yOf (0.75f)) : before[(size_t) i]) << i;
}

TEST_F (LfoEditorFixture, ShiftSnapsToQuartersAndPointsBeyondThePlotClamp)
{
    setShape (custom);
    const struct { float mouse; float written; } snaps[] {
        { 0.6f, 0.5f }, { 0.63f, 0.75f }, { -0.3f, -0.25f }, { -0.9f, -1.0f }, { 0.1f, 0.0f }, { 1.0f, 1.0f },
    };
    for (const auto& s : snaps)
    {
        press (xOf (12), yOf (s.mouse), true);
        EXPECT_EQ (points()[12], s.written) << s.mouse;
    }

    // Without Shift the value is the mouse's own.
    press (xOf (12), yOf (0.6f));
    EXPECT_NEAR (points()[12], 0.6f, 0.02f);

    // Beyond the ends: the end points, at the extremes.
    press (-40, -40);
    EXPECT_EQ (points()[0], 1.0f);
    press (260, 400);
    EXPECT_EQ (points()[31], -1.0f);
    press (2000000000, -2000000000);
    EXPECT_EQ (points()[31], 1.0f);
    for (float v : points())
        EXPECT_TRUE (std::isfinite (v) && v >= -1.0f && v <= 1.0f);
}

TEST_F (LfoEditorFixture, TooSmallToHoldAPlotWritesNothing)
{
    setShape (sine);
    setPoints ([] (int i) { return (float) i / 64.0f; });
    const auto before = points();

    // A width of 12 leaves no plot across, a height of 16 none up and down.
    for (auto size : { juce::Point<int> (12, 108), juce::Point<int> (200, 16), juce::Point<int> (0, 0), juce::Point<int> (5, 300) })
    {
        editor.setSize (size.x, size.y);
        press (size.x / 2, size.y / 2);
        drag (size.x, 0);
        EXPECT_EQ (points(), before) << size.toString();
        EXPECT_EQ (shapeParameter(), sine) << size.toString();
        uitest::paintToImage (canvas); // and painting draws nothing out of bounds
    }

    // One pixel of plot each way is enough.
    editor.setSize (13, 17);
    press (6, 8);
    EXPECT_EQ (shapeParameter(), custom);
}

TEST_F (LfoEditorFixture, FollowsThePhaseWhileShownAndDrawsThePointsAsTheEnginePlaysThem)
{
    auto& phase = processor->getRenderPath().engine.lfoDisplayPhases[lfo];
    phase.store (0.5f);
    EXPECT_TRUE (editor.refresh()) << "the first tick draws";
    EXPECT_FALSE (editor.refresh());
    phase.store (0.5009f);
    EXPECT_FALSE (editor.refresh()) << "less than 0.001 moves nothing";
    phase.store (0.502f);
    EXPECT_TRUE (editor.refresh());
    setShape (triangle);
    EXPECT_TRUE (editor.refresh());
    editor.setVisible (false);
    phase.store (0.9f);
    EXPECT_FALSE (editor.refresh()) << "a hidden editor (another LFO's tab) stays as it is";
    EXPECT_FLOAT_EQ (editor.shownPhase, 0.502f);
    editor.setVisible (true);

    // A square as custom points: the bright curve runs along the top of the plot in
    // the first half and along the bottom in the second; bars fill towards the centre.
    setShape (custom);
    setPoints ([] (int i) { return i < 16 ? 1.0f : -1.0f; });
    phase.store (0.31f); // the marker at x = 64, between two bars
    editor.refresh();
    const auto image = uitest::paintToImage (canvas);
    const auto colour = modSourceColour (4 + lfo);
    const int topLeft = uitest::countNear (image, { 10, 6, 80, 5 }, colour, 24);
    const int topRight = uitest::countNear (image, { 110, 6, 80, 5 }, colour, 24);
    const int bottomRight = uitest::countNear (image, { 110, 97, 80, 5 }, colour, 24);
    EXPECT_GT (topLeft, 80);
    EXPECT_GT (bottomRight, 40); // the hint covers part of it
    EXPECT_EQ (topRight, 0);
    const auto bar = palette::display.overlaidWith (colour.withAlpha ((juce::uint8) 46));
    EXPECT_GT (uitest::countNear (image, { 110, 60, 80, 30 }, bar, 6), 1000);
    EXPECT_EQ (uitest::countNear (image, { 110, 20, 80, 30 }, bar, 6), 0);
    const auto marker = palette::display.overlaidWith (palette::text.withAlpha ((juce::uint8) 153));
    EXPECT_EQ (uitest::countNear (image, { 64, 20, 1, 20 }, marker, 10), 20);
}

TEST_F (LfoEditorFixture, RandomShapesShowEightStepsSpreadOverTheRange)
{
    const auto colour = modSourceColour (4 + lfo);
    for (int shape : { sampleHold, drift })
    {
        setShape (shape);
        editor.refresh();
        const auto image = uitest::paintToImage (canvas);
        // The bright line visits the upper and the lower quarter of the plot, and
        // more than a few distinct heights.
        EXPECT_GT (uitest::countNear (image, { 6, 8, 188, 23 }, colour, 24), 20) << shape;
        EXPECT_GT (uitest::countNear (image, { 6, 77, 188, 23 }, colour, 24), 20) << shape;
        // Each step's own level: the middle of a held step, the start of a drifting one.
        std::set<int> heights;
        for (int step = 0; step < 8; ++step)
        {
            const float at = shape == sampleHold ? (float) step + 0.5f : (float) step + 0.05f;
            const int x = 6 + (int) (at * 188.0f / 8.0f);
            for (int y = 4; y < 104; ++y)
                if (uitest::near (image.getPixelAt (x, y), colour, 24))
                {
                    heights.insert (y / 4);
                    break;
                }
        }
        EXPECT_GE (heights.size(), 6u) << shape;
    }
}
}
