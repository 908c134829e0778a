/*
 * A transparent component that passes each mouse press to onClick.
 */
#include "ClickAway.h"

namespace ostra::ui
{
ClickAway::ClickAway()
{
    setOpaque (false);
}

ClickAway::~ClickAway() = default;

void ClickAway::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
}
