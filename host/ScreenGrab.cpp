/*
 * Reads a screen rectangle back from the X root window into a JUCE RGB image, and counts the
 * colours sampled from an image. grabScreenArea opens its own display connection on each call and
 * clips the request to the root window's size. It then copies the pixels one by one out of the
 * XImage, and frees the XImage and display before returning. Any failure leaves the returned image
 * invalid and sets the error text. distinctColours samples every third pixel in each direction,
 * which makes it a cheap check of whether a window painted anything.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <set>

namespace quarnhost
{
juce::Image grabScreenArea (juce::Rectangle<int> area, juce::String& error)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "No X display to read the window's picture from.";
        return {};
    }

    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes {};
    XGetWindowAttributes (display, root, &rootAttributes);
    // Only the part of the area that overlaps the root window is read; e.g. (1900, 0, 100, 50) on
    // a 1920-wide root becomes (1900, 0, 20, 50).
    const auto clipped = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

    juce::Image image;
    // An area wholly off-screen clips to empty and skips the X request, and is reported as a
    // failed grab.
    XImage* grabbed = clipped.isEmpty() ? nullptr
                                        : XGetImage (display, root, clipped.getX(), clipped.getY(), (unsigned) clipped.getWidth(),
                                                     (unsigned) clipped.getHeight(), AllPlanes, ZPixmap);
    if (grabbed == nullptr)
    {
        error = "The X server gave no picture of " + area.toString() + ".";
    }
    else if (grabbed->bits_per_pixel < 24 || grabbed->red_mask != 0xff0000 || grabbed->green_mask != 0xff00
             || grabbed->blue_mask != 0xff)
    {
        // Only 8-bit channels at red bits 16, green bits 8 and blue bits 0 are accepted, because
        // the shifts below assume that layout.
        error = "The X screen is not 24-bit colour; cannot read its pixels.";
    }
    else
    {
        image = juce::Image (juce::Image::RGB, clipped.getWidth(), clipped.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < clipped.getHeight(); ++y)
            for (int x = 0; x < clipped.getWidth(); ++x)
            {
                // Coordinates are relative to the clipped area, so the image starts at its
                // top-left corner, not the requested one.
                const auto p = XGetPixel (grabbed, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & grabbed->red_mask) >> 16),
                                                           (juce::uint8) ((p & grabbed->green_mask) >> 8),
                                                           (juce::uint8) (p & grabbed->blue_mask)));
            }
    }

    if (grabbed != nullptr)
        XDestroyImage (grabbed);
    XCloseDisplay (display);
    return image;
}

int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    // A 300×200 image gives 100 × 67 = 6700 samples.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}
}
