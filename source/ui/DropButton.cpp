/*
 * Paints the arp toggle: a rounded body inset one unit from the bounds and a triangle, with `open`
 * choosing both the accent colours and the arrow's direction.
 */
#include "DropButton.h"

#include "Palette.h"

namespace ostra::ui
{
DropButton::DropButton() : juce::Button ("Arp settings")
{
    setTooltip ("Arp settings");
}

DropButton::~DropButton() = default;

void DropButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // jmax keeps the body's size from going negative when the bounds are under two units.
    const float w = juce::jmax (0.0f, (float) getWidth() - 2.0f), h = juce::jmax (0.0f, (float) getHeight() - 2.0f);
    const juce::Rectangle<float> body (1.0f, 1.0f, w, h);

    g.setColour (down || open ? palette::outline : highlighted ? palette::control.brighter (0.1f) : palette::control);
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (open ? palette::accent : palette::outline);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    const float cx = w / 2.0f + 1.0f, cy = h / 2.0f + 1.0f;
    juce::Path arrow;
    // When open, the apex at cy - 3 sits above the base at cy + 2, so the arrow points up; the
    // closed arrow mirrors it.
    if (open)
        arrow.addTriangle (cx - 4.0f, cy + 2.0f, cx + 4.0f, cy + 2.0f, cx, cy - 3.0f);
    else
        arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (open ? palette::accent : palette::text);
    g.fillPath (arrow);
}
}
