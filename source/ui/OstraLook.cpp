/*
 * Draws the editor's controls from the palette. applyPaletteToLookAndFeel copies palette colours
 * into the stock JUCE colour ids, and the OstraLook overrides paint buttons, toggles, bubbles,
 * menus, combo boxes and sliders from palette values or from colours set on each component. Two
 * anonymous helpers guard the drawing: nonNegative keeps rectangle sizes from going below zero on
 * tiny components, and withinTravel pins a slider position into its travel before any bar or arc
 * is built from it. Each menu window is handed to menuClosing as it is prepared, which is how a
 * closing menu gets reported.
 */
#include "OstraLook.h"

#include "EditorFont.h"
#include "Palette.h"

namespace ostra::ui
{
void applyPaletteToLookAndFeel (juce::LookAndFeel& lf)
{
    using namespace juce;
    // The colours are copied into this array when the function runs, so after the palette changes
    // the function must run again for stock components to follow.
    const std::pair<int, Colour> ids[] {
        { ComboBox::backgroundColourId, palette::field },
        { ComboBox::textColourId, palette::fieldText },
        { ComboBox::outlineColourId, palette::outline },
        { ComboBox::arrowColourId, palette::fieldText },
        { PopupMenu::backgroundColourId, palette::panel },
        { PopupMenu::textColourId, palette::text },
        { PopupMenu::highlightedBackgroundColourId, palette::outline },
        { PopupMenu::highlightedTextColourId, palette::accent },
        { PopupMenu::headerTextColourId, palette::accent2 },
        { TextButton::buttonColourId, palette::control },
        { TextButton::buttonOnColourId, palette::outline },
        { TextButton::textColourOffId, palette::text },
        { TextButton::textColourOnId, palette::accent },
        { Label::textColourId, palette::text },
        { Slider::textBoxTextColourId, palette::text },
        { Slider::textBoxOutlineColourId, Colours::transparentBlack },
        { BubbleComponent::backgroundColourId, palette::panel },
        { BubbleComponent::outlineColourId, palette::accent },
        { TooltipWindow::backgroundColourId, palette::panel },
        { TooltipWindow::textColourId, palette::text },
        { TooltipWindow::outlineColourId, palette::outline },
        { AlertWindow::backgroundColourId, palette::panel },
        { AlertWindow::textColourId, palette::text },
        { AlertWindow::outlineColourId, palette::accent },
        { TextEditor::backgroundColourId, palette::field },
        { TextEditor::textColourId, palette::fieldText },
        { TextEditor::outlineColourId, palette::outline },
        { TextEditor::focusedOutlineColourId, palette::accent },
        { CaretComponent::caretColourId, palette::accent },
        { ScrollBar::thumbColourId, palette::outline },
    };

    // The colours are set on the look-and-feel, not on components, so they reach every component
    // drawn in this look that has no colour of its own for the id.
    for (const auto& [id, colour] : ids)
        lf.setColour (id, colour);
}

namespace
{
    bool isBipolar (const juce::Component& c)
    {
        // A component without the property counts as unipolar. The stored value is converted to
        // bool.
        return (bool) c.getProperties().getWithDefault (bipolarProperty, false);
    }

    juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
    {
        // Only the size is clamped and x and y pass through: a button 0 wide, inset by 1, gets
        // width 0 rather than -1.
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    // A slider position inside [low, high], and low for one that is no number: an arc
    // to an angle that is infinite, or so large that adding a step leaves it where it
    // is, would never end.
    float withinTravel (float position, float low, float high)
    {
        // The NaN test is needed because jlimit returns NaN unchanged, since every comparison with
        // NaN is false. Infinities are clamped by jlimit itself.
        return std::isnan (position) ? low : juce::jlimit (low, high, position);
    }
}

void OstraLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool highlighted, bool down)
{
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the bounds. The colour
    // JUCE passes in is ignored, and the fill comes from the palette.
    const auto area = nonNegative (0.5f, 0.5f, (float) button.getWidth() - 1.0f, (float) button.getHeight() - 1.0f);

    // Pressed wins over hover: pressed uses the outline colour, hover a brighter control colour,
    // and idle the plain control colour.
    g.setColour (down ? palette::outline : highlighted ? palette::control.brighter (0.1f) : palette::control);
    g.fillRoundedRectangle (area, 4.0f);

    // The border shows the toggle state, so a tab that showPage marks as selected gets an accent
    // outline.
    g.setColour (button.getToggleState() ? palette::accent : palette::outline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

juce::Font OstraLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 60% of the button height, capped at 13: a 20-high button gets 12 and a 30-high
    // one gets 13.
    return makeFont (juce::jmin ((float) buttonHeight * 0.6f, 13.0f), juce::Font::bold);
}

void OstraLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    // The box is inset by 1 for the outline and clamped at 0 for buttons under 2 pixels.
    const float w = juce::jmax (0.0f, (float) button.getWidth() - 2.0f);
    const float h = juce::jmax (0.0f, (float) button.getHeight() - 2.0f);
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    const bool on = button.getToggleState();
    const juce::Rectangle<float> box (1.0f, 1.0f, w, h);

    // A toggle without text is drawn as a round LED; one with text is drawn as a pill with its
    // label inside.
    if (button.getButtonText().isEmpty())
    {
        // The LED is the largest centred square, shrunk by 2 on each side: a 24 x 20 button gives
        // w 22, h 18, s 18 and a 14-wide LED.
        const float s = juce::jmin (w, h);
        const auto led = juce::Rectangle<float> (s, s).withCentre (box.getCentre()).reduced (2.0f);

        if (on)
        {
            // When on, the LED gets a 30% alpha halo 3 pixels wider, then the tick colour, then a
            // brighter rim.
            g.setColour (tick.withAlpha (0.3f));
            g.fillEllipse (led.expanded (3.0f));
            g.setColour (tick);
            g.fillEllipse (led);
            g.setColour (tick.brighter (0.5f));
            g.drawEllipse (led, 1.2f);
        }
        else
        {
            g.setColour (palette::background);
            g.fillEllipse (led);
            g.setColour (palette::outline);
            g.drawEllipse (led, 1.2f);
        }
        return;
    }

    // A corner radius of half the height makes both ends fully round.
    const float corner = h / 2.0f;
    g.setColour (on ? tick.withAlpha (0.2f) : highlighted ? palette::control : palette::panel);
    g.fillRoundedRectangle (box, corner);
    g.setColour (on ? tick : palette::outline);
    g.drawRoundedRectangle (box, corner, 1.2f);

    g.setColour (on ? tick : palette::textDim);
    // The label font is 62% of the inner height, at most 12.
    g.setFont (makeFont (juce::jmin (h * 0.62f, 12.0f), juce::Font::bold));
    g.drawText (button.getButtonText(), box, juce::Justification::centred, true);
}

void OstraLook::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                            const juce::Rectangle<float>& body)
{
    // The tip point is ignored, so the bubble is a plain rounded box with no pointer.
    g.setColour (palette::panel);
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (palette::accent);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
}

void OstraLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette::panel);
    g.setColour (palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

void OstraLook::preparePopupMenuWindow (juce::Component& menuWindow)
{
    // Watching every menu window is what lets the editor's menuClosing.onClosed take the keyboard
    // focus back after any menu or combo box list of this look closes.
    menuClosing.watch (menuWindow);
}

juce::Font OstraLook::getPopupMenuFont()
{
    return makeFont (14.0f, juce::Font::plain);
}

void OstraLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto area = nonNegative (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    // The fill, outline and arrow colours come from the box itself, so a colour set on one box
    // overrides the palette for that box only.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    const float w = (float) width, mid = (float) height / 2.0f;
    juce::Path arrow;
    // A downward triangle 8 wide and 5 high, its tip 11 from the right edge: in a 100 x 24 box its
    // corners are (85,10), (93,10) and (89,15).
    arrow.addTriangle (w - 15.0f, mid - 2.0f, w - 7.0f, mid - 2.0f, w - 11.0f, mid + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font OstraLook::getComboBoxFont (juce::ComboBox& box)
{
    return makeFont (juce::jmin ((float) box.getHeight() * 0.62f, 13.0f), juce::Font::bold);
}

void OstraLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label runs from 4 to width - 16, so it stops just short of the arrow, whose leftmost
    // point is 15 from the right edge.
    label.setBounds (4, 0, box.getWidth() - 20, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}

void OstraLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // For a linear slider the position arrives in pixels along the track, hence the [x, x + width]
    // range; a negative width collapses the range to x.
    sliderPos = withinTravel (sliderPos, (float) x, (float) x + (float) juce::jmax (0, width));
    // Always a horizontal bar: the editor has no vertical sliders.
    const float y0 = (float) y + (float) height / 2.0f;
    g.setColour (palette::knobTrack);
    g.fillRoundedRectangle ((float) x, y0 - 3.0f, (float) width, 6.0f, 3.0f);

    // A bipolar bar fills from the centre: with x 0 and width 200, a thumb at 50 fills 50..100 and
    // a thumb at 150 fills 100..150.
    const float origin = isBipolar (slider) ? (float) x + (float) width / 2.0f : (float) x;
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // The track colour is read from the slider, so ModPage's per-row amount colours show here.
    g.fillRoundedRectangle (juce::jmin (sliderPos, origin), y0 - 3.0f, std::abs (sliderPos - origin), 6.0f, 3.0f);

    g.setColour (palette::text);
    g.fillEllipse (sliderPos - 6.0f, y0 - 6.0f, 12.0f, 12.0f);
}

void OstraLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // For a rotary slider the position is a proportion from 0 to 1, hence the unit range.
    sliderPos = withinTravel (sliderPos, 0.0f, 1.0f);
    // A 60 x 60 knob shrinks to 52 x 52, giving radius 26 and arc radius 24. nonNegative keeps the
    // radius at 0 or above for knobs under 8 pixels.
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (4.0f);
    const auto knobArea = nonNegative (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const float radius = juce::jmin (knobArea.getWidth(), knobArea.getHeight()) / 2.0f;
    const auto centre = knobArea.getCentre();
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const float arcRadius = radius - 2.0f;

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (palette::knobTrack);
    g.strokePath (track, { 4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    // The start angle is the origin, or the midpoint of the travel for a bipolar knob. The value
    // arc always runs from the lower to the higher angle so that it is drawn forward.
    const float valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const float origin = isBipolar (slider) ? (rotaryStartAngle + rotaryEndAngle) / 2.0f : rotaryStartAngle;
    juce::Path valueArc;
    valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f,
                            juce::jmin (origin, valueAngle), juce::jmax (origin, valueAngle), true);
    // A wide faint stroke under a narrow full one gives the value arc a glow.
    g.setColour (fill.withAlpha (0.25f));
    g.strokePath (valueArc, { 7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    g.setColour (fill);
    g.strokePath (valueArc, { 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    // The body is 68% of the radius: a radius of 26 gives a body radius of about 17.7.
    const float r = radius * 0.68f;
    const auto body = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);
    g.setGradientFill (juce::ColourGradient::vertical (palette::control.brighter (0.25f), body.getY(),
                                                       palette::background, body.getBottom()));
    g.fillEllipse (body);
    g.setColour (palette::outline.brighter (0.2f));
    g.drawEllipse (body, 1.0f);

    juce::Path pointer;
    // The pointer is built pointing straight up from the centre, from -r and 55% of r long. The
    // rotation then turns it clockwise by valueAngle, the same angle convention addCentredArc
    // uses, before it is moved to the centre.
    pointer.addRoundedRectangle (-1.5f, -r, 3.0f, r * 0.55f, 1.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (centre));
    // A disabled knob keeps its arc but gets a dimmed pointer.
    g.setColour (slider.isEnabled() ? palette::text : palette::textDim);
    g.fillPath (pointer);
}

juce::Font OstraLook::getSliderPopupFont (juce::Slider&)
{
    return makeFont (13.0f, juce::Font::bold);
}

int OstraLook::getSliderPopupPlacement (juce::Slider&)
{
    // Slider value bubbles open above the slider.
    return juce::BubbleComponent::above;
}
}
