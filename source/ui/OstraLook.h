#pragma once

#include "MenuClosing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra::ui
{
// The component property that marks a slider as bipolar: its value arc or bar is
// drawn from the centre instead of from the start.
constexpr const char* bipolarProperty = "bipolar";

// Pushes the palette into the JUCE colour ids that stock components read (menus,
// tooltips, alert windows, text fields, combo boxes, buttons, bubbles). Every other
// id keeps JUCE's default dark scheme.
void applyPaletteToLookAndFeel (juce::LookAndFeel& lf);

// The editor's look-and-feel: knobs, sliders, buttons, toggles, combo boxes, menus
// and value bubbles drawn from the palette. Each editor owns one.
class OstraLook : public juce::LookAndFeel_V4
{
public:
    // juce::Button::LookAndFeelMethods
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // juce::BubbleComponent::LookAndFeelMethods
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    // juce::PopupMenu::LookAndFeelMethods
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void preparePopupMenuWindow (juce::Component& menuWindow) override;

    // juce::ComboBox::LookAndFeelMethods
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // juce::Slider::LookAndFeelMethods
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    // Every menu window drawn in this look, reported when it closes.
    MenuClosing menuClosing;
};
}
