#include "OstraProcessor.h"

namespace ostra
{
OstraProcessor::OstraProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "OSTRA", createParameterLayout())
{
    getFactoryWavetables();
    raw = ParameterCache::bind (parameters);

    const auto& ids = modDestinationIds();
    destinationParams.assign ((size_t) ids.size(), nullptr);
    for (int i = 1; i < ids.size(); ++i)
        destinationParams[(size_t) i] = parameters.getParameter (ids[i]);

    // The installed packs are listed when first needed, not here: a host builds
    // instances to scan the plug-in, and the user's pack folder must not slow or
    // break that.
    applyFactoryPreset (0);
}

OstraProcessor::~OstraProcessor() = default;

const juce::String OstraProcessor::getName() const { return "Quarn"; }
void OstraProcessor::releaseResources() {}
double OstraProcessor::getTailLengthSeconds() const { return 12.0; }
bool OstraProcessor::acceptsMidi() const { return true; }
bool OstraProcessor::producesMidi() const { return false; }
bool OstraProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* OstraProcessor::createEditor()
{
    return createOstraEditor (*this);
}

bool OstraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out == juce::AudioChannelSet::stereo())
        return true;
    return out == juce::AudioChannelSet::mono();
}
} // namespace ostra

// The host's way in, which JUCE looks for outside any namespace.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ostra::OstraProcessor();
}
