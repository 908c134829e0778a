#include "WavetableBuilding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#if JUCE_LINUX
 #include <sys/mman.h>
#endif

namespace ostra
{
namespace
{
using Complex = std::complex<float>;

constexpr int frameOrder = 11;
static_assert ((1 << frameOrder) == Wavetable::frameSize);

int highestHarmonic (int level) noexcept { return std::min (1024 >> level, 1023); }

// Tables of many frames (imports) are split into runs of frames built on several threads.
constexpr int framesPerTask = 16;
constexpr int framesWorthThreads = 64;

int threadsFor (int frames) { return frames >= framesWorthThreads ? buildingThreads() : 1; }
int tasksFor (int frames) { return (frames + framesPerTask - 1) / framesPerTask; }

// A 32-frame table is about 3 MB and a full import 23 MB, written once right after
// allocation. Touching that in 4 KB pages costs more than all the transforms on some
// virtual machines, so such buffers ask Linux for 2 MB pages. Those only back 2 MB
// stretches aligned to 2 MB: the capacity is rounded so that glibc's mapping (the
// block plus its 16-byte header, rounded to pages) is a whole number of 2 MB pages,
// which recent kernels place on a 2 MB boundary. A last 2 MB page that the buffer
// barely enters is left to 4 KB pages: zeroing all of it would cost more. Elsewhere
// the advice is harmless.
template <typename T>
void allocateZeroedBuffer (std::vector<T>& data, size_t count)
{
#if JUCE_LINUX
    constexpr size_t hugePage = 2u << 20;
    constexpr size_t shortestTail = hugePage / 16;
    constexpr size_t blockHeader = 32;
    const size_t bytes = count * sizeof (T);
    if (bytes >= hugePage && data.capacity() < count)
    {
        const size_t mapped = (bytes + blockHeader + hugePage - 1) / hugePage * hugePage;
        data.reserve ((mapped - blockHeader) / sizeof (T));
        constexpr uintptr_t page = 4096;
        const auto begin = reinterpret_cast<uintptr_t> (data.data()) & ~(page - 1);
        const size_t span = reinterpret_cast<uintptr_t> (data.data() + count) - begin;
        const size_t tail = span % hugePage;
        const size_t advised = span - tail + (tail >= shortestTail ? hugePage : 0);
        const size_t reserved = ((reinterpret_cast<uintptr_t> (data.data() + data.capacity()) + page - 1) & ~(page - 1)) - begin;
        madvise (reinterpret_cast<void*> (begin), std::min (advised, reserved), MADV_HUGEPAGE);
    }
#endif
    data.assign (count, T());
}
} // namespace

void allocateZeroed (std::vector<float>& buffer, size_t count) { allocateZeroedBuffer (buffer, count); }
void allocateZeroed (std::vector<std::complex<float>>& buffer, size_t count) { allocateZeroedBuffer (buffer, count); }

int buildingThreads()
{
    // Building is short and writes a lot of fresh memory: beyond four threads they
    // mostly wait for the kernel to hand out pages.
    return (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency());
}

void runTasks (int count, int threads, const std::function<void (int)>& task)
{
    std::atomic<int> next { 0 };
    std::atomic<bool> failed { false };
    std::exception_ptr failure;
    auto work = [&]
    {
        for (int i; (i = next++) < count;)
        {
            try
            {
                task (i);
            }
            catch (...)
            {
                if (! failed.exchange (true))
                    failure = std::current_exception();
            }
        }
    };

    std::vector<std::thread> helpers;
    const int wanted = std::min (threads, count) - 1;
    helpers.reserve ((size_t) std::max (wanted, 0));
    for (int t = 0; t < wanted; ++t)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    work();
    for (auto& helper : helpers)
        helper.join();

    if (failure != nullptr)
        std::rethrow_exception (failure);
}

std::vector<std::complex<float>> harmonicsOfCycles (const std::vector<float>& cycles, int order, int count)
{
    std::vector<Complex> result;
    count = std::max (count, 0);
    allocateZeroed (result, (size_t) count * keptHarmonics);

    runTasks (tasksFor (count), threadsFor (count), [&] (int task)
    {
        RealFft fft (order);
        const size_t n = (size_t) fft.size();
        std::vector<float> cycle;
        for (int c = task * framesPerTask; c < std::min (count, (task + 1) * framesPerTask); ++c)
        {
            const size_t base = (size_t) c * n;
            const float* source = cycles.data() + base;
            if (base + n > cycles.size())
            {
                // A cycle past the end of the samples reads as zeros.
                cycle.assign (n, 0.0f);
                if (base < cycles.size())
                    std::copy (cycles.begin() + (std::ptrdiff_t) base, cycles.end(), cycle.begin());
                source = cycle.data();
            }
            fft.forward (source, result.data() + (size_t) c * keptHarmonics, keptHarmonics);
        }
    });
    return result;
}

std::shared_ptr<Wavetable> makeTableFromSpectra (const std::vector<SpectrumView>& spectra, const juce::String& name,
                                                 bool normaliseEachFrame)
{
    auto table = std::make_shared<Wavetable>();
    const int frames = juce::jlimit (1, Wavetable::maxFrames, (int) spectra.size());
    table->frameCount = frames;
    table->name = name;
    allocateZeroed (table->data, (size_t) frames * Wavetable::numLevels * Wavetable::frameStride);

    const int n = Wavetable::frameSize;
    auto highestOf = [&] (int f, int level)
    {
        const int size = f < (int) spectra.size() && spectra[(size_t) f].bins != nullptr ? spectra[(size_t) f].size : 0;
        return std::min (highestHarmonic (level), size - 1);
    };
    auto cycle = [&] (int level, int f) { return table->data.data() + ((size_t) (level * frames + f)) * Wavetable::frameStride; };
    auto forEachRun = [frames] (const std::function<void (RealFft&, int first, int end)>& build)
    {
        runTasks (tasksFor (frames), threadsFor (frames), [&] (int task)
        {
            RealFft fft (frameOrder);
            build (fft, task * framesPerTask, std::min (frames, (task + 1) * framesPerTask));
        });
    };

    // Level 0 first: each frame's gain comes from its level-0 peak.
    std::vector<float> gain ((size_t) frames, 0.0f);
    forEachRun ([&] (RealFft& fft, int first, int end)
    {
        for (int f = first; f < end; ++f)
        {
            const int top = highestOf (f, 0);
            if (top < 1)
                continue; // a silent frame stays silent
            float* out = cycle (0, f);
            fft.inverse (spectra[(size_t) f].bins, top, 1.0f, out);
            float peak = 0.0f;
            for (int s = 0; s < n; ++s)
                peak = std::max (peak, std::abs (out[s]));
            gain[(size_t) f] = peak > 1.0e-9f ? 1.0f / peak : 0.0f;
        }
    });

    if (! normaliseEachFrame)
    {
        // The loudest frame peaks at 1 and the others keep their level relative to it.
        float smallest = 0.0f;
        for (float g : gain)
            if (g > 0.0f && (smallest == 0.0f || g < smallest))
                smallest = g;
        std::fill (gain.begin(), gain.end(), smallest);
    }

    forEachRun ([&] (RealFft& fft, int first, int end)
    {
        for (int f = first; f < end; ++f)
        {
            float* out = cycle (0, f);
            const float g = gain[(size_t) f];
            for (int s = 0; s < n; ++s)
                out[s] *= g;
            out[n] = out[0];
        }

        // The other levels are truncations of the same spectrum; the gain goes in before
        // the transform, which the linear transform makes equivalent.
        for (int level = 1; level < Wavetable::numLevels; ++level)
        {
            for (int f = first; f < end; ++f)
            {
                const int top = highestOf (f, level);
                if (top < 1 || gain[(size_t) f] == 0.0f)
                    continue;
                float* out = cycle (level, f);
                fft.inverse (spectra[(size_t) f].bins, top, gain[(size_t) f], out);
                out[n] = out[0];
            }
        }
    });
    return table;
}

std::shared_ptr<ostra::Wavetable> makeWavetable (const std::vector<std::vector<std::complex<float>>>& spectra,
                                                 const juce::String& name, bool normaliseEachFrame)
{
    std::vector<ostra::SpectrumView> views;
    views.reserve (spectra.size());
    for (const auto& s : spectra)
        views.push_back ({ s.data(), (int) s.size() });
    return ostra::makeTableFromSpectra (views, name, normaliseEachFrame);
}

std::shared_ptr<ostra::Wavetable> makeWavetableFromHarmonics (const std::vector<std::vector<float>>& amplitudes,
                                                              const juce::String& name, bool randomPhases,
                                                              juce::int64 seed)
{
    using Complex = std::complex<float>;
    constexpr int slots = 1024;

    std::vector<Complex> rotation ((size_t) slots);
    ostra::Lcg48 random { (uint64_t) seed & ostra::Lcg48::mask };
    for (int i = 0; i < slots; ++i)
    {
        const double phi = juce::MathConstants<double>::twoPi * random.nextUnitDouble();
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
    const auto harmonics = ostra::harmonicsOfCycles (samples, ostra::frameOrder, frames);
    std::vector<ostra::SpectrumView> views;
    for (int f = 0; f < frames; ++f)
        views.push_back ({ harmonics.data() + (size_t) f * ostra::keptHarmonics, ostra::keptHarmonics });
    return ostra::makeTableFromSpectra (views, name, false);
}
} // namespace ostra
