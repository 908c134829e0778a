#include "OperatorKernels.h"
#include "WideTarget.h"

#include "Warp.h"
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

namespace ostra
{
namespace operators
{
// Every x86-64 CPU: the lane loops as SSE2, four lanes to a register.
namespace baseline
{
#include "OperatorKernelLoops.inc"
}

// Everything from here to QUARN_WIDE_END is compiled for AVX2 CPUs alone and runs only
// where the CPU reports AVX2: the lane loops as eight lanes to a register, the same
// arithmetic in the same order. No FMA, so both sets round alike, sample for sample.
// The table reads stay pairs of scalar loads: on the machine measured (an AMD EPYC),
// AVX2 gathers of the four corners made the stress patch slower, not faster.
QUARN_WIDE_BEGIN
namespace wide
{
#define QUARN_WIDE_KERNELS 1
#include "OperatorKernelLoops.inc"
#undef QUARN_WIDE_KERNELS
}
QUARN_WIDE_END

namespace
{
bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

KernelSet initialSet() noexcept
{
    const char* forced = std::getenv ("QUARN_KERNELS");
    if (forced != nullptr && std::strcmp (forced, "baseline") == 0)
        return KernelSet::baseline;
    return cpuHasAvx2() ? KernelSet::wide : KernelSet::baseline;
}

// Read by the audio threads when a voice plans a sub-block; written when the module
// loads and by tests and benchmarks.
std::atomic<int> activeSet { (int) initialSet() };
} // namespace

OperatorRunners runnersFor (int mode, bool multiFrame, int lanes) noexcept
{
    if (activeSet.load (std::memory_order_relaxed) == (int) KernelSet::wide)
        return wide::runnersFor (mode, multiFrame, lanes);
    return baseline::runnersFor (mode, multiFrame, lanes);
}

KernelSet activeKernelSet() noexcept { return (KernelSet) activeSet.load(); }

bool kernelSetAvailable (KernelSet set) noexcept { return set == KernelSet::baseline || cpuHasAvx2(); }

bool useKernelSet (KernelSet set) noexcept
{
    if (! kernelSetAvailable (set))
        return false;
    activeSet.store ((int) set);
    return true;
}

const char* kernelSetName (KernelSet set) noexcept { return set == KernelSet::wide ? "AVX2" : "SSE2"; }
} // namespace operators
} // namespace ostra
