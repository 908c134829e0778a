#pragma once

#include "RealFft.h"
#include "Wavetable.h"
#include "engine/core/Random.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace ostra
{
// Pieces shared by the table builders, the factory tables and the import.
// One frame's harmonics, held wherever the builder keeps them: entry h is the complex
// amplitude of harmonic h; entry 0 and entries from size on are ignored.
struct SpectrumView
{
    const std::complex<float>* bins = nullptr;
    int size = 0;
};

// The body of makeWavetable, for spectra that are not vectors of their own.
std::shared_ptr<Wavetable> makeTableFromSpectra (const std::vector<SpectrumView>& spectra, const juce::String& name,
                                                 bool normaliseEachFrame);

// Harmonics 0..keptHarmonics-1 of each of `count` consecutive real cycles of 2^order
// samples (samples missing from the vector read as 0), cycle after cycle in one block.
constexpr int keptHarmonics = 1024;
std::vector<std::complex<float>> harmonicsOfCycles (const std::vector<float>& cycles, int order, int count);

// Sizes a large buffer that is written once right after allocation (tables, import
// buffers) so that Linux can back it with 2 MB pages; the elements are zeroed.
void allocateZeroed (std::vector<float>& buffer, size_t count);
void allocateZeroed (std::vector<std::complex<float>>& buffer, size_t count);

// Runs task (i) for i = 0 .. count - 1 on up to `threads` threads, the calling thread
// among them, all joined before returning. A thread that cannot start leaves its share
// to the others; the first exception a task throws is rethrown here.
void runTasks (int count, int threads, const std::function<void (int)>& task);
// Threads worth using for building tables on this machine.
int buildingThreads();

// The factory bank built by up to `threads` threads at once (1: on the calling thread only).
WavetableBank buildFactoryWavetables (int threads);
} // namespace ostra
