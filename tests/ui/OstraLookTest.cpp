/*
 * Checks the custom look-and-feel. Applying the palette must set exactly thirty colour ids in
 * every colour style and leave other ids at their defaults. Its drawing routines must render
 * bipolar rotary arcs from twelve o'clock, clamp out-of-range or non-numeric slider positions,
 * draw a toggle without text as an LED and a toggle with text as a pill, and place the combo box
 * arrow at the right. Fixture tests paint a component on a canvas built with the neon style and
 * read pixels back. Other tests call the draw methods directly into an image.
 */
#include "support/UiTestKit.h"
#include "ui/OstraLook.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>
#include <limits>

using namespace ostra;
using namespace ostra::ui;

namespace
{
TEST (LookAndFeelColours, PaletteReachesTheThirtyColourIdsAndNothingElse)
{
    using namespace juce;
    // The style is set before the look is built and the palette applied, and the expected table
    // reads the palette after the switch. Each pass therefore compares against that style's
    // colours.
    for (int style = 0; style < numColourStyles; ++style)
    {
        setColourStyle (style);
        OstraLook look;
        applyPaletteToLookAndFeel (look);

        const std::pair<int, Colour> expected[] {
            { ComboBox::backgroundColourId, palette::field }, { ComboBox::textColourId, palette::fieldText },
            { ComboBox::outlineColourId, palette::outline }, { ComboBox::arrowColourId, palette::fieldText },
            { PopupMenu::backgroundColourId, palette::panel }, { PopupMenu::textColourId, palette::text },
            { PopupMenu::highlightedBackgroundColourId, palette::outline },
            { PopupMenu::highlightedTextColourId, palette::accent }, { PopupMenu::headerTextColourId, palette::accent2 },
            { TextButton::buttonColourId, palette::control }, { TextButton::buttonOnColourId, palette::outline },
            { TextButton::textColourOffId, palette::text }, { TextButton::textColourOnId, palette::accent },
            { Label::textColourId, palette::text }, { Slider::textBoxTextColourId, palette::text },
            { Slider::textBoxOutlineColourId, Colours::transparentBlack },
            { BubbleComponent::backgroundColourId, palette::panel }, { BubbleComponent::outlineColourId, palette::accent },
            { TooltipWindow::backgroundColourId, palette::panel }, { TooltipWindow::textColourId, palette::text },
            { TooltipWindow::outlineColourId, palette::outline }, { AlertWindow::backgroundColourId, palette::panel },
            { AlertWindow::textColourId, palette::text }, { AlertWindow::outlineColourId, palette::accent },
            { TextEditor::backgroundColourId, palette::field }, { TextEditor::textColourId, palette::fieldText },
            { TextEditor::outlineColourId, palette::outline }, { TextEditor::focusedOutlineColourId, palette::accent },
            { CaretComponent::caretColourId, palette::accent }, { ScrollBar::thumbColourId, palette::outline },
        };
        // Guards the table's size, so the count of thirty ids in the test name stays true.
        ASSERT_EQ (std::size (expected), 30u);
        for (const auto& [id, colour] : expected)
            EXPECT_EQ (look.findColour (id), colour) << "style " << style << " id 0x" << String::toHexString (id);

        // Untouched ids keep JUCE's dark default scheme, whatever the style.
        LookAndFeel_V4 stock;
        // Expected values come from a fresh stock look-and-feel rather than fixed colours, so only
        // "unchanged from stock" is asserted.
        for (int id : { (int) ResizableWindow::backgroundColourId, (int) Slider::thumbColourId,
                        (int) ToggleButton::tickColourId, (int) ListBox::backgroundColourId,
                        (int) DocumentWindow::textColourId })
            EXPECT_EQ (look.findColour (id), stock.findColour (id)) << "id 0x" << String::toHexString (id);
    }
}

// A component laid out like a control and painted through the look-and-feel.
struct LookFixture : ::testing::Test
{
    // Every fixture test paints on this canvas; its look member also supplies the expected arrow
    // colour in the combo box test.
    uitest::Canvas canvas { neonStyle };

    // Sizes the canvas to the component's size at the origin and moves the component to (0, 0).
    // Image coordinates then equal the component's own coordinates.
    juce::Image paint (juce::Component& c)
    {
        canvas.setBounds (c.getBounds().withPosition (0, 0));
        canvas.addAndMakeVisible (c);
        c.setTopLeftPosition (0, 0);
        return uitest::paintToImage (canvas);
    }
};

// Angles clockwise from 12 o'clock, as JUCE measures a rotary slider's travel.
juce::Point<int> onArc (juce::Point<float> centre, float radius, float angle)
{
    // Sine gives x and minus cosine gives y because screen y grows downwards. Angle 0 gives (cx,
    // cy - r), the top, and pi/2 gives (cx + r, cy), the right.
    return juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)).roundToInt();
}

TEST_F (LookFixture, BipolarKnobInTheMiddleDrawsNoValueArcAwayFromTwelveOClock)
{
    const juce::Colour fill (0xFFFF2020);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // The travel runs from 1.25π to 2.75π, which is 1.5π in total and centred on 2π, i.e. twelve
    // o'clock. Each side therefore spans 0.75π, and every probe below stays inside it.
    knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
    knob.setRange (-1.0, 1.0);
    knob.getProperties().set (bipolarProperty, true);
    knob.setBounds (0, 0, 100, 100);

    // Area (4, 4, 92, 92): radius 46, arc radius 44 around (50, 50).
    const juce::Point<float> centre (50.0f, 50.0f);
    const float pi = juce::MathConstants<float>::pi;
    // Counts pixels in a 3 by 3 square at the probed arc point that lie within 24 of the fill
    // colour.
    auto fillAt = [&] (const juce::Image& image, float angle)
    {
        const auto p = onArc (centre, 44.0f, angle);
        return uitest::countNear (image, { p.x - 1, p.y - 1, 3, 3 }, fill, 24);
    };

    knob.setValue (0.0);
    auto image = paint (knob);
    // At value 0 a bipolar arc has no length, so no probe between 0.12π and 0.6π on either side of
    // twelve o'clock may be filled.
    for (float angle : { -0.6f * pi, -0.3f * pi, -0.12f * pi, 0.12f * pi, 0.3f * pi, 0.6f * pi })
        EXPECT_EQ (fillAt (image, angle), 0) << angle;

    // At either end the value arc spans half the travel, from 12 o'clock.
    knob.setValue (1.0);
    image = paint (knob);
    for (float angle : { 0.1f * pi, 0.4f * pi, 0.7f * pi })
        EXPECT_GT (fillAt (image, angle), 0) << angle;
    // Value 1 fills clockwise from twelve o'clock to 0.75π, so the counter-clockwise probe at
    // -0.4π must stay empty.
    EXPECT_EQ (fillAt (image, -0.4f * pi), 0);

    knob.setValue (-1.0);
    image = paint (knob);
    for (float angle : { -0.1f * pi, -0.4f * pi, -0.7f * pi })
        EXPECT_GT (fillAt (image, angle), 0) << angle;
    EXPECT_EQ (fillAt (image, 0.4f * pi), 0);

    // Without the property the arc starts at the beginning of the travel.
    knob.getProperties().remove (bipolarProperty);
    knob.setValue (0.0);
    image = paint (knob);
    // Without the property, value 0 is mid-travel, so the arc runs from the start at -0.75π
    // (1.25π) up to twelve o'clock. A probe at -0.6π is therefore filled and one at 0.4π is not.
    EXPECT_GT (fillAt (image, -0.6f * pi), 0);
    EXPECT_EQ (fillAt (image, 0.4f * pi), 0);
}

TEST (LookAndFeelSliders, APositionPastTheTravelDrawsAtItsEndAndOneThatIsNoNumberAtTheStart)
{
    setColourStyle (neonStyle);
    OstraLook look;
    applyPaletteToLookAndFeel (look);
    juce::Slider slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFFF2020));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF20A0FF));

    const float start = 1.25f * juce::MathConstants<float>::pi, end = 2.75f * juce::MathConstants<float>::pi;
    auto rotary = [&] (float position)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // The draw call takes an explicit position, so the slider supplies only its colours.
        look.drawRotarySlider (g, 0, 0, 100, 100, position, start, end, slider);
        return image;
    };
    // The bar's travel runs from x = 10 to 190.
    auto linear = [&] (float position)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        // The track starts at x = 10 and is 180 wide, so positions here are pixel coordinates; the
        // min and max position arguments are unused at 0.
        look.drawLinearSlider (g, 10, 0, 180, 24, position, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        return image;
    };

    // An arc to an infinite or huge angle would never end; such knobs draw at once.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Rotary positions are proportions of the travel. NaN, -inf and -1e9 must draw as 0, while
    // inf, 1e9 and 3.5 must draw as 1. Each case is compared pixel for pixel with its clamped
    // value.
    const std::pair<float, float> rotaryCases[] { { nan, 0.0f }, { inf, 1.0f }, { -inf, 0.0f },
                                                  { 1.0e9f, 1.0f }, { -1.0e9f, 0.0f }, { 3.5f, 1.0f } };
    for (const auto& [given, drawnAs] : rotaryCases)
        EXPECT_TRUE (uitest::samePixels (rotary (given), rotary (drawnAs))) << given;
    // Shows the two ends really differ, so the equalities above are not trivially true.
    EXPECT_FALSE (uitest::samePixels (rotary (0.0f), rotary (1.0f)));

    // Linear positions are pixels, so they clamp to the track ends at 10 and 190; NaN takes the
    // start.
    const std::pair<float, float> linearCases[] { { nan, 10.0f }, { inf, 190.0f }, { -inf, 10.0f },
                                                  { 1.0e30f, 190.0f }, { -1.0e30f, 10.0f } };
    for (const auto& [given, drawnAs] : linearCases)
        EXPECT_TRUE (uitest::samePixels (linear (given), linear (drawnAs))) << given;
    EXPECT_FALSE (uitest::samePixels (linear (10.0f), linear (190.0f)));
}

TEST_F (LookFixture, ToggleWithoutTextIsAnLedThatLightsInItsTickColour)
{
    const juce::Colour tick (0xFF20E040);
    juce::ToggleButton led;
    led.setColour (juce::ToggleButton::tickColourId, tick);
    led.setBounds (0, 0, 20, 18);

    led.setToggleState (true, juce::dontSendNotification);
    auto image = paint (led);
    // Pixel (10, 9) is the centre of the 20 by 18 button.
    EXPECT_TRUE (uitest::near (image.getPixelAt (10, 9), tick, 4));

    led.setToggleState (false, juce::dontSendNotification);
    image = paint (led);
    EXPECT_TRUE (uitest::near (image.getPixelAt (10, 9), palette::background, 4));
    // When off, no pixel anywhere is within 30 of the tick colour, so the LED shows the tick
    // colour only while on.
    EXPECT_EQ (uitest::countNear (image, image.getBounds(), tick, 30), 0);

    // The same button with text is a pill: tinted fill, text in the tick colour.
    led.setButtonText ("SYNC");
    led.setBounds (0, 0, 80, 22);
    led.setToggleState (true, juce::dontSendNotification);
    image = paint (led);
    // Pixel (4, 11) is inside the pill near its left edge, where the fill is the background moved
    // 20% towards the tick colour.
    EXPECT_TRUE (uitest::near (image.getPixelAt (4, 11), palette::background.interpolatedWith (tick, 0.2f), 6));
    // The area from x = 20 to 60 is where the text is expected, drawn in the tick colour.
    EXPECT_GT (uitest::countNear (image, { 20, 4, 40, 14 }, tick, 40), 10);
}

TEST_F (LookFixture, ComboBoxDrawsItsArrowAtTheRightInTheArrowColour)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 120, 24);
    auto image = paint (box);
    const auto arrow = canvas.look.findColour (juce::ComboBox::arrowColourId);

    // The triangle (105, 10) (113, 10) (109, 15): its middle is arrow-coloured.
    EXPECT_TRUE (uitest::near (image.getPixelAt (109, 11), arrow, 10));
    // The box's middle shows the field colour, away from the arrow.
    EXPECT_TRUE (uitest::near (image.getPixelAt (60, 12), palette::field, 4));
    // No arrow-coloured pixel lies in the left 100 px, so the arrow is confined to the right end.
    EXPECT_EQ (uitest::countNear (image, { 0, 0, 100, 24 }, arrow, 10), 0);
}
}
