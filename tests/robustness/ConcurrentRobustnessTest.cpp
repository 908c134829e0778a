// What hosts do from their message thread while the audio thread runs: automation
// and parameter edits, state restores, program changes, and instances created and
// destroyed on several threads at once. These run under ThreadSanitizer in CI (their
// names carry "Concurrent").

#include "ProcessorDriver.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace robust;

namespace
{
// The audio thread: blocks of random playing until told to stop.
class AudioThread
{
public:
    AudioThread (OstraProcessor& p, uint64_t seed) : driver (p, seed)
    {
        driver.prepare (48000.0, 256);
        thread = std::thread ([this]
        {
            Rng rng (99);
            while (! stop.load())
            {
                driver.block (rng.between (1, 256));
                blocks.fetch_add (1);
            }
            driver.releaseAll();
        });
    }

    // Stops the thread after at least minBlocks blocks have run.
    void finish (int minBlocks)
    {
        while (blocks.load() < minBlocks)
            std::this_thread::yield();
        stop = true;
        thread.join();
    }

    ProcessorDriver driver;
    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};

} // namespace

TEST (ConcurrentRobustness, ParametersSetFromTheMessageThreadWhileProcessing)
{
    OstraProcessor p;
    AudioThread audio (p, 31);
    Rng rng (37);
    const auto& params = p.getParameters();
    for (int i = 0; i < 4000; ++i)
    {
        params[rng.between (0, params.size() - 1)]->setValueNotifyingHost (rng.unit());
        if (i % 500 == 0)
            randomiseAll (p, rng);
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    audio.finish (200);

    EXPECT_CLEAN_OUTPUT (audio.driver.check, anyPatchBound);
    EXPECT_EQ (audio.driver.allocations, 0u);
    if (instrumentSounds())
        expectANoteStillSounds (p, audio.driver);
}

TEST (ConcurrentRobustness, StateRestoredWhileProcessingEndsAsTheLastStateRestored)
{
    OstraProcessor a, b;
    Rng rng (41);
    randomiseAll (a, rng, true);
    randomiseAll (b, rng, true);
    const auto stateA = savedState (a);
    const auto stateB = savedState (b);

    OstraProcessor p;
    AudioThread audio (p, 43);
    for (int i = 0; i < 40; ++i)
    {
        const auto& s = i % 2 == 0 ? stateA : stateB;
        p.setStateInformation (s.getData(), (int) s.getSize());
        juce::MemoryBlock ignored;
        p.getStateInformation (ignored); // a host saving its project meanwhile
    }
    audio.finish (100);

    // The last restore was of b: the patch is b's, not a mix of the two.
    const auto& expected = b.getParameters();
    const auto& got = p.getParameters();
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR (got[i]->getValue(), expected[i]->getValue(), 1.0e-6f) << got[i]->getName (64);
    EXPECT_TRUE (savedState (p) == stateB);
    EXPECT_CLEAN_OUTPUT (audio.driver.check, anyPatchBound);
    EXPECT_EQ (audio.driver.allocations, 0u);
}

TEST (ConcurrentRobustness, TwoThreadsRestoringStatesWithTablesAtOnce)
{
    // Outside VST 3's threading rules, but cheap to survive: each restore replaces the
    // custom tables and releases the ones it replaced.
    std::vector<juce::MemoryBlock> states;
    for (int k = 0; k < 2; ++k)
    {
        OstraProcessor source;
        Rng rng ((uint64_t) (51 + k));
        randomiseAll (source, rng, true);
        for (int op = 0; op < 4; ++op)
        {
            std::vector<float> frames ((size_t) 2048 * (size_t) (1 + op + k));
            for (size_t i = 0; i < frames.size(); ++i)
                frames[i] = rng.unit() * 2.0f - 1.0f;
            source.setCustomTable (op, makeWavetableFromFrames (frames, 1 + op + k, "T"));
        }
        states.push_back (savedState (source));
    }

    OstraProcessor p;
    AudioThread audio (p, 53);
    std::vector<std::thread> restorers;
    for (int t = 0; t < 2; ++t)
        restorers.emplace_back ([&p, &states, t]
        {
            for (int i = 0; i < 12; ++i)
            {
                const auto& s = states[(size_t) ((i + t) % 2)];
                p.setStateInformation (s.getData(), (int) s.getSize());
                juce::MemoryBlock ignored;
                p.getStateInformation (ignored);
            }
        });
    for (auto& r : restorers)
        r.join();
    audio.finish (50);

    const auto last = savedState (p);
    EXPECT_TRUE (last == states[0] || last == states[1]) << "the patch is one of the two, whole";
    EXPECT_CLEAN_OUTPUT (audio.driver.check, anyPatchBound);
}

TEST (ConcurrentRobustness, ProgramChangesWhileProcessing)
{
    OstraProcessor p;
    AudioThread audio (p, 47);
    const int programs = p.getNumPrograms();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < programs; ++i)
        {
            p.setCurrentProgram ((i * 7 + round) % programs);
            std::this_thread::yield();
        }
    p.setCurrentProgram (programs - 1);
    audio.finish (100);

    EXPECT_EQ (p.getCurrentProgram(), programs - 1);
    EXPECT_CLEAN_OUTPUT (audio.driver.check, anyPatchBound);
    EXPECT_EQ (audio.driver.allocations, 0u);
}

TEST (ConcurrentRobustness, InstancesBuiltPlayedAndDestroyedOnSeveralThreadsAtOnce)
{
    // The process-wide tables are built by whichever instance comes first; the others
    // must wait for them, then share them while they play.
    std::atomic<int> clean { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &clean]
        {
            for (int i = 0; i < 2; ++i)
            {
                OstraProcessor p;
                ProcessorDriver d (p, (uint64_t) (t * 10 + i));
                d.prepare (t % 2 == 0 ? 44100.0 : 96000.0, 128);
                for (int b = 0; b < 40; ++b)
                    d.block (128);
                d.releaseAll();
                if (d.check.nonFinite == 0 && d.check.subnormal == 0 && d.check.peak <= initPatchBound)
                    ++clean;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (clean.load(), 8);
}
