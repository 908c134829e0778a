#include "OstraProcessor.h"
#include "presets/PluginState.h"
#include "presets/StateBlock.h"

namespace ostra
{
void OstraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    try
    {
        destData.reset();
        if (auto xml = createStateXml (patch))
            copyXmlToBinary (*xml, destData);
    }
    catch (const std::exception&)
    {
        // The host gets no state rather than an exception it cannot handle.
        destData.reset();
    }
}

void OstraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        if (sizeInBytes <= 0)
            return;
        if (auto xml = readStateBlock (data, (size_t) sizeInBytes))
            restoreState (*xml);
    }
    catch (const std::exception&)
    {
        // Memory ran out while reading (or a container refused a size): the state is
        // refused, and nothing escapes into the host.
    }
}

void OstraProcessor::restoreState (const juce::XmlElement& xml)
{
    const ReplacingPatch replacing (patchReplacements);
    restoreStateXml (patch, xml);
}
} // namespace ostra
