#pragma once

#include "RefreshRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
class ModKnob;
class SourceChip;

// One titled panel a page draws behind its controls.
struct Section
{
    juce::Rectangle<int> area;
    juce::String title;       // may be empty
    juce::Colour colour;
    int titleX = 10;          // from the panel's left edge; more when a switch sits in front
};

// One text a page draws over its controls.
struct Caption
{
    juce::Rectangle<int> area;
    juce::String text;        // may hold line breaks
    juce::Colour colour;
    float fontHeight = 10.0f;
    int justification = juce::Justification::centredLeft;
};

// What every page (and the arp pop-over) is built from. A page is laid out once, in
// its constructor, with fixed rectangles in page coordinates; the editor scales the
// whole canvas with the window, so a page has no layout code. The factories make a
// control, bind it to its parameter by id, keep it alive and show it; knobs also go
// into the editor's registry so its timer refreshes them. An id that names no
// parameter still makes the control, bound to nothing. A page also marks where the
// controls of one page begin, so the editor's timer can tell whether a knob's page is
// showing. Message thread only.
class Page : public juce::Component
{
public:
    Page (EditorModel& processor, RefreshRegistry& registry);
    ~Page() override;

    void addSection (juce::Rectangle<int> area, const juce::String& title, juce::Colour colour, int titleX);
    void addCaption (juce::Rectangle<int> area, const juce::String& text, juce::Colour colour, float fontHeight,
                     int justification);

    ModKnob* addKnob (const juce::String& paramId, const juce::String& label, juce::Colour colour,
                      juce::Rectangle<int> bounds);
    juce::ToggleButton* addToggle (const juce::String& paramId, const juce::String& text, juce::Colour tickColour,
                                   juce::Rectangle<int> bounds);
    // The items must be as many as the parameter's choices, in the same order (the
    // attachment maps item index to choice index); their texts may differ.
    juce::ComboBox* addChoice (const juce::String& paramId, const juce::StringArray& items, juce::Rectangle<int> bounds);
    SourceChip* addSourceChip (int sourceIndex, const juce::String& name, juce::Rectangle<int> bounds);

    // Keeps a control the page made itself, shown, at the bounds.
    template <typename ComponentType>
    ComponentType* own (std::unique_ptr<ComponentType> control, juce::Rectangle<int> bounds)
    {
        auto* raw = control.get();
        owned.add (control.release());
        addAndMakeVisible (raw);
        raw->setBounds (bounds);
        return raw;
    }

    // The choice texts of a choice parameter, or none when the id names no such
    // parameter.
    juce::StringArray choicesOf (const juce::String& paramId) const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    std::vector<Section> sections;
    EditorModel& processor;
    RefreshRegistry& registry;
    juce::OwnedArray<juce::Component> owned;
    std::vector<Caption> captions;
    // Declared after the controls they bind, so they go first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};

// Whether a component should be refreshed: false when its nearest enclosing page is
// hidden; a component with no page above it is always refreshed.
bool isOnShowingPage (const juce::Component& component);
}
