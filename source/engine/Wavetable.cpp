#include "Wavetable.h"
#include "WavetableBuilding.h"

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
using Complex = std::complex<float>;
using Spectrum = std::vector<Complex>;

constexpr int frameOrder = 11;
static_assert ((1 << frameOrder) == Wavetable::frameSize);

int highestHarmonic (int level) noexcept { return std::min (1024 >> level, 1023); }

// Writes the Hermitian spectrum of harmonics 1..top of `spectrum` into `bins`, times
// `weight` (1 or i), so that two real cycles can share one complex transform.
void addHermitian (Complex* bins, const Spectrum* spectrum, int top, Complex weight) noexcept
{
    if (spectrum == nullptr)
        return;
    const int n = Wavetable::frameSize;
    const int last = std::min (top, (int) spectrum->size() - 1);
    for (int h = 1; h <= last; ++h)
    {
        const Complex a = (*spectrum)[(size_t) h];
        bins[h] += weight * a;
        bins[n - h] += weight * std::conj (a);
    }
}
} // namespace

std::vector<std::vector<std::complex<float>>> harmonicsOfCycles (const std::vector<float>& cycles, int order, int count)
{
    const int n = 1 << order;
    const int keep = 1024;
    jassert (n >= 2 * keep);
    juce::dsp::FFT fft (order);
    std::vector<Complex> in ((size_t) n), out ((size_t) n);
    std::vector<Spectrum> result ((size_t) std::max (count, 0), Spectrum ((size_t) keep));

    auto sampleAt = [&] (size_t index) { return index < cycles.size() ? cycles[index] : 0.0f; };

    // Two real cycles a and b go through one complex transform of z = a + ib; their
    // spectra separate again through the conjugate symmetry of real signals.
    for (int c = 0; c < count; c += 2)
    {
        const size_t baseA = (size_t) c * (size_t) n;
        const bool hasB = c + 1 < count;
        const size_t baseB = baseA + (size_t) n;
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = { sampleAt (baseA + (size_t) i), hasB ? sampleAt (baseB + (size_t) i) : 0.0f };

        fft.perform (in.data(), out.data(), false);

        for (int k = 0; k < keep; ++k)
        {
            const Complex z = out[(size_t) k];
            const Complex zm = std::conj (out[(size_t) ((n - k) & (n - 1))]);
            result[(size_t) c][(size_t) k] = 0.5f * (z + zm);
            if (hasB)
                result[(size_t) c + 1][(size_t) k] = Complex (0.0f, -0.5f) * (z - zm);
        }
    }
    return result;
}

float Wavetable::getSample (int level, float position, float phase) const noexcept
{
    if (data.empty())
        return 0.0f;

    level = juce::jlimit (0, numLevels - 1, level);
    position = position > 0.0f ? std::min (position, 1.0f) : 0.0f; // NaN reads frame 0

    const float fp = (float) (frameCount - 1) * position;
    int fi = (int) fp;
    if (fi >= frameCount - 1)
        fi = std::max (frameCount - 2, 0);

    float t = phase * (float) frameSize;
    if (! (std::abs (t) < 1.0e9f)) // keeps the integer conversion defined
        t = 0.0f;
    const int s = (int) t & (frameSize - 1);
    const float a = t - std::floor (t);

    auto readFrame = [&] (int f) noexcept
    {
        const float* d = frame (level, f);
        return d[s] + (d[s + 1] - d[s]) * a;
    };

    const float y0 = readFrame (fi);
    if (frameCount == 1)
        return y0;
    const float y1 = readFrame (fi + 1);
    return y0 + (y1 - y0) * (fp - (float) fi);
}

std::vector<float> Wavetable::getFrames() const
{
    std::vector<float> out;
    if (data.size() < (size_t) frameCount * frameStride)
        return out;
    out.reserve ((size_t) frameCount * frameSize);
    for (int f = 0; f < frameCount; ++f)
        out.insert (out.end(), frame (0, f), frame (0, f) + frameSize);
    return out;
}
} // namespace ostra

std::shared_ptr<ostra::Wavetable> makeWavetable (const std::vector<std::vector<std::complex<float>>>& spectra,
                                                 const juce::String& name, bool normaliseEachFrame)
{
    using ostra::Wavetable;
    using Complex = std::complex<float>;

    auto table = std::make_shared<Wavetable>();
    const int frames = juce::jlimit (1, Wavetable::maxFrames, (int) spectra.size());
    table->frameCount = frames;
    table->name = name;
    table->data.assign ((size_t) frames * Wavetable::numLevels * Wavetable::frameStride, 0.0f);

    const int n = Wavetable::frameSize;
    juce::dsp::FFT fft (ostra::frameOrder);
    std::vector<Complex> bins ((size_t) n), cycle ((size_t) n);

    // Job j is (level j / F, frame j % F), stored at j * 2049: the order of `data`.
    // Consecutive jobs share one inverse transform, one in the real part, one in the
    // imaginary part.
    const int jobs = frames * Wavetable::numLevels;
    auto spectrumOf = [&] (int job) -> const std::vector<Complex>*
    {
        const int f = job % frames;
        return f < (int) spectra.size() ? &spectra[(size_t) f] : nullptr;
    };

    for (int j = 0; j < jobs; j += 2)
    {
        std::fill (bins.begin(), bins.end(), Complex());
        ostra::addHermitian (bins.data(), spectrumOf (j), ostra::highestHarmonic (j / frames), Complex (1.0f, 0.0f));
        const bool hasSecond = j + 1 < jobs;
        if (hasSecond)
            ostra::addHermitian (bins.data(), spectrumOf (j + 1), ostra::highestHarmonic ((j + 1) / frames), Complex (0.0f, 1.0f));

        fft.perform (bins.data(), cycle.data(), true);

        float* first = table->data.data() + (size_t) j * Wavetable::frameStride;
        for (int s = 0; s < n; ++s)
            first[s] = cycle[(size_t) s].real();
        first[n] = first[0];

        if (hasSecond)
        {
            float* second = first + Wavetable::frameStride;
            for (int s = 0; s < n; ++s)
                second[s] = cycle[(size_t) s].imag();
            second[n] = second[0];
        }
    }

    // Each frame's gain comes from its level-0 peak; all its levels share that gain.
    std::vector<float> gain ((size_t) frames, 1.0f);
    for (int f = 0; f < frames; ++f)
    {
        const float* d = table->frame (0, f);
        float peak = 0.0f;
        for (int s = 0; s < n; ++s)
            peak = std::max (peak, std::abs (d[s]));
        gain[(size_t) f] = peak > 1.0e-9f ? 1.0f / peak : 0.0f;
    }

    if (! normaliseEachFrame)
    {
        // The loudest frame peaks at 1 and the others keep their level relative to it.
        float smallest = 0.0f;
        for (float g : gain)
            if (g > 0.0f && (smallest == 0.0f || g < smallest))
                smallest = g;
        std::fill (gain.begin(), gain.end(), smallest);
    }

    for (int level = 0; level < Wavetable::numLevels; ++level)
    {
        for (int f = 0; f < frames; ++f)
        {
            float* d = table->data.data() + ((size_t) (level * frames + f)) * Wavetable::frameStride;
            const float g = gain[(size_t) f];
            for (int s = 0; s < Wavetable::frameStride; ++s)
                d[s] *= g;
        }
    }
    return table;
}

std::shared_ptr<ostra::Wavetable> makeWavetableFromHarmonics (const std::vector<std::vector<float>>& amplitudes,
                                                              const juce::String& name, bool randomPhases,
                                                              juce::int64 seed)
{
    using Complex = std::complex<float>;
    constexpr int slots = 1024;

    std::vector<Complex> rotation ((size_t) slots);
    ostra::Lcg48 random (seed);
    for (int i = 0; i < slots; ++i)
    {
        const double phi = juce::MathConstants<double>::twoPi * random.next();
        rotation[(size_t) i] = Complex ((float) std::cos (phi), (float) std::sin (phi));
    }

    std::vector<std::vector<Complex>> spectra;
    spectra.reserve (amplitudes.size());
    for (const auto& frame : amplitudes)
    {
        std::vector<Complex> bins ((size_t) slots);
        const int last = std::min ((int) frame.size(), slots);
        for (int h = 1; h < last; ++h)
        {
            const float a = frame[(size_t) h];
            // (0, -a) is the sine a sin (2 pi h x).
            bins[(size_t) h] = randomPhases ? a * rotation[(size_t) h] : Complex (0.0f, -a);
        }
        spectra.push_back (std::move (bins));
    }
    return makeWavetable (spectra, name, true);
}

std::shared_ptr<ostra::Wavetable> makeWavetableFromFrames (const std::vector<float>& samples, int frameCount,
                                                           const juce::String& name)
{
    const int frames = juce::jlimit (1, ostra::Wavetable::maxFrames, frameCount);
    return makeWavetable (ostra::harmonicsOfCycles (samples, ostra::frameOrder, frames), name, false);
}
