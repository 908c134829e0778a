/*
 * The editor's rotary control and the dial inside it. KnobSlider sees every mouse event first: a
 * right press opens the knob's menu through showMenu, an Alt press on a routed knob starts editing
 * the amount of its last route (bracketed by a begin/end change gesture on that slot's amount
 * parameter), and everything else goes on to juce::Slider. ModKnob binds the dial to its parameter
 * through an attachment. refresh re-reads the routes, their signature, the live value and the
 * hover match, and keeps them in fields that paintOverChildren draws as rings, a dot and
 * highlights. Menu answers come back later through handleKnobMenuResult, and dropped source chips
 * fill the first free slot.
 */
#include "ModKnob.h"

#include "EditorFont.h"
#include "HoveredSource.h"
#include "KnobMenu.h"
#include "ModSlots.h"
#include "OstraLook.h"
#include "Palette.h"
#include "Seams.h"
#include "SliderAttachment.h"
#include "SourceDrag.h"
#include "StyleColours.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterList.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    // A 270-degree sweep from 7:30 to 4:30, clockwise from 12 o'clock.
    constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi;
    constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;
    constexpr int labelStripHeight = 13;
    constexpr int hoverPopupTimeoutMs = 1200;
    // How far an Alt-drag moves a route's amount per pixel: a full sweep from -1 to
    // +1 takes about 333 pixels.
    constexpr float amountPerPixel = 0.006f;
    constexpr float newRouteAmount = 0.5f;

    // The angle runs clockwise from 12 o'clock: 0 gives the point straight above the centre, pi/2
    // the point to its right.
    juce::Point<float> pointOnDial (juce::Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    // Returns null when the slot names no parameter, so every caller tests the pointer before
    // starting or ending a gesture.
    juce::RangedAudioParameter* amountParameter (EditorModel& processor, int slot)
    {
        return processor.getParameterState().getParameter (modSlotParamId (slot, "amt"));
    }
}

//==============================================================================
ModKnob::KnobSlider::KnobSlider (ModKnob& ownerKnob) : owner (ownerKnob) {}

ModKnob::KnobSlider::~KnobSlider()
{
    // The window can close in the middle of an Alt-drag; the host must still see the
    // gesture end.
    endAmountDrag();
}

void ModKnob::KnobSlider::mouseEnter (const juce::MouseEvent& e)
{
    // Only a knob that stands for a source (hoverSource > 0) publishes it on entry, so that knobs
    // routed from that source light up on their next refresh.
    if (owner.hoverSource > 0)
        hoveredSource = owner.hoverSource;
    juce::Slider::mouseEnter (e);
}

void ModKnob::KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    // Clears only while the shared value is still this knob's source, so leaving does not wipe a
    // source another knob set in the meantime.
    if (owner.hoverSource > 0 && owner.hoverSource == hoveredSource)
        hoveredSource = 0;
    juce::Slider::mouseExit (e);
}

void ModKnob::KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        owner.showMenu();
        return;
    }

    // With no routes, an Alt press falls through to the ordinary value drag.
    if (e.mods.isAltDown() && ! owner.routes.isEmpty())
    {
        // Edits the knob's newest route (its highest slot).
        amountDragActive = true;
        amountDragSlot = owner.routes.getLast();
        // Every drag event offsets from this starting amount, not from the previous event, so the
        // steps never accumulate rounding.
        amountDragStart = owner.processor.getModAmount (amountDragSlot);
        if (auto* param = amountParameter (owner.processor, amountDragSlot))
            param->beginChangeGesture();
        return;
    }

    juce::Slider::mouseDown (e);
}

void ModKnob::KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (amountDragActive)
    {
        // dy is measured from the drag start and grows downward, so dragging up raises the amount:
        // from 0.5, 100 px up gives 0.5 + 0.6 = 1.1, which setRouteAmount clamps to 1.
        const int dy = e.getDistanceFromDragStartY();
        owner.setRouteAmount (amountDragSlot, amountDragStart - (float) dy * amountPerPixel);
        // Refreshes at once so the rings follow the drag.
        owner.refresh();
        return;
    }

    // A right press opened the menu instead of starting a slider drag, so its drags and release
    // are kept from the slider.
    if (! e.mods.isRightButtonDown())
        juce::Slider::mouseDrag (e);
}

void ModKnob::KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (amountDragActive)
    {
        endAmountDrag();
        return;
    }

    if (! e.mods.isRightButtonDown())
        juce::Slider::mouseUp (e);
}

void ModKnob::KnobSlider::endAmountDrag()
{
    // The guard makes the call harmless when repeated: mouseUp and the destructor both call it,
    // and the gesture ends only once.
    if (! amountDragActive)
        return;

    amountDragActive = false;
    if (auto* param = amountParameter (owner.processor, amountDragSlot))
        param->endChangeGesture();
}

//==============================================================================
ModKnob::ModKnob (EditorModel& p, const juce::String& id, const juce::String& labelText, juce::Colour colour)
    : processor (p),
      paramId (id),
      label (labelText),
      slider (*this),
      destination (modDestinationIndex (id)),
      modulatable (destination > 0)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setPopupDisplayEnabled (true, true, nullptr, hoverPopupTimeoutMs);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);

    if (auto* param = processor.getParameterState().getParameter (paramId))
    {
        const auto& range = param->getNormalisableRange();
        // A range that spans both signs (such as -1..1, unlike 0..1) flags the slider with
        // bipolarProperty.
        if (range.start < 0.0f && range.end > 0.0f)
            slider.getProperties().set (bipolarProperty, true);
    }

    addAndMakeVisible (slider);
    attachment = attachSlider (processor.getParameterState(), paramId, slider);

    if (modulatable)
        slider.setTooltip (label + ": drag a source here to modulate. Alt-drag sets the amount, right-click for options.");
}

ModKnob::~ModKnob()
{
    // JUCE can only close every open menu of this module at once; a menu is modal, so
    // the one open is almost always this knob's own.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
    // Detaches from the parameter before the slider and the rest of the knob are destroyed.
    attachment.reset();
}

void ModKnob::resized()
{
    auto area = getLocalBounds();
    // The label strip is reserved only when there is a label; paint draws nothing without one.
    if (label.isNotEmpty())
        area.removeFromBottom (labelStripHeight);
    slider.setBounds (area);
}

void ModKnob::paint (juce::Graphics& g)
{
    if (label.isEmpty())
        return;

    // jmin keeps the strip inside a knob that is shorter than the strip.
    const int strip = juce::jmin (getHeight(), labelStripHeight);
    g.setColour (palette::textDim);
    g.setFont (makeFont (10.5f, juce::Font::bold));
    g.drawText (label, 0, getHeight() - strip, getWidth(), strip, juce::Justification::centred, false);
}

void ModKnob::paintOverChildren (juce::Graphics& g)
{
    const auto dial = slider.getBounds().toFloat();
    const auto centre = dial.getCentre();
    // Half the smaller side of the dial less 8 px, never negative: a 60 x 50 dial gives min(52,
    // 42) / 2 = 21.
    const float r = juce::jmin (juce::jmax (0.0f, dial.getWidth() - 8.0f), juce::jmax (0.0f, dial.getHeight() - 8.0f)) / 2.0f;
    const auto rotary = slider.getRotaryParameters();
    const float start = rotary.startAngleRadians, sweep = rotary.endAngleRadians - rotary.startAngleRadians;
    // The knob's own position as a 0..1 proportion of the sweep, the scale the route amounts are
    // added on.
    const float position = (float) slider.valueToProportionOfLength (slider.getValue());

    // One ring per route, each 3 px further out, from the knob's own position to
    // where the route pushes it.
    for (int k = 0; k < routes.size(); ++k)
    {
        const int slot = routes.getUnchecked (k);
        // The amount is added in that 0..1 proportion and the sum is clamped: at position 0.8 an
        // amount of 0.5 gives 1.0, a ring from 0.8 to 1.0 of the sweep. An amount of 0, or one
        // clamped at the end the knob already sits at, leaves no arc and is skipped.
        const float pushed = juce::jlimit (0.0f, 1.0f, position + processor.getModAmount (slot));
        if (pushed == position)
            continue;

        // The first ring sits 2.5 px outside the dial radius.
        const float radius = r + 2.5f + 3.0f * (float) k;
        juce::Path ring;
        ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start + sweep * juce::jmin (pushed, position),
                            start + sweep * juce::jmax (pushed, position), true);
        g.setColour (modSourceColour (processor.getModSource (slot)));
        g.strokePath (ring, { 2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }

    // Where the engine's modulation has the destination right now.
    if (! routes.isEmpty() && displayValue >= 0.0f)
    {
        const auto dot = pointOnDial (centre, r - 2.0f, start + sweep * displayValue);
        g.setColour (palette::text);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (dot));
    }

    if (hoverMatch)
    {
        const auto c = modSourceColour (hoveredSource);
        const auto disc = juce::Rectangle<float> (2.0f * (r + 4.0f), 2.0f * (r + 4.0f)).withCentre (centre);
        g.setColour (c.withAlpha ((juce::uint8) 46));
        g.fillEllipse (disc);
        g.setColour (c);
        g.drawEllipse (disc, 1.5f);
    }

    if (dropHighlight)
    {
        g.setColour (palette::accent);
        g.drawEllipse (juce::Rectangle<float> (2.0f * (r + 3.0f), 2.0f * (r + 3.0f)).withCentre (centre), 2.0f);
    }
}

bool ModKnob::refresh()
{
    if (! modulatable)
        return false;

    auto newRoutes = routeSlotsFor (processor, destination);
    const float signature = routeSignatureOf (processor, newRoutes);
    // -1 marks no routes, the value paintOverChildren tests before drawing the dot.
    const float value = newRoutes.isEmpty() ? -1.0f : processor.getDisplayValue (destination);
    const bool match = hoveredSource > 0 && anySlotHasSource (processor, newRoutes, hoveredSource);

    // The tolerances ignore float jitter between reads: a change of at most 0.0001 in the
    // signature or 0.002 in the live value does not repaint.
    if (newRoutes == routes && std::abs (signature - routeSignature) <= 0.0001f
        && std::abs (value - displayValue) <= 0.002f && match == hoverMatch)
        return false;

    routes = std::move (newRoutes);
    routeSignature = signature;
    displayValue = value;
    hoverMatch = match;
    repaint();
    return true;
}

void ModKnob::setRouteAmount (int slot, float amount)
{
    // An unknown slot names no parameter and is ignored there.
    processor.setParameterPlain (modSlotParamId (slot, "amt"), juce::jlimit (-1.0f, 1.0f, amount));
}

KnobMenuContent knobMenuContent (const ModKnob& knob)
{
    KnobMenuContent content;
    // With no label the menu header falls back to the parameter id.
    content.header = knob.label.isNotEmpty() ? knob.label : knob.paramId;
    content.modulatable = knob.modulatable;
    for (int slot : knob.routes)
        content.routes.push_back ({ knob.processor.getModSource (slot), knob.processor.getModAmount (slot) });
    return content;
}

void handleKnobMenuResult (ModKnob* knob, int result, const juce::Array<int>& routes)
{
    using Kind = KnobMenuAnswer::Kind;
    // The result is decoded against the route list copied when the menu opened, so the slot it
    // names is the one the user saw.
    const auto answer = readKnobMenuResult (result, routes);
    // A null knob means it was deleted while its menu was open.
    if (knob == nullptr || answer.kind == Kind::nothing)
        return;

    switch (answer.kind)
    {
        case Kind::resetToDefault:
            // Returns without refresh: only the knob's own value changes, and the attachment moves
            // the dial.
            if (auto* param = knob->processor.getParameterState().getParameter (knob->paramId))
                param->setValueNotifyingHost (param->getDefaultValue());
            return;
        case Kind::invertRoute:    knob->setRouteAmount (answer.slot, -knob->processor.getModAmount (answer.slot)); break;
        // Source 0 and destination 0 with amount 0 empty the slot.
        case Kind::removeRoute:    knob->processor.setModSlot (answer.slot, 0, 0, 0.0f); break;
        case Kind::setRouteAmount: knob->setRouteAmount (answer.slot, answer.amount); break;
        case Kind::nothing:        return;
    }
    knob->refresh();
}

void ModKnob::showMenu()
{
    auto menu = buildKnobMenu (knobMenuContent (*this));
    // JUCE's menus do not take the look-and-feel of the component they belong to.
    menu.setLookAndFeel (&getLookAndFeel());

    // The SafePointer lets the callback tell whether the knob outlived its menu; menuOpen is
    // cleared first so a later destructor does not dismiss menus that belong to others.
    juce::Component::SafePointer<ModKnob> safeThis (this);
    menuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis, copiedRoutes = routes] (int result)
                        {
                            if (auto* knob = safeThis.getComponent())
                                knob->menuOpen = false;
                            handleKnobMenuResult (safeThis.getComponent(), result, copiedRoutes);
                        });
}

bool ModKnob::isInterestedInDragSource (const SourceDetails& details)
{
    // Only destinations accept drags, and only descriptions that name a source above 0.
    return modulatable && sourceFromDragDescription (details.description) > 0;
}

void ModKnob::itemDragEnter (const SourceDetails&)
{
    dropHighlight = true;
    repaint();
}

void ModKnob::itemDragExit (const SourceDetails&)
{
    dropHighlight = false;
    repaint();
}

void ModKnob::itemDropped (const SourceDetails& details)
{
    dropHighlight = false;

    const int source = sourceFromDragDescription (details.description);
    // A drop of a source that already reaches this destination adds nothing; only the refresh
    // below runs.
    if (modulatable && source > 0 && slotWithRoute (processor, source, destination) < 0)
    {
        // firstFreeModSlot returns a negative slot when all sixteen are taken, and the user is
        // told instead.
        const int slot = firstFreeModSlot (processor);
        if (slot >= 0)
            processor.setModSlot (slot, source, destination, newRouteAmount);
        else
            notifyUser ({ juce::MessageBoxIconType::InfoIcon, "Modulation",
                          "All 16 modulation slots are in use. Clear one on the MOD page." },
                        this);
    }

    // Reads the new route at once and clears the drop highlight from the screen.
    refresh();
    repaint();
}
}
