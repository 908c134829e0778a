/*
 * Helpers for end-to-end tests that compare the parameter values a host holds for the loaded
 * instrument with the values the instrument saves in its state. PatchReader turns saved plain
 * values into 0..1 through a parameter set built from the same layout, then lists the differences.
 * runMessageLoopUntil pumps the message loop so the host's queued updates can land.
 */
#include "HostedPatch.h"
#include "PluginHost.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace hostedpatch
{
namespace
{
// JUCE's VST 3 client hashes each string id into the VST 3 parameter id.
juce::String vst3Id (const juce::String& id)
{
    // hashCode is signed; the unsigned cast and cleared top bit give a non-negative id, so a hash
    // of -5 becomes 2147483643, compared in decimal.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> load()
{
    // The bundle folder: Quarn.vst3/Contents/x86_64-linux/Quarn.so, three levels up.
    const auto bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    EXPECT_NE (loaded.instance, nullptr) << error;
    return std::move (loaded.instance);
}

juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto wanted = vst3Id (id);
    for (auto* p : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withId->getParameterID() == wanted)
                return p;
    return nullptr;
}

juce::MemoryBlock moduleState (juce::AudioPluginInstance& plugin)
{
    const auto component = quarnhost::getComponentState (plugin);

    // Our block is magic, length, text and a 0 byte; the client's data follows.
    if (component.getSize() < 8)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    // The text length follows the 4-byte magic. The 8 header bytes, the text and its 0 byte make
    // length + 9, so a length of 1000 keeps 1009 bytes, capped at the state's size.
    return juce::MemoryBlock (component.getData(), juce::jmin ((size_t) length + 9, component.getSize()));
}

PatchReader::PatchReader() : reference (holder, nullptr, "OSTRA", createParameterLayout()) {}

std::map<juce::String, float> PatchReader::instrumentValues (juce::AudioPluginInstance& plugin) const
{
    std::map<juce::String, float> values;
    const auto block = moduleState (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return values;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        // Ids the layout lacks are dropped.
        if (auto* ranged = reference.getParameter (id))
            values[id] = ranged->convertTo0to1 ((float) param->getDoubleAttribute ("value"));
    }
    return values;
}

std::map<juce::String, float> PatchReader::hostValues (juce::AudioPluginInstance& plugin) const
{
    std::map<juce::String, float> values;
    for (auto* p : holder.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* hosted = parameter (plugin, ranged->getParameterID()))
                values[ranged->getParameterID()] = hosted->getValue();
    return values;
}

juce::StringArray PatchReader::mismatches (juce::AudioPluginInstance& plugin) const
{
    // The host holds a float from the controller's double, the state a plain value
    // written as text: equal up to rounding.
    const auto host = hostValues (plugin);
    const auto own = instrumentValues (plugin);
    juce::StringArray ids;
    for (const auto& [id, value] : own)
    {
        const auto it = host.find (id);
        if (it == host.end() || std::abs (it->second - value) > 1.0e-5f)
            ids.add (id + " host " + (it == host.end() ? juce::String ("missing") : juce::String (it->second))
                     + " instrument " + juce::String (value));
    }
    // own holds only ids found in the state, so a state missing parameters would pass the loop;
    // the count catches it.
    if ((int) own.size() != holder.getParameters().size())
        ids.add ("the state holds " + juce::String ((int) own.size()) + " parameters");
    return ids;
}

bool runMessageLoopUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // done is asked again after the loop so a condition met in the last 10 ms slice counts.
    return done();
}
} // namespace hostedpatch
