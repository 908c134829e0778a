/*
 * Makes a modulation source chip respond to the mouse and draw itself. Hover writes the chip's
 * index into the shared hoveredSource. A left press that travels chipDragThreshold pixels starts
 * one drag, carrying sourceDragDescription and a snapshot of the chip. A left press released
 * sooner calls onClick, and a right press calls onRightClick at once. rightPressed is set on every
 * press and dragging is cleared on every release; together they decide what the release means.
 */
#include "SourceChip.h"

#include "EditorFont.h"
#include "HoveredSource.h"
#include "Palette.h"
#include "SourceDrag.h"
#include "StyleColours.h"

namespace ostra::ui
{
bool isChipDragDistance (float distance)
{
    // Rounds before comparing, so 3.5 pixels already counts as a drag and 3.4 does not.
    return juce::roundToInt (distance) >= chipDragThreshold;
}

SourceChip::SourceChip (int source, const juce::String& chipName) : sourceIndex (source), name (chipName) {}

SourceChip::~SourceChip() = default;

void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    // No repaint: the knobs pick the change up on their next refresh.
    hoveredSource = sourceIndex;
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    // Clears the hover only while it is still this chip's, so a value another chip has since
    // written is kept.
    if (hoveredSource == sourceIndex)
        hoveredSource = 0;
}

void SourceChip::mouseDown (const juce::MouseEvent& e)
{
    rightPressed = e.mods.isRightButtonDown();
    if (rightPressed && onRightClick)
        onRightClick();
}

void SourceChip::mouseDrag (const juce::MouseEvent& e)
{
    // A right press never drags, and once the dragging flag is set, further moves in the same
    // press start no second drag.
    if (rightPressed || dragging || ! isChipDragDistance (e.getDistanceFromDragStart()))
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;

    dragging = true;

    // The image is at least 1 by 1 pixel even when the chip has no size, and the Graphics scope
    // ends before the image goes to the drag.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics g (image);
        paint (g);
    }
    container->startDragging (sourceDragDescription (sourceIndex), this, juce::ScaledImage (image, 1.0), true);
}

void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    if (! rightPressed && ! dragging && ! isChipDragDistance (e.getDistanceFromDragStart()) && onClick)
        onClick();
    // Reset on every release so the next press can drag again.
    dragging = false;
}

void SourceChip::paint (juce::Graphics& g)
{
    const float w = (float) juce::jmax (getWidth() - 2, 0);
    const float h = (float) juce::jmax (getHeight() - 2, 0);
    const juce::Rectangle<float> body (1.0f, 1.0f, w, h);
    const auto c = modSourceColour (sourceIndex);

    g.setColour (active ? c.withAlpha ((juce::uint8) 56) : palette::panel);
    g.fillRoundedRectangle (body, 5.0f);
    if (active)
    {
        g.setColour (c);
        g.drawRoundedRectangle (body, 5.0f, 1.6f);
    }
    else
    {
        g.setColour (c.withAlpha ((juce::uint8) 140));
        g.drawRoundedRectangle (body, 5.0f, 1.0f);
    }

    // The grip: two columns of three dots.
    const float grip = juce::jmin (w, 14.0f);
    g.setColour (c);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            g.fillRect ((grip - 6.0f) / 2.0f + 1.0f + 4.0f * (float) i, (h - 10.0f) / 2.0f + 1.0f + 4.0f * (float) j, 2.0f, 2.0f);

    g.setColour (active ? c : palette::text);
    g.setFont (makeFont (11.5f, juce::Font::bold));
    // The name takes what the grip leaves, from grip + 1 across w - grip - 2, and may squeeze to
    // 70% width before it is cut.
    g.drawFittedText (name, juce::roundToInt (grip + 1.0f), 1, juce::roundToInt (juce::jmax (w - grip - 2.0f, 0.0f)),
                      juce::roundToInt (h), juce::Justification::centred, 1, 0.7f);
}
}
