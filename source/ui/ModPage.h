#pragma once

#include "Page.h"

#include <array>

namespace ostra::ui
{
// The destination box's texts, one per entry of the destination table: "-" for none,
// else the parameter's name (at most 40 characters), else the raw id.
juce::StringArray modDestinationNames (EditorModel& processor);

// The sixteen modulation slots as rows of source, amount, destination and a clear
// button, in two columns of eight.
class ModPage : public Page
{
public:
    ModPage (EditorModel& processor, RefreshRegistry& registry);
    ~ModPage() override;

    // Gives each amount bar the colour of its row's source; touches only a bar whose
    // colour differs.
    void updateAmountColours();

    // Source None, destination none, amount 0.
    void clearSlot (int slot);

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::array<juce::Slider*, 16> amountSliders {};
    std::array<juce::ComboBox*, 16> sourceBoxes {};
    std::array<juce::ComboBox*, 16> destinationBoxes {};
    std::array<juce::TextButton*, 16> clearButtons {};
    // The track colour each amount bar was last given; asking a slider for its colour
    // costs a string-pool lookup, too much for every tick.
    std::array<juce::Colour, 16> amountColours {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModPage)
};
}
