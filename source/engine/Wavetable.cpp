/*
 * Builds band-limited, mip-levelled wavetables from spectra and reads them back. RealFft
 * transforms one real 2048-sample cycle through a half-size complex FFT. harmonicsOfCycles uses it
 * to turn consecutive cycles into 1024 bins each. makeWavetable inverse-transforms every frame at
 * each level, keeping only that level's harmonics, appends a guard sample and scales each frame by
 * a gain taken from its level-0 peak. The harmonic and raw-frame builders both end in
 * makeWavetable, and getSample interpolates across phase and frames.
 */
#include "Wavetable.h"
#include "WavetableBuilding.h"

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#if JUCE_LINUX
 #include <sys/mman.h>
#endif

namespace ostra
{
namespace
{
using Complex = std::complex<float>;

// The assert ties the transform size to Wavetable::frameSize, so changing either one alone fails
// to compile.
constexpr int frameOrder = 11;
static_assert ((1 << frameOrder) == Wavetable::frameSize);

// Level 0 keeps min(1024, 1023) = 1023 harmonics, because the inverse has no Nyquist bin. Level 1
// keeps 512 and level 10 keeps 1.
int highestHarmonic (int level) noexcept { return std::min (1024 >> level, 1023); }

// A 32-frame table is about 3 MB and a full import 23 MB, written once right after
// allocation. Touching that in 4 KB pages costs more than all the transforms on some
// virtual machines; asking Linux for 2 MB pages first makes it cheap.
void allocateSamples (std::vector<float>& data, size_t count)
{
#if JUCE_LINUX
    // first rounds the buffer start up to a 2 MB boundary and last rounds the end down, so only
    // whole huge pages inside the reservation are advised. For example, a 3 MB buffer starting 1
    // MB into a page covers exactly one.
    constexpr uintptr_t hugePage = 2u << 20;
    data.reserve (count);
    const auto begin = reinterpret_cast<uintptr_t> (data.data());
    const auto first = (begin + hugePage - 1) & ~(hugePage - 1);
    const auto last = (begin + count * sizeof (float)) & ~(hugePage - 1);
    if (last > first)
        madvise (reinterpret_cast<void*> (first), last - first, MADV_HUGEPAGE);
#endif
    // This zero fill is the first write to the memory, and it comes after the advice so that it is
    // the step the huge pages make cheaper.
    data.assign (count, 0.0f);
}
} // namespace

// half is an n/2-point complex FFT. twiddle serves both directions: forward uses its conjugates.
RealFft::RealFft (int order)
    : n (1 << order), half (order - 1),
      twiddle ((size_t) n / 2), packed ((size_t) n / 2), transformed ((size_t) n / 2)
{
    for (int k = 0; k < n / 2; ++k)
    {
        const double w = juce::MathConstants<double>::twoPi * k / n;
        twiddle[(size_t) k] = Complex ((float) std::cos (w), (float) std::sin (w)); // e^(+i 2 pi k / n)
    }
}

void RealFft::forward (const float* samples, Complex* bins, int count)
{
    // Even samples in the real part, odd ones in the imaginary part; the two halves
    // separate again through the conjugate symmetry of real sequences.
    const int m = n / 2;
    for (int i = 0; i < m; ++i)
        packed[(size_t) i] = Complex (samples[2 * i], samples[2 * i + 1]);
    half.perform (packed.data(), transformed.data(), false);

    for (int k = 0; k < count; ++k)
    {
        const Complex z = transformed[(size_t) k];
        // The mask wraps k = 0 to index 0 (m = 1024: 1024 & 1023 = 0). even and odd are then the
        // spectra of the even and odd samples, joined by the twiddle.
        const Complex zr = std::conj (transformed[(size_t) ((m - k) & (m - 1))]);
        const Complex even = 0.5f * (z + zr);
        const Complex odd = Complex (0.0f, -0.5f) * (z - zr);
        bins[k] = even + std::conj (twiddle[(size_t) k]) * odd;
    }
}

void RealFft::inverse (const Complex* bins, float* samples)
{
    const int m = n / 2;
    for (int k = 0; k < m; ++k)
    {
        const Complex x = bins[k];
        // At k = 0 the Nyquist bin counts as zero, so callers supply only n/2 bins.
        const Complex mirror = k == 0 ? Complex() : std::conj (bins[m - k]); // bin k + n/2
        const Complex even = x + mirror;
        const Complex odd = (x - mirror) * twiddle[(size_t) k];
        // This rebuilds the half-size spectrum whose inverse yields even samples in the real part
        // and odd samples in the imaginary part.
        packed[(size_t) k] = 0.5f * (even + Complex (0.0f, 1.0f) * odd);
    }
    half.perform (packed.data(), transformed.data(), true);

    for (int i = 0; i < m; ++i)
    {
        samples[2 * i] = transformed[(size_t) i].real();
        samples[2 * i + 1] = transformed[(size_t) i].imag();
    }
}

std::vector<std::vector<std::complex<float>>> harmonicsOfCycles (const std::vector<float>& cycles, int order, int count)
{
    // forward reads 1024 transformed bins, so order must be at least 11.
    constexpr int keep = 1024;
    RealFft fft (order);
    const size_t n = (size_t) fft.size();
    std::vector<float> cycle (n);
    std::vector<std::vector<Complex>> result ((size_t) std::max (count, 0), std::vector<Complex> ((size_t) keep));

    for (int c = 0; c < count; ++c)
    {
        const size_t base = (size_t) c * n;
        const float* source = cycles.data() + base;
        // For 3000 samples and count 2, cycle 1 copies the last 952 samples and pads the rest with
        // zeros. A cycle starting past the end is all zeros.
        if (base + n > cycles.size())
        {
            // A cycle past the end of the samples reads as zeros.
            std::fill (cycle.begin(), cycle.end(), 0.0f);
            if (base < cycles.size())
                std::copy (cycles.begin() + (std::ptrdiff_t) base, cycles.end(), cycle.begin());
            source = cycle.data();
        }
        fft.forward (source, result[(size_t) c].data(), keep);
    }
    return result;
}

float Wavetable::getSample (int level, float position, float phase) const noexcept
{
    if (data.empty())
        return 0.0f;

    level = juce::jlimit (0, numLevels - 1, level);
    position = position > 0.0f ? std::min (position, 1.0f) : 0.0f; // NaN reads frame 0

    // With 5 frames and position 1, fp = 4 and fi is pulled back to 3 with weight 1, which reads
    // frame 4 exactly. With one frame fi becomes 0.
    const float fp = (float) (frameCount - 1) * position;
    int fi = (int) fp;
    if (fi >= frameCount - 1)
        fi = std::max (frameCount - 2, 0);

    float t = phase * (float) frameSize;
    if (! (std::abs (t) < 1.0e9f)) // keeps the integer conversion defined
        t = 0.0f;
    // The mask wraps the integer part into 0..2047 and a is the fraction. At s = 2047, d[s + 1]
    // reads the guard sample, so no wrap is needed.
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
    // This crossfades linearly between the two neighbouring frames by the fractional frame
    // position.
    return y0 + (y1 - y0) * (fp - (float) fi);
}

std::vector<float> Wavetable::getFrames() const
{
    std::vector<float> out;
    // A table with no data, such as a default one, yields an empty vector.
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
    // Empty spectra give one frame with no spectrum, which stays silent. Spectra past 256 are
    // ignored.
    const int frames = juce::jlimit (1, Wavetable::maxFrames, (int) spectra.size());
    table->frameCount = frames;
    table->name = name;
    ostra::allocateSamples (table->data, (size_t) frames * Wavetable::numLevels * Wavetable::frameStride);

    const int n = Wavetable::frameSize;
    ostra::RealFft fft (ostra::frameOrder);
    std::vector<Complex> bins ((size_t) n / 2);

    for (int f = 0; f < frames; ++f)
    {
        const auto* spectrum = f < (int) spectra.size() ? &spectra[(size_t) f] : nullptr;
        for (int level = 0; level < Wavetable::numLevels; ++level)
        {
            std::fill (bins.begin(), bins.end(), Complex());
            // The loop starts at 1, so bin 0 (DC) is never copied and every level has zero mean.
            const int last = spectrum == nullptr ? 0 : std::min (ostra::highestHarmonic (level), (int) spectrum->size() - 1);
            for (int h = 1; h <= last; ++h)
                bins[(size_t) h] = (*spectrum)[(size_t) h];

            float* out = table->data.data() + ((size_t) (level * frames + f)) * Wavetable::frameStride;
            fft.inverse (bins.data(), out);
            // The guard sample copies sample 0 so getSample can interpolate past the end of the
            // cycle.
            out[n] = out[0];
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
        // A near-silent frame gets gain 0, which keeps it silent instead of amplifying noise.
        gain[(size_t) f] = peak > 1.0e-9f ? 1.0f / peak : 0.0f;
    }

    if (! normaliseEachFrame)
    {
        // The loudest frame peaks at 1 and the others keep their level relative to it.
        float smallest = 0.0f;
        // The smallest gain belongs to the loudest frame. With peaks 0.5 and 2, the gains 2 and
        // 0.5 both become 0.5, giving peaks 0.25 and 1. If every frame is silent, the gain stays
        // 0.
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
            // The loop runs over the whole stride, so the guard sample is scaled too and stays
            // equal to sample 0.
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

    // One rotation is drawn per harmonic and shared by every frame, so a harmonic keeps its phase
    // across frames. The same seed gives the same table.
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
        // Amplitude 0 (DC) and entries past 1023 are dropped.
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
    // Frames are normalised together, so quieter frames keep their level relative to the loudest.
    return makeWavetable (ostra::harmonicsOfCycles (samples, ostra::frameOrder, frames), name, false);
}
