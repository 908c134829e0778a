#include "Page.h"

namespace ostra::ui
{
bool isOnShowingPage (const juce::Component& component)
{
    if (auto* page = component.findParentComponentOfClass<Page>())
        return page->isVisible();
    return true;
}
}
