#include "MenuClosing.h"

namespace ostra::ui
{
MenuClosing::~MenuClosing()
{
    for (auto* window : watched)
        window->removeComponentListener (this);
}

void MenuClosing::watch (juce::Component& menuWindow)
{
    if (watched.addIfNotAlreadyThere (&menuWindow))
        menuWindow.addComponentListener (this);
}

void MenuClosing::componentBeingDeleted (juce::Component& window)
{
    watched.removeFirstMatchingValue (&window);
    window.removeComponentListener (this);
    // A copy: the owner may be gone by the time it runs, and the function guards itself.
    if (onClosed)
        juce::MessageManager::callAsync (onClosed);
}
}
