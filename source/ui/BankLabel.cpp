/*
 * Upper-cases the processor's bank name and appends "  PACK" when it reports a pack selected.
 */
#include "BankLabel.h"

#include "presets/BankSelection.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
juce::String bankLabelText (EditorModel& processor)
{
    return processor.getBankName().toUpperCase() + (processor.isPackSelected() ? "  PACK" : "");
}
}
