/*
 * Implements the shared engine-test helpers. It builds band-limited wavetables by summing sine
 * harmonics and caches each one in a function-local static. It also makes patch records at their
 * defaults with those tables and sets destinations by parameter id, keeping plain and normalised
 * values in step. Rendering works block by block and re-applies the engine's settings before every
 * block.
 */
#include "EngineFixture.h"
#include "engine/params/ParameterList.h"
#include "processor/ParameterLayout.h"

#include <cmath>

using namespace ostra;

namespace enginetest
{
namespace
{
// Fills a table from a harmonic amplitude list, band-limited per level.
std::shared_ptr<ostra::Wavetable> tableFromHarmonics (const std::vector<std::vector<float>>& frames)
{
    // Layout is level-major: frame f of level L starts at (L * F + f) * frameStride and holds 2048
    // samples plus one wrap sample at index 2048.
    auto t = std::make_shared<ostra::Wavetable>();
    const int F = (int) frames.size();
    t->frameCount = F;
    t->data.assign ((size_t) F * ostra::Wavetable::numLevels * ostra::Wavetable::frameStride, 0.0f);
    // A one-cycle sine table of 2048 points. Harmonic h reads index (h * s) & 2047, which equals h
    // * s mod 2048 because 2048 is a power of two.
    std::vector<double> sine (2048);
    for (int s = 0; s < 2048; ++s)
        sine[(size_t) s] = std::sin (2.0 * juce::MathConstants<double>::pi * s / 2048.0);

    for (int f = 0; f < F; ++f)
    {
        std::vector<double> level0;
        for (int L = 0; L < ostra::Wavetable::numLevels; ++L)
        {
            // Level 0 keeps harmonics up to 1023, level 1 up to 512 and level 3 up to 128. A
            // frame's list also stops the loop, and h starts at 1, so entry 0 of every list is
            // never used.
            const int top = std::min (1024 >> L, 1023);
            std::vector<double> cycle (2048, 0.0);
            for (int h = 1; h <= top && h < (int) frames[(size_t) f].size(); ++h)
                if (const double a = frames[(size_t) f][(size_t) h]; a != 0.0)
                    for (int s = 0; s < 2048; ++s)
                        cycle[(size_t) s] += a * sine[(size_t) ((h * s) & 2047)];
            float* out = t->data.data() + ((size_t) (L * F + f)) * ostra::Wavetable::frameStride;
            for (int s = 0; s < 2048; ++s)
                out[s] = (float) cycle[(size_t) s];
            // The extra sample repeats the first, closing the cycle.
            out[2048] = out[0];
        }
    }
    // Peak-normalise on level 0.
    float peak = 0.0f;
    // Only level-0 frames are scanned, since they come first in the data. Every level and frame is
    // then divided by that single peak, so the levels keep their loudness relative to level 0.
    for (int f = 0; f < F; ++f)
    {
        const float* d = t->data.data() + (size_t) f * ostra::Wavetable::frameStride;
        for (int s = 0; s < 2048; ++s)
            peak = std::max (peak, std::abs (d[s]));
    }
    for (auto& x : t->data)
        x /= peak;
    return t;
}
} // namespace

std::shared_ptr<ostra::Wavetable> sineTable()
{
    // The static builds the table on the first call, and every later call returns the same shared
    // pointer.
    static auto t = tableFromHarmonics ({ { 0.0f, 1.0f } });
    return t;
}

std::shared_ptr<ostra::Wavetable> sawTable()
{
    static auto t = []
    {
        // Harmonic h at 1/h for h from 1 to 1023: the saw's series.
        std::vector<float> a (1024, 0.0f);
        for (int h = 1; h < 1024; ++h)
            a[(size_t) h] = 1.0f / (float) h;
        return tableFromHarmonics ({ a });
    }();
    return t;
}

std::shared_ptr<ostra::Wavetable> sineToOctaveTable()
{
    // Frame 0 holds only harmonic 1 and frame 1 only harmonic 2.
    static auto t = tableFromHarmonics ({ { 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f } });
    return t;
}

int destinationIndex (const juce::String& paramId) { return modDestinationIndex (paramId); }

void setDestination (VoiceSettings& s, const juce::String& paramId, float plainValue)
{
    const int j = destinationIndex (paramId);
    // Debug builds stop unless the id maps to an index above 0.
    jassert (j > 0);
    const auto& range = ostra::destinationRange (j);
    // The value is snapped first and the norm is derived from the snapped value, so plain and norm
    // always describe the same setting.
    s.plain[j] = range.snapToLegalValue (plainValue);
    s.norm[j] = range.convertTo0to1 (s.plain[j]);
}

float destinationPlain (const VoiceSettings& s, const juce::String& paramId)
{
    return s.plain[destinationIndex (paramId)];
}

VoiceSettings defaultSettings()
{
    // A fresh record holds every parameter's default; hand-built tables keep the
    // tests independent of the factory bank.
    VoiceSettings s;
    for (auto& o : s.operators)
        o.table = sineTable();
    return s;
}

std::vector<float> Stereo::mono() const
{
    std::vector<float> m (left.size());
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = 0.5f * (left[i] + right[i]);
    return m;
}

std::unique_ptr<SynthEngine> makeEngine (const VoiceSettings& s, double rate)
{
    auto e = std::make_unique<SynthEngine>();
    e->setSampleRate (rate);
    e->setSettings (s);
    return e;
}

Stereo render (SynthEngine& e, int n, int blockSize)
{
    Stereo out;
    out.left.assign ((size_t) n, 0.0f);
    out.right.assign ((size_t) n, 0.0f);
    // The settings are copied once, and each block re-applies that copy. Only the engine's current
    // ppqPosition is carried over, so the position the engine advances during rendering is not
    // thrown back.
    const VoiceSettings s = e.settings;
    for (int pos = 0; pos < n; pos += blockSize)
    {
        // The last block is shorter: n = 600 with blocks of 512 renders 512 samples and then 88.
        const int len = std::min (blockSize, n - pos);
        VoiceSettings fresh = s;
        fresh.ppqPosition = e.settings.ppqPosition; // the host's position moves on
        e.setSettings (fresh);
        e.render (out.left.data() + pos, out.right.data() + pos, len);
    }
    return out;
}
} // namespace enginetest
