#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ostra::ui
{
// Tells when a pop-up menu's window is gone, chosen or dismissed. JUCE hands the
// keyboard back after a menu only to a component that still holds it, and after a
// choice from a combo box nothing does: in a plug-in's view the keys then go nowhere
// until a click. The editor learns here when to take them back. Covers every menu drawn
// in one look-and-feel, combo boxes' lists and submenus included. Message thread only.
class MenuClosing : private juce::ComponentListener
{
public:
    MenuClosing() = default;
    ~MenuClosing() override;

    void watch (juce::Component& menuWindow);

    // Runs after a watched window has been deleted, once the code that deleted it (the
    // menu's own answer among it) has returned.
    std::function<void()> onClosed;

private:
    void componentBeingDeleted (juce::Component&) override;

    juce::Array<juce::Component*> watched; // every one still alive

    JUCE_DECLARE_NON_COPYABLE (MenuClosing)
};
}
