/*
 * Checks the drive stage on its own, rendered through renderDrive or fed block by block. Bypass
 * and a dry mix must pass the input bit-exact, and each shaper mode must give a known peak-to-peak
 * on a sine. The tone low-pass must sit 3 dB down at its corner, switching off must fade before
 * passing untouched, and bad modes or non-finite settings must give finite output. The drive
 * helper builds each FxSettings with the stage on, so a test changes only the values it needs.
 */
#include "FxTestSignals.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
// The defaults of tone 1 and mix 1 give the fully wet stage at its highest tone setting, so a case
// that names only mode and amount hears mainly the shaper.
FxSettings drive (int mode, float amount, float tone = 1.0f, float mix = 1.0f)
{
    FxSettings fx;
    fx.driveOn = true;
    fx.driveMode = mode;
    fx.driveAmount = amount;
    fx.driveTone = tone;
    fx.driveMix = mix;
    return fx;
}
} // namespace

TEST (DriveStage, OffOrDryMixLeavesTheSignalBitExact)
{
    const Stereo in = noise (samples (0.2));
    FxSettings off = drive (2, 1.0f);
    off.driveOn = false;
    // Three ways to be inaudible: the stage off, and two cases with the stage on and mix 0 but
    // different modes and tones, so neither shaper nor filter may leak into a dry mix.
    for (const FxSettings& fx : { off, drive (0, 1.0f, 0.3f, 0.0f), drive (3, 1.0f, 0.0f, 0.0f) })
    {
        const Stereo out = renderDrive (in, fx);
        EXPECT_EQ (out.left, in.left);
        EXPECT_EQ (out.right, in.right);
    }
}

// Peak-to-peak of a 1 kHz sine after the shaper, gain and make-up; the DC blocker
// removes the offset of the asymmetric curves, so peak-to-peak is what survives.
struct ShaperCase
{
    const char* name;
    int mode;
    float amount;
    float amplitude;
    float expectedPeakToPeak;
};

class DriveShaperCurve : public testing::TestWithParam<ShaperCase>
{
};

TEST_P (DriveShaperCurve, PeakToPeakFollowsTheCurve)
{
    const auto& c = GetParam();
    const Stereo out = renderDrive (tone (1000.0, samples (0.5), c.amplitude), drive (c.mode, c.amount));
    const float measured = peakToPeak (slice (out.left, samples (0.25), samples (0.5)));
    // The tolerance is 3 % of the expected value, and the case name is printed on failure.
    EXPECT_NEAR (measured, c.expectedPeakToPeak, 0.03f * c.expectedPeakToPeak) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Shapers, DriveShaperCurve,
    testing::Values (
        ShaperCase { "tube at amount 0 is tanh", 0, 0.0f, 1.0f, 1.5232f },
        ShaperCase { "tube at amount 1 is biased", 0, 1.0f, 0.005f, 0.1195f },
        ShaperCase { "hard clips at 1", 1, 0.0f, 2.0f, 2.0f },
        ShaperCase { "hard below clipping shows +36 dB gain less make-up", 1, 1.0f, 0.005f, 0.1306f },
        ShaperCase { "hard clipped at amount 1 shows the make-up", 1, 1.0f, 0.5f, 0.4140f },
        ShaperCase { "fold is a sine of the input", 2, 0.0f, 0.5f, 1.4142f },
        ShaperCase { "rectify at amount 0", 3, 0.0f, 1.0f, 1.0662f },
        ShaperCase { "rectify at amount 1 folds the negative half up", 3, 1.0f, 0.05f, 0.2805f }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (DriveStage, ToneLowPassIsThreeDbDownAtItsCorner)
{
    for (float setting : { 0.0f, 0.25f, 0.5f })
    {
        // Corner = 1500 · 13.333^setting: 1500 Hz at 0, about 2866 Hz at 0.25 and about 5477 Hz at
        // 0.5.
        const double corner = 1500.0 * std::pow (13.333333, (double) setting);
        const Stereo in = tone (corner, samples (0.5), 0.1f); // linear: hard mode, no gain
        const Stereo out = renderDrive (in, drive (1, 0.0f, setting));
        const int from = samples (0.25), n = 8192;
        // The gain is the tone's level in the output minus its level in the input, over the same
        // 8192 samples from 0.25 s, so the source level cancels out.
        const double gainDb = sig::toneLevelDb (out.left.data() + from, (size_t) n, corner, rate)
                              - sig::toneLevelDb (in.left.data() + from, (size_t) n, corner, rate);
        EXPECT_NEAR (gainDb, -3.0, 0.35) << "tone " << setting;
    }
}

TEST (DriveStage, SwitchingOffFadesOverFifteenMillisecondsThenPassesUntouched)
{
    const Stereo in = tone (220.0, samples (0.4), 0.8f);
    FxSettings on = drive (1, 1.0f), off = on;
    off.driveOn = false;

    DriveStage stage;
    stage.prepare (rate, ostra::driveDefaults());
    Stereo out = in;
    // Settings are chosen per 64-sample block, so the switch takes effect at the first block that
    // starts at or after switchAt.
    const int block = 64, switchAt = samples (0.2);
    for (int start = 0; start < in.size(); start += block)
    {
        float* channels[2] = { out.left.data() + start, out.right.data() + start };
        stage.process (channels, block, start < switchAt ? on : off);
    }

    const int fadeEnd = switchAt + samples (0.015);
    float largestChange = 0.0f;
    for (int i = switchAt; i < fadeEnd; ++i)
        largestChange = std::max (largestChange, std::abs (out.left[(size_t) i] - in.left[(size_t) i]));
    EXPECT_GT (largestChange, 0.05f) << "still driving while it fades";
    const int settled = fadeEnd + block; // the first whole block with the fade at 0
    EXPECT_EQ (slice (out.left, settled, in.size()), slice (in.left, settled, in.size()));
}

TEST (DriveStage, OutOfRangeModeAndNonFiniteSettingsStaySafe)
{
    const Stereo in = tone (440.0, samples (0.1), 0.5f);
    // An out-of-range mode is held to the nearest end: 99 must sound like mode 3, and −4 like mode
    // 0, sample for sample.
    EXPECT_EQ (renderDrive (in, drive (99, 0.7f)).left, renderDrive (in, drive (3, 0.7f)).left);
    EXPECT_EQ (renderDrive (in, drive (-4, 0.7f)).left, renderDrive (in, drive (0, 0.7f)).left);

    // A NaN amount, an infinite tone and a NaN mix all at once; only finiteness is checked, not
    // any particular sound.
    FxSettings broken = drive (0, std::nanf (""), INFINITY, std::nanf (""));
    const Stereo out = renderDrive (in, broken);
    EXPECT_TRUE (sig::allFinite (out.left));
    EXPECT_TRUE (sig::allFinite (out.right));
}
