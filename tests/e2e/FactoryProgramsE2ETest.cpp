// Every factory program as a host plays it: loaded through the host stand-in,
// chosen through the program list, holding a chord.
#include "PluginHost.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
// The bundle folder: Quarn.vst3/Contents/x86_64-linux/Quarn.so, three levels up.
const juce::File bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
constexpr double rate = 48000.0;
constexpr int firstArpProgram = 39, lastArpProgram = 46;

// C3 G3 E4, a spread triad, at a firm velocity, held for `held` seconds.
juce::MidiMessageSequence heldChord (double held)
{
    juce::MidiMessageSequence seq;
    for (int key : { 48, 55, 64 })
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0.0);
        seq.addEvent (juce::MidiMessage::noteOff (1, key), held);
    }
    seq.updateMatchedPairs();
    seq.sort();
    return seq;
}

juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, int program, double bpm, double held, double seconds)
{
    quarnhost::RenderOptions options;
    options.sampleRate = rate;
    options.blockSize = 512;
    options.seconds = seconds;
    options.program = program;
    options.bpm = bpm;
    return quarnhost::renderSequence (plugin, heldChord (held), options);
}

// Note starts heard in the first `endSample` samples: points where the level of the
// next 20 ms is at least twice that of the 40 ms before, above -50 dBFS, at least
// 40 ms apart. Returned as sample positions (5 ms resolution).
std::vector<int> findOnsets (const juce::AudioBuffer<float>& audio, int endSample)
{
    const int window = (int) (0.005 * rate);
    std::vector<double> power;
    for (int start = 0; start + window <= endSample; start += window)
    {
        double sum = 0.0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < window; ++i)
                sum += juce::square ((double) audio.getSample (c, start + i));
        power.push_back (sum / (window * audio.getNumChannels()));
    }

    auto mean = [&power] (int from, int count)
    {
        double sum = 0.0;
        for (int i = from; i < from + count; ++i)
            sum += power[(size_t) i];
        return sum / count;
    };

    std::vector<int> onsets;
    int last = -100;
    for (int i = 0; i + 4 <= (int) power.size(); ++i)
    {
        const double after = mean (i, 4);
        const double before = i >= 8 ? mean (i - 8, 8) : 0.0;
        if (after > 1.0e-5 && after > 2.5 * before && i - last >= 8)
        {
            onsets.push_back (i * window);
            last = i;
        }
    }
    return onsets;
}

// The typical time from one heard note to the next but one, in seconds: two steps,
// so a swung pair counts as one whole.
double medianSpan (const std::vector<int>& onsets)
{
    std::vector<int> spans;
    for (size_t i = 2; i < onsets.size(); ++i)
        spans.push_back (onsets[i] - onsets[i - 2]);
    std::nth_element (spans.begin(), spans.begin() + (long) spans.size() / 2, spans.end());
    return spans[spans.size() / 2] / rate;
}

std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, rate, 512, error);
    EXPECT_NE (loaded.instance, nullptr) << error;
    return std::move (loaded.instance);
}
} // namespace

TEST (FactoryProgramsThroughHost, EveryProgramPlaysAHeldChordCleanly)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 59);

    for (int program = 0; program < plugin->getNumPrograms(); ++program)
    {
        SCOPED_TRACE (plugin->getProgramName (program).toStdString());
        const auto audio = play (*plugin, program, 120.0, 2.0, 3.0);
        const auto levels = quarnhost::measure (audio);
        EXPECT_TRUE (levels.finite);
        EXPECT_GT (juce::Decibels::gainToDecibels (levels.rms), -45.0f) << "silent";
        EXPECT_LT (levels.peak, 1.0f) << "peaks at " << juce::Decibels::gainToDecibels (levels.peak) << " dBFS";
    }
}

TEST (FactoryProgramsThroughHost, ArpProgramsTurnAHeldChordIntoNotesInTime)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const int held = (int) (3.0 * rate);
    const auto plain = findOnsets (play (*plugin, 0, 120.0, 3.0, 3.5), held);
    EXPECT_EQ (plain.size(), 1u) << "a held chord without the arpeggiator is one attack";

    for (int program = firstArpProgram; program <= lastArpProgram; ++program)
    {
        SCOPED_TRACE (plugin->getProgramName (program).toStdString());
        const auto fast = findOnsets (play (*plugin, program, 120.0, 3.0, 3.5), held);
        const auto slow = findOnsets (play (*plugin, program, 60.0, 3.0, 3.5), held);
        ASSERT_GE (fast.size(), 6u) << "no pattern heard";
        ASSERT_GE (slow.size(), 3u) << "no pattern heard";
        // At half the tempo the notes come twice as far apart.
        const double fastGap = medianSpan (fast), slowGap = medianSpan (slow);
        EXPECT_NEAR (slowGap / fastGap, 2.0, 0.3) << "gaps " << fastGap << " s at 120 BPM, " << slowGap << " s at 60 BPM";
    }
}
