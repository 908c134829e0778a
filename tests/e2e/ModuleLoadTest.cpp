// The built module, loaded by our host stand-in as a DAW would.
#include "HostedPatch.h"
#include "PluginHost.h"
#include "processor/ParameterLayout.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace
{
// The bundle folder: Quarn.vst3/Contents/x86_64-linux/Quarn.so, three levels up.
const juce::File bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

// Gives each test a fresh instance at 44.1 kHz with 512-sample blocks. A failed load is only
// recorded, and the null instance is returned, so every caller asserts on the result before using
// it. When a description pointer is given, it receives the loader's description whether or not the
// load worked.
std::unique_ptr<juce::AudioPluginInstance> load (juce::PluginDescription* description = nullptr)
{
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_NE (loaded.instance, nullptr) << error;
    if (description != nullptr)
        *description = loaded.description;
    return std::move (loaded.instance);
}

// JUCE's VST 3 client hashes each string id into the VST 3 parameter id.
juce::String vst3ParamId (const juce::String& id)
{
    // The mask clears the top bit, so the id reads as a non-negative number. For example, a hash
    // of -5 becomes 0x7ffffffb, which is the text "2147483643", and that text is compared with the
    // hosted parameter's id.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}
} // namespace

// Every field comes from the description the loader filled in, not from the instance itself.
TEST (Module, FactoryAndClassReadAsPublished)
{
    juce::PluginDescription d;
    auto plugin = load (&d);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (d.manufacturerName, "Tolvane Audio");
    EXPECT_EQ (d.name, "Quarn");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
}

TEST (Module, BusesAndMidi)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Checks the bus shape: no inputs and a single stereo output named "Output".
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // Only asks whether each layout would be accepted: mono must be and quadraphonic must not; the
    // instance's own layout is left as it was.
    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::quadraphonic();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout));
}

TEST (Module, HostSeesTheParameterSetInLayoutOrder)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // What the module should publish, from the layout itself.
    hostedpatch::LayoutHolder reference;
    // The expected list comes from the same createParameterLayout the module is built from, so its
    // count and order are the reference.
    juce::AudioProcessorValueTreeState tree (reference, nullptr, "OSTRA", createParameterLayout());
    const auto& expected = reference.getParameters();
    ASSERT_EQ (expected.size(), 245);

    const auto& seen = plugin->getParameters();
    // Sorts the hosted parameters by name. Anything that is not Bypass, Program or a "MIDI CC"
    // name counts as the instrument's own, so one extra parameter would push the count past 245.
    int automatable = 0, hiddenMidi = 0, bypass = 0, program = 0;
    for (auto* p : seen)
    {
        const auto name = p->getName (256);
        if (name == "Bypass") ++bypass;
        else if (name == "Program") ++program;
        else if (name.startsWith ("MIDI CC")) { ++hiddenMidi; EXPECT_FALSE (p->isAutomatable()); }
        else ++automatable;
    }
    EXPECT_EQ (automatable, 245);
    EXPECT_EQ (bypass, 1);
    // A Program parameter is expected only when the module lists more than one program.
    EXPECT_EQ (program, plugin->getNumPrograms() > 1 ? 1 : 0);
    EXPECT_EQ (hiddenMidi, 16 * 130); // 128 controllers, pressure and pitch wheel per channel

    ASSERT_GE (seen.size(), 245);
    for (int i = 0; i < 245; ++i)
    {
        auto* want = dynamic_cast<juce::RangedAudioParameter*> (expected[i]);
        auto* got = dynamic_cast<juce::HostedAudioProcessorParameter*> (seen[i]);
        ASSERT_NE (got, nullptr);
        EXPECT_EQ (got->getParameterID(), vst3ParamId (want->paramID)) << want->paramID;
        EXPECT_EQ (got->getName (256), want->getName (256)) << want->paramID;
        EXPECT_NEAR (got->getDefaultValue(), want->getDefaultValue(), 1.0e-6f) << want->paramID;
        EXPECT_EQ (got->getLabel(), want->getLabel()) << want->paramID;
    }
}

TEST (Module, ProgramListStartsWithInit)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // The factory bank is the host's program list.
    ASSERT_GT (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), "Init");
}

TEST (Module, RenderIsFinite)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    quarnhost::RenderOptions options;
    options.seconds = 2.0;
    // Renders two seconds of the demo phrase at 120 BPM; then every sample of both channels must
    // be finite.
    const auto audio = quarnhost::renderSequence (*plugin, quarnhost::demoPhrase (120.0), options);
    ASSERT_EQ (audio.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (sig::allFinite (audio.getReadPointer (c), (size_t) audio.getNumSamples()));
}

TEST (Module, SavedStateRestoresIntoASecondInstance)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const auto& params = first->getParameters();
    // A fixed seed gives the same values on every run.
    juce::Random random (7);
    for (int i = 0; i < 245; ++i)
    {
        // Legal values only: a stepped parameter snaps inside the module, which the
        // host-side copy of the first instance would not show.
        float v = random.nextFloat();
        const int steps = params[i]->getNumSteps();
        // Snaps the value to the parameter's grid. With 5 steps, 0.6 becomes round(2.4) / 4 = 0.5.
        // A step count of 100000 or more is treated as continuous.
        if (steps > 1 && steps < 100000)
            v = std::round (v * (float) (steps - 1)) / (float) (steps - 1);
        params[i]->setValueNotifyingHost (v);
    }

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    // Whole-number parameters look continuous to the host but snap inside the
    // module; reloading the state brings the first instance's host view in line.
    first->setStateInformation (saved.getData(), (int) saved.getSize());
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    for (int i = 0; i < 245; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), params[i]->getValue(), 1.0e-6f) << params[i]->getName (64);

    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    // The restored instance must save the very same bytes, so restoring loses or changes nothing.
    EXPECT_EQ (saved, resaved);
}
