// A DAW that caches parameter values (JUCE's hosting does, as many DAWs do) changes
// the program through the Program parameter, lets its message loop run, and then sees
// the new patch: its view of every parameter, and its writes of values it believed
// unchanged, agree with the instrument.
#include "HostedPatch.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
using hostedpatch::load;

juce::AudioProcessorParameter* programParameter (juce::AudioPluginInstance& plugin)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == "Program")
            return p;
    return nullptr;
}

// The time a DAW's loop may take to bring its view in line; the check ends as soon
// as it is.
constexpr int settleMilliseconds = 5000;
} // namespace

TEST (HostProgramChange, HostSeesTheProgramItChoseAndItsWritesReachTheInstrument)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* program = programParameter (*plugin);
    ASSERT_NE (program, nullptr);
    const hostedpatch::PatchReader reader;
    const int programs = plugin->getNumPrograms();
    ASSERT_GT (programs, 1);

    // Each program is chosen over the one before; as the host then puts back what the
    // program changed, each starts from the first program's patch.
    for (const int chosen : { 13, 2, 44, programs - 1, 30 })
    {
        SCOPED_TRACE ("program " + juce::String (chosen));
        const auto before = reader.instrumentValues (*plugin);
        ASSERT_TRUE (reader.mismatches (*plugin).isEmpty()) << reader.mismatches (*plugin).joinIntoString ("\n");

        program->setValueNotifyingHost ((float) chosen / (float) (programs - 1));
        const bool settled = hostedpatch::runMessageLoopUntil ([&] { return reader.mismatches (*plugin).isEmpty(); },
                                                               settleMilliseconds);
        EXPECT_TRUE (settled) << reader.mismatches (*plugin).joinIntoString ("\n");
        EXPECT_EQ (plugin->getCurrentProgram(), chosen);
        EXPECT_FLOAT_EQ (program->getValue(), (float) chosen / (float) (programs - 1));

        // The host sets back every parameter the program changed, each to the value
        // it had before: every write is one the host made with the program's value
        // in view, and each must reach the instrument.
        const auto after = reader.instrumentValues (*plugin);
        std::map<juce::String, float> restored;
        for (const auto& [id, value] : before)
            if (std::abs (after.at (id) - value) > 1.0e-5f)
                restored[id] = value;
        EXPECT_FALSE (restored.empty());
        for (const auto& [id, value] : restored)
            hostedpatch::parameter (*plugin, id)->setValueNotifyingHost (value);
        hostedpatch::runMessageLoopUntil ([] { return false; }, 50);

        const auto held = reader.instrumentValues (*plugin);
        for (const auto& [id, value] : restored)
            EXPECT_NEAR (held.at (id), value, 1.0e-5f) << id;
    }
}
