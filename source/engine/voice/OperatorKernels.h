#pragma once

#include "engine/core/Dimensions.h"
#include "engine/wavetable/Wavetable.h"

namespace ostra
{
// The per-sample work of a voice's operators: for each warp mode, one or several
// frames, and 1, 4 or 8 unison lanes, a kernel that reads, shapes and mixes one
// operator across the lanes. The kernels are built once for every x86-64 CPU (SSE2,
// four lanes to a register) and once more for CPUs with AVX2 (eight lanes to a
// register); the set is chosen when the module loads, and both sets compute the same
// samples bit for bit.
namespace operators
{
constexpr float pi = 3.14159265358979f;
constexpr int tableSize = ostra::Wavetable::frameSize;
constexpr int tableStride = ostra::Wavetable::frameStride;

// Per-sub-block plan of one active operator: its table level, the per-sample values of
// its ramps, and the FM routes into it. The per-sample arrays are filled for the
// sub-block's m samples before they are read, so they start uninitialised.
struct OperatorPlan
{
    int op = 0;
    const float* levelBase = nullptr; // first frame of the chosen mip level
    int routeCount = 0;
    int routeSource[numOperators] {};
    float fmAmount[numOperators][subBlockSize];
    float gain[subBlockSize];
    float out[subBlockSize];
    int frameOffset[subBlockSize];
    float frameMix[subBlockSize];
    float warp[subBlockSize];
    float bendExponent = 1.0f, crushSteps = 1.0f, crushLevels = 1.0f;
};

// The sub-block's working copy of every operator's state across the sub-voices, and
// the per-sample outputs the operators hand on. Kernels run Lanes sub-voices (1, 4 or
// 8, so that the lanes fill whole SIMD registers); the voice copies back only the
// lanes the unison count uses, so a lane beyond the count keeps its state untouched.
// Each row of eight lanes is one 32-byte AVX register.
struct alignas (32) OperatorWork
{
    float phase[numOperators][maxUnison];
    float last[numOperators][maxUnison];
    float previous[numOperators][maxUnison];
    // Output of each operator at each sample of the sub-block: the FM sources of the
    // operators below it in the block-wise path.
    float outputs[numOperators][subBlockSize][maxUnison];
    // Operator mix per sample and sub-voice.
    float mix[subBlockSize][maxUnison];
    const float (*increments)[maxUnison];
};

// One operator's kernel, two ways.
//
// sample: one sample, for routings where some operator reads a lower one. Operators
// run D first, so by the time operator op runs, last of every higher operator already
// holds this sample's output and last of every lower one still holds the previous
// sample's, exactly the sources the FM routing asks for.
//
// block: the whole sub-block, for routings where every source is the operator itself
// or a higher one: those ran before it over the whole sub-block and left their outputs
// per sample, which it reads instead; the result is the same.
//
// blockTwo: block for two voices at once, sample by sample side by side in one loop;
// each voice gets exactly what block gives it.
struct OperatorRunners
{
    void (*sample) (const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
    void (*block) (const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
    void (*blockTwo) (const OperatorPlan&, OperatorWork&, const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
};

// A single sub-voice runs scalar; up to four fill one SSE register, up to eight two
// (or one AVX register).
inline int lanesFor (int unisonCount) noexcept { return unisonCount <= 1 ? 1 : (unisonCount <= 4 ? 4 : 8); }

// The kernels of a warp mode, for one or several frames, over 1, 4 or 8 lanes, from
// the kernel set in use.
OperatorRunners runnersFor (int mode, bool multiFrame, int lanes) noexcept;

// The kernel sets. Wide needs AVX2 and is used whenever the CPU has it, unless the
// environment variable QUARN_KERNELS is "baseline" when the module loads.
enum class KernelSet : int { baseline = 0, wide = 1 };
KernelSet activeKernelSet() noexcept;
bool kernelSetAvailable (KernelSet set) noexcept;
// Switches the kernel set for every voice from their next sub-block (tests compare
// the two); false, and nothing changes, when the CPU cannot run it.
bool useKernelSet (KernelSet set) noexcept;
const char* kernelSetName (KernelSet set) noexcept;
} // namespace operators
} // namespace ostra
