#pragma once

#include "DialogSlot.h"
#include "OstraLook.h"
#include "RefreshRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class OstraProcessor;

namespace ostra::ui
{
class Content;
struct TopBar;
}

// The plug-in window. It lays everything out on a fixed canvas of 1280 x 840 units
// and scales that canvas to the window, keeps the knobs, views, preset name, bank and
// level readout current on a 33 ms timer, and rebuilds its whole interface when the
// colour style changes. Everything runs on the message thread; callbacks that can
// outlive the window hold a SafePointer to it.
class OstraEditor : public juce::AudioProcessorEditor, public juce::DragAndDropContainer, public juce::Timer
{
public:
    static constexpr int canvasWidth = 1280, canvasHeight = 840;
    static constexpr int defaultWidth = 1152, defaultHeight = 756; // 0.9 of the canvas
    static constexpr int minWidth = 768, minHeight = 504, maxWidth = 2048, maxHeight = 1344;
    static constexpr int timerIntervalMs = 33;

    explicit OstraEditor (OstraProcessor& processor);
    ~OstraEditor() override;

    // Make and delete everything on the canvas.
    void buildInterface();
    void destroyInterface();

    // 0 Synth, 1 Mod, 2 Fx; any other index hides every page.
    void showPage (int page);
    void setArpPanelVisible (bool show);
    bool isArpPanelVisible() const;

    // Stores the style in the settings file, applies its palette and rebuilds; the
    // shown page and the pop-over carry over.
    void changeColourStyle (int style);

    // The preset operations the top bar and the arrow keys reach. They do nothing
    // until the preset menu and its dialogs are built.
    void stepPreset (int delta);
    void showPresetMenu();
    void showSavePresetDialog();

    // The scale of the canvas in the window: window width / 1280.
    float canvasScale() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    // Hides the base class's reference of the same name, which is the same object.
    OstraProcessor& processor;
    ostra::ui::OstraLook lookAndFeel;
    // The dialog the editor has open (a macro's name), in the editor's look. Declared
    // after the look-and-feel so it goes first, though the destructor closes it before
    // anything else anyway.
    ostra::ui::DialogSlot openDialog { lookAndFeel };
    RefreshRegistry registry;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int currentPage = 0;  // survives a rebuild
    float shownLevel = 0.0f;
    int shownVoices = -1;
    std::unique_ptr<ostra::ui::TopBar> topBar;
    std::unique_ptr<ostra::ui::Content> canvas;

private:
    void buildTopBar();
    void refreshReadout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstraEditor)
};
