#include "OstraEditor.h"

#include "Content.h"
#include "EditorKeys.h"
#include "FxPage.h"
#include "LevelReadout.h"
#include "ModPage.h"
#include "Palette.h"
#include "Seams.h"
#include "SettingsFile.h"
#include "SynthPage.h"
#include "TopBar.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{

namespace
{
constexpr int tooltipDelayMs = 600;
const juce::Rectangle<int> pageBounds { 0, 62, 1280, 720 };
const juce::Rectangle<int> clickAwayBounds { 0, 60, 1280, 780 };
const juce::Rectangle<int> arpPanelBounds { 452, 60, 600, 224 };
const juce::Rectangle<int> keyboardBounds { 12, 786, 1256, 50 };
constexpr int lowestKey = 24, highestKey = 108;
// The 50 white keys from C1 to C8 fill the keyboard's 1256 units exactly.
constexpr float keyWidth = 25.12f;

std::unique_ptr<juce::MidiKeyboardComponent> makeKeyboard (juce::MidiKeyboardState& state)
{
    using Keys = juce::MidiKeyboardComponent;
    auto keyboard = std::make_unique<Keys> (state, Keys::horizontalKeyboard);
    keyboard->setColour (Keys::whiteNoteColourId, palette::keyWhite);
    keyboard->setColour (Keys::blackNoteColourId, palette::keyBlack);
    keyboard->setColour (Keys::keySeparatorLineColourId, palette::faint);
    keyboard->setColour (Keys::keyDownOverlayColourId, palette::accent2);
    keyboard->setColour (Keys::mouseOverKeyOverlayColourId, palette::accent.withAlpha ((juce::uint8) 102));
    keyboard->setColour (Keys::shadowColourId, juce::Colours::transparentBlack);
    keyboard->setColour (Keys::textLabelColourId, palette::keyBlack);
    keyboard->setAvailableRange (lowestKey, highestKey);
    keyboard->setOctaveForMiddleC (4);
    keyboard->setKeyWidth (keyWidth);
    return keyboard;
}

// Typing must never reach a control below the canvas (the keyboard would play, a box
// would change): the editor keeps the focus for the arrow keys and Escape.
void refuseKeyboardFocus (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        refuseKeyboardFocus (*child);
    }
}
}

OstraEditor::OstraEditor (EditorModel& p) : juce::AudioProcessorEditor (p.getAudioProcessor()), processor (p)
{
    setColourStyle (readColourStyleSetting());
    applyPaletteToLookAndFeel (lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    setWantsKeyboardFocus (true);
    lookAndFeel.menuClosing.onClosed = [editor = juce::Component::SafePointer<OstraEditor> (this)]
    {
        if (editor != nullptr)
            editor->takeKeyboardFocusBack();
    };

    buildInterface();

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) canvasWidth / (double) canvasHeight);
    setSize (defaultWidth, defaultHeight);

    startTimer (timerIntervalMs);
}

OstraEditor::~OstraEditor()
{
    // An open dialog must not outlive the window: its buttons would call into a freed
    // editor or page, and it draws with the editor's look-and-feel.
    openDialog.close();
    closeNoticesDrawnWith (lookAndFeel);
    // JUCE can only close every open menu of this module at once; a menu is modal, so
    // the one open is almost always this window's own.
    if (presetMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
    packChooser.reset();
    stopTimer();
    destroyInterface();
    setLookAndFeel (nullptr);
}

void OstraEditor::buildInterface()
{
    canvas = std::make_unique<Content>();
    addAndMakeVisible (*canvas);
    canvas->setBounds (0, 0, canvasWidth, canvasHeight);

    pages.add (new SynthPage (processor, registry, openDialog));
    pages.add (new ModPage (processor, registry));
    pages.add (new FxPage (processor, registry));
    for (auto* page : pages)
    {
        canvas->addChildComponent (page);
        page->setBounds (pageBounds);
    }

    juce::Component::SafePointer<OstraEditor> safeThis (this);
    TopBar::Actions actions;
    actions.showPage = [this] (int page) { showPage (page); };
    actions.stepPreset = [this] (int delta) { stepPreset (delta); };
    actions.showPresetMenu = [this] { showPresetMenu(); };
    actions.showSaveDialog = [this] { showSavePresetDialog(); };
    actions.toggleArpPanel = [this] { setArpPanelVisible (! isArpPanelVisible()); };
    // The change rebuilds the box itself, so it runs after the box's own call returns,
    // and only while the window is still there.
    actions.changeColourStyle = [safeThis] (int style)
    {
        juce::MessageManager::callAsync ([safeThis, style]
                                         {
                                             if (auto* editor = safeThis.getComponent())
                                                 editor->changeColourStyle (style);
                                         });
    };
    topBar = std::make_unique<TopBar> (processor, *canvas, std::move (actions));

    canvas->paintOver = [this] (juce::Graphics& g) { paintLevelReadout (g, shownLevel, processor.getActiveVoiceCount()); };

    keyboard = makeKeyboard (processor.getKeyboardState());
    canvas->addAndMakeVisible (*keyboard);
    keyboard->setBounds (keyboardBounds);

    clickAway = std::make_unique<ClickAway>();
    clickAway->onClick = [this] { setArpPanelVisible (false); };
    canvas->addChildComponent (*clickAway);
    clickAway->setBounds (clickAwayBounds);

    arpPanel = std::make_unique<ArpPanel> (processor, registry);
    arpPanel->onClose = [this] { setArpPanelVisible (false); };
    canvas->addChildComponent (*arpPanel);
    arpPanel->setBounds (arpPanelBounds);

    // JUCE tells no component of its look-and-feel when it joins a parent: without
    // this, stock parts made before (a slider's text box) keep JUCE's colours. Boxes
    // and sliders make their inner labels anew here, so this comes before the focus.
    canvas->sendLookAndFeelChange();

    refuseKeyboardFocus (*canvas);
    canvas->addMouseListener (this, true);

    showPage (currentPage);
    resized();
}

void OstraEditor::destroyInterface()
{
    // The lists point into the pages: empty them first.
    registry.knobs.clearQuick();
    registry.knobs.minimiseStorageOverheads();
    registry.refreshers.clearQuick();
    registry.refreshers.minimiseStorageOverheads();
    topBar.reset();
    arpPanel.reset();
    clickAway.reset();
    keyboard.reset();
    pages.clear();
    canvas.reset();
}

void OstraEditor::showPage (int page)
{
    currentPage = page;
    if (topBar == nullptr)
        return;

    for (int i = 0; i < TopBar::numPages; ++i)
    {
        const bool shown = i == page;
        pages[i]->setVisible (shown);
        auto& tab = topBar->tabs[(size_t) i];
        tab.setToggleState (shown, juce::dontSendNotification);
        tab.setColour (juce::TextButton::textColourOffId, shown ? palette::accent : palette::textDim);
    }
}

void OstraEditor::setArpPanelVisible (bool show)
{
    if (topBar == nullptr)
        return;

    clickAway->setVisible (show);
    arpPanel->setVisible (show);
    if (show)
    {
        clickAway->toFront (false);
        arpPanel->toFront (false);
    }
    topBar->arpDropButton.open = show;
    topBar->arpDropButton.repaint();
}

bool OstraEditor::isArpPanelVisible() const
{
    return topBar != nullptr && arpPanel->isVisible();
}

void OstraEditor::changeColourStyle (int style)
{
    const bool arpPanelWasShowing = isArpPanelVisible();
    writeColourStyleSetting (style);
    setColourStyle (style);
    applyPaletteToLookAndFeel (lookAndFeel);

    destroyInterface();
    buildInterface();

    setArpPanelVisible (arpPanelWasShowing);
    repaint();
}

float OstraEditor::canvasScale() const
{
    return canvas != nullptr ? canvas->getTransform().mat00 : 0.0f;
}

void OstraEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void OstraEditor::resized()
{
    // Before the window has a size there is nothing to scale to, and a scale of 0
    // would be a singular transform.
    if (canvas == nullptr || getWidth() <= 0)
        return;

    const float scale = (float) getWidth() / (float) canvasWidth;
    canvas->setTransform (juce::AffineTransform::scale (scale));
}

bool OstraEditor::keyPressed (const juce::KeyPress& key)
{
    switch (editorKeyAction (key, isArpPanelVisible()))
    {
        case EditorKeyAction::nextPreset:     stepPreset (1);  return true;
        case EditorKeyAction::previousPreset: stepPreset (-1); return true;
        case EditorKeyAction::closeArpPanel:  setArpPanelVisible (false); return true;
        case EditorKeyAction::none:           break;
    }
    return false;
}

void OstraEditor::mouseDown (const juce::MouseEvent&)
{
    takeKeyboardFocusBack();
}

void OstraEditor::takeKeyboardFocusBack()
{
    // Not while a text field of the editor is being typed into, nor while a dialog or
    // another menu (one opened from the menu that closed) has the keyboard.
    if (! isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && ! isParentOf (focused))
        grabKeyboardFocus();
}
} // namespace ostra::ui
