#pragma once

#include "ArpPanel.h"
#include "ClickAway.h"
#include "DialogSlot.h"
#include "OstraLook.h"
#include "Page.h"
#include "RefreshRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <memory>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
class Content;
class TopBar;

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

    explicit OstraEditor (EditorModel& processor);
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

    // Loads the previous (-1) or next (+1) preset of the selected bank; a preset that
    // does not load is passed over, at most once round the bank.
    void stepPreset (int delta);

    // The preset menu on the preset name: factory, packs and user presets. Its answer
    // goes to handlePresetMenuResult with the user list as it was when the menu opened.
    void showPresetMenu();
    void handlePresetMenuResult (int id, const juce::Array<juce::File>& userPresets);

    // The dialogs hand what was typed to the function below them, which the tests
    // call directly. Blank names do nothing; failures reach the notifier.
    void showSavePresetDialog();
    void saveUserPreset (const juce::String& typedName);
    void showMakePackDialog();
    void makePackFromDialog (const juce::String& typedName, const juce::String& typedAuthor,
                             const juce::String& typedDescription);

    // The pack-install chooser hands the chosen file to showPackInstallResult.
    void chooseAndInstallPack();
    void showPackInstallResult (const juce::File& chosen);

    // Lists the installed packs again and keeps the selected pack selected, wherever
    // the new list puts it; a pack that is gone leaves the factory bank selected.
    void rescanPacks();

    // The scale of the canvas in the window: window width / 1280.
    float canvasScale() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Brings the arrow keys and Escape back to the editor, as a click does: after a
    // click anywhere, and after any menu or combo box of the editor closes.
    void takeKeyboardFocusBack();
    void timerCallback() override;

    // The instrument as the editor sees it; hides the base class's reference of the
    // same name, which is the same object.
    EditorModel& processor;
    OstraLook lookAndFeel;
    // The dialog the editor has open (a macro's name, save, make a pack), in the
    // editor's look. Declared
    // after the look-and-feel so it goes first, though the destructor closes it before
    // anything else anyway.
    DialogSlot openDialog { lookAndFeel };
    // Whether the preset menu is showing: JUCE keeps a menu open after the component
    // it belongs to is gone, so the editor closes it.
    bool presetMenuOpen = false;
    // The pack-install chooser, kept while it is open; the next install replaces it.
    std::unique_ptr<juce::FileChooser> packChooser;
    RefreshRegistry registry;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int currentPage = 0;  // survives a rebuild
    float shownLevel = 0.0f;
    int shownVoices = -1;
    // What is on the canvas, made by buildInterface. Deleted in reverse order of
    // declaration: the canvas last.
    std::unique_ptr<Content> canvas;
    juce::OwnedArray<Page> pages; // Synth, Mod, Fx: index = page number
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<ClickAway> clickAway;
    std::unique_ptr<ArpPanel> arpPanel;
    std::unique_ptr<TopBar> topBar;

private:
    void refreshReadout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstraEditor)
};
} // namespace ostra::ui
