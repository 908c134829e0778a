/*
 * Runs the effect stages on a stereo or mono buffer, in chunks no longer than the size fixed in
 * prepare. FxRack::prepare builds and sizes a new Impl before swapping it in through impl.
 * FxRack::process makes one sanitised copy of the settings, splits the buffer into chunks and, for
 * mono, pairs the channel with a scratch copy. Impl::process passes each chunk through crusher,
 * phaser, chorus, delay, reverb, tape and compressor in that order, each gated by its StageFade. A
 * chunk whose output runs away clears all stage memory and is replaced by silence.
 */
#include "FxRack.h"

#include "engine/fx/FxRackImpl.h"
#include "engine/fx/SafeFxSettings.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
// Sizes of the delay memories, in seconds, for the longest delay each stage asks for.
constexpr double chorusSeconds = 0.05, delaySeconds = 4.2, preDelaySeconds = 0.3, diffuserSeconds = 0.03,
                 reverbLineSeconds = 0.32, tapeSeconds = 0.1;

// Host rates outside this range are treated as the nearest end, which bounds the
// delay memory taken in prepare.
constexpr double lowestRate = 8000.0, highestRate = 768000.0;
// Larger host blocks are run in chunks, so the partner buffer stays small.
constexpr int largestChunk = 8192;

// Output beyond this is a runaway (a feedback path gone wild or a broken input).
constexpr float runawayLevel = 1000.0f;

// Returns at the first out-of-range sample, so one bad sample is enough to condemn the whole
// chunk.
bool runaway (const float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! (std::abs (x[i]) <= runawayLevel)) // also true for NaN
            return true;
    return false;
}

// Truncates toward zero: 48000 Hz for 0.05 s gives 2400 samples, and the 4.2 s delay at the 768000
// Hz ceiling needs 3225600.
int samplesFor (double rate, double seconds) { return (int) (rate * seconds); }
} // namespace

void FxRack::prepare (double sampleRate, int blockSize)
{
    // The new Impl is fully prepared before it replaces the old one, so impl never points at a
    // half-set-up rack.
    auto fresh = std::make_shared<Impl>();
    fresh->prepare (sampleRate, blockSize);
    impl = std::move (fresh);
}

void FxRack::process (juce::AudioBuffer<float>& buffer, const FxSettings& fx)
{
    const int channels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();
    // Before prepare, or with no channels or an empty block, the buffer is left as it is.
    if (impl == nullptr || channels == 0 || total <= 0)
        return;

    // One sanitised copy per call feeds every chunk.
    const FxSettings safe = finiteFxSettings (fx);
    // With blockSize 8192, a 20000-sample buffer runs as chunks of 8192, 8192 and 3616.
    for (int start = 0; start < total; start += impl->blockSize)
    {
        const int n = std::min (impl->blockSize, total - start);
        float* left = buffer.getWritePointer (0, start);
        // Channels beyond the second are never touched.
        if (channels > 1)
        {
            impl->process (left, buffer.getWritePointer (1, start), n, safe);
            continue;
        }
        // scratch holds blockSize samples, so any chunk fits; the right copy is averaged back into
        // the single channel afterwards.
        float* right = impl->scratch.data();
        std::copy (left, left + n, right);
        impl->process (left, right, n, safe);
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;
    }
}

void FxRack::Impl::prepare (double rate, int maxBlock)
{
    // Non-finite rates fall back to 44100, and others clamp into 8000..768000, so 4000 becomes
    // 8000.
    sampleRate = std::isfinite (rate) ? std::clamp (rate, lowestRate, highestRate) : 44100.0;
    // Blocks of 16 or less, including zero and negative sizes, become 16, and larger ones are
    // capped: 512 stays 512, while 20000 becomes 8192.
    blockSize = maxBlock <= 16 ? 16 : std::min (maxBlock, largestChunk);
    scratch.assign ((size_t) blockSize, 0.0f);

    // Fades last 15 ms: at 48000 Hz each sample moves a fade by 1/720.
    const auto fadeStep = (float) (1.0 / (0.015 * sampleRate));
    // Every stage starts faded out and not active.
    for (auto* fade : { &crusher.fade, &phaser.fade, &chorus.fade, &delay.fade, &reverb.fade, &tape.fade, &compressor.fade })
        *fade = StageFade { 0.0f, fadeStep, false };

    resetSmoothers();

    for (auto& line : chorus.lines)
        line.setMaxDelay (samplesFor (sampleRate, chorusSeconds));
    for (auto& line : delay.lines)
        line.setMaxDelay (samplesFor (sampleRate, delaySeconds));
    for (auto& line : reverb.preDelay)
        line.setMaxDelay (samplesFor (sampleRate, preDelaySeconds));
    for (auto& channel : reverb.diffusers)
        for (auto& line : channel)
            line.setMaxDelay (samplesFor (sampleRate, diffuserSeconds));
    for (auto& line : reverb.lines)
        line.setMaxDelay (samplesFor (sampleRate, reverbLineSeconds));
    for (auto& line : tape.lines)
        line.setMaxDelay (samplesFor (sampleRate, tapeSeconds));

    reset();
}

void FxRack::Impl::resetSmoothers()
{
    // Starting values match FxSettings' member defaults, such as crusher bits 8 and reverb
    // pre-delay 10; delay time starts at 0.
    const double r = sampleRate;
    crusher.bits.reset (r, 0.02, 8.0f);
    crusher.rate.reset (r, 0.02, 0.3f);
    crusher.mix.reset (r, 0.02, 1.0f);
    phaser.depth.reset (r, 0.03, 0.7f);
    phaser.feedback.reset (r, 0.03, 0.4f);
    phaser.mix.reset (r, 0.03, 0.5f);
    chorus.depth.reset (r, 0.03, 0.5f);
    chorus.feedback.reset (r, 0.03, 0.5f);
    chorus.mix.reset (r, 0.03, 0.5f);
    delay.time.reset (r, 0.12, 0.0);
    delay.feedback.reset (r, 0.03, 0.4f);
    delay.mix.reset (r, 0.03, 0.25f);
    delay.lowpassCoefficient.reset (r, 0.03, 0.5f);
    delay.highpassCoefficient.reset (r, 0.03, 0.01f);
    reverb.size.reset (r, 0.25, 0.6f);
    reverb.decay.reset (r, 0.05, 0.5f);
    reverb.damping.reset (r, 0.05, 0.4f);
    reverb.mix.reset (r, 0.03, 0.25f);
    reverb.preDelayMs.reset (r, 0.1, 10.0f);
    tape.wow.reset (r, 0.05, 0.3f);
    tape.flutter.reset (r, 0.05, 0.2f);
    tape.age.reset (r, 0.05, 0.3f);
    tape.hiss.reset (r, 0.05, 0.15f);
    compressor.amount.reset (r, 0.03, 0.4f);
    compressor.mix.reset (r, 0.03, 1.0f);
}

void FxRack::Impl::clearCrusher() noexcept
{
    crusher.counter = 0.0f;
    crusher.held[0] = crusher.held[1] = 0.0f;
}

void FxRack::Impl::clearPhaser() noexcept
{
    for (auto& channel : phaser.allpass)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    phaser.lastOut[0] = phaser.lastOut[1] = 0.0f;
    phaser.updateCounter = 0;
}

void FxRack::Impl::clearCompressor() noexcept
{
    compressor.envelope = 0.0f;
    compressor.fastReduction = compressor.slowReduction = 0.0f;
}

// Fade levels are kept here; only reset also zeroes them.
void FxRack::Impl::clearAllMemory()
{
    clearCrusher();
    clearPhaser();
    resetChorus();
    resetDelay();
    resetReverb();
    resetTape();
    clearCompressor();
}

void FxRack::Impl::reset()
{
    clearAllMemory();
    // Zeroing the fade levels as well means a re-prepared rack brings every stage in from silence.
    for (auto* fade : { &crusher.fade, &phaser.fade, &chorus.fade, &delay.fade, &reverb.fade, &tape.fade, &compressor.fade })
        fade->level = 0.0f;
}

void FxRack::Impl::process (float* left, float* right, int numSamples, const FxSettings& fx)
{
    using Routine = void (Impl::*) (float*, float*, int, const FxSettings&);
    using Clear = void (Impl::*)();
    // fade is a reference, so marking active updates the stage's own StageFade, not a copy.
    struct Stage
    {
        bool on;
        StageFade& fade;
        Routine routine;
        Clear clear;
    };

    // The order of this table is the signal order: each routine works in place on the previous
    // stage's output.
    const Stage stages[] = {
        { fx.crushOn, crusher.fade, &Impl::processCrusher, &Impl::clearCrusher },
        { fx.phaserOn, phaser.fade, &Impl::processPhaser, &Impl::clearPhaser },
        { fx.chorusOn, chorus.fade, &Impl::processChorus, &Impl::resetChorus },
        { fx.delayOn, delay.fade, &Impl::processDelay, &Impl::resetDelay },
        { fx.reverbOn, reverb.fade, &Impl::processReverb, &Impl::resetReverb },
        { fx.tapeOn, tape.fade, &Impl::processTape, &Impl::resetTape },
        { fx.compOn, compressor.fade, &Impl::processCompressor, &Impl::clearCompressor },
    };

    for (const auto& stage : stages)
    {
        // While isRunning holds for the stage's switch, the routine processes the chunk and the
        // stage is marked active.
        if (stage.fade.isRunning (stage.on))
        {
            (this->*stage.routine) (left, right, numSamples, fx);
            stage.fade.active = true;
        }
        else if (stage.fade.active)
        {
            // Faded out: drop the memory so the next start has no old tail.
            (this->*stage.clear)();
            // Setting active to false makes the clear run once per stop rather than on every later
            // chunk.
            stage.fade.active = false;
        }
    }

    // The check runs after all stages, so a runaway anywhere wipes every stage's memory and mutes
    // the whole chunk, while fade levels stay as they were.
    if (runaway (left, numSamples) || runaway (right, numSamples))
    {
        clearAllMemory();
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
    }
}
} // namespace ostra
