// The processor driven as hosts and plug-in validators drive it: every rate and block
// size, blocks that change length from call to call, random playing, "randomise all",
// re-activation, quality switches, program changes and bypass. Every block is checked
// for non-finite and subnormal samples and for its loudness, and must not allocate.

#include "ProcessorDriver.h"

#include <gtest/gtest.h>

using namespace robust;

TEST (ProcessingRobustness, EveryRateAndBlockSizeWithRandomPlayingStaysCleanAndAllocatesNothing)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int blockSize : { 1, 64, 512, 1024, 333 })
            for (const bool high : { true, false })
            {
                if (! high && blockSize != 333)
                    continue; // Normal quality once per rate, at the odd size
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize) + (high ? ", High" : ", Normal"));
                OstraProcessor p;
                p.getParameterState().getParameter ("quality")->setValueNotifyingHost (high ? 1.0f : 0.0f);
                ProcessorDriver d (p, (uint64_t) rate + (uint64_t) blockSize);
                d.prepare (rate, blockSize);
                const int total = (int) (rate * (blockSize == 1 ? 0.05 : 0.4));
                for (int done = 0; done < total; done += blockSize)
                    d.block (blockSize);
                d.releaseAll();
                EXPECT_CLEAN_OUTPUT (d.check, initPatchBound);
                EXPECT_EQ (d.allocations, 0u);
            }
}

TEST (ProcessingRobustness, BlockLengthChangingEveryCallUpToAndBeyondThePreparedMaximum)
{
    OstraProcessor p;
    ProcessorDriver d (p, 7);
    d.prepare (48000.0, 512);
    Rng rng (11);
    for (int i = 0; i < 600; ++i)
    {
        // Mostly within the maximum, sometimes far beyond it (the split path), and
        // now and then the empty block some hosts send.
        const int r = rng.between (0, 9);
        const int n = r == 0 ? 0 : r < 8 ? rng.between (1, 512) : rng.between (513, 5000);
        d.block (n);
    }
    d.releaseAll();
    EXPECT_CLEAN_OUTPUT (d.check, initPatchBound);
    EXPECT_EQ (d.allocations, 0u);
}

TEST (ProcessingRobustness, RandomisingEveryParameterEveryBlockStaysFiniteAndTheInstancePlaysOn)
{
    OstraProcessor p;
    ProcessorDriver d (p, 3);
    d.prepare (48000.0, 256);
    Rng rng (5);
    for (int i = 0; i < 400; ++i)
    {
        randomiseAll (p, rng);
        d.block (rng.between (1, 256));
    }
    d.releaseAll();
    EXPECT_CLEAN_OUTPUT (d.check, anyPatchBound);
    EXPECT_EQ (d.allocations, 0u);

    if (instrumentSounds())
        expectANoteStillSounds (p, d);
}

TEST (ProcessingRobustness, NonFiniteValuesPutStraightIntoEveryParameterPlayCleanAndReadAsNumbers)
{
    // What a host that goes around the VST 3 client's guard can leave in the
    // parameters: every block's reads, the modulation slots the editor asks for and
    // the values the engine publishes for it stay numbers.
    for (const float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (value);
        OstraProcessor p;
        ProcessorDriver d (p, 9);
        d.prepare (48000.0, 256);
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (value);
        for (int i = 0; i < 200; ++i)
            d.block (256);
        d.releaseAll();
        EXPECT_CLEAN_OUTPUT (d.check, anyPatchBound);
        EXPECT_EQ (d.allocations, 0u);

        for (int slot = 0; slot < ostra::numModSlots; ++slot)
        {
            EXPECT_TRUE (p.getModSource (slot) >= 0 && p.getModSource (slot) < ModSource::count) << p.getModSource (slot);
            EXPECT_TRUE (p.getModDestination (slot) >= 0 && p.getModDestination (slot) < ModDest::count);
            EXPECT_TRUE (std::isfinite (p.getModAmount (slot)));
        }
        for (const auto& shown : p.getRenderPath().engine.displayValues)
            ASSERT_TRUE (std::isfinite (shown.load()));
    }
}

TEST (ProcessingRobustness, QualitySwitchedWhileNotesSoundStaysClean)
{
    OstraProcessor p;
    ProcessorDriver d (p, 9);
    d.prepare (44100.0, 512);
    auto* quality = p.getParameterState().getParameter ("quality");
    for (int i = 0; i < 120; ++i)
    {
        if (i % 7 == 3)
            quality->setValueNotifyingHost (quality->getValue() > 0.5f ? 0.0f : 1.0f);
        d.block (i % 3 == 0 ? 512 : 200);
    }
    d.releaseAll();
    EXPECT_CLEAN_OUTPUT (d.check, initPatchBound);
    EXPECT_EQ (d.allocations, 0u);

    if (instrumentSounds())
        expectANoteStillSounds (p, d);
}

TEST (ProcessingRobustness, ReactivationAtOtherRatesAndBlockSizesManyTimes)
{
    struct Activation
    {
        double rate;
        int maxBlock;
    };
    // Including the odd ones a host may report: a block size of 0, a tiny rate, 192 kHz.
    const Activation activations[] = { { 44100.0, 512 }, { 96000.0, 64 },  { 48000.0, 1 },    { 22050.0, 4096 },
                                       { 192000.0, 333 }, { 44100.0, 0 }, { 8000.0, 1024 }, { 48000.0, 2048 } };
    OstraProcessor p;
    ProcessorDriver d (p, 13);
    for (int cycle = 0; cycle < 24; ++cycle)
    {
        const auto& a = activations[cycle % std::size (activations)];
        SCOPED_TRACE (juce::String (a.rate) + " Hz, block " + juce::String (a.maxBlock));
        d.prepare (a.rate, a.maxBlock);
        const int block = juce::jmax (1, a.maxBlock);
        for (int i = 0; i < 20; ++i)
            d.block (i == 10 ? block * 3 + 1 : block); // one block beyond the maximum
        p.releaseResources();
    }
    d.prepare (44100.0, 512);
    d.releaseAll();
    EXPECT_CLEAN_OUTPUT (d.check, initPatchBound);
    EXPECT_EQ (d.allocations, 0u);

    if (instrumentSounds())
        expectANoteStillSounds (p, d);
}

TEST (ProcessingRobustness, ProgramChangesInALoopWhileProcessing)
{
    OstraProcessor p;
    ProcessorDriver d (p, 17);
    d.prepare (44100.0, 256);
    const int programs = p.getNumPrograms();
    ASSERT_GE (programs, 1);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < programs; ++i)
        {
            const int program = round == 0 ? i : programs - 1 - i;
            p.setCurrentProgram (program);
            EXPECT_EQ (p.getCurrentProgram(), program);
            for (int b = 0; b < 4; ++b)
                d.block (256);
        }
    d.releaseAll();
    EXPECT_CLEAN_OUTPUT (d.check, anyPatchBound);
    EXPECT_EQ (d.allocations, 0u);

    if (instrumentSounds())
    {
        p.setCurrentProgram (0);
        expectANoteStillSounds (p, d);
    }
}

TEST (ProcessingRobustness, BypassIsSilentAndANoteEndedWhileBypassedDoesNotHangOn)
{
    OstraProcessor p;
    ProcessorDriver d (p, 19);
    d.prepare (44100.0, 512);
    d.noteOn (60, 512);
    d.listen (0.1);

    // Bypassed: the key goes up (and a controller storm passes) while the host
    // calls the bypassed path instead of the normal one.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    OutputCheck bypassed;
    size_t allocations = 0;
    for (int i = 0; i < 40; ++i)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.5f); // whatever the host left there must not pass
        midi.clear();
        if (i == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
        if (i == 6)
            midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 0);
        if (i == 7)
            midi.addEvent (juce::MidiMessage::noteOff (1, 67), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 3), 0);
        alloccount::Scope scope;
        p.processBlockBypassed (buffer, midi);
        allocations += scope.count();
        bypassed.add (buffer);
    }
    EXPECT_EQ (bypassed.peak, 0.0f) << "a bypassed instrument is silent";
    EXPECT_EQ (allocations, 0u);

    // Lifted: the notes that ended during the bypass have released, so after the
    // release time (0.25 s in the initial patch) nothing sounds.
    d.listen (1.0);
    EXPECT_LT (d.listen (0.2), 1.0e-6) << "a note ended during the bypass still sounds";
    EXPECT_CLEAN_OUTPUT (d.check, initPatchBound);
    EXPECT_EQ (d.allocations, 0u);

    if (instrumentSounds())
        expectANoteStillSounds (p, d);
}
