#pragma once

#include "processor/OstraProcessor.h"
#include "ui/OstraEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

using namespace ostra;

// One picture the screenshot program paints in every colour style: a name (the file
// name) and a function that sets the processor up and builds the component, sized.
// The palette of the style is in place when `make` runs, as it is when an editor
// builds its interface.
namespace shots
{
struct Shot
{
    juce::String name;
    juce::String caption;
    std::function<std::unique_ptr<juce::Component> (OstraProcessor&)> make;
};

// The widgets: knobs with and without routes, chips, the filter and envelope views,
// the stock controls in the look-and-feel.
std::vector<Shot> widgetShots();

// One picture of the whole editor window at its opening size: a name, a caption and
// what to set up on the processor and the open editor before painting. The editor is
// built in the shot's style; notes play and the engine has published its values.
struct EditorShot
{
    juce::String name;
    juce::String caption;
    std::function<void (OstraProcessor&, ui::OstraEditor&)> setUp;
};

// Every page, and the arp pop-over open.
std::vector<EditorShot> editorShots();

// A short sample to import as a wavetable: sixteen frames of one cycle each that
// brighten from a soft tone into a glassy one, written as "Glass Morph.wav" in the
// (private) home folder.
juce::File writeImportedSample();

// Draws a custom shape on an LFO editor with a mouse stroke, as a user would: one
// cycle of a fading wobble.
void drawCustomShape (juce::Component& lfoEditor);

// A patch with something to see on every page: routes, effects on, an arp pattern,
// a chord held so the meter and the voice count move.
void prepareLivelyPatch (OstraProcessor& processor);
}
