#pragma once

#include "ArpPanel.h"
#include "ClickAway.h"
#include "DropButton.h"
#include "ModKnob.h"
#include "PageBase.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <array>
#include <memory>

namespace ostra::ui
{
// Everything on the editor's canvas: the pages, the top bar's controls, the keyboard
// and the arp pop-over with its catcher. Owned by the editor and rebuilt whole by a
// change of colour style. Members go in reverse order: attachments first, pages last.
struct TopBar
{
    static constexpr int numPages = 3;
    enum PageIndex { synthPage = 0, modPage = 1, fxPage = 2 };

    juce::OwnedArray<PageBase> pages; // Synth, Mod, Fx: index = page number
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
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<ClickAway> clickAway;
    std::unique_ptr<ArpPanel> arpPanel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> qualityAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> arpOnAttachment;
};
}
