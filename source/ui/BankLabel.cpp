#include "BankLabel.h"

#include "processor/OstraProcessor.h"

namespace ostra::ui
{
juce::String bankLabelText (const OstraProcessor& processor)
{
    const bool pack = processor.bankIndex >= 0 && processor.bankIndex < processor.packs.size();
    return processor.getBankName().toUpperCase() + (pack ? "  PACK" : "");
}
}
