#include "OstraProcessor.h"
#include "presets/FactoryPreset.h"
#include "ui/OstraEditor.h"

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

    for (int i = 0; i < ostra::numMacros; ++i)
        macroNames.add ({});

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
    return new OstraEditor (*this);
}

int OstraProcessor::getNumPrograms() { return (int) getFactoryBank().size(); }
int OstraProcessor::getCurrentProgram() { return currentProgram; }
void OstraProcessor::setCurrentProgram (int index) { applyFactoryPreset (index); }

const juce::String OstraProcessor::getProgramName (int index)
{
    const auto& bank = getFactoryBank();
    if (index < 0 || index >= (int) bank.size())
        return {};
    return bank[(size_t) index].name;
}

void OstraProcessor::changeProgramName (int, const juce::String&) {}

bool OstraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out == juce::AudioChannelSet::stereo())
        return true;
    return out == juce::AudioChannelSet::mono();
}

juce::String OstraProcessor::getPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (nameLock);
    return presetName;
}

void OstraProcessor::setPresetName (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType lock (nameLock);
    presetName = name;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstraProcessor();
}
