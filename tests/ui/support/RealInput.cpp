/*
 * Sends pointer, button and key events through the X server's test extension on a display
 * connection that each RealInput holds for its lifetime, and after every event runs JUCE's message
 * loop so the event is handled before the next step. A second connection, opened once and kept,
 * asks the server where a component's native window is really mapped; screenCentreOf,
 * waitUntilPlaced and waitUntilMapped compare that with JUCE's own idea of positions. The free
 * helpers show a component as a desktop window, wait on a condition up to a deadline, find JUCE's
 * showing desktop windows by name, and intern window-manager atoms before JUCE opens its first
 * window.
 */
#include "RealInput.h"

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Xlib's macros clash with JUCE and gtest names.
#undef None
#undef Bool
#undef Status
#undef True
#undef False

namespace uitest
{
struct RealInput::Connection
{
    // With a null name Xlib opens the display named by DISPLAY; the result is null when there is
    // none, which the constructor only asserts on.
    Display* display = XOpenDisplay (nullptr);
};

RealInput::RealInput() : connection (std::make_unique<Connection>())
{
    jassert (connection->display != nullptr);
}

RealInput::~RealInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

void RealInput::moveTo (juce::Point<int> p)
{
    // Remembered rather than read back from the server, so glideTo starts from the last point this
    // object moved to.
    position = p;
    // Screen -1 means the current screen and delay 0 means at once; XSync flushes the request and
    // waits until the server has processed it.
    XTestFakeMotionEvent (connection->display, -1, p.x, p.y, 0);
    XSync (connection->display, 0);
    pump (20);
}

void RealInput::press (int button)
{
    // X numbers buttons 1 for left and 3 for right; the third argument is 1 for press and 0 for
    // release.
    XTestFakeButtonEvent (connection->display, (unsigned int) button, 1, 0);
    XSync (connection->display, 0);
    pump (40);
}

void RealInput::release (int button)
{
    XTestFakeButtonEvent (connection->display, (unsigned int) button, 0, 0);
    XSync (connection->display, 0);
    pump (40);
}

void RealInput::glideTo (juce::Point<int> target, int steps)
{
    const auto start = position;
    // Integer steps: from (0,0) to (100,50) in 12 steps the first move goes to (8,4), and the last
    // lands exactly on the target because i equals steps; zero steps moves nothing.
    for (int i = 1; i <= steps; ++i)
        moveTo (start + (target - start) * i / steps);
}

void RealInput::doubleClick()
{
    for (int click = 0; click < 2; ++click)
    {
        // All four events are queued before a single XSync, so the server sees them back to back
        // at the pointer's current place.
        XTestFakeButtonEvent (connection->display, 1, 1, 0);
        XTestFakeButtonEvent (connection->display, 1, 0, 0);
    }
    XSync (connection->display, 0);
    pump (80);
}

void RealInput::click (const juce::Component& component, int button)
{
    moveTo (screenCentreOf (component));
    // An extra wait after the move lets JUCE take in the pointer's new place before the press
    // arrives.
    pump (60);
    press (button);
    release (button);
}

void RealInput::typeKey (const char* keySymbolName)
{
    // An unknown name yields no key symbol and key code 0, which is only asserted.
    const auto code = XKeysymToKeycode (connection->display, XStringToKeysym (keySymbolName));
    jassert (code != 0);
    XTestFakeKeyEvent (connection->display, code, 1, 0);
    XTestFakeKeyEvent (connection->display, code, 0, 0);
    XSync (connection->display, 0);
    pump (30);
}

void RealInput::typeText (const juce::String& text)
{
    // Each character is looked up as an X key symbol name, so only characters named by themselves,
    // plus space, resolve.
    for (auto c : text)
        typeKey (c == ' ' ? "space" : juce::String::charToString (c).toRawUTF8());
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    // The condition is tested before any pumping, so one already true returns at once, and a late
    // one still gets a last test after the final pump.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (20);
    }
    return true;
}

namespace
{
// A connection of its own for looking at windows, opened once: JUCE's is private to it.
Display* lookingDisplay()
{
    // A function-local static, so the connection opens on first use and stays open for the
    // process.
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}

::Window nativeWindowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    // The peer's native handle is the X window ID, cast through an integer; 0 stands for no peer.
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

// Where the X server shows the top-left corner of the component's window, if mapped.
std::optional<juce::Point<int>> shownAt (const juce::Component& component)
{
    auto* display = lookingDisplay();
    const auto window = nativeWindowOf (component);
    if (display == nullptr || window == 0 || ! component.isShowing())
        return {};
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // Maps the window's own origin (0,0) into root-window coordinates; the child result is not
    // needed.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return juce::Point<int> (x, y);
}
}

juce::Point<int> RealInput::screenCentreOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    const auto origin = shownAt (component);
    // Without a peer or a mapped window, JUCE's own screen bounds are used instead.
    if (peer == nullptr || ! origin)
        return component.getScreenBounds().getCentre();
    // Server-side origin plus the centre in the peer's coordinates: a window shown at (40,40) with
    // the centre at (100,20) inside gives (140,60).
    return *origin + peer->getComponent().getLocalPoint (&component, component.getLocalBounds().getCentre());
}

void showAsWindow (juce::Component& component, juce::Point<int> topLeft)
{
    // Placed before addToDesktop, so the native window is created at that point; the result of
    // waitUntilPlaced is dropped.
    component.setTopLeftPosition (topLeft);
    component.addToDesktop (0);
    component.setVisible (true);
    component.toFront (true);
    waitUntilPlaced (component);
}

bool waitUntilPlaced (const juce::Component& component)
{
    // Through the peer, which knows where a window inside another window sits.
    return pumpUntil ([&] { return shownAt (component) == component.localPointToGlobal (juce::Point<int>()); });
}

bool waitUntilMapped (const juce::Component& component)
{
    return pumpUntil ([&] { return shownAt (component).has_value(); });
}

juce::Array<juce::Component*> desktopWindowsNamed (const juce::String& name)
{
    juce::Array<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == name && c->isShowing())
            found.add (c);
    return found;
}

void internWindowManagerAtoms()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        // Passing 0 for only-if-exists makes the server create each missing atom, and atoms stay
        // on the server after this connection closes.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE_FULLSCREEN" })
            XInternAtom (display, name, 0);
        XCloseDisplay (display);
    }
}
}
