#pragma once

#include "DropButton.h"
#include "ModKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <functional>
#include <memory>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// The bar along the top of the canvas: the page tabs, the preset name with its arrows
// and save button, the bank, the arpeggiator's switch and the arrow of its pop-over,
// the quality switch, the colour style and the master knob. What its buttons do is
// the editor's: the bar is handed those actions and knows nothing else of it. Owned by
// the editor and rebuilt whole by a change of colour style. Members go in reverse
// order: attachments first.
class TopBar
{
public:
    static constexpr int numPages = 3;
    enum PageIndex { synthPage = 0, modPage = 1, fxPage = 2 };

    struct Actions
    {
        std::function<void (int page)> showPage;
        std::function<void (int delta)> stepPreset;
        std::function<void()> showPresetMenu;
        std::function<void()> showSaveDialog;
        std::function<void()> toggleArpPanel;
        std::function<void (int style)> changeColourStyle; // called from the box's own change
    };

    // Makes the controls, binds the switches and the knob and puts them on the canvas.
    TopBar (EditorModel& model, juce::Component& canvas, Actions actions);

    std::array<juce::TextButton, numPages> tabs;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton nameButton;
    juce::TextButton saveButton { "SAVE" };
    juce::Label bankLabel;
    juce::ToggleButton hqToggle { "HQ" };
    juce::ToggleButton arpToggle { "ARP" };
    DropButton arpDropButton;
    juce::ComboBox styleBox;
    std::unique_ptr<ModKnob> masterKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> qualityAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> arpOnAttachment;

private:
    Actions actions;
};
} // namespace ostra::ui
