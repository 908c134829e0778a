// The arpeggiator inside the processor, under host transports that a unit test of
// the arpeggiator alone cannot show: split host blocks and a position that is missing.
#include "ProcessorTestKit.h"

#include <gtest/gtest.h>

namespace
{
// Holds one key with the arpeggiator on ("1/16" at 120 BPM) for two seconds of a
// playing host, in host blocks of the given size, and returns how many notes the
// engine started.
uint64_t arpNotesStarted (int hostBlock, bool hostGivesPosition)
{
    OstraProcessor p;
    testkit::setPlain (p, "arp_on", 1.0f);
    testkit::setPlain (p, "arp_rate", 4.0f);
    p.prepareToPlay (44100.0, 512);

    testkit::FakePlayHead head;
    head.bpm = 120.0;
    head.playing = true;
    p.setPlayHead (&head);

    const int total = 2 * 44100;
    double ppq = 0.0;
    for (int done = 0; done < total; done += hostBlock)
    {
        const int n = juce::jmin (hostBlock, total - done);
        if (hostGivesPosition)
            head.ppq = ppq;
        juce::MidiBuffer midi;
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        testkit::process (p, n, midi);
        ppq += n / 44100.0 * 2.0; // 120 BPM: two beats a second
    }
    p.setPlayHead (nullptr);
    return p.getRenderPath().engine.startCounter;
}
} // namespace

TEST (ArpTransport, HostBlocksLongerThanThePreparedMaximumPlayEachStepOnce)
{
    // Two seconds of sixteenths at 120 BPM are 16 steps, whatever the host block.
    const auto reference = arpNotesStarted (256, true);
    EXPECT_NEAR ((double) reference, 16.0, 1.0);
    for (int hostBlock : { 1300, 4096 })
        EXPECT_EQ (arpNotesStarted (hostBlock, true), reference) << "host block " << hostBlock;
}

TEST (ArpTransport, APlayingHostWithoutAPositionLetsTheArpKeepItsOwnTime)
{
    EXPECT_NEAR ((double) arpNotesStarted (256, false), 16.0, 1.0);
}
