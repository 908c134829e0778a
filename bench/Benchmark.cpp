// quarn-bench: renders representative patches through the real processor, single
// threaded, and prints the real-time factor (seconds of audio per second of CPU).
#include "Clocks.h"
#include "engine/fx/FxRack.h"
#include "engine/params/ParameterList.h"
#include "engine/params/RecordDefaults.h"
#include "engine/voice/OperatorKernels.h"
#include "engine/wavetable/Wavetable.h"
#include "engine/wavetable/WavetableBuilding.h"
#include "presets/FactoryPreset.h"
#include "processor/OstraProcessor.h"

#include <chrono>
#include <ctime>
#include <cstdio>

using namespace ostra;

using ostra::bench::cpuSeconds;
using ostra::bench::wallSeconds;

namespace
{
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
// (often while a host scans plug-ins), an import whenever the user picks a file. The
// bank is built on several threads, so its wall time is the figure a host sees; the
// single-threaded build shows the work itself. The first run of each pays for fresh
// memory the way a new process does.
void reportWavetableBuilding()
{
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

    for (int run = 0; run < 3; ++run)
    {
        double wall = wallSeconds(), cpu = cpuSeconds();
        const auto bank = buildFactoryWavetables();
        const double bankWallMs = (wallSeconds() - wall) * 1000.0, bankCpuMs = (cpuSeconds() - cpu) * 1000.0;

        wall = wallSeconds();
        const auto serialBank = buildFactoryWavetables (1);
        const double serialMs = (wallSeconds() - wall) * 1000.0;

        juce::String error;
        wall = wallSeconds();
        const auto table = createWavetableFromAudioFile (wav.getFile(), error);
        const double importMs = (wallSeconds() - wall) * 1000.0;

        std::printf ("wavetables: factory bank %6.1f ms wall (%6.1f ms cpu, %d tables), one thread %6.1f ms; "
                     "256-frame import %6.1f ms (%d frames)\n",
                     bankWallMs, bankCpuMs, (int) bank.size(), serialMs, importMs,
                     table != nullptr ? table->frameCount : 0);
    }
}

// The effects rack alone, every stage on, over a noisy stereo signal.
Figure rackFor (double rate, int block, double seconds)
{
    ostra::FxRack rack;
    rack.prepare (rate, block, ostra::rackDefaults());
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

namespace ops = ostra::operators;

// One figure on each operator kernel set the CPU has: SSE2 (what every x86-64 CPU runs,
// the kernels as they were before the AVX2 set) and AVX2. The sets take turns, three
// runs each, and each keeps its best: on a busy machine the best run is the one least
// disturbed, and taking turns spreads any disturbance over both. Returns both figures
// (the AVX2 one a copy of the SSE2 one where the CPU has no AVX2).
struct BySet
{
    Figure baseline, wide;
};

template <typename MakeFigure>
BySet reportBySet (const juce::String& name, MakeFigure&& makeFigure)
{
    const bool wide = ops::kernelSetAvailable (ops::KernelSet::wide);
    Figure best[2];
    for (int run = 0; run < 3; ++run)
        for (int set = 0; set < (wide ? 2 : 1); ++set)
        {
            ops::useKernelSet ((ops::KernelSet) set);
            const auto f = makeFigure();
            if (f.realTimeFactor > best[set].realTimeFactor)
                best[set] = f;
        }
    ops::useKernelSet (wide ? ops::KernelSet::wide : ops::KernelSet::baseline);
    if (! wide)
    {
        std::printf ("%-58s SSE2 %7.1fx   AVX2 n/a on this CPU\n", name.toRawUTF8(), best[0].realTimeFactor);
        return { best[0], best[0] };
    }
    std::printf ("%-58s SSE2 %7.1fx   AVX2 %7.1fx   %+4.0f%%   %7.1f ns per voice-sample\n", name.toRawUTF8(),
                 best[0].realTimeFactor, best[1].realTimeFactor,
                 100.0 * (best[1].realTimeFactor / best[0].realTimeFactor - 1.0), best[1].nsPerVoiceSample);
    return { best[0], best[1] };
}

//==============================================================================
// Synth engine on its own: the voices without drive, effects or oversampler, so that
// the figures isolate the voice loop (the stress patch's cost is almost all here).

// A band-limited saw-to-square table of 32 frames, for when the factory bank is not
// there to give one.
std::shared_ptr<ostra::Wavetable> benchTable()
{
    if (auto t = getFactoryWavetable (1); t != nullptr && ! t->data.empty())
        return t;
    auto t = std::make_shared<ostra::Wavetable>();
    constexpr int F = 32, stride = ostra::Wavetable::frameStride;
    t->frameCount = F;
    t->data.assign ((size_t) F * ostra::Wavetable::numLevels * stride, 0.0f);
    std::vector<float> sine (2048);
    for (int s = 0; s < 2048; ++s)
        sine[(size_t) s] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * s / 2048.0);
    for (int L = 0; L < ostra::Wavetable::numLevels; ++L)
        for (int f = 0; f < F; ++f)
        {
            float* d = t->data.data() + (size_t) (L * F + f) * stride;
            for (int h = 1; h <= std::min (1024 >> L, 1023); ++h)
            {
                const float a = (h % 2 == 1 ? 1.0f : (float) (F - 1 - f) / (float) (F - 1)) * 0.5f / (float) h;
                for (int s = 0; s < 2048; ++s)
                    d[s] += a * sine[(size_t) ((h * s) & 2047)];
            }
            d[2048] = d[0];
        }
    return t;
}

// A voice record at the parameter defaults, every operator reading the bench table.
VoiceSettings defaultVoiceSettings()
{
    VoiceSettings s;
    const auto table = benchTable();
    for (auto& op : s.operators)
        op.table = table;
    return s;
}

void setPlain (VoiceSettings& s, int j, float value)
{
    s.plain[j] = value;
    s.norm[j] = ostra::destinationRange (j).convertTo0to1 (value);
}

// Four operators in a stack with feedback on D, eight unison sub-voices, filter on.
VoiceSettings stressSettings()
{
    auto s = defaultVoiceSettings();
    for (int op = 0; op < 4; ++op)
    {
        s.operators[op].on = true;
        setPlain (s, ModDest::opPosition (op), 0.3f + 0.1f * (float) op);
        setPlain (s, ModDest::out (op), op == 0 ? 1.0f : 0.2f);
    }
    setPlain (s, ModDest::fm (1, 0), 0.4f);
    setPlain (s, ModDest::fm (2, 1), 0.3f);
    setPlain (s, ModDest::fm (3, 2), 0.3f);
    setPlain (s, ModDest::fm (3, 3), 0.2f);
    s.operators[1].warpMode = 2; // Bend
    s.unisonCount = 8;
    s.poly = 16;
    s.filterOn = true;
    return s;
}

Figure renderEngineFor (SynthEngine& engine, const VoiceSettings& s, double rate, double seconds, int voices)
{
    constexpr int block = 512;
    engine.setSampleRate (rate);
    engine.setSettings (s);
    for (int k = 0; k < voices; ++k)
        engine.noteOn (48 + 2 * k, 0.8f);
    std::vector<float> left (block), right (block);
    engine.render (left.data(), right.data(), block);

    const int blocks = (int) (seconds * rate / block);
    const double t0 = cpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        engine.setSettings (s);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        engine.render (left.data(), right.data(), block);
    }
    const double cpu = cpuSeconds() - t0;
    // The engine runs at twice the host rate at High quality; real time is host time.
    const double audio = blocks * (double) block / rate;
    Figure f;
    f.realTimeFactor = audio / juce::jmax (1.0e-9, cpu);
    f.nsPerVoiceSample = cpu * 1.0e9 / (blocks * (double) block * juce::jmax (1, voices));
    return f;
}

void setParameter (OstraProcessor& p, const juce::String& id, float plain)
{
    if (auto* param = p.getParameterState().getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// The stress patch through the real processor (snapshot, engine, drive, DC blocker,
// effects, master).
std::unique_ptr<OstraProcessor> stressProcessor (int quality)
{
    auto p = std::make_unique<OstraProcessor>();
    for (int op = 0; op < 4; ++op)
    {
        setParameter (*p, operatorParamId (op, "on"), 1.0f);
        setParameter (*p, operatorParamId (op, "table"), 1.0f); // "Classic", 32 frames
        setParameter (*p, operatorParamId (op, "pos"), 0.3f + 0.1f * (float) op);
        setParameter (*p, operatorOutParamId (op), op == 0 ? 1.0f : 0.2f);
    }
    setParameter (*p, fmAmountParamId (1, 0), 0.4f);
    setParameter (*p, fmAmountParamId (2, 1), 0.3f);
    setParameter (*p, fmAmountParamId (3, 2), 0.3f);
    setParameter (*p, fmAmountParamId (3, 3), 0.2f);
    setParameter (*p, operatorParamId (1, "warpmode"), 2.0f);
    setParameter (*p, "uni_count", 8.0f);
    setParameter (*p, "poly", 16.0f);
    setParameter (*p, "flt_on", 1.0f);
    setParameter (*p, "quality", (float) quality);
    return p;
}

void benchStressThroughProcessor (double seconds)
{
    std::vector<int> keys;
    for (int k = 0; k < 16; ++k)
        keys.push_back (48 + 2 * k);
    for (int quality : { 1, 0 })
        reportBySet (quality == 1 ? "stress patch (16 notes, 4 ops, FM, unison 8, filter), High" : "stress patch at Normal",
                     [&] { return renderFor (*stressProcessor (quality), 48000.0, 512, seconds, keys); });
}

void benchSynthEngine (double seconds)
{
    std::printf ("synth engine alone (SynthEngine::render, no drive/effects):\n");
    const auto engineFigure = [seconds] (const VoiceSettings& s, double rate, int voices)
    {
        auto engine = std::make_unique<SynthEngine>();
        return renderEngineFor (*engine, s, rate, seconds, voices);
    };
    reportBySet ("  default patch, one note", [&] { return engineFigure (defaultVoiceSettings(), 48000.0, 1); });
    const auto stress = stressSettings();
    reportBySet ("  stress: 16 notes x 4 ops, FM, unison 8, filter, High", [&] { return engineFigure (stress, 96000.0, 16); });
    reportBySet ("  stress at Normal", [&] { return engineFigure (stress, 48000.0, 16); });
}

// The stress patch's voices alone at High for a fixed stretch, for counting instructions
// under callgrind (scripts/count-instructions.sh): prints how many operator-lane-samples
// the render holds, so the count divides into instructions per operator-lane-sample.
void renderForCounting()
{
    constexpr double rate = 96000.0;
    constexpr int block = 512, blocks = 48, voices = 16;
    const auto s = stressSettings();
    auto engine = std::make_unique<SynthEngine>();
    engine->setSampleRate (rate);
    engine->setSettings (s);
    for (int k = 0; k < voices; ++k)
        engine->noteOn (48 + 2 * k, 0.8f);
    std::vector<float> left (block), right (block);
    for (int b = 0; b < blocks; ++b)
    {
        engine->setSettings (s);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        engine->render (left.data(), right.data(), block);
    }
    const long long operatorLaneSamples = (long long) blocks * block * voices * ostra::numOperators * s.unisonCount;
    std::printf ("count: %s kernels, %lld operator-lane-samples in SynthEngine::render\n",
                 ostra::operators::kernelSetName (ostra::operators::activeKernelSet()), operatorLaneSamples);
}

// Every factory program holding a four-note chord, each run in a fresh instance at the
// quality the program leaves set; names the slowest on each kernel set.
void reportFactoryPrograms (double seconds, const juce::Array<int>& only)
{
    std::printf ("\nfactory programs, four-note chord (C4 E4 G4 B4), 48 kHz:\n");
    const int count = (int) getFactoryBank().size();
    juce::String slowest[2];
    double slowestFactor[2] { 1.0e30, 1.0e30 };
    for (int i = 0; i < count; ++i)
    {
        if (! only.isEmpty() && ! only.contains (i))
            continue;
        const auto label = juce::String (i) + " " + getFactoryBank()[(size_t) i].name;
        const auto figures = reportBySet (label, [&]
        {
            OstraProcessor p;
            p.setCurrentProgram (i);
            return renderFor (p, 48000.0, 512, seconds, { 60, 64, 67, 71 });
        });
        const Figure* f[2] = { &figures.baseline, &figures.wide };
        for (int set = 0; set < 2; ++set)
            if (f[set]->realTimeFactor < slowestFactor[set])
            {
                slowestFactor[set] = f[set]->realTimeFactor;
                slowest[set] = label;
            }
    }
    std::printf ("slowest factory program: SSE2 %s at %.1fx real time; AVX2 %s at %.1fx real time\n",
                 slowest[0].toRawUTF8(), slowestFactor[0], slowest[1].toRawUTF8(), slowestFactor[1]);
}
} // namespace

// quarn-bench [quick] [figure ...] [program ...]: every figure, or only the named ones
// (tables, default, rack, stress, engine, programs); numbers pick factory programs for
// the programs figure (all when none is given). "quick" renders one second per figure, for
// profiling under callgrind. The voice figures show each operator kernel set the CPU
// has side by side (see reportBySet), before and after in one run. "count" renders a fixed
// stretch of the stress patch and nothing else, for scripts/count-instructions.sh.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray figures;
    juce::Array<int> programs;
    bool quick = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "quick")
            quick = true;
        else if (arg.containsOnly ("0123456789"))
            programs.add (arg.getIntValue());
        else
            figures.add (arg);
    }
    const auto wanted = [&figures] (const char* name) { return figures.isEmpty() || figures.contains (name); };
    const double seconds = quick ? 1.0 : 10.0;

    if (figures.contains ("count"))
    {
        renderForCounting();
        return 0;
    }

    std::printf ("quarn-bench: 48 kHz, 512-sample blocks, one thread\n");
    if (wanted ("tables"))
        reportWavetableBuilding();
    if (wanted ("rack"))
        report ("effects rack alone, every stage on", rackFor (48000.0, 512, seconds));

    if (wanted ("default"))
        reportBySet ("default patch, one note", [&] { return renderFor (*std::make_unique<OstraProcessor>(), 48000.0, 512, seconds, { 69 }); });
    if (wanted ("stress"))
        benchStressThroughProcessor (seconds);
    if (wanted ("engine"))
        benchSynthEngine (seconds);
    if (wanted ("programs"))
        reportFactoryPrograms (quick ? 1.0 : 3.0, programs);
    return 0;
}
