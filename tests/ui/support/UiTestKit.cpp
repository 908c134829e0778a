/*
 * Shared pieces for the UI tests: a processor prepared as a host would, with one block rendered, a
 * styled canvas, pictures of components painted off screen and counts of their pixels, synthesised
 * mouse events, WAV files, and guards that capture notices or count parameter gestures while they
 * live. Slot helpers read and reset the sixteen modulation slots through the processor's own
 * accessors, so tests can compare before and after.
 */
#include "UiTestKit.h"

#include "ui/ModSlots.h"
#include "ui/Palette.h"

using namespace ostra;

namespace uitest
{
std::unique_ptr<OstraProcessor> makeProcessor()
{
    auto processor = std::make_unique<OstraProcessor>();
    // Zero inputs and two outputs, matching the two-channel buffer that renderBlock passes in.
    processor->setPlayConfigDetails (0, 2, 44100.0, 512);
    processor->prepareToPlay (44100.0, 512);
    renderBlock (*processor);
    return processor;
}

void renderBlock (OstraProcessor& processor, int samples)
{
    // A cleared buffer and an empty MIDI buffer, so the engine renders one silent block.
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

void setPlain (OstraProcessor& processor, const juce::String& id, float plainValue)
{
    auto* param = processor.getParameterState().getParameter (id);
    // ASSERT_NE in a void function fails the test and returns, so a missing parameter is never
    // dereferenced.
    ASSERT_NE (param, nullptr) << id;
    // convertTo0to1 maps the plain value into the parameter's normalised range before it is set
    // and listeners are told.
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

void useStyle (int style, ostra::ui::OstraLook& look)
{
    // The style is set first, because the palette applied to the look-and-feel is read from it.
    ostra::ui::setColourStyle (style);
    ostra::ui::applyPaletteToLookAndFeel (look);
}

Canvas::Canvas (int style)
{
    useStyle (style, look);
    setLookAndFeel (&look);
}

Canvas::~Canvas()
{
    // Cleared here because the look member is destroyed before the base Component, which would
    // otherwise still point at it.
    setLookAndFeel (nullptr);
}

void Canvas::paint (juce::Graphics& g)
{
    g.fillAll (ostra::ui::palette::background);
}

void saveImage (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes at the end of an existing file, so the old file is deleted
    // first.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

void keepPicture (const juce::Image& image)
{
    if (auto* folder = std::getenv ("QUARN_UI_TEST_IMAGES"))
    {
        // One counter for the whole process numbers every kept picture, giving names such as
        // "3-SomeTest.png" in the order taken.
        static int counter = 0;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        saveImage (image, juce::File (folder).getChildFile (juce::String (++counter) + "-"
                                                            + (test != nullptr ? test->name() : "picture") + ".png"));
    }
}

juce::Image paintToImage (juce::Component& component, float scale)
{
    // Scaled size, rounded and at least 1: a 300 by 200 component at scale 2 gives 600 by 400, a
    // zero-width one gives width 1; the image starts cleared.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // True ignores the component's own alpha level, so a faded component still paints fully.
    component.paintEntireComponent (g, true);
    keepPicture (image);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Pictures of different sizes never match; pixels are compared in full, alpha included.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is not compared.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    // Only the part of the area inside the image is scanned, so an area off the image counts 0.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

int countLeaning (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, juce::Colour background)
{
    auto distance = [] (juce::Colour a, juce::Colour b)
    {
        const float dr = (float) a.getRed() - (float) b.getRed(), dg = (float) a.getGreen() - (float) b.getGreen(),
                    db = (float) a.getBlue() - (float) b.getBlue();
        return std::sqrt (dr * dr + dg * dg + db * db);
    };
    // For red (255,0,0) on black the distance is 255 and the limit 102: a pixel (160,0,0) lies 95
    // away and counts, (150,0,0) lies 105 away and does not. A colour equal to the background
    // gives limit 0 and counts nothing.
    const float limit = 0.4f * distance (colour, background);
    int count = 0;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), colour) < limit)
                ++count;
    return count;
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> mouseDownPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both event and originating component, mouse-down and event time are both
    // now, and the click count is 1.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, mouseDownPosition,
                             now, 1, dragged);
}

void writeWav (const juce::File& file, const std::vector<float>& samples)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return;
    // Released only after the writer took it, so it is deleted once, by the writer.
    stream.release(); // the writer owns it now
    const float* channels[] { samples.data() };
    writer->writeFromFloatArrays (channels, 1, (int) samples.size());
}

NoticeCapture::NoticeCapture()
{
    // The lambda holds this object's address, and the notifier it replaces is kept for the
    // destructor to put back.
    previous = ostra::ui::replaceNotifier ([this] (const ostra::ui::Notice& notice, juce::Component*)
                                          { notices.push_back (notice); });
}

NoticeCapture::~NoticeCapture()
{
    ostra::ui::replaceNotifier (std::move (previous));
}

GestureCounter::GestureCounter (juce::AudioProcessorParameter& p) : parameter (p)
{
    parameter.addListener (this);
}

GestureCounter::~GestureCounter()
{
    parameter.removeListener (this);
}

void GestureCounter::parameterGestureChanged (int, bool starting)
{
    // A start adds to begins and an end to ends, so one full gesture gives 1 and 1.
    ++(starting ? begins : ends);
}

bool SlotState::operator== (const SlotState& other) const
{
    // Amounts count as equal within 1e-5.
    return source == other.source && destination == other.destination && std::abs (amount - other.amount) < 1.0e-5f;
}

std::vector<SlotState> readSlots (const OstraProcessor& processor)
{
    std::vector<SlotState> slots;
    for (int slot = 0; slot < ostra::ui::numModSlots; ++slot)
        slots.push_back ({ processor.getModSource (slot), processor.getModDestination (slot), processor.getModAmount (slot) });
    return slots;
}

void clearSlots (OstraProcessor& processor)
{
    for (int slot = 0; slot < ostra::ui::numModSlots; ++slot)
        processor.setModSlot (slot, 0, 0, 0.0f);
}
}
