#include "ProcessorTestKit.h"

#include "engine/core/Dimensions.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterIds.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ostra;

using testkit::setPlain;

// A host automating a voice parameter hands the instrument one value per block. Moved
// in one step per block, the value buzzes at the block rate beside a held tone; moved on
// a straight line across the block, it leaves nothing there. These tests hold a 440 Hz
// sine (operator A, one voice) through the processor, sweep one parameter over a second
// as a DAW would, and measure the lines at the block rate and its harmonics beside it.
namespace
{
constexpr double rate = 48000.0;
constexpr int sweepSamples = 48000;  // one second
constexpr int settleSamples = 24000; // the note's attack has long ended
constexpr size_t frame = 32768;      // measured inside the sweep
constexpr double tone = 440.0;       // A4 on operator A at coarse 1

struct Sweep
{
    const char* what;
    std::function<void (OstraProcessor&)> patch; // the patch around the swept parameter
    juce::String id;
    float from, to; // plain values; the host moves the parameter evenly in its 0..1 travel
};

struct Blocks
{
    const char* what;
    int prepared; // the maximum block the host announced
    int host;     // the blocks it then sends
};

void filterAt (OstraProcessor& p, float cutoff, float resonance)
{
    setPlain (p, "flt_on", 1.0f);
    setPlain (p, "flt_type", 0.0f); // LP 12: linear, so the tone stays a sine
    setPlain (p, "flt_cutoff", cutoff);
    setPlain (p, "flt_res", resonance);
}

const std::vector<Sweep>& sweeps()
{
    static const std::vector<Sweep> list {
        { "cutoff", [] (OstraProcessor& p) { filterAt (p, 300.0f, 0.0f); }, "flt_cutoff", 300.0f, 3000.0f },
        { "resonance", [] (OstraProcessor& p) { filterAt (p, 600.0f, 0.0f); }, "flt_res", 0.0f, 1.0f },
        { "amp level", [] (OstraProcessor&) {}, "amp_level", 0.2f, 1.5f },
        { "operator level", [] (OstraProcessor&) {}, operatorParamId (0, "level"), 0.1f, 1.0f },
        { "FM amount",
          [] (OstraProcessor& p)
          {
              // B modulates A at the same pitch and is not heard itself.
              setPlain (p, operatorParamId (1, "on"), 1.0f);
              setPlain (p, operatorOutParamId (1), 0.0f);
          },
          fmAmountParamId (1, 0), 0.0f, 0.1f },
        { "filter mix",
          [] (OstraProcessor& p)
          {
              filterAt (p, 300.0f, 0.0f);
              setPlain (p, "flt_mix", 0.0f);
          },
          "flt_mix", 0.0f, 1.0f },
        { "table position",
          [] (OstraProcessor& p) { setPlain (p, operatorParamId (0, "table"), 1.0f); }, // Classic: sine to triangle
          operatorParamId (0, "pos"), 0.0f, 0.3f },
        { "macro to cutoff",
          [] (OstraProcessor& p)
          {
              filterAt (p, 300.0f, 0.0f);
              p.setModSlot (0, ModSource::macro1, ModDest::filterCutoff, 1.0f);
          },
          macroParamId (0), 0.0f, 0.4f },
    };
    return list;
}

// The held tone with one parameter swept, the frame from the middle of the sweep.
std::vector<float> render (const Sweep& sweep, const Blocks& blocks)
{
    OstraProcessor p;
    sweep.patch (p);
    auto* param = p.getParameterState().getParameter (sweep.id);
    const float from = param->convertTo0to1 (sweep.from), to = param->convertTo0to1 (sweep.to);
    param->setValueNotifyingHost (from);
    p.prepareToPlay (rate, blocks.prepared);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blocks.host);
    juce::MidiBuffer midi;
    const int settleBlocks = settleSamples / blocks.host;
    const int sweepBlocks = sweepSamples / blocks.host;
    for (int b = 0; b < settleBlocks + sweepBlocks; ++b)
    {
        if (b >= settleBlocks)
            param->setValueNotifyingHost (from + (to - from) * (float) (b - settleBlocks + 1) / (float) sweepBlocks);
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        if (b >= settleBlocks)
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blocks.host);
    }
    const size_t start = (out.size() - frame) / 2;
    return { out.begin() + (long) start, out.begin() + (long) (start + frame) };
}

// The block rate's harmonics below the voices' control rate. The control rate's own
// lines (every 32-sample sub-block, or 32 samples at twice the rate at High quality) are
// where any modulation moves the filter and pitch; they are not the block's.
std::vector<int> blockRateOrders (int hostBlock)
{
    std::vector<int> orders;
    const int perControlStep = hostBlock / ostra::subBlockSize;
    for (int k = 1; k < perControlStep; ++k)
        orders.push_back (k);
    return orders;
}
} // namespace

TEST (AutomationSmoothness, VoiceParametersLeaveNoLinesAtTheBlockRate)
{
    const Blocks blockSizes[] = {
        { "512-sample blocks", 512, 512 },
        { "1024-sample blocks", 1024, 1024 },
        { "1024-sample blocks cut into 512-sample pieces", 512, 1024 },
    };
    for (const auto& blocks : blockSizes)
        for (const auto& sweep : sweeps())
        {
            const auto x = render (sweep, blocks);
            ASSERT_TRUE (sig::allFinite (x));
            ASSERT_GT (sig::rms (x), 0.01f) << sweep.what << ": the tone must be there";
            const double dbc = sig::sidebandLevelDbc (x.data(), x.size(), rate, tone, rate / blocks.host,
                                                      blockRateOrders (blocks.host));
            std::printf ("  %-16s %-48s %7.1f dBc\n", sweep.what, blocks.what, dbc);
            EXPECT_LE (dbc, -80.0) << sweep.what << " with " << blocks.what;
        }
}

TEST (AutomationSmoothness, TheMeasurementHearsASteppedValue)
{
    // The same tone stepped in level once per 512-sample block, by as much as the amp
    // level sweep moves in one block: the measurement must see it far above the limit.
    std::vector<float> x (frame);
    for (size_t i = 0; i < frame; ++i)
    {
        const auto block = (double) (i / 512);
        const double gain = 0.3 + 0.4 * block * 512.0 / 48000.0;
        x[i] = (float) (gain * std::sin (2.0 * M_PI * tone * (double) i / rate));
    }
    EXPECT_GT (sig::sidebandLevelDbc (x.data(), x.size(), rate, tone, rate / 512.0, blockRateOrders (512)), -60.0);

    // The same gain on a straight line leaves nothing there.
    for (size_t i = 0; i < frame; ++i)
    {
        const double gain = 0.3 + 0.4 * (double) i / 48000.0;
        x[i] = (float) (gain * std::sin (2.0 * M_PI * tone * (double) i / rate));
    }
    EXPECT_LT (sig::sidebandLevelDbc (x.data(), x.size(), rate, tone, rate / 512.0, blockRateOrders (512)), -100.0);
}

TEST (AutomationSmoothness, ANewPatchIsTakenAtOnceWhereAutomationGlides)
{
    // The held tone at a low amp level, then between two blocks back to Init's level:
    // moved by the host's automation it climbs across the next block; brought by a
    // state or a program it is the new sound from the block's start.
    struct Change
    {
        const char* what;
        std::function<void (OstraProcessor&, float initLevel)> apply;
        bool glides;
    };
    const Change changes[] = {
        { "automation", [] (OstraProcessor& p, float level) { setPlain (p, "amp_level", level); }, true },
        { "state",
          [] (OstraProcessor& p, float)
          {
              juce::MemoryBlock state;
              OstraProcessor().getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          },
          false },
        { "program", [] (OstraProcessor& p, float) { p.setCurrentProgram (0); }, false },
    };

    constexpr int block = 512;
    for (const auto& change : changes)
    {
        OstraProcessor p;
        const float initLevel = p.getParameterState().getParameter ("amp_level")->convertFrom0to1 (
            p.getParameterState().getParameter ("amp_level")->getValue());
        setPlain (p, "amp_level", initLevel * 0.2f);
        p.prepareToPlay (rate, block);

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        testkit::process (p, block, on);
        for (int b = 0; b < settleSamples / block; ++b)
            testkit::process (p, block);

        change.apply (p, initLevel);
        const auto after = testkit::process (p, block);
        const float early = after.getRMSLevel (0, 64, 128), late = after.getRMSLevel (0, block - 128, 128);
        ASSERT_GT (late, 0.01f) << change.what;
        if (change.glides)
            EXPECT_LT (early / late, 0.6f) << change.what << " should climb across the block";
        else
            EXPECT_GT (early / late, 0.95f) << change.what << " should sound from the block's start";
    }
}
