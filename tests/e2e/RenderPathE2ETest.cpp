// The render path as a host sees it: the built module loaded through the host
// stand-in, fed blocks, MIDI and a transport.
#include "PluginHost.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
// Loads at the given rate and block size. Failure is recorded without stopping, and null is
// returned, so callers assert on the result.
std::unique_ptr<juce::AudioPluginInstance> load (double rate = 44100.0, int block = 512)
{
    // The bundle folder: Quarn.vst3/Contents/x86_64-linux/Quarn.so, three levels up.
    const auto bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, rate, block, error);
    EXPECT_TRUE (loaded.instance != nullptr) << error;
    return std::move (loaded.instance);
}

// Finds a parameter by its display name, cut to 100 characters; the first match wins, and null is
// returned when there is none.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

void setNormalised (juce::AudioPluginInstance& plugin, const juce::String& name, float value)
{
    auto* p = findParameter (plugin, name);
    // A fatal failure here only leaves this helper; the calling test goes on and fails on its own
    // later checks.
    ASSERT_NE (p, nullptr) << name;
    p->setValueNotifyingHost (value);
}

juce::MidiMessageSequence heldNote (int key, double from, double to)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), from);
    seq.addEvent (juce::MidiMessage::noteOff (1, key), to);
    // Links the note-off to its note-on, so the sequence holds one matched note from `from` to
    // `to`.
    seq.updateMatchedPairs();
    return seq;
}

float channelRms (const juce::AudioBuffer<float>& b, int channel) { return b.getRMSLevel (channel, 0, b.getNumSamples()); }

// Rising edges of the level, measured over 5 ms windows: one per arpeggio step.
int countBursts (const juce::AudioBuffer<float>& audio, double rate)
{
    // At 44.1 kHz a window is 220 samples (220.5 truncated). A shorter window left at the end is
    // never measured.
    const int window = (int) (0.005 * rate);
    std::vector<float> level;
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
        level.push_back (audio.getRMSLevel (0, start, window));
    // The loudest window sets the scale. An empty list gives 0, and then the loop below never
    // runs.
    const float top = level.empty() ? 0.0f : *std::max_element (level.begin(), level.end());
    int bursts = 0;
    bool above = false;
    for (float l : level)
    {
        if (! above && l > 0.5f * top)
            ++bursts;
        // Hysteresis: a burst is counted on rising past 50% of the top, and it ends only below
        // 25%, so a wobble between the two counts once. With top 1.0, levels 0.6, 0.4, 0.2, 0.7
        // count two bursts.
        above = l > (above ? 0.25f : 0.5f) * top;
    }
    return bursts;
}
} // namespace

TEST (RenderPathE2E, RendersFiniteAudioAtOddBlockSizes)
{
    // Block size 1 and the odd size 37 test small and uneven blocks. Each size gets its own
    // instance at 48 kHz, with options that match.
    for (int block : { 1, 37, 512, 4096 })
    {
        SCOPED_TRACE (block);
        auto plugin = load (48000.0, block);
        ASSERT_NE (plugin, nullptr);
        quarnhost::RenderOptions options;
        options.sampleRate = 48000.0;
        options.blockSize = block;
        // Block size 1 renders only half a second, which is still 24000 calls into the module.
        options.seconds = block == 1 ? 0.5 : 2.0;
        const auto audio = quarnhost::renderSequence (*plugin, quarnhost::demoPhrase (120.0), options);
        EXPECT_TRUE (quarnhost::measure (audio).finite);
        // Besides being finite, the peak must stay at or below 8.0.
        EXPECT_LE (quarnhost::measure (audio).peak, 8.0f);
    }
}

TEST (RenderPathE2E, OddTransportsStillRenderFiniteAudio)
{
    struct Case
    {
        const char* name;
        bool provide, provideTempo;
        double bpm, ppq;
    };
    const Case cases[] = {
        { "no play head position", false, false, 120.0, 0.0 },
        { "no tempo", true, false, 120.0, 0.0 },
        { "NaN tempo", true, true, std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { "infinite tempo", true, true, std::numeric_limits<double>::infinity(), 0.0 },
        { "NaN position", true, true, 128.0, std::numeric_limits<double>::quiet_NaN() },
        { "huge tempo", true, true, 1.0e12, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        // Every transport is played with the arpeggiator switched on.
        setNormalised (*plugin, "Arp On", 1.0f);
        quarnhost::TransportPlayHead head;
        head.provide = c.provide;
        head.provideTempo = c.provideTempo;
        head.bpm = c.bpm;
        head.ppq = c.ppq;
        quarnhost::RenderOptions options;
        options.seconds = 1.0;
        const auto audio = quarnhost::renderSequence (*plugin, heldNote (60, 0.01, 0.9), options, &head);
        EXPECT_TRUE (quarnhost::measure (audio).finite);
    }
}

TEST (RenderPathE2E, ArpTempoFollowsTheHostWithinLimitsAndIgnoresOddValues)
{
    struct Case
    {
        const char* name;
        bool provideTempo;
        double bpm;
        // At 120 BPM a quarter note lasts 0.5 s, and 3.19 s after the note gives steps at 0, 0.5 …
        // 3.0, so 7. At 20 BPM a step lasts 3 s, so 2. At 400 BPM a step lasts 0.15 s, and 3.19 /
        // 0.15 ≈ 21.3 gives 22.
        int expectedSteps; // quarter-note steps in 3.2 s from a note at 10 ms
    };
    const Case cases[] = {
        { "no tempo counts as 120", false, 0.0, 7 },
        { "120 BPM", true, 120.0, 7 },
        { "NaN tempo counts as 120", true, std::numeric_limits<double>::quiet_NaN(), 7 },
        { "infinite tempo counts as 120", true, std::numeric_limits<double>::infinity(), 7 },
        { "10 BPM runs at 20", true, 10.0, 2 },
        { "1,000 BPM runs at 400", true, 1000.0, 22 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        setNormalised (*plugin, "Arp On", 1.0f);
        setNormalised (*plugin, "Arp Rate", 0.0f);     // 1/4: one step per beat
        setNormalised (*plugin, "Amp Release", 0.0f);  // steps end cleanly
        quarnhost::TransportPlayHead head;
        head.playing = false;                          // the arpeggiator runs its own clock
        head.provideTempo = c.provideTempo;
        head.bpm = c.bpm;
        quarnhost::RenderOptions options;
        options.seconds = 3.2;
        const auto audio = quarnhost::renderSequence (*plugin, heldNote (60, 0.01, 3.3), options, &head);

        // A silent render fails here plainly, rather than showing up as a burst count of 0.
        ASSERT_GT (quarnhost::measure (audio).peak, 0.0f);
        // Allows one step either way, for a burst that straddles the window edges or the end of
        // the render.
        EXPECT_NEAR (countBursts (audio, options.sampleRate), c.expectedSteps, 1);
    }
}

TEST (RenderPathE2E, MonoOutputCarriesTheAverageOfTheStereoPair)
{
    auto stereo = load();
    auto mono = load();
    ASSERT_TRUE (stereo != nullptr && mono != nullptr);
    auto layout = mono->getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // The mono layout must be applied before rendering, and the output must then have exactly one
    // channel.
    ASSERT_TRUE (mono->setBusesLayout (layout));
    ASSERT_EQ (mono->getTotalNumOutputChannels(), 1);

    quarnhost::RenderOptions options;
    options.seconds = 1.5;
    const auto phrase = heldNote (57, 0.0, 1.2);
    const auto s = quarnhost::renderSequence (*stereo, phrase, options);
    const auto m = quarnhost::renderSequence (*mono, phrase, options);
    ASSERT_EQ (m.getNumChannels(), 1);
    EXPECT_TRUE (quarnhost::measure (m).finite);
    ASSERT_GT (quarnhost::measure (s).peak, 0.0f);

    // Voices start at random phases, so compare levels, not samples: the mono
    // output has the level of (left + right) / 2.
    juce::AudioBuffer<float> mid (1, s.getNumSamples());
    for (int i = 0; i < s.getNumSamples(); ++i)
        mid.setSample (0, i, 0.5f * (s.getSample (0, i) + s.getSample (1, i)));
    const float expected = channelRms (mid, 0), got = channelRms (m, 0);
    // Compares the levels in decibels within ±1 dB. For example, got 0.1 against expected 0.11
    // gives about -0.83 dB and passes.
    EXPECT_NEAR (20.0f * std::log10 (got / expected), 0.0f, 1.0f);
}
