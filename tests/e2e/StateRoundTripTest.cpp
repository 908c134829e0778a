// A whole edited patch saved by one instance of the module and restored by another,
// through the host stand-in as a DAW saves and reopens a project.
#include "HostedPatch.h"
#include "PluginHost.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;

namespace
{
using hostedpatch::load;

using hostedpatch::moduleState;

void setModuleState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    quarnhost::setComponentState (plugin, block);
}

juce::String tableData (int frames, int harmonic)
{
    juce::MemoryBlock bytes;
    for (int i = 0; i < frames * 2048; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * (double) (i % 2048) / 2048.0;
        const double x = 0.6 * std::sin (phase) + 0.3 * std::sin (harmonic * phase + (double) (i / 2048));
        const auto s = (juce::int16) std::lrint (x * 32767.0);
        bytes.append (&s, 2);
    }
    return bytes.toBase64Encoding();
}

// Edits a patch as a user would: knobs through the host, and what only the editor
// can change (algorithm tables, drawn LFO points, arp lane, names, imported tables)
// through the state document those edits end up in.
juce::MemoryBlock editPatch (juce::AudioPluginInstance& plugin)
{
    const std::pair<const char*, float> knobs[] = {
        { "fm_DD", 0.4f }, { "fm_DC", 0.5f }, { "fm_BA", 0.45f }, { "out_B", 0.7f }, { "opB_on", 1.0f },
        { "opD_on", 1.0f }, { "opC_on", 1.0f }, { "flt_on", 1.0f }, { "flt_cutoff", 0.55f }, { "flt_res", 0.4f },
        { "mod1_src", 4.0f / 16.0f }, { "mod1_dst", 45.0f / 91.0f }, { "mod1_amt", 0.8f },
        { "mod2_src", 14.0f / 16.0f }, { "mod2_dst", 2.0f / 91.0f }, { "mod2_amt", 0.25f }, { "lfo1_shape", 1.0f },
    };
    for (const auto& [id, value] : knobs)
        if (auto* p = hostedpatch::parameter (plugin, id))
            p->setValueNotifyingHost (value);

    // The host queues knob edits for the next block: let them arrive now, or they
    // would land on top of the restored patch when the instance next plays.
    quarnhost::RenderOptions brief;
    brief.seconds = 0.05;
    quarnhost::renderSequence (plugin, {}, brief);

    auto block = moduleState (plugin);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "opB_table" || param->getStringAttribute ("id") == "opD_table")
            param->setAttribute ("value", 12);

    auto* extra = xml->getChildByName ("EXTRA");
    if (extra == nullptr)
        return {};
    extra->setAttribute ("preset", "Edited Bell");
    extra->setAttribute ("bank", "@user");
    extra->setAttribute ("lfo1_steps", "0.2500,-0.5000,1.0000,0.0000,-1.0000,0.7500");
    extra->setAttribute ("arp_steps", "2,0,1,1,2,0,0,1,2,2,1,0,1,0,2,1");
    extra->setAttribute ("macro1_name", "Bell tone");
    extra->setAttribute ("macro4_name", "Space");
    for (const auto& [op, name, frames, harmonic] : { std::tuple { 1, "Bright", 2, 5 }, std::tuple { 3, "Hollow", 1, 3 } })
    {
        auto* table = extra->createNewChildElement ("TABLE");
        table->setAttribute ("op", op);
        table->setAttribute ("name", name);
        table->setAttribute ("frames", frames);
        table->setAttribute ("data", tableData (frames, harmonic));
    }

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    setModuleState (plugin, edited);
    return moduleState (plugin);
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin)
{
    quarnhost::RenderOptions options;
    options.seconds = 2.0;
    return quarnhost::renderSequence (plugin, quarnhost::demoPhrase (options.bpm), options);
}
} // namespace

TEST (StateRoundTrip, EditedPatchRestoresIntoAFreshInstanceAndSavesBackIdentically)
{
    // The patch is edited in one instance, and the instance compared is one that has
    // only ever been given that patch, so both played from the same history.
    auto editor = load();
    auto first = load();
    auto second = load();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const auto edited = editPatch (*editor);
    ASSERT_GT (edited.getSize(), 9u);
    setModuleState (*first, edited);
    const auto saved = moduleState (*first);
    EXPECT_EQ (saved, edited);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* extra = xml->getChildByName ("EXTRA");
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getStringAttribute ("preset"), "Edited Bell");
    EXPECT_EQ (extra->getStringAttribute ("macro1_name"), "Bell tone");

    setModuleState (*second, saved);
    EXPECT_EQ (moduleState (*second), saved);
    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue())
            << first->getParameters()[i]->getName (64);

    // The two instances play the restored patch alike, sample for sample.
    const auto a = render (*first);
    const auto b = render (*second);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    EXPECT_GT (quarnhost::measure (a).peak, 0.01f);
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (a.getSample (c, i)));
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
        }
}

TEST (StateRoundTrip, HostSettingTheSavedProgramAfterRestoreKeepsThePatch)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The patch started from the last factory program, then was edited and renamed.
    const int program = juce::jmax (0, first->getNumPrograms() - 1);
    first->setCurrentProgram (program);
    const auto saved = editPatch (*first);
    ASSERT_GT (saved.getSize(), 9u);
    EXPECT_EQ (first->getCurrentProgram(), program);

    // A host reopening the project restores the state, then re-sends its program.
    setModuleState (*second, saved);
    second->setCurrentProgram (program);
    render (*second); // lets the program change reach the module, as the next blocks would
    EXPECT_EQ (second->getCurrentProgram(), program);
    EXPECT_EQ (moduleState (*second), saved);

    // Nor does the host's message loop bring the program back later; the host's view
    // is the restored patch.
    const hostedpatch::PatchReader reader;
    hostedpatch::runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_EQ (moduleState (*second), saved);
    EXPECT_TRUE (reader.mismatches (*second).isEmpty()) << reader.mismatches (*second).joinIntoString ("\n");
}
