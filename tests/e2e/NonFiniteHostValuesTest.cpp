// A host that sends NaN or infinity as parameter values, to every parameter the module
// lists (the instrument's own, Program, Bypass and the MIDI controller stand-ins),
// through both VST 3 routes: the edit controller's setParamNormalized, on the message
// thread, and the parameter changes of the next process() call.
#include "HostedPatch.h"
#include "PluginHost.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
constexpr int heldKey = 57; // A3, 220 Hz

struct Heard
{
    bool finite = true;
    double frequency = 0.0;
    float rmsDb = -200.0f;
};

// One held note, with the transport stopped: while a host plays, JUCE's controller
// leaves the parameters to process(), and both routes are to be tried.
Heard playHeldNote (juce::AudioPluginInstance& plugin)
{
    juce::MidiMessageSequence note;
    note.addEvent (juce::MidiMessage::noteOn (1, heldKey, (juce::uint8) 100), 0.0);
    note.addEvent (juce::MidiMessage::noteOff (1, heldKey), 0.9);
    note.updateMatchedPairs();

    quarnhost::RenderOptions options;
    options.seconds = 1.0;
    options.playing = false;
    const auto audio = quarnhost::renderSequence (plugin, note, options);

    Heard heard;
    heard.finite = quarnhost::measure (audio).finite;
    // A steady stretch of the left channel, past the attack.
    const int from = 11025;
    constexpr size_t frame = 16384;
    const auto* left = audio.getReadPointer (0) + from;
    heard.frequency = sig::dominantFrequency (left, frame, 44100.0);
    heard.rmsDb = sig::toDb (sig::rms (left, frame));
    return heard;
}

// A patch of the user's own: the Init program with a few knobs moved by the host.
void editPatch (juce::AudioPluginInstance& plugin)
{
    plugin.setCurrentProgram (0);
    for (const auto& [id, value] : { std::pair { "flt_on", 1.0f }, { "flt_cutoff", 0.62f }, { "flt_res", 0.3f },
                                     { "opA_level", 0.8f }, { "amp_rel", 0.2f }, { "cho_on", 1.0f } })
    {
        auto* p = hostedpatch::parameter (plugin, id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (value);
    }
    playHeldNote (plugin);
    hostedpatch::runMessageLoopUntil ([] { return false; }, 200);
}

// Every parameter the module lists set to the value, as a host's automation would:
// JUCE's hosting hands it to the edit controller from its message loop and to the
// processor in the next block.
void sendToEveryParameter (juce::AudioPluginInstance& plugin, float value)
{
    for (auto* p : plugin.getParameters())
        p->setValueNotifyingHost (value);
    hostedpatch::runMessageLoopUntil ([] { return false; }, 200);
}
} // namespace

TEST (NonFiniteHostValues, LeaveThePatchItsSavedStateAndItsSoundAsTheyWere)
{
    auto plugin = hostedpatch::load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_GT (plugin->getParameters().size(), 2000) << "the MIDI controller stand-ins are among the parameters";

    editPatch (*plugin);
    const auto before = quarnhost::getComponentState (*plugin);
    ASSERT_GT (before.getSize(), 9u);
    const auto reference = playHeldNote (*plugin);
    ASSERT_TRUE (reference.finite);
    ASSERT_GT (reference.rmsDb, -40.0f);
    ASSERT_NEAR (reference.frequency, 220.0, 2.0);

    for (const float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (juce::String (value));
        sendToEveryParameter (*plugin, value);
        const auto heard = playHeldNote (*plugin);
        hostedpatch::runMessageLoopUntil ([] { return false; }, 100);

        // The same patch plays: finite, as loud, at the same pitch (a pitch wheel made
        // from the value would have bent it down to the bottom of its range).
        EXPECT_TRUE (heard.finite);
        EXPECT_NEAR (heard.rmsDb, reference.rmsDb, 1.0f);
        EXPECT_NEAR (heard.frequency, reference.frequency, 1.0);
        EXPECT_EQ (plugin->getCurrentProgram(), 0);

        // The host saves what it saved before, byte for byte, private data included.
        EXPECT_TRUE (quarnhost::getComponentState (*plugin) == before);
    }
}
