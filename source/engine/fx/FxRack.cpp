#include "FxRack.h"

#include "engine/fx/FxRackImpl.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
// Host rates outside this range are treated as the nearest end, which bounds the
// delay memory taken in prepare.
constexpr double lowestRate = 8000.0, highestRate = 768000.0;
// Larger host blocks are run in chunks, so the partner buffer stays small.
constexpr int largestChunk = 8192;

// Output beyond this is a runaway (a feedback path gone wild or a broken input).
constexpr float runawayLevel = 1000.0f;

bool runaway (const float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! (std::abs (x[i]) <= runawayLevel)) // also true for NaN
            return true;
    return false;
}
} // namespace

void FxRack::prepare (double sampleRate, int blockSize, const StageDefaults<RackSettings>& defaults)
{
    auto fresh = std::make_shared<Impl>();
    fresh->prepare (sampleRate, blockSize, defaults);
    impl = std::move (fresh);
}

void FxRack::process (juce::AudioBuffer<float>& buffer, const RackSettings& fx)
{
    const int channels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();
    if (impl == nullptr || channels == 0 || total <= 0)
        return;

    const RackSettings safe = impl->defaults.finite (fx);
    for (int start = 0; start < total; start += impl->blockSize)
    {
        const int n = std::min (impl->blockSize, total - start);
        float* left = buffer.getWritePointer (0, start);
        if (channels > 1)
        {
            impl->process (left, buffer.getWritePointer (1, start), n, safe);
            continue;
        }
        float* right = impl->scratch.data();
        std::copy (left, left + n, right);
        impl->process (left, right, n, safe);
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;
    }
}

void FxRack::Impl::prepare (double rate, int maxBlock, const StageDefaults<RackSettings>& stageDefaults)
{
    defaults = stageDefaults;
    sampleRate = std::isfinite (rate) ? std::clamp (rate, lowestRate, highestRate) : 44100.0;
    blockSize = maxBlock <= 16 ? 16 : std::min (maxBlock, largestChunk);
    scratch.assign ((size_t) blockSize, 0.0f);
    forEachEffect ([this] (auto& effect) { effect.prepare (sampleRate, defaults.values); });
}

void FxRack::Impl::reset() noexcept
{
    forEachEffect ([] (auto& effect)
    {
        effect.reset();
        effect.fade.level = 0.0f;
    });
}

namespace
{
// Runs an effect whose switch is on or whose fade-out has not ended; once faded out,
// its memory is cleared the one time, so the next start has no old tail. A bypassed
// effect costs nothing and leaves the signal bit-exact.
template <typename Effect, typename Process>
void runOrClear (Effect& effect, bool on, Process&& process) noexcept
{
    if (effect.fade.isRunning (on))
    {
        process();
        effect.fade.active = true;
    }
    else if (effect.fade.active)
    {
        effect.reset();
        effect.fade.active = false;
    }
}
} // namespace

void FxRack::Impl::process (float* left, float* right, int n, const RackSettings& fx) noexcept
{
    forEachEffect ([&] (auto& effect)
    {
        runOrClear (effect, effect.isOn (fx), [&] { effect.process (left, right, n, fx); });
    });

    // A runaway clears every memory (the fades stay as they are) and silences the block.
    if (runaway (left, n) || runaway (right, n))
    {
        forEachEffect ([] (auto& effect) { effect.reset(); });
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
}
} // namespace ostra
