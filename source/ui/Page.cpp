/*
 * Base for the editor's pages. A page builds its controls through the add helpers: each gives the
 * new component to own with its bounds, ties parameter controls to the parameter state with a JUCE
 * attachment, and enters knobs in the shared refresh registry. Sections and captions are kept only
 * as lists of areas and texts and painted by the page itself, sections beneath the children and
 * captions above them.
 */
#include "Page.h"

#include "EditorFont.h"
#include "ModKnob.h"
#include "Palette.h"
#include "SourceChip.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    constexpr float sectionCorner = 8.0f;
    constexpr int accentBarWidth = 60;
    constexpr int captionMaxLines = 4;
    constexpr float captionMinHorizontalScale = 0.8f;
}

bool isOnShowingPage (const juce::Component& component)
{
    // Only the nearest enclosing page's own visibility is checked; a component inside no page
    // counts as showing.
    if (auto* page = component.findParentComponentOfClass<Page>())
        return page->isVisible();
    return true;
}

Page::Page (EditorModel& p, RefreshRegistry& r) : processor (p), registry (r) {}

Page::~Page()
{
    // The attachments listen to controls in `owned`: they go first.
    comboAttachments.clear();
    buttonAttachments.clear();
}

void Page::addSection (juce::Rectangle<int> area, const juce::String& title, juce::Colour colour, int titleX)
{
    // Sections are painted in the order they are added, so a later section overlaps an earlier
    // one.
    sections.push_back ({ area, title, colour, titleX });
}

void Page::addCaption (juce::Rectangle<int> area, const juce::String& text, juce::Colour colour, float fontHeight,
                           int justification)
{
    captions.push_back ({ area, text, colour, fontHeight, justification });
}

ModKnob* Page::addKnob (const juce::String& paramId, const juce::String& label, juce::Colour colour,
                            juce::Rectangle<int> bounds)
{
    auto* knob = own (std::make_unique<ModKnob> (processor, paramId, label, colour), bounds);
    // The registry holds raw pointers, which is why OstraEditor::destroyInterface empties it
    // before the pages are deleted.
    registry.knobs.add (knob);
    return knob;
}

juce::ToggleButton* Page::addToggle (const juce::String& paramId, const juce::String& text, juce::Colour tickColour,
                                         juce::Rectangle<int> bounds)
{
    auto* toggle = own (std::make_unique<juce::ToggleButton> (text), bounds);
    // drawToggleButton paints the on state in this colour.
    toggle->setColour (juce::ToggleButton::tickColourId, tickColour);
    buttonAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.getParameterState(), paramId, *toggle));
    return toggle;
}

juce::ComboBox* Page::addChoice (const juce::String& paramId, const juce::StringArray& items, juce::Rectangle<int> bounds)
{
    auto* box = own (std::make_unique<juce::ComboBox>(), bounds);
    // Item ids start at 1 because a ComboBox reserves 0 for no selection. The attachment matches
    // items to the parameter by index, so the list must follow the parameter's order, as choicesOf
    // gives it.
    box->addItemList (items, 1);
    comboAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.getParameterState(), paramId, *box));
    return box;
}

SourceChip* Page::addSourceChip (int sourceIndex, const juce::String& name, juce::Rectangle<int> bounds)
{
    auto* chip = own (std::make_unique<SourceChip> (sourceIndex, name), bounds);
    chip->setTooltip ("Drag " + name + " onto any knob to modulate it");
    chip->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    return chip;
}

juce::StringArray Page::choicesOf (const juce::String& paramId) const
{
    // The result is empty for an unknown id or a parameter that is not a choice, since
    // dynamic_cast of null, or of another parameter type, gives null.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterState().getParameter (paramId)))
        return choice->choices;
    return {};
}

void Page::paint (juce::Graphics& g)
{
    for (const auto& section : sections)
    {
        const auto area = section.area.toFloat();
        const auto base = palette::sectionPanel;

        // A vertical gradient from slightly brighter at the top to darker at the bottom of the
        // section.
        g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.04f), area.getY(), base.darker (0.15f),
                                                           area.getBottom()));
        g.fillRoundedRectangle (area, sectionCorner);

        g.setColour (palette::outline);
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                                juce::jmax (area.getHeight() - 1.0f, 0.0f), sectionCorner, 1.0f);

        // A short bar in the section's colour along the top edge.
        g.setColour (section.colour.withAlpha ((juce::uint8) 0xCC));
        // The bar starts 10 in and is 60 wide, or the section width less 20 when that is narrower:
        // a 50-wide section gets a 30-wide bar.
        g.fillRoundedRectangle (area.getX() + 10.0f, area.getY(), (float) juce::jmin (section.area.getWidth() - 20, accentBarWidth),
                                2.0f, 1.0f);

        if (section.title.isNotEmpty())
        {
            g.setColour (section.colour);
            g.setFont (makeFont (13.0f, juce::Font::bold));
            // The title box starts titleX in from the section's left edge and is 200 wide; a
            // longer title is cut with an ellipsis.
            g.drawText (section.title, juce::Rectangle<float> (area.getX() + (float) section.titleX, area.getY() + 5.0f, 200.0f, 18.0f),
                        juce::Justification::centredLeft, true);
        }
    }
}

void Page::paintOverChildren (juce::Graphics& g)
{
    for (const auto& caption : captions)
    {
        g.setColour (caption.colour);
        g.setFont (makeFont (caption.fontHeight, juce::Font::bold));
        // A caption wraps onto at most 4 lines and may be squeezed to 80% width before its text is
        // cut. Captions are drawn after the children, so they sit on top of the controls.
        g.drawFittedText (caption.text, caption.area, caption.justification, captionMaxLines, captionMinHorizontalScale);
    }
}
}
