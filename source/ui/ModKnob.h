#pragma once

#include "KnobMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// The editor's rotary control. It binds a dial to one parameter and, when that
// parameter is a modulation destination, draws a ring per route that targets it and a
// dot at the live modulated value, takes dropped source chips, edits the newest
// route's amount by Alt-drag and offers a menu of its routes. It keeps no modulation
// state of its own: the slots live in the parameters and `refresh` reads them again.
// Message thread only.
class ModKnob : public juce::Component, public juce::DragAndDropTarget
{
public:
    // The dial. Every mouse event passes through here first, so that right-clicks open
    // the knob's menu and Alt-drags edit a route's amount instead of the value.
    class KnobSlider : public juce::Slider
    {
    public:
        explicit KnobSlider (ModKnob& ownerKnob);
        ~KnobSlider() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        ModKnob& owner;
        bool amountDragActive = false;
        int amountDragSlot = 0;
        float amountDragStart = 0.0f;

    private:
        void endAmountDrag();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
    };

    ModKnob (EditorModel& processor, const juce::String& paramId, const juce::String& label, juce::Colour colour);
    ~ModKnob() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // Re-reads the routes, their amounts, the live value and the hover match, and
    // repaints only when one of them changed; returns whether it repainted.
    bool refresh();

    // Sets a slot's amount (clamped to -1..1) without a gesture of its own.
    void setRouteAmount (int slot, float amount);

    // Opens the menu of this knob's routes, asynchronously.
    void showMenu();

    EditorModel& processor;
    const juce::String paramId;
    const juce::String label;
    KnobSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    // The parameter's index in the destination table; 0 when it is no destination.
    const int destination;
    const bool modulatable;
    bool dropHighlight = false;
    // Set by the knob's page: the source this knob stands for (the macro knobs).
    int hoverSource = 0;

    // What the last refresh read, so the next one can tell whether to repaint.
    bool hoverMatch = false;
    juce::Array<int> routes;
    float displayValue = -1.0f;
    float routeSignature = 0.0f;

private:
    // Whether this knob's menu is open, so that the menu goes with the knob instead of
    // floating on after the window has closed.
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModKnob)
};

// What the knob's menu shows, read from the knob when it opens.
KnobMenuContent knobMenuContent (const ModKnob& knob);

// Acts on an answer of the knob's menu (see readKnobMenuResult for `routes`). A knob
// that is gone (null) or an answer that asks for nothing changes nothing.
void handleKnobMenuResult (ModKnob* knob, int result, const juce::Array<int>& routes);
}
