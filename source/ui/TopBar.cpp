/*
 * Builds the top bar's controls straight onto the editor's canvas, each added, made visible and
 * given fixed canvas coordinates here in the constructor. Buttons reach the editor only through
 * the handed-in actions, which lambdas capturing the bar call. The two switches stay bound to
 * their parameters through attachments the bar keeps.
 */
#include "TopBar.h"

#include "EditorFont.h"
#include "Palette.h"
#include "StyleColours.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
// Adds before placing, with bounds in the canvas's coordinates, since every control lives directly
// on the canvas.
void addVisible (juce::Component& parent, juce::Component& child, juce::Rectangle<int> bounds)
{
    parent.addAndMakeVisible (child);
    child.setBounds (bounds);
}

// A switch of the top bar in the accent colour, bound to its parameter.
std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
    addSwitch (juce::Component& parent, juce::ToggleButton& toggle, const juce::String& paramId,
               const juce::String& tooltip, juce::Rectangle<int> bounds, juce::AudioProcessorValueTreeState& parameters)
{
    toggle.setColour (juce::ToggleButton::tickColourId, palette::accent);
    toggle.setTooltip (tooltip);
    addVisible (parent, toggle, bounds);
    // The attachment keeps toggle and parameter in step only while it lives, so the caller must
    // store it; the constructor keeps both in members.
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, paramId, toggle);
}
} // namespace

TopBar::TopBar (EditorModel& model, juce::Component& canvas, Actions a) : actions (std::move (a))
{
    const char* tabTexts[numPages] { "SYNTH", "MOD", "FX" };
    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.setButtonText (tabTexts[i]);
        tab.onClick = [this, i] { actions.showPage (i); };
        // Tabs are 78 wide and 84 apart, leaving 6-pixel gaps: tab 0 at x 250, tab 1 at 334, tab 2
        // at 418. Each passes its own index, matching PageIndex.
        addVisible (canvas, tab, { 250 + 84 * i, 15, 78, 28 });
    }

    prevButton.onClick = [this] { actions.stepPreset (-1); };
    nextButton.onClick = [this] { actions.stepPreset (1); };
    nameButton.onClick = [this] { actions.showPresetMenu(); };
    saveButton.onClick = [this] { actions.showSaveDialog(); };
    nameButton.setColour (juce::TextButton::textColourOffId, palette::fieldText);
    nameButton.setTooltip ("Presets. The up and down arrow keys step through them too.");

    bankLabel.setFont (makeFont (8.5f, juce::Font::bold));
    bankLabel.setColour (juce::Label::textColourId, palette::textDim);
    bankLabel.setJustificationType (juce::Justification::centredLeft);
    bankLabel.setBorderSize ({ 0, 2, 0, 0 });
    bankLabel.setInterceptsMouseClicks (false, false);

    addVisible (canvas, prevButton, { 516, 15, 28, 28 });
    addVisible (canvas, nameButton, { 548, 15, 222, 28 });
    addVisible (canvas, nextButton, { 774, 15, 28, 28 });
    addVisible (canvas, saveButton, { 806, 15, 52, 28 });
    addVisible (canvas, bankLabel, { 548, 2, 222, 12 });

    arpOnAttachment = addSwitch (canvas, arpToggle, "arp_on", "Arpeggiator on/off. The arrow next to it opens the settings.",
                                 { 872, 17, 56, 24 }, model.getParameterState());

    arpDropButton.onClick = [this] { actions.toggleArpPanel(); };
    addVisible (canvas, arpDropButton, { 930, 17, 24, 24 });

    qualityAttachment = addSwitch (canvas, hqToggle, "quality",
                                   "High quality: runs the oscillators at twice the sample rate for cleaner FM",
                                   { 966, 17, 46, 24 }, model.getParameterState());

    styleBox.addItemList (colourStyleNames(), 1);
    // Sets the current style quietly, and before onChange is assigned, so building the bar never
    // calls changeColourStyle. Items start at id 1, so the item index is the style number.
    styleBox.setSelectedItemIndex (colourStyle, juce::dontSendNotification);
    styleBox.setTooltip ("Colour style. Applies to every Quarn on this computer.");
    styleBox.onChange = [this] { actions.changeColourStyle (styleBox.getSelectedItemIndex()); };
    addVisible (canvas, styleBox, { 1024, 17, 92, 24 });

    masterKnob = std::make_unique<ModKnob> (model, "master", juce::String(), palette::text);
    addVisible (canvas, *masterKnob, { 1146, 5, 48, 48 });
}
} // namespace ostra::ui
