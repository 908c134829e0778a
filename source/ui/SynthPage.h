#pragma once

#include "PageBase.h"

class OstraEditor;

namespace ostra::ui
{
// The page of the operators, the FM matrix, the filter, the envelopes, the LFOs and
// the macros. Not built yet: the page is empty.
class SynthPage : public PageBase
{
public:
    SynthPage (OstraProcessor& processor, RefreshRegistry& registry, OstraEditor& editor);
    ~SynthPage() override;

    OstraEditor& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthPage)
};
}
