#pragma once

#include "processor/OstraProcessor.h"
#include "ui/OstraLook.h"
#include "ui/Seams.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

using namespace ostra;

// Helpers shared by the editor's tests and the screenshot program.
namespace uitest
{
// A processor as a host would have it: built, prepared, one block rendered so the
// engine has published its display values.
std::unique_ptr<OstraProcessor> makeProcessor();
void renderBlock (OstraProcessor& processor, int samples = 256);

void setPlain (OstraProcessor& processor, const juce::String& id, float plainValue);

// Sets the palette to a style and a look-and-feel to match, as an editor does.
void useStyle (int style, ostra::ui::OstraLook& look);

// Stands in for the editor above the widgets: it carries the look-and-feel and is the
// drag-and-drop container.
class Canvas : public juce::Component, public juce::DragAndDropContainer
{
public:
    explicit Canvas (int style = 0);
    ~Canvas() override;
    void paint (juce::Graphics&) override;

    ostra::ui::OstraLook look;
};

// The component painted into an image (children included), with no window. Pixels
// are in the component's coordinates times `scale`. With QUARN_UI_TEST_IMAGES set to a
// folder, every such picture is also written there, to look at when a test fails.
juce::Image paintToImage (juce::Component& component, float scale = 1.0f);

void saveImage (const juce::Image& image, const juce::File& file);

// Writes a test's picture to the folder named by QUARN_UI_TEST_IMAGES, when it is set.
void keepPicture (const juce::Image& image);

// Whether two pictures are the same size and alike pixel for pixel.
bool samePixels (const juce::Image& a, const juce::Image& b);

// Whether two colours are within `tolerance` on each of red, green and blue.
bool near (juce::Colour a, juce::Colour b, int tolerance = 8);

// How many pixels inside the area are near the colour.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8);

// How many pixels inside the area lean clearly towards the colour: closer to it than
// 40 % of the way back to the background. Counts anti-aliased thin lines too.
int countLeaning (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, juce::Colour background);

// A mouse event on a component, as JUCE would deliver it.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> mouseDownPosition, bool dragged = false);

// Writes the samples as a mono 16-bit WAV at 44.1 kHz, replacing the file.
void writeWav (const juce::File& file, const std::vector<float>& samples);

// Replaces the editor's notifier while it lives and keeps every notice.
struct NoticeCapture
{
    NoticeCapture();
    ~NoticeCapture();

    std::vector<ostra::ui::Notice> notices;
    ostra::ui::Notifier previous;
};

// Counts the change gestures a host would see on one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& parameter);
    ~GestureCounter() override;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override;

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
};

// The sixteen slots as (source, destination, amount), to compare before and after.
struct SlotState
{
    int source = 0;
    int destination = 0;
    float amount = 0.0f;
    bool operator== (const SlotState& other) const;
};
std::vector<SlotState> readSlots (const OstraProcessor& processor);
void clearSlots (OstraProcessor& processor);
}
