#pragma once

#include "Page.h"

namespace ostra::ui
{
// Where the knob k of n sits in an effect section's grid, in page coordinates: two
// columns up to four knobs, three beyond, a short last row centred. Section d is
// 0..7 (two rows of four); dy moves the knobs down to leave a strip under the title.
juce::Rectangle<int> effectKnobBounds (int section, int knobCount, int knob, int dy);

// The drive stage and the seven effects as eight sections in signal order, each with
// its on/off switch in front of its title, with arrows between neighbours.
class FxPage : public Page
{
public:
    FxPage (EditorModel& processor, RefreshRegistry& registry);
    ~FxPage() override;

    void paint (juce::Graphics&) override;

    // Greys the delay's time knob while SYNC is on and its division box while it is
    // off, whatever turned the switch (the switch, a preset, the host). Touches a
    // control only when its state disagrees with the switch.
    void updateDelaySync();

    // Not owning; the controls sit in `owned`.
    juce::ToggleButton* syncToggle = nullptr;
    juce::ComboBox* divisionBox = nullptr;
    ModKnob* timeKnob = nullptr;

private:
    struct KnobSpec
    {
        const char* paramId;
        const char* label;
    };

    void addEffectSection (int section, const juce::String& title, const juce::String& onId, juce::Colour colour,
                           const juce::String& modeId, const juce::StringArray& modeItems,
                           std::initializer_list<KnobSpec> knobs, int dy);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
}
