// quarn-bench: renders representative patches through the real processor, single
// threaded, and prints the real-time factor (seconds of audio per second of CPU).
#include "engine/FxRack.h"
#include "processor/OstraProcessor.h"
#include "engine/Wavetable.h"

#include <chrono>
#include <ctime>
#include <cstdio>

namespace
{
double cpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + ts.tv_nsec * 1.0e-9;
}

struct Figure
{
    double realTimeFactor = 0.0;
    double nsPerVoiceSample = 0.0;
};

Figure renderFor (OstraProcessor& p, double rate, int block, double seconds, const std::vector<int>& keys)
{
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int k : keys)
        midi.addEvent (juce::MidiMessage::noteOn (1, k, (juce::uint8) 100), 0);

    // Warm up a little so attack transients and first-touch costs are excluded.
    p.processBlock (buffer, midi);
    midi.clear();

    const int blocks = (int) (seconds * rate / block);
    const double t0 = cpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }
    const double cpu = cpuSeconds() - t0;
    const double audio = blocks * (double) block / rate;
    Figure f;
    f.realTimeFactor = audio / juce::jmax (1.0e-9, cpu);
    f.nsPerVoiceSample = cpu * 1.0e9 / (blocks * (double) block * juce::jmax<size_t> (1, keys.size()));
    return f;
}

// Wavetable building runs on the message thread: the factory bank once per process
// (often while a host scans plug-ins), an import whenever the user picks a file.
void reportWavetableBuilding()
{
    for (int run = 0; run < 3; ++run)
    {
        double t0 = cpuSeconds();
        const auto bank = buildFactoryWavetables();
        const double bankMs = (cpuSeconds() - t0) * 1000.0;

        juce::TemporaryFile wav (".wav");
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                wav.getFile().createOutputStream().release(), 48000.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> cycles (1, 256 * 2048);
            for (int i = 0; i < cycles.getNumSamples(); ++i)
                cycles.setSample (0, i, std::sin ((float) i * 0.0123f) * 0.8f);
            writer->writeFromAudioSampleBuffer (cycles, 0, cycles.getNumSamples());
        }
        juce::String error;
        t0 = cpuSeconds();
        const auto table = createWavetableFromAudioFile (wav.getFile(), error);
        const double importMs = (cpuSeconds() - t0) * 1000.0;

        std::printf ("wavetables: factory bank %6.1f ms (%d tables), 256-frame import %6.1f ms (%d frames)\n",
                     bankMs, (int) bank.size(), importMs, table != nullptr ? table->frameCount : 0);
    }
}

// The effects rack alone, every stage on, over a noisy stereo signal.
Figure rackFor (double rate, int block, double seconds)
{
    ostra::FxRack rack;
    rack.prepare (rate, block);
    FxSettings fx;
    fx.crushOn = fx.phaserOn = fx.chorusOn = fx.delayOn = fx.reverbOn = fx.tapeOn = fx.compOn = true;
    juce::AudioBuffer<float> buffer (2, block);
    juce::Random random (1);
    const int blocks = (int) (seconds * rate / block);
    double cpu = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f));
        const double t0 = cpuSeconds();
        rack.process (buffer, fx);
        cpu += cpuSeconds() - t0;
    }
    Figure f;
    f.realTimeFactor = blocks * (double) block / rate / juce::jmax (1.0e-9, cpu);
    f.nsPerVoiceSample = cpu * 1.0e9 / (blocks * (double) block); // the rack counts as one voice
    return f;
}

void report (const char* name, const Figure& f)
{
    std::printf ("%-48s %10.1fx real time   %8.1f ns per voice-sample\n", name, f.realTimeFactor, f.nsPerVoiceSample);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::printf ("quarn-bench: 48 kHz, 512-sample blocks, one thread\n");
    reportWavetableBuilding();

    OstraProcessor p;
    report ("default patch, one note", renderFor (p, 48000.0, 512, 10.0, { 69 }));
    report ("effects rack alone, every stage on", rackFor (48000.0, 512, 10.0));
    return 0;
}
