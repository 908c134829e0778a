#include "OstraEditor.h"

#include "Content.h"
#include "EditorKeys.h"
#include "FxPage.h"
#include "ModPage.h"
#include "Palette.h"
#include "Seams.h"
#include "SettingsFile.h"
#include "SynthPage.h"
#include "TopBar.h"
#include "processor/OstraProcessor.h"

using namespace ostra::ui;

namespace
{
constexpr int tooltipDelayMs = 600;
const juce::Rectangle<int> pageBounds { 0, 62, 1280, 720 };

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

OstraEditor::OstraEditor (OstraProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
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

    topBar = std::make_unique<TopBar>();
    auto& bar = *topBar;

    bar.pages.add (new SynthPage (processor, registry, *this));
    bar.pages.add (new ModPage (processor, registry));
    bar.pages.add (new FxPage (processor, registry));
    for (auto* page : bar.pages)
    {
        canvas->addChildComponent (page);
        page->setBounds (pageBounds);
    }

    buildTopBar();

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
        topBar->pages[i]->setVisible (shown);
        auto& tab = topBar->tabs[(size_t) i];
        tab.setToggleState (shown, juce::dontSendNotification);
        tab.setColour (juce::TextButton::textColourOffId, shown ? palette::accent : palette::textDim);
    }
}

void OstraEditor::setArpPanelVisible (bool show)
{
    if (topBar == nullptr)
        return;

    topBar->clickAway->setVisible (show);
    topBar->arpPanel->setVisible (show);
    if (show)
    {
        topBar->clickAway->toFront (false);
        topBar->arpPanel->toFront (false);
    }
    topBar->arpDropButton.open = show;
    topBar->arpDropButton.repaint();
}

bool OstraEditor::isArpPanelVisible() const
{
    return topBar != nullptr && topBar->arpPanel->isVisible();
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
