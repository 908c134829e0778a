/*
 * Checks the filter and envelope displays, first through the pure functions behind them (the
 * filter's response in dB and the envelope's time scale), then through views built on a real
 * processor. Each view's refresh() compares the processor's current values with those it last
 * showed and returns true only when a repaint is due, so the tests call refresh() and read the
 * shown fields. Drawing is checked by painting a view on a canvas into an image and counting
 * pixels near known colours inside chosen rectangles.
 */
#include "support/UiTestKit.h"
#include "ui/EnvView.h"
#include "ui/FilterResponse.h"
#include "ui/FilterView.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>
#include <limits>

using namespace ostra;
using namespace ostra::ui;

namespace
{
// Filter type indices as stored in flt_type, used both as the type argument of filterResponseDb
// and as that parameter's plain value.
constexpr int lp12 = 0, lp24 = 1, hp12 = 2, hp24 = 3, band = 4, notch = 5, combPlus = 6, combMinus = 7;

TEST (FilterResponse, TableOfShapes)
{
    struct Case
    {
        int type;
        float frequency, cutoff, resonance, db;
    };
    // At the cutoff with no resonance, lp12 sits at half amplitude, 20·log10(1/2) ≈ -6.02 dB, and
    // the four-pole types at a quarter, -12.04 dB; results are bounded to +18 dB above and -36 dB
    // below.
    const Case cases[] {
        { lp12, 1000.0f, 1000.0f, 0.0f, -6.0206f },    // kS = 2 at the cutoff
        { lp24, 1000.0f, 1000.0f, 0.0f, -12.0412f },   // |p|^4 = 1/4
        { hp24, 1000.0f, 1000.0f, 0.0f, -12.0412f },
        { lp12, 20.0f, 1000.0f, 0.0f, -0.0035f },      // flat well below the cutoff
        { lp12, 1000.0f, 1000.0f, 1.0f, 18.0f },       // the resonant peak clamps at the top
        { hp12, 20.0f, 20000.0f, 0.0f, -36.0f },       // and the deep stop band at the bottom
        { band, 440.0f, 440.0f, 0.5f, 0.0f },
        { notch, 440.0f, 440.0f, 0.5f, -36.0f },
        { combPlus, 333.0f, 1000.0f, 0.0f, 0.0f },     // no feedback: flat
        { combMinus, 4321.0f, 1000.0f, 0.0f, 0.0f },
        { combPlus, 1000.0f, 1000.0f, 1.0f, 15.343f }, // a peak where the delay lines up
        { combMinus, 500.0f, 1000.0f, 1.0f, 15.343f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (filterResponseDb (c.type, c.frequency, c.cutoff, c.resonance), c.db, 0.05f)
            << "type " << c.type << " at " << c.frequency << " Hz";

    // Any unknown type is drawn as Comb +.
    for (float f : { 50.0f, 700.0f, 1500.0f, 9000.0f })
        for (int type : { -1, 8, 99 })
            EXPECT_EQ (filterResponseDb (type, f, 1000.0f, 0.6f), filterResponseDb (combPlus, f, 1000.0f, 0.6f));

    // Never outside -36..+18, never NaN, over the whole drawn range.
    for (int type = 0; type < 8; ++type)
        for (float r : { 0.0f, 0.5f, 1.0f })
            for (int i = 0; i <= 120; ++i)
            {
                // 20 · 1000^(i/120) sweeps 20 Hz to 20 kHz in 121 log-spaced steps (i = 60 gives
                // about 632 Hz), here with the cutoff at the bottom edge of that range.
                const float db = filterResponseDb (type, 20.0f * std::pow (1000.0f, (float) i / 120.0f), 20.0f, r);
                ASSERT_TRUE (db >= -36.0f && db <= 18.0f) << type << " " << r << " " << i;
            }
}

TEST (EnvView, TimeScaleSpreadsShortTimes)
{
    // The pairs fit sqrt(seconds / 20): 5 s gives sqrt(0.25) = 0.5 and 45 s gives 1.5, with
    // negative times held at 0.
    const std::pair<float, float> cases[] { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.2f, 0.1f }, { 5.0f, 0.5f },
                                            { 20.0f, 1.0f }, { 45.0f, 1.5f } };
    for (auto [seconds, scale] : cases)
        EXPECT_NEAR (envTimeScale (seconds), scale, 1.0e-6f) << seconds;
}

//==============================================================================
struct ViewFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    uitest::Canvas canvas;

    float normalisedCutoff (float hz)
    {
        // The display slot holds the cutoff normalised by the parameter's own range, so Hz are
        // converted the same way here.
        return processor->getParameterState().getParameter ("flt_cutoff")->convertTo0to1 (hz);
    }

    // Sizes canvas and view to w by h, places the view on the canvas and renders the canvas; each
    // call reuses the same canvas.
    juce::Image paint (juce::Component& view, int w, int h)
    {
        canvas.setBounds (0, 0, w, h);
        view.setBounds (0, 0, w, h);
        canvas.addAndMakeVisible (view);
        return uitest::paintToImage (canvas);
    }
};

TEST_F (ViewFixture, FilterViewRepaintsOnlyForVisibleChanges)
{
    FilterView view (*processor);
    // The view reads these published display values rather than the parameters, as shownCutoff
    // matching the stored 0.5 shows.
    auto& cutoff = processor->getRenderPath().engine.displayValues[45];
    auto& resonance = processor->getRenderPath().engine.displayValues[46];
    cutoff.store (0.5f);
    resonance.store (0.2f);

    EXPECT_TRUE (view.refresh()); // anything differs from the initial state
    EXPECT_FLOAT_EQ (view.shownCutoff, 0.5f);
    EXPECT_FLOAT_EQ (view.shownResonance, 0.2f);
    EXPECT_EQ (view.shownType, (int) processor->getParameterState().getRawParameterValue ("flt_type")->load());
    EXPECT_FALSE (view.refresh());

    // A cutoff move of 0.002 does not repaint but 0.0025 does; resonance 0.0015 does not but 0.01
    // does, so small jitter in the published values costs no repaint.
    cutoff.store (0.502f);
    EXPECT_FALSE (view.refresh());
    cutoff.store (0.5025f);
    EXPECT_TRUE (view.refresh());
    resonance.store (0.2015f);
    EXPECT_FALSE (view.refresh());
    resonance.store (0.21f);
    EXPECT_TRUE (view.refresh());

    // Type and on switch are compared exactly, so any change of either repaints.
    uitest::setPlain (*processor, "flt_type", (float) combMinus);
    EXPECT_TRUE (view.refresh());
    EXPECT_EQ (view.shownType, combMinus);

    // Flipping whatever the current state is works whichever default flt_on has.
    const bool wasOn = view.shownOn;
    uitest::setPlain (*processor, "flt_on", wasOn ? 0.0f : 1.0f);
    EXPECT_TRUE (view.refresh());
    EXPECT_NE (view.shownOn, wasOn);
    EXPECT_FALSE (view.refresh());
}

TEST_F (ViewFixture, FilterViewDrawsTheResponseAcrossTheLogAxis)
{
    FilterView view (*processor);
    processor->getRenderPath().engine.displayValues[45].store (normalisedCutoff (1000.0f));
    processor->getRenderPath().engine.displayValues[46].store (0.0f);
    uitest::setPlain (*processor, "flt_type", (float) lp12);
    uitest::setPlain (*processor, "flt_on", 1.0f);
    view.refresh();

    // 156 x 110: plot 148 x 98; 0 dB at y 38.7, -36 dB at y 104.
    auto image = paint (view, 156, 110);
    // The plot spans y 6 to 104 for +18 to -36 dB, 98 / 54 ≈ 1.815 px per dB, so 0 dB lies 18 ×
    // 1.815 ≈ 32.7 px below the top at y 38.7; this box straddles it at the left.
    EXPECT_GT (uitest::countNear (image, { 5, 36, 20, 5 }, palette::accent, 30), 10);  // flat pass band
    EXPECT_GT (uitest::countLeaning (image, { 140, 100, 10, 6 }, palette::accent, palette::display), 3); // stop band at the floor
    // The region below the pass band on the left must hold no curve pixels at all, and a point
    // inside it keeps the plain display colour.
    EXPECT_EQ (uitest::countNear (image, { 5, 60, 40, 30 }, palette::accent, 60), 0);
    EXPECT_TRUE (uitest::near (image.getPixelAt (30, 80), palette::display, 2));

    // Switched off, the same curve is drawn in the faint colour.
    uitest::setPlain (*processor, "flt_on", 0.0f);
    view.refresh();
    image = paint (view, 156, 110);
    EXPECT_EQ (uitest::countNear (image, image.getBounds(), palette::accent, 30), 0);
    EXPECT_GT (uitest::countNear (image, { 5, 36, 20, 5 }, palette::faint, 20), 10);

    // A high-pass turns the picture round.
    uitest::setPlain (*processor, "flt_on", 1.0f);
    uitest::setPlain (*processor, "flt_type", (float) hp24);
    view.refresh();
    image = paint (view, 156, 110);
    // For the high-pass the floor box moves to the left edge and the flat band to the right.
    EXPECT_GT (uitest::countLeaning (image, { 4, 100, 20, 6 }, palette::accent, palette::display), 3);
    EXPECT_GT (uitest::countNear (image, { 130, 36, 20, 5 }, palette::accent, 30), 10);

    // Zero, thin and flat sizes only have to paint without fault; their pixels are not checked.
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 8, 12 }, std::pair { 1, 200 }, std::pair { 300, 3 } })
        paint (view, w, h); // tiny or odd sizes draw without fault
}

TEST_F (ViewFixture, EnvViewRepaintsOnAnyChangeOfAnyStage)
{
    EnvView view (*processor, "amp_att", "amp_dec", "amp_sus", "amp_rel", palette::accent5);
    // The first refresh reports a change since nothing has been shown yet; an immediate second one
    // reports none.
    EXPECT_TRUE (view.refresh());
    EXPECT_FALSE (view.refresh());

    for (const char* id : { "amp_att", "amp_dec", "amp_sus", "amp_rel" })
    {
        const float now = processor->getParameterState().getRawParameterValue (id)->load();
        // A factor of 0.999 is a far smaller change than the filter view's thresholds, yet each
        // stage still repaints; a stage at 0 is moved to 0.01 instead, since a scaled zero would
        // not change.
        uitest::setPlain (*processor, id, now == 0.0f ? 0.01f : now * 0.999f);
        EXPECT_TRUE (view.refresh()) << id;
        EXPECT_FALSE (view.refresh()) << id;
    }
    // env2_att is not one of the four ids given to this view, so changing it must not repaint.
    uitest::setPlain (*processor, "env2_att", 3.0f); // another envelope's stage
    EXPECT_FALSE (view.refresh());
}

TEST_F (ViewFixture, EnvViewDrawsTheShapeFromTheFourStages)
{
    const juce::Colour colour (0xFFFF8040);
    EnvView view (*processor, "amp_att", "amp_dec", "amp_sus", "amp_rel", colour);

    // Instant stages: straight up and down at x 5, the sustain level for 0.6 units.
    // 138 x 80: unit = 128 / 3.6 = 35.6, bottom y 74, sustain 0.5 at y 40, end x 26.3.
    for (const char* id : { "amp_att", "amp_dec", "amp_rel" })
        uitest::setPlain (*processor, id, 0.0f);
    uitest::setPlain (*processor, "amp_sus", 0.5f);
    view.refresh();
    auto image = paint (view, 138, 80);
    // At x 15 the sustain line crosses y 39..40; below it, at y 60, the area under the curve is
    // filled with the colour at alpha 31/255, while above the line and past the end at x 26.3 the
    // display colour shows.
    EXPECT_EQ (uitest::countLeaning (image, { 15, 39, 1, 2 }, colour, palette::display), 2);
    EXPECT_TRUE (uitest::near (image.getPixelAt (15, 60), palette::display.interpolatedWith (colour, 31.0f / 255.0f), 4));
    EXPECT_TRUE (uitest::near (image.getPixelAt (15, 25), palette::display, 2));
    EXPECT_TRUE (uitest::near (image.getPixelAt (40, 60), palette::display, 2));

    // A 20 s attack takes one whole unit: the peak sits at x 40.6, the top line.
    uitest::setPlain (*processor, "amp_att", 20.0f);
    uitest::setPlain (*processor, "amp_sus", 0.0f);
    view.refresh();
    image = paint (view, 138, 80);
    EXPECT_GT (uitest::countLeaning (image, { 39, 5, 3, 3 }, colour, palette::display), 0);
    EXPECT_EQ (uitest::countLeaning (image, { 44, 5, 3, 3 }, colour, palette::display), 0);
    // Sustain 0 draws the sustain stretch on the bottom line.
    EXPECT_GT (uitest::countLeaning (image, { 45, 73, 10, 2 }, colour, palette::display), 5);

    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 10, 12 }, std::pair { 2, 100 } })
        paint (view, w, h);
}

TEST_F (ViewFixture, AValueThatIsNoNumberDrawsAsZero)
{
    // Only a host that goes around the VST 3 client's guard leaves such a value in a
    // parameter; a view then draws what the audio thread reads: 0.
    EnvView env (*processor, "amp_att", "amp_dec", "amp_sus", "amp_rel", juce::Colour (0xFFFF8040));
    FilterView filter (*processor);
    const std::pair<juce::Component*, const char*> cases[] { { &env, "amp_att" }, { &env, "amp_dec" }, { &env, "amp_sus" },
                                                             { &env, "amp_rel" }, { &filter, "flt_on" } };
    for (const auto& [view, id] : cases)
    {
        SCOPED_TRACE (id);
        // All five parameters are reset on every pass, so each case starts from the same picture
        // whichever id the previous pass changed.
        uitest::setPlain (*processor, "amp_att", 1.0f);
        uitest::setPlain (*processor, "amp_dec", 1.0f);
        uitest::setPlain (*processor, "amp_sus", 0.6f);
        uitest::setPlain (*processor, "amp_rel", 1.0f);
        uitest::setPlain (*processor, "flt_on", 1.0f);
        // Refreshes both views, so whichever one this case paints is up to date, then paints that
        // one.
        auto refresh = [&, view = view] { env.refresh(); filter.refresh(); return paint (*view, 138, 80); };

        const auto withValue = refresh();
        uitest::setPlain (*processor, id, 0.0f);
        const auto atZero = refresh();
        // NaN is written through setValueNotifyingHost on the parameter itself and must give
        // exactly the pixels of the zero case.
        processor->getParameterState().getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        const auto atNaN = refresh();
        // The first check shows the parameter changes the picture at all, so the NaN-equals-zero
        // check cannot pass trivially.
        EXPECT_FALSE (uitest::samePixels (withValue, atZero));
        EXPECT_TRUE (uitest::samePixels (atNaN, atZero));
    }
}
}
