#include "Wavetable.h"
#include "WavetableBuilding.h"
#include "engine/core/Dimensions.h"

#include <array>
#include <cmath>
#include <functional>
#include <iterator>

namespace ostra
{
namespace
{
using Table = std::shared_ptr<ostra::Wavetable>;

constexpr int framesPerTable = 32;
constexpr int harmonicSlots = 1024;

// Waveform tables are drawn at 16,384 points per cycle, so the harmonics kept
// (up to 1023) alias nothing audible before they are band-limited.
constexpr int drawOrder = 14;
constexpr int drawSize = 1 << drawOrder;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

double frameTime (int f) noexcept { return (double) f / (double) (framesPerTable - 1); }
double lerp (double a, double b, double k) noexcept { return a + (b - a) * k; }
double tri (double x) noexcept { return x < 0.25 ? 4.0 * x : (x < 0.75 ? 2.0 - 4.0 * x : 4.0 * x - 4.0); }
double saw (double x) noexcept { double i; return 2.0 * std::modf (x + 0.5, &i) - 1.0; }
double sq (double x) noexcept { return x < 0.5 ? 1.0 : -1.0; }
double smoothstep (double y) noexcept
{
    y = juce::jlimit (0.0, 1.0, y);
    return 3.0 * y * y - 2.0 * y * y * y;
}

// tanh through one exponential: a few times cheaper than std::tanh, and within 1e-15 of
// it, far below the float the sample is stored in. Saturates cleanly when exp overflows.
double tanhOf (double y) noexcept { return 1.0 - 2.0 / (std::exp (2.0 * y) + 1.0); }

// sin (2 pi j / 16384) for every drawing point; sin (2 pi c x) is entry c j mod 16384.
const std::vector<double>& sineOfPoints()
{
    static const std::vector<double> table = []
    {
        std::vector<double> s ((size_t) drawSize);
        for (int j = 0; j < drawSize; ++j)
            s[(size_t) j] = std::sin (twoPi * j / drawSize);
        return s;
    }();
    return table;
}

double sinCycles (int cycles, int j) noexcept
{
    return sineOfPoints()[(size_t) ((cycles * j) & (drawSize - 1))];
}

// shape (f, t) gives frame f's (t = f / 31) drawing function, which turns a point
// j, x = j / 16384, into one sample of the cycle; what depends on the frame alone is
// worked out once per frame. Each cycle is drawn into one reused buffer and reduced
// to its harmonics at once.
template <typename Shape>
Table drawnTable (const juce::String& name, const Shape& shape)
{
    ostra::RealFft fft (drawOrder);
    std::vector<float> cycle ((size_t) drawSize);
    std::vector<std::complex<float>> harmonics ((size_t) framesPerTable * ostra::keptHarmonics);
    std::vector<ostra::SpectrumView> spectra;
    for (int f = 0; f < framesPerTable; ++f)
    {
        const auto draw = shape (f, frameTime (f));
        for (int j = 0; j < drawSize; ++j)
            cycle[(size_t) j] = (float) draw (j, (double) j / drawSize);
        auto* bins = harmonics.data() + (size_t) f * ostra::keptHarmonics;
        fft.forward (cycle.data(), bins, ostra::keptHarmonics);
        spectra.push_back ({ bins, ostra::keptHarmonics });
    }
    return ostra::makeTableFromSpectra (spectra, name, true);
}

using Amplitudes = std::function<void (double t, std::vector<float>& amplitude)>;

Table harmonicTable (const juce::String& name, const Amplitudes& fill)
{
    std::vector<std::vector<float>> frames ((size_t) framesPerTable, std::vector<float> ((size_t) harmonicSlots));
    for (int f = 0; f < framesPerTable; ++f)
        fill (frameTime (f), frames[(size_t) f]);
    return makeWavetableFromHarmonics (frames, name, false, 1);
}

Table sine()
{
    std::vector<std::vector<float>> one (1, std::vector<float> ((size_t) harmonicSlots));
    one[0][1] = 1.0f;
    return makeWavetableFromHarmonics (one, "Sine", false, 1);
}

// Sine, triangle, saw and square in turn.
Table classic()
{
    return drawnTable ("Classic", [] (int, double t)
    {
        return [m = 3.0 * t] (int j, double x)
        {
            if (m < 1.0)
                return lerp (sinCycles (1, j), tri (x), m);
            if (m < 2.0)
                return lerp (tri (x), saw (x), m - 1.0);
            return lerp (saw (x), sq (x), m - 2.0);
        };
    });
}

// Duty cycle from 50 % down to 2 %.
Table pulse()
{
    return drawnTable ("Pulse", [] (int, double t)
    {
        return [duty = 0.5 - 0.48 * t] (int, double x) { return x < duty ? 1.0 : -1.0; };
    });
}

// The harmonics up to about 1 + 40 t at 1 / sqrt (h), with a one-harmonic soft edge.
Table harmonic()
{
    return harmonicTable ("Harmonic", [] (double t, std::vector<float>& a)
    {
        const double top = 1.0 + 40.0 * t;
        for (int h = 1; h <= 63; ++h)
            a[(size_t) h] = (float) (smoothstep (top - h + 1.0) / std::sqrt ((double) h));
    });
}

// A 130 Hz voice through three formants that glide across five vowels.
Table vowel()
{
    static constexpr double rows[5][3] = { { 730, 1090, 2440 }, { 530, 1840, 2480 }, { 270, 2290, 3010 },
                                           { 570, 840, 2410 },  { 300, 870, 2240 } };
    static constexpr double weights[3] = { 1.0, 0.55, 0.3 };
    return harmonicTable ("Vowel", [] (double t, std::vector<float>& a)
    {
        const double y = 4.0 * t;
        const int r = std::min ((int) y, 3);
        const double k = y - r;
        double formant[3], bandwidth[3];
        for (int n = 0; n < 3; ++n)
        {
            formant[n] = lerp (rows[r][n], rows[r + 1][n], k);
            bandwidth[n] = 0.06 * formant[n] + 60.0;
        }
        for (int h = 1; h <= 119; ++h)
        {
            const double q = 130.0 * h;
            double sum = 0.0;
            for (int n = 0; n < 3; ++n)
            {
                const double d = (q - formant[n]) / bandwidth[n];
                sum += weights[n] / (1.0 + d * d);
            }
            a[(size_t) h] = (float) (sum / std::sqrt ((double) h));
        }
    });
}

// Phase modulation whose depth grows with t, the modulator ratio stepping 1, 2, 3.
Table fmSweep()
{
    return drawnTable ("FM Sweep", [] (int, double t)
    {
        const int ratio = t < 0.5 ? 1 : (t < 0.8 ? 2 : 3);
        return [ratio, depth = 12.0 * t * t] (int j, double x)
        {
            // The phase is brought into -pi..pi in double precision; the single-precision
            // sine of it is as exact as the float the sample is stored in, and far cheaper.
            const double phase = twoPi * x + depth * sinCycles (ratio, j);
            return (double) std::sin ((float) (phase - twoPi * std::floor (phase / twoPi + 0.5)));
        };
    });
}

// Eight drawbar registrations; drawbars 1..7 feed harmonics 1, 2, 3, 4, 5, 6 and 8.
Table organ()
{
    static const char* const registrations[8] = { "8000000", "8800000", "8880000", "8008000",
                                                  "8888000", "8080808", "8888888", "6000888" };
    static constexpr int drawbarHarmonic[7] = { 1, 2, 3, 4, 5, 6, 8 };
    return harmonicTable ("Organ", [] (double t, std::vector<float>& a)
    {
        const double y = 7.0 * t;
        const int r = std::min ((int) y, 6);
        const double k = y - r;
        for (int bar = 0; bar < 7; ++bar)
        {
            const double level = lerp (registrations[r][bar] - '0', registrations[r + 1][bar] - '0', k) / 8.0;
            a[(size_t) drawbarHarmonic[bar]] = level > 0.0 ? (float) std::pow (level, 1.5) : 0.0f;
        }
    });
}

// A bump over prime harmonics that moves from 11 up to 61 as t grows.
Table metal()
{
    static constexpr int primes[16] = { 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61 };
    return harmonicTable ("Metal", [] (double t, std::vector<float>& a)
    {
        a[1] = 1.0f;
        a[2] = (float) (0.3 * (1.0 - t));
        for (int k = 0; k < 16; ++k)
        {
            const double d = (k - (2.0 + 13.0 * t)) / 2.5;
            a[(size_t) primes[k]] = (float) (0.9 * std::exp (-d * d) + 0.1 / (k + 1));
        }
    });
}

// A sine with some second harmonic through an offset tanh, its static offset removed.
Table grit()
{
    return drawnTable ("Grit", [] (int, double t)
    {
        const double e = 30.0 * t * t + 1.0;
        return [t, e, offset = tanhOf (0.25 * t * e)] (int j, double)
        {
            return tanhOf ((sinCycles (1, j) + 0.35 * t * sinCycles (2, j) + 0.25 * t) * e) - offset;
        };
    });
}

// A saw that turns into a 64-step bit pattern, fully from frame 11 on.
Table digital()
{
    return drawnTable ("Digital", [] (int f, double t)
    {
        const int n = (int) (30.0f * ((float) f / (float) (framesPerTable - 1))); // single precision by design
        return [n, mix = std::min (3.0 * t, 1.0)] (int, double x)
        {
            const int c = (int) (64.0 * x);
            const int bits = ((c >> 1) ^ (c * (n + 3)) ^ (5 * n + 5)) & 63;
            return lerp (saw (x), bits / 31.5 - 1.0, mix);
        };
    });
}

// Stepped triangle, square, 25 % and 12.5 % pulses.
Table chip()
{
    return drawnTable ("Chip", [] (int, double t)
    {
        return [m = 3.0 * t] (int, double x)
        {
            if (m < 0.5)
                return std::round (7.5 * tri (x)) / 7.5;
            if (m < 1.5)
                return sq (x);
            if (m < 2.5)
                return x < 0.25 ? 1.0 : -1.0;
            return x < 0.125 ? 1.0 : -1.0;
        };
    });
}

// Random amplitudes over a slope that flattens with t, at random phases.
Table noise()
{
    std::vector<std::vector<float>> frames ((size_t) framesPerTable, std::vector<float> ((size_t) harmonicSlots));
    ostra::Lcg48 random { 77 }; // runs on through all frames
    for (int f = 0; f < framesPerTable; ++f)
    {
        const double t = frameTime (f);
        for (int h = 1; h < harmonicSlots; ++h)
        {
            const double u = random.nextUnitDouble();
            frames[(size_t) f][(size_t) h] = (float) ((u + 0.3) / std::pow ((double) h, 1.2 - t));
        }
    }
    return makeWavetableFromHarmonics (frames, "Noise", true, 99);
}
} // namespace

WavetableBank buildFactoryWavetables (int threads)
{
    // Bank order, and the order of work: the drawn tables take longest, so they start first.
    static constexpr Table (*builders[])() = { sine, classic, pulse, harmonic, vowel, fmSweep,
                                               organ, metal, grit, digital, chip, noise };
    static constexpr int longestFirst[] = { 8, 5, 1, 9, 10, 2, 11, 4, 3, 7, 6, 0 };
    constexpr int count = (int) std::size (builders);
    static_assert (count == ostra::numFactoryTables && std::size (longestFirst) == std::size (builders));

    // The tables are independent: each thread takes the next unbuilt one.
    WavetableBank bank ((size_t) count);
    ostra::runTasks (count, threads, [&] (int i) { bank[(size_t) longestFirst[i]] = builders[longestFirst[i]](); });
    return bank;
}

WavetableBank buildFactoryWavetables()
{
    return buildFactoryWavetables (ostra::buildingThreads());
}

const WavetableBank& getFactoryWavetables()
{
    static const WavetableBank bank = buildFactoryWavetables();
    return bank;
}

std::shared_ptr<ostra::Wavetable> getFactoryWavetable (int index)
{
    const auto& bank = getFactoryWavetables();
    return bank[(size_t) juce::jlimit (0, (int) bank.size() - 1, index)];
}
} // namespace ostra
