#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The editor's calls out to the desktop, each through one replaceable function so
// that tests capture them instead of popping windows or starting processes.
// File choosers follow the same rule from the other side: a chooser only hands its
// result to a function that takes a juce::File, and tests call that function.
// Message thread only.
namespace ostra::ui
{
// A message for the user: an icon, a short title and one or two plain sentences.
struct Notice
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::InfoIcon;
    juce::String title;
    juce::String text;
};

using Notifier = std::function<void (const Notice&, juce::Component* associatedComponent)>;

// Shows a notice without blocking: by default a modal message box with a single OK
// button (Return and Escape), in the look-and-feel of the given component (which may
// be null) and centred on it.
void notifyUser (const Notice& notice, juce::Component* associatedComponent);

// Deletes every message box of the default notifier drawn with this look-and-feel; a
// window that owns the look calls it before the look goes.
void closeNoticesDrawnWith (const juce::LookAndFeel& look);

// Puts a notifier in place and returns the one it replaces; an empty function
// restores the default.
Notifier replaceNotifier (Notifier notifier);

enum class DesktopRequest
{
    openFolder, // open the folder in the file manager
    revealFile  // show the file selected in its folder
};

using Opener = std::function<void (DesktopRequest, const juce::File&)>;

// By default JUCE's desktop calls (the system's default handler, xdg-open on Linux).
void openOnDesktop (DesktopRequest request, const juce::File& file);

// Puts an opener in place and returns the one it replaces; an empty function restores
// the default.
Opener replaceOpener (Opener opener);
}
