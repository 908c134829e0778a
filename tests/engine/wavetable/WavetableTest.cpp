/*
 * Exercises the wavetable engine: the factory bank's layout, the band limit of every mip level,
 * the builders' normalising and clamping, and interpolated sample lookup. A small FFT helper turns
 * one stored cycle into per-harmonic amplitudes, so band limits and waveshapes are checked in the
 * frequency domain. Every test reads cycles through frame(level, frame), where each level stores N
 * samples plus a guard sample equal to sample 0.
 */
#include "engine/wavetable/Wavetable.h"

#include "support/Signal.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <cmath>

using namespace ostra;

namespace
{
// Samples per cycle; the order-11 FFT below is 2048 points, and the text tests also treat a frame
// as 2048 samples.
constexpr int N = ostra::Wavetable::frameSize;

// Amplitude of each harmonic 0..1024 of one stored cycle (a sine of amplitude A reads A).
std::vector<double> harmonicAmplitudes (const float* cycle)
{
    // performFrequencyOnlyForwardTransform needs a buffer twice the transform size, so only the
    // first N slots hold the cycle and the rest stay zero.
    juce::dsp::FFT fft (11);
    std::vector<float> buffer (2 * N, 0.0f);
    std::copy (cycle, cycle + N, buffer.begin());
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
    std::vector<double> amplitude (N / 2 + 1);
    // A real sine of amplitude A at bin h reads A * N / 2, so doubling and dividing by N gives
    // back A; DC and Nyquist appear only once and are not doubled.
    for (int h = 0; h <= N / 2; ++h)
        amplitude[(size_t) h] = buffer[(size_t) h] * (h == 0 || h == N / 2 ? 1.0 : 2.0) / N;
    return amplitude;
}

// Maximum over the inclusive range from..to; an empty range gives 0.
double strongest (const std::vector<double>& a, int from, int to)
{
    double m = 0.0;
    for (int h = from; h <= to; ++h)
        m = std::max (m, a[(size_t) h]);
    return m;
}

// Highest harmonic a level may hold: level 0 gives 1024, capped to 1023 so the Nyquist bin stays
// empty; level 9 gives 2, level 10 gives 1.
int topHarmonic (int level) { return std::min (1024 >> level, 1023); }

// One cycle of `harmonic` periods starting at phase 0, e.g. harmonic 3 completes three periods
// across the N samples.
std::vector<float> sineCycle (int harmonic, float amplitude)
{
    std::vector<float> c (N);
    for (int i = 0; i < N; ++i)
        c[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * harmonic * i / N);
    return c;
}
} // namespace

// Sine has one frame and the others have 32; each frame stores 11 levels of N + 1 = 2049 samples.
TEST (FactoryWavetables, BankHoldsTheTwelveTablesInChoiceOrder)
{
    const auto& bank = getFactoryWavetables();
    const juce::StringArray names { "Sine", "Classic", "Pulse", "Harmonic", "Vowel", "FM Sweep",
                                    "Organ", "Metal", "Grit", "Digital", "Chip", "Noise" };
    ASSERT_EQ (bank.size(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (bank[(size_t) i]->name, names[i]);
        EXPECT_EQ (bank[(size_t) i]->frameCount, i == 0 ? 1 : 32) << names[i];
        EXPECT_EQ (bank[(size_t) i]->data.size(), (size_t) bank[(size_t) i]->frameCount * 11 * 2049) << names[i];
    }
    // A second call must return the same object, not a rebuilt bank.
    EXPECT_EQ (&getFactoryWavetables(), &bank) << "the bank is built once per process";
}

// Indices below 0 clamp to the first table and indices above 11 clamp to the last.
TEST (FactoryWavetables, OutOfRangeIndicesClampIntoTheBank)
{
    EXPECT_EQ (getFactoryWavetable (-3)->name, "Sine");
    EXPECT_EQ (getFactoryWavetable (40)->name, "Noise");
    EXPECT_EQ (getFactoryWavetable (5)->name, "FM Sweep");
}

// Every level holds harmonics 1 .. min (1024 >> L, 1023) only; every frame peaks at 1.
TEST (FactoryWavetables, EveryLevelIsBandLimitedAndEveryFramePeaksAtOne)
{
    // Each frame is checked at level 0, where its peak is normalised to 1.
    for (const auto& table : getFactoryWavetables())
    {
        for (int f = 0; f < table->frameCount; ++f)
        {
            EXPECT_NEAR (sig::peak (table->frame (0, f), N), 1.0f, 1.0e-5f) << table->name << " frame " << f;
            ASSERT_TRUE (sig::allFinite (table->frame (0, f), N));
        }

        // Only the first, middle and last frames are analysed, to limit the FFT work.
        for (int f : { 0, table->frameCount / 2, table->frameCount - 1 })
        {
            for (int level = 0; level < 11; ++level)
            {
                const float* cycle = table->frame (level, f);
                EXPECT_EQ (cycle[N], cycle[0]) << "guard sample of " << table->name;
                const auto a = harmonicAmplitudes (cycle);
                const int top = topHarmonic (level);
                const double inBand = strongest (a, 1, top);
                ASSERT_GT (inBand, 0.0) << table->name << " level " << level;
                // DC counts as out of band; everything outside 1..top must sit 80 dB below the
                // strongest in-band harmonic.
                const double outOfBand = std::max (a[0], strongest (a, top + 1, N / 2));
                EXPECT_LT (outOfBand, inBand * 1.0e-4) << table->name << " frame " << f << " level " << level;
            }
        }
    }
}

// Level 10 keeps only harmonic 1, so a sine must come through unchanged even there.
TEST (FactoryWavetables, SineIsAPureFundamentalAtEveryLevel)
{
    const auto sine = getFactoryWavetable (0);
    for (int level : { 0, 10 })
    {
        const auto a = harmonicAmplitudes (sine->frame (level, 0));
        EXPECT_NEAR (a[1], 1.0, 1.0e-4);
        EXPECT_LT (strongest (a, 2, N / 2), 1.0e-5);
    }
    // Sine phase: starts at 0, peaks a quarter of the way through the cycle.
    EXPECT_NEAR (sine->frame (10, 0)[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (sine->frame (10, 0)[N / 4], 1.0f, 1.0e-5f);
}

// Frame 31 of Classic must have odd harmonics at 1/h of the fundamental within 2% and no even
// ones; lastOdd is the highest odd harmonic the level allows, e.g. level 5 allows 32, so 31.
TEST (FactoryWavetables, ClassicEndsOnABandLimitedSquare)
{
    const auto classic = getFactoryWavetable (1);
    struct Case { int level; int lastOdd; };
    for (auto c : { Case { 0, 1023 }, Case { 5, 31 } })
    {
        const auto a = harmonicAmplitudes (classic->frame (c.level, 31));
        for (int h : { 3, 5, 7, 31, c.lastOdd })
            EXPECT_NEAR (a[(size_t) h] / a[1], 1.0 / h, 0.02 / h) << "level " << c.level << " harmonic " << h;
        for (int h : { 2, 4, 10, 30 })
            EXPECT_LT (a[(size_t) h], a[1] * 1.0e-3) << "a square has no even harmonic " << h;
        // Nothing may remain above the level's limit.
        EXPECT_LT (strongest (a, topHarmonic (c.level) + 1, N / 2), a[1] * 1.0e-5);
    }
}

// One scale factor is shared across frames: frame 0 at 0.5 becomes 1, so frame 1 at 0.25 becomes
// 0.5, and an all-zero frame is not divided into noise.
TEST (WavetableBuilders, FramesKeepTheirRelativeLevelsAndSilentFramesStaySilent)
{
    std::vector<float> samples = sineCycle (1, 0.5f);
    const auto quieter = sineCycle (3, 0.25f);
    samples.insert (samples.end(), quieter.begin(), quieter.end());
    samples.resize (3 * N, 0.0f); // a third, silent frame

    const auto table = makeWavetableFromFrames (samples, 3, "three");
    ASSERT_EQ (table->frameCount, 3);
    EXPECT_EQ (table->name, "three");
    EXPECT_NEAR (sig::peak (table->frame (0, 0), N), 1.0f, 1.0e-5f);
    EXPECT_NEAR (sig::peak (table->frame (0, 1), N), 0.5f, 1.0e-5f);
    // Reading N + 1 samples includes the guard, which must be silent too.
    EXPECT_EQ (sig::peak (table->frame (0, 2), N + 1), 0.0f);
    // Harmonic 3 is above level 9's limit of 2 harmonics.
    EXPECT_LT (sig::peak (table->frame (9, 1), N), 1.0e-5f);
    // Level 8 allows 4 harmonics, so harmonic 3 survives at full level.
    EXPECT_NEAR (sig::peak (table->frame (8, 1), N), 0.5f, 1.0e-5f);
}

// Empty input still yields one silent frame, and 300 frames are cut to 256.
TEST (WavetableBuilders, FrameCountsAreClampedToOneThrough256)
{
    EXPECT_EQ (makeWavetable ({}, "none", true)->frameCount, 1);
    EXPECT_EQ (sig::peak (makeWavetable ({}, "none", true)->data.data(), 2049), 0.0f);
    EXPECT_EQ (makeWavetableFromFrames ({}, 0, "zero")->frameCount, 1);
    // makeWavetable takes one complex spectrum per frame; only the number of frames matters here.
    std::vector<std::vector<std::complex<float>>> many (300, std::vector<std::complex<float>> (2, { 0.0f, -1.0f }));
    EXPECT_EQ (makeWavetable (many, "many", true)->frameCount, 256);
}

// Harmonic 4 in sine phase starts at 0 and peaks a quarter of its period in, at N / 16.
TEST (WavetableBuilders, HarmonicsAreSinesUnlessPhasesAreRandom)
{
    std::vector<std::vector<float>> amplitudes (1, std::vector<float> (1024, 0.0f));
    amplitudes[0][4] = 1.0f;
    const auto sine = makeWavetableFromHarmonics (amplitudes, "h4", false, 1);
    EXPECT_NEAR (sine->frame (0, 0)[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (sine->frame (0, 0)[N / 16], 1.0f, 1.0e-5f);

    // Random phase moves sample 0 away from zero but keeps harmonic 4 at amplitude 1.
    const auto shifted = makeWavetableFromHarmonics (amplitudes, "h4", true, 1);
    EXPECT_GT (std::abs (shifted->frame (0, 0)[0]), 1.0e-3f);
    EXPECT_NEAR (harmonicAmplitudes (shifted->frame (0, 0))[4], 1.0, 1.0e-4);
}

// Position 0..1 spans frames 0..frameCount-1 and is clamped; phase * N splits into sample s and
// fraction a, interpolated linearly between s and s + 1.
TEST (WavetableLookup, PositionSpansFirstToLastFrameAndPhaseRunsIntoTheGuard)
{
    const auto pulse = getFactoryWavetable (2);
    const float* first = pulse->frame (3, 0);
    const float* last = pulse->frame (3, 31);
    for (float phase : { 0.0f, 0.3f, 0.71f })
    {
        const int s = (int) (phase * N);
        const float a = phase * N - (float) s;
        EXPECT_NEAR (pulse->getSample (3, 1.0f, phase), last[s] + (last[s + 1] - last[s]) * a, 1.0e-5f);
        EXPECT_NEAR (pulse->getSample (3, 0.0f, phase), first[s] + (first[s + 1] - first[s]) * a, 1.0e-5f);
        EXPECT_EQ (pulse->getSample (3, 7.0f, phase), pulse->getSample (3, 1.0f, phase)) << "position clamps";
        EXPECT_EQ (pulse->getSample (3, -2.0f, phase), pulse->getSample (3, 0.0f, phase)) << "position clamps";
    }
    // Half-way between frames 15 and 16 mixes them equally.
    const float mid = pulse->getSample (0, 15.5f / 31.0f, 0.25f);
    // Position 15.5 / 31 scaled by 31 frame steps lands at 15.5, and phase 0.25 lands on sample N
    // / 4.
    EXPECT_NEAR (mid, 0.5f * (pulse->frame (0, 15)[512] + pulse->frame (0, 16)[512]), 1.0e-4f);

    // The last step of the cycle interpolates toward the guard sample (= sample 0).
    const auto classic = getFactoryWavetable (1);
    const float* c = classic->frame (0, 31);
    // t falls just short of N, so s = N - 1 and the next sample read is the guard, equal to c[0].
    const float t = 0.99999f * N;
    const float expected = c[N - 1] + (c[0] - c[N - 1]) * (t - std::floor (t));
    EXPECT_NEAR (classic->getSample (0, 1.0f, 0.99999f), expected, 1.0e-5f);

    // A one-frame table ignores the position.
    const auto sine = getFactoryWavetable (0);
    // With one frame, positions 0, 0.5 and 1 all read frame 0.
    EXPECT_EQ (sine->getSample (10, 0.0f, 0.25f), sine->getSample (10, 1.0f, 0.25f));
    EXPECT_NEAR (sine->getSample (10, 0.5f, 0.25f), 1.0f, 1.0e-5f);
}

// getFrames concatenates the level-0 cycles without their guard samples, giving frameCount * N
// values.
TEST (WavetableLookup, FramesAreLevelZeroWithoutGuards)
{
    const auto classic = getFactoryWavetable (1);
    const auto frames = classic->getFrames();
    ASSERT_EQ (frames.size(), (size_t) 32 * N);
    for (int f : { 0, 17, 31 })
        EXPECT_TRUE (std::equal (frames.begin() + f * N, frames.begin() + (f + 1) * N, classic->frame (0, f)));
}
