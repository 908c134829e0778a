#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// The bank above the preset name: USER, FACTORY, or an installed pack's name in
// capitals followed by two blanks and PACK. The name is the processor's bank name and
// the suffix follows the same test, so a bank index that names no installed pack
// (after a rescan) reads FACTORY, never "FACTORY  PACK". The one place the editor
// reads the bank selection.
juce::String bankLabelText (EditorModel& processor);
}
