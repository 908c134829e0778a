#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real input for the window tests: the X server's test extension moves the pointer and
// presses buttons, so JUCE receives the events exactly as from a user's mouse.
namespace uitest
{
class RealInput
{
public:
    RealInput();
    ~RealInput();

    void moveTo (juce::Point<int> screenPosition);
    void press (int button = 1);
    void release (int button = 1);

    // Moves in even steps, letting JUCE handle the events after each one.
    void glideTo (juce::Point<int> screenPosition, int steps = 12);

    // Two clicks where the pointer is, sent together: handled one by one, a busy
    // machine could leave them further apart than a double-click allows.
    void doubleClick();

    // The centre of a component that is showing, where the X server shows it: right
    // even where JUCE's idea of a window inside another window lags behind.
    juce::Point<int> screenCentreOf (const juce::Component& component);

    // Clicks at the centre of a component that is showing on screen.
    void click (const juce::Component& component, int button = 1);

    // Presses and releases one key, named as X names its key symbols ("Return",
    // "Escape", "a"), in whichever window has the keyboard focus.
    void typeKey (const char* keySymbolName);

    // Types lower-case letters, digits and spaces, one key each.
    void typeText (const juce::String& text);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    juce::Point<int> position;
};

// Runs JUCE's message loop for a while, so windows map and events arrive.
void pump (int milliseconds);

// Runs the message loop until the condition holds or the time is up; returns it. The
// time is a deadline for a machine that is slow or busy, not a measure: the wait ends
// as soon as the condition holds, so only a failing test waits it out.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 30000);

// Shows a component as a window of its own at the given screen position and waits
// until it is on screen.
void showAsWindow (juce::Component& component, juce::Point<int> topLeft);

// Waits until the X server shows the component's window mapped where JUCE believes it
// is: the window manager maps and places a window in its own time, and JUCE learns
// where it went from the server's notices after that. Pointer events aimed from JUCE's
// idea of the window land right only then. Returns whether it came to that.
bool waitUntilPlaced (const juce::Component& component);

// Waits until the X server shows the component's window mapped, wherever JUCE thinks it
// is: for a window inside another window, whose place JUCE learns late.
bool waitUntilMapped (const juce::Component& component);

// The desktop windows JUCE has open whose component carries the name.
juce::Array<juce::Component*> desktopWindowsNamed (const juce::String& name);

// Interns the window-manager atoms that JUCE only looks up, so its first window does
// not die on a BadAtom error when no window manager has made them.
void internWindowManagerAtoms();
}
