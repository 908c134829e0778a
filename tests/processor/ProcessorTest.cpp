/*
 * Tests what OstraProcessor reports to a host and how instances start and coexist: fixed
 * properties, program index bounds, accepted bus layouts, the default patch contents, and
 * per-instance state kept apart from the process-wide tables. The last test builds instances on
 * four threads at once. It checks that concurrent construction of the shared tables still gives
 * each instance its full parameter set.
 */
#include "processor/OstraProcessor.h"

#include <gtest/gtest.h>

using namespace ostra;

TEST (Processor, FixedAnswersToTheHost)
{
    OstraProcessor p;
    EXPECT_EQ (p.getName(), "Quarn");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 12.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Init");
    // Only valid program indices have names; -1 and getNumPrograms() both give an empty string.
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (p.getNumPrograms()), "");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, ProgramIndexOutsideTheBankChangesNothing)
{
    OstraProcessor p;
    // Moving a parameter to 0.9 first means any program load would show up as a changed value.
    p.getParameterState().getParameter ("flt_res")->setValueNotifyingHost (0.9f);
    for (int index : { -1, p.getNumPrograms(), 1000 })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (p.getParameterState().getParameter ("flt_res")->getValue(), 0.9f);
    }
}

// Only a single output bus in mono or stereo is accepted. A layout with no buses at all is
// refused.
TEST (Processor, AcceptsStereoOrMonoOutputOnly)
{
    OstraProcessor p;
    const std::pair<juce::AudioChannelSet, bool> cases[] = {
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::disabled(), false },
    };
    for (const auto& [set, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), accepted) << set.getDescription();
    }
    EXPECT_FALSE (p.checkBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));
}

TEST (Processor, StartsWithInitAndResetLanes)
{
    OstraProcessor p;
    EXPECT_EQ (p.getPresetName(), "Init");
    // The Init patch starts with bankIndex -1 and presetIndex 0.
    EXPECT_EQ (p.getPatch().bankIndex, -1);
    EXPECT_EQ (p.getPatch().presetIndex, 0);
    EXPECT_EQ (p.getPatch().macroNames, juce::StringArray ({ "", "", "", "" }));
    for (const auto& t : p.getPatch().customTables)
        EXPECT_EQ (t, nullptr);
    for (const auto& step : p.getPatch().arpSteps)
        EXPECT_EQ (step.load(), 1);

    // A falling staircase of eight levels, four points each.
    const float levels[] = { 1.0f, 5.0f / 7, 3.0f / 7, 1.0f / 7, -1.0f / 7, -3.0f / 7, -5.0f / 7, -1.0f };
    for (const auto& shape : p.getPatch().lfoSteps)
        for (int j = 0; j < ostra::numLfoPoints; ++j)
            EXPECT_NEAR (shape[j].load(), levels[j / 4], 1.0e-6f) << "point " << j;

    // Destination 0 has no parameter, and destination 45 is the filter cutoff.
    ASSERT_EQ (p.getDestinationParams().size(), 92u);
    EXPECT_EQ (p.getDestinationParams()[0], nullptr);
    EXPECT_EQ (p.getDestinationParams()[45]->paramID, "flt_cutoff");

    // The engine maps a modulated value back through the same range the host sees.
    for (int d = 1; d < (int) p.getDestinationParams().size(); ++d)
        for (float v : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f })
            ASSERT_EQ (ostra::destinationRange (d).convertFrom0to1 (v),
                       p.getDestinationParams()[(size_t) d]->getNormalisableRange().convertFrom0to1 (v))
                << p.getDestinationParams()[(size_t) d]->paramID << " at " << v;
}

TEST (Processor, InstancesShareProcessWideTablesButNotPatchState)
{
    OstraProcessor a, b;
    // Equal addresses show each accessor returns one process-wide object rather than a per-call
    // copy.
    EXPECT_EQ (&getFactoryWavetables(), &getFactoryWavetables());
    EXPECT_EQ (&modDestinationIds(), &modDestinationIds());
    EXPECT_EQ (&wavetableChoices(), &wavetableChoices());

    // Every kind of per-instance state is changed on a: a parameter, an arp step, an LFO point and
    // the preset name. Each must stay at its default on b.
    a.getParameterState().getParameter ("flt_cutoff")->setValueNotifyingHost (0.1f);
    a.getPatch().arpSteps[3] = 2;
    a.getPatch().lfoSteps[0][0] = -0.5f;
    a.setPresetName ("Changed");
    EXPECT_NE (b.getParameterState().getParameter ("flt_cutoff")->getValue(), 0.1f);
    EXPECT_EQ (b.getPatch().arpSteps[3].load(), 1);
    EXPECT_FLOAT_EQ (b.getPatch().lfoSteps[0][0].load(), 1.0f);
    EXPECT_EQ (b.getPresetName(), "Init");
}

TEST (Processor, InstancesCanBeCreatedOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> made { 0 };
    // Four threads build three instances each, so all 12 count only if every instance got
    // numParameters parameters.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&made]
        {
            for (int i = 0; i < 3; ++i)
            {
                OstraProcessor p;
                if (p.getParameters().size() == numParameters)
                    ++made;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (made.load(), 12);
}
