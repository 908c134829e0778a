// The built module as a plug-in validator drives it through a host: parameters
// through the host's parameter objects (so they travel through the VST 3 edit
// controller and the processing call), the host's own bypass, program list, state
// and activation calls.

#include "PluginHost.h"
#include "robustness/OutputBound.h"
#include "robustness/RobustnessKit.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace robust;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (double rate = 44100.0, int block = 512)
{
    // The bundle folder: Quarn.vst3/Contents/x86_64-linux/Quarn.so, three levels up.
    const auto bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, rate, block, error);
    EXPECT_TRUE (loaded.instance != nullptr) << error;
    return std::move (loaded.instance);
}

// The host's audio callback: activation, then blocks of random playing.
class HostSession
{
public:
    HostSession (juce::AudioPluginInstance& p, double rate, int maxBlock, uint64_t seed)
        : plugin (p), player (seed), maxBlock (maxBlock)
    {
        plugin.setRateAndBufferSizeDetails (rate, maxBlock);
        plugin.prepareToPlay (rate, maxBlock);
        buffer.setSize (juce::jmax (2, plugin.getTotalNumOutputChannels()), 1 << 14);
    }

    ~HostSession() { plugin.releaseResources(); }

    void block (int n, bool play = true)
    {
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        if (play)
            player.fill (midi, n);
        else
            midi.clear();
        plugin.processBlock (buffer, midi);
        check.add (buffer);
        lastEnergy = energy (buffer);
    }

    // A VST 3 host never sends more than the prepared maximum: JUCE's wrapper sizes
    // its own buffers by it.
    void releaseAll()
    {
        buffer.setSize (buffer.getNumChannels(), juce::jmin (64, maxBlock), false, false, true);
        midi.clear();
        player.releaseAll (midi, 0);
        plugin.processBlock (buffer, midi);
        check.add (buffer);
    }

    double listen (int blocks)
    {
        double e = 0.0;
        for (int i = 0; i < blocks; ++i)
        {
            block (maxBlock, false);
            e += lastEnergy;
        }
        return e;
    }

    juce::AudioPluginInstance& plugin;
    MidiPlayer player;
    int maxBlock;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    OutputCheck check;
    double lastEnergy = 0.0;
};

juce::MemoryBlock saved (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST (HostValidation, RandomisedParametersEveryBlockAtEveryRateWithChangingBlockLengths)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto plugin = load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        HostSession s (*plugin, rate, 512, (uint64_t) rate);
        Rng rng ((uint64_t) rate + 1);
        for (int i = 0; i < 90; ++i)
        {
            if (i % 3 == 0)
                randomiseAll (*plugin, rng);
            // Any length up to the prepared maximum. A VST 3 host may not go beyond it
            // (JUCE's wrapper would write past its own buffers); the processor-level
            // suite covers longer blocks, which the processor splits.
            s.block (rng.between (1, 512));
        }
        s.releaseAll();
        EXPECT_CLEAN_OUTPUT (s.check, anyPatchBound);
    }
}

TEST (HostValidation, HostBypassIsSilentAndLiftingItLeavesNothingSounding)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the host sees no bypass parameter";

    HostSession s (*plugin, 44100.0, 512, 5);
    juce::MidiBuffer& midi = s.midi;
    s.buffer.setSize (2, 512, false, false, true);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    plugin->processBlock (s.buffer, midi);
    s.listen (8);

    bypass->setValueNotifyingHost (1.0f);
    s.listen (2); // the change reaches the module with the next block
    OutputCheck during;
    for (int i = 0; i < 20; ++i)
    {
        s.buffer.setSize (2, 512, false, false, true);
        s.buffer.clear();
        midi.clear();
        if (i == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
        plugin->processBlock (s.buffer, midi);
        during.add (s.buffer);
    }
    EXPECT_EQ (during.peak, 0.0f) << "a bypassed instrument is silent";

    bypass->setValueNotifyingHost (0.0f);
    s.listen (100); // more than the release time of the initial patch
    EXPECT_LT (s.listen (10), 1.0e-6) << "a note ended during the bypass still sounds";
    EXPECT_CLEAN_OUTPUT (s.check, anyPatchBound);
}

TEST (HostValidation, RandomisedStateRestoresIntoAFreshInstanceThroughTheHost)
{
    for (uint64_t seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE (seed);
        auto first = load();
        auto second = load();
        ASSERT_TRUE (first != nullptr && second != nullptr);
        Rng rng (seed);
        randomiseAll (*first, rng, true);
        const auto state = saved (*first);
        second->setStateInformation (state.getData(), (int) state.getSize());

        const auto& a = first->getParameters();
        const auto& b = second->getParameters();
        ASSERT_EQ (a.size(), b.size());
        // The host keeps its own copy of each value as it last sent it. JUCE publishes
        // whole-number parameters (voices, coarse tuning ...) without a step count, so
        // the host sent them fractions that the module rounded; restoring the state into
        // the first instance too makes it report what it holds. The MIDI controllers
        // JUCE publishes as parameters are no state.
        first->setStateInformation (state.getData(), (int) state.getSize());
        for (int i = 0; i < a.size(); ++i)
        {
            if (a[i]->getName (64).startsWith ("MIDI CC"))
                continue;
            EXPECT_NEAR (b[i]->getValue(), a[i]->getValue(), 1.0e-6f) << a[i]->getName (64);
        }
        EXPECT_TRUE (saved (*second) == state) << "saving the restored instance gives other bytes";
    }
}

TEST (HostValidation, ProgramChangesInALoopWhileProcessing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostSession s (*plugin, 44100.0, 256, 9);
    const int programs = plugin->getNumPrograms();
    ASSERT_GT (programs, 1) << "the factory bank is the host's program list";
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < programs; ++i)
        {
            plugin->setCurrentProgram (round == 0 ? i : programs - 1 - i);
            for (int b = 0; b < 3; ++b)
                s.block (256);
        }
    s.releaseAll();
    EXPECT_CLEAN_OUTPUT (s.check, anyPatchBound);
}

TEST (HostValidation, ReactivationAtOtherRatesAndBlockSizesThroughTheHost)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const std::pair<double, int> activations[] = { { 44100.0, 512 }, { 96000.0, 64 }, { 48000.0, 1 },
                                                   { 22050.0, 4096 }, { 192000.0, 333 }, { 48000.0, 1024 } };
    OutputCheck all;
    for (int cycle = 0; cycle < 12; ++cycle)
    {
        const auto [rate, block] = activations[cycle % std::size (activations)];
        HostSession s (*plugin, rate, block, (uint64_t) cycle);
        for (int i = 0; i < 12; ++i)
            s.block (block);
        s.releaseAll();
        EXPECT_CLEAN_OUTPUT (s.check, anyPatchBound);
    }
}

TEST (HostValidation, ConcurrentParameterChangesFromTheMessageThreadWhileTheAudioRuns)
{
    auto plugin = load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    HostSession s (*plugin, 48000.0, 256, 13);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        Rng rng (17);
        while (! stop.load())
        {
            s.block (rng.between (1, 256));
            ++blocks;
        }
        s.releaseAll();
    });

    Rng rng (19);
    const auto& params = plugin->getParameters();
    for (int i = 0; i < 3000 || blocks.load() < 100; ++i)
    {
        params[rng.between (0, params.size() - 1)]->setValueNotifyingHost (rng.unit());
        if (i % 32 == 0)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_CLEAN_OUTPUT (s.check, anyPatchBound);
}
