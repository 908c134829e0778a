#include "BankLabel.h"

#include "presets/BankSelection.h"
#include "processor/OstraProcessor.h"

namespace ostra::ui
{
juce::String bankLabelText (const OstraProcessor& processor)
{
    return processor.getBankName().toUpperCase() + (isPackSelected (processor.patch) ? "  PACK" : "");
}
}
