/*
 * Builds the editor's top strip, the on-screen keyboard and the arpeggiator panel as children of
 * the canvas, at fixed coordinates. `buildTopBar` places the page tabs, the preset controls with
 * the bank label above them, the arp and quality switches bound to their parameters, the colour
 * style box and the master knob. It wires each control's callback to an editor method. It
 * dereferences `topBar` and `canvas`, so both must exist before it runs. The level readout is not
 * a child component: it is drawn over the canvas through `paintOver`.
 */
#include "OstraEditor.h"

#include "Content.h"
#include "EditorFont.h"
#include "LevelReadout.h"
#include "Palette.h"
#include "TopBar.h"
#include "processor/OstraProcessor.h"

using namespace ostra::ui;

namespace
{
// Spans the canvas from y 60 to 840, the keyboard strip included, so a click anywhere below the
// top bar while the arp panel is open reaches the click-away and closes the panel.
const juce::Rectangle<int> clickAwayBounds { 0, 60, 1280, 780 };
const juce::Rectangle<int> arpPanelBounds { 452, 60, 600, 224 };
const juce::Rectangle<int> keyboardBounds { 12, 786, 1256, 50 };
// MIDI notes 24 to 108; with middle C placed in octave 4 by makeKeyboard, these are labelled C1
// and C8.
constexpr int lowestKey = 24, highestKey = 108;
// The 50 white keys from C1 to C8 fill the keyboard's 1256 units exactly.
constexpr float keyWidth = 25.12f;

// Adds the child before setting its bounds; the order does not change the result.
void addVisible (juce::Component& parent, juce::Component& child, juce::Rectangle<int> bounds)
{
    parent.addAndMakeVisible (child);
    child.setBounds (bounds);
}

// A switch of the top bar in the accent colour, bound to its parameter.
std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
    addSwitch (juce::Component& parent, juce::ToggleButton& toggle, const juce::String& paramId,
               const juce::String& tooltip, juce::Rectangle<int> bounds, juce::AudioProcessorValueTreeState& parameters)
{
    toggle.setColour (juce::ToggleButton::tickColourId, palette::accent);
    toggle.setTooltip (tooltip);
    addVisible (parent, toggle, bounds);
    // The returned attachment keeps the toggle and the parameter in step for as long as the caller
    // holds it.
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, paramId, toggle);
}

std::unique_ptr<juce::MidiKeyboardComponent> makeKeyboard (juce::MidiKeyboardState& state)
{
    using Keys = juce::MidiKeyboardComponent;
    auto keyboard = std::make_unique<Keys> (state, Keys::horizontalKeyboard);
    keyboard->setColour (Keys::whiteNoteColourId, palette::keyWhite);
    keyboard->setColour (Keys::blackNoteColourId, palette::keyBlack);
    keyboard->setColour (Keys::keySeparatorLineColourId, palette::faint);
    keyboard->setColour (Keys::keyDownOverlayColourId, palette::accent2);
    // An alpha of 102 out of 255 gives the hover overlay 40 % opacity.
    keyboard->setColour (Keys::mouseOverKeyOverlayColourId, palette::accent.withAlpha ((juce::uint8) 102));
    // A fully transparent shadow colour switches off the keyboard's drop shadow.
    keyboard->setColour (Keys::shadowColourId, juce::Colours::transparentBlack);
    keyboard->setColour (Keys::textLabelColourId, palette::keyBlack);
    keyboard->setAvailableRange (lowestKey, highestKey);
    keyboard->setOctaveForMiddleC (4);
    keyboard->setKeyWidth (keyWidth);
    return keyboard;
}
}

void OstraEditor::buildTopBar()
{
    auto& bar = *topBar;
    auto& content = *canvas;

    // The index into this array is also the page number that the tab's click passes to showPage.
    const char* tabTexts[TopBar::numPages] { "SYNTH", "MOD", "FX" };
    for (int i = 0; i < TopBar::numPages; ++i)
    {
        auto& tab = bar.tabs[(size_t) i];
        tab.setButtonText (tabTexts[i]);
        tab.onClick = [this, i] { showPage (i); };
        // Each tab is 78 wide on an 84-unit step from x 250, so tab 0 sits at 250, tab 1 at 334
        // and tab 2 at 418.
        addVisible (content, tab, { 250 + 84 * i, 15, 78, 28 });
    }

    bar.prevButton.onClick = [this] { stepPreset (-1); };
    bar.nextButton.onClick = [this] { stepPreset (1); };
    bar.nameButton.onClick = [this] { showPresetMenu(); };
    bar.saveButton.onClick = [this] { showSavePresetDialog(); };
    bar.nameButton.setColour (juce::TextButton::textColourOffId, palette::fieldText);
    bar.nameButton.setTooltip ("Presets. The up and down arrow keys step through them too.");

    bar.bankLabel.setFont (makeFont (8.5f, juce::Font::bold));
    bar.bankLabel.setColour (juce::Label::textColourId, palette::textDim);
    bar.bankLabel.setJustificationType (juce::Justification::centredLeft);
    bar.bankLabel.setBorderSize ({ 0, 2, 0, 0 });
    // The bank label ignores the mouse, so it never takes a click from the preset controls.
    bar.bankLabel.setInterceptsMouseClicks (false, false);

    addVisible (content, bar.prevButton, { 516, 15, 28, 28 });
    addVisible (content, bar.nameButton, { 548, 15, 222, 28 });
    addVisible (content, bar.nextButton, { 774, 15, 28, 28 });
    addVisible (content, bar.saveButton, { 806, 15, 52, 28 });
    addVisible (content, bar.bankLabel, { 548, 2, 222, 12 });

    bar.arpOnAttachment = addSwitch (content, bar.arpToggle, "arp_on", "Arpeggiator on/off. The arrow next to it opens the settings.",
                                     { 872, 17, 56, 24 }, processor.parameters);

    // The arrow button flips the panel's visibility; the click-away and the panel's own close
    // action can only hide it.
    bar.arpDropButton.onClick = [this] { setArpPanelVisible (! isArpPanelVisible()); };
    addVisible (content, bar.arpDropButton, { 930, 17, 24, 24 });

    bar.qualityAttachment = addSwitch (content, bar.hqToggle, "quality",
                                       "High quality: runs the oscillators at twice the sample rate for cleaner FM",
                                       { 966, 17, 46, 24 }, processor.parameters);

    bar.styleBox.addItemList (colourStyleNames(), 1);
    bar.styleBox.setSelectedItemIndex (colourStyle, juce::dontSendNotification);
    bar.styleBox.setTooltip ("Colour style. Applies to every Quarn on this computer.");
    // The change rebuilds the box itself, so it runs after the box's own call returns,
    // and only while the window is still there.
    bar.styleBox.onChange = [this]
    {
        // SafePointer reads as null once the editor is deleted, so a style change still queued
        // after the window closes does nothing.
        juce::Component::SafePointer<OstraEditor> safeThis (this);
        // The index is read now and captured by value, because the box is rebuilt before the
        // queued call runs.
        const int style = topBar->styleBox.getSelectedItemIndex();
        juce::MessageManager::callAsync ([safeThis, style]
                                         {
                                             if (auto* editor = safeThis.getComponent())
                                                 editor->changeColourStyle (style);
                                         });
    };
    addVisible (content, bar.styleBox, { 1024, 17, 92, 24 });

    bar.masterKnob = std::make_unique<ModKnob> (processor, "master", juce::String(), palette::text);
    addVisible (content, *bar.masterKnob, { 1146, 5, 48, 48 });

    // Draws the readout on top of the canvas's children. The level is the one last stored by
    // refreshReadout, while the voice count is read live from the engine with a relaxed atomic
    // load.
    content.paintOver = [this] (juce::Graphics& g)
    {
        paintLevelReadout (g, shownLevel, processor.engine.activeVoiceCount.load (std::memory_order_relaxed));
    };

    // The keyboard shares the processor's keyboard state, so clicked keys reach the processor and
    // its held notes light up here.
    bar.keyboard = makeKeyboard (processor.keyboardState);
    addVisible (content, *bar.keyboard, keyboardBounds);

    bar.clickAway = std::make_unique<ClickAway>();
    bar.clickAway->onClick = [this] { setArpPanelVisible (false); };
    // addChildComponent adds it hidden, unlike addVisible; it stays hidden until
    // setArpPanelVisible shows it.
    content.addChildComponent (*bar.clickAway);
    bar.clickAway->setBounds (clickAwayBounds);

    // The panel is added after the click-away, so it sits above it and clicks inside the panel
    // never reach the click-away.
    bar.arpPanel = std::make_unique<ArpPanel> (processor, registry);
    bar.arpPanel->onClose = [this] { setArpPanelVisible (false); };
    content.addChildComponent (*bar.arpPanel);
    bar.arpPanel->setBounds (arpPanelBounds);
}
