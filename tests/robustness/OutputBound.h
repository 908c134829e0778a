#pragma once

// How loud the output may get, from the largest gain of every stage along the path.
// The instrument has no limiter, so the bound depends on the patch: one bound for the
// initial patch that the musical runs play, one for any patch at all.
namespace robust
{
// Stages whose gain does not depend on the patch.
//
// The one-pole DC blocker y = x - x1 + c y1 has the impulse response 1, (c - 1) c^k,
// whose absolute sum is 1 + (1 - c) / (1 - c) = 2: no input bounded by A can drive
// it above 2 A (a full-scale step from -A to +A reaches that).
constexpr float dcBlockerGain = 2.0f;
// The 2x down-sampler's half-band filter is built from all-pass branches whose
// impulse responses alternate in sign for a long time: the absolute sum of its
// impulse response, measured by a test at 3.13, is what a worst-case input (one
// whose signs follow the response) could gain.
constexpr float downsamplerGain = 3.2f;

// The initial patch ("Init"): operator A alone at level 1 and output 1, a table whose
// frames peak at 1 (interpolation never leaves the frame's range), unison 1 with both
// pan gains 1, no noise, no filter, "amp_level" 0.55 and an envelope that never
// exceeds 1; 8 voices at most ("poly" 8; a stolen voice fades out inside its own
// slot). No drive, every effect off (bit-exact pass-through), master 0 dB.
constexpr float initVoicePeak = 0.55f;
constexpr int initPolyphony = 8;
constexpr float initPatchBound = initPolyphony * initVoicePeak * downsamplerGain * dcBlockerGain; // 28.2

// Any patch. Per voice: four operators at level 1 and output 1 sum to 4; a unison
// sub-voice's pan gains reach sqrt 2 and n sub-voices scaled by 1 / sqrt n sum to
// sqrt n <= sqrt 8, so 4 sqrt 2 sqrt 8 = 16; noise adds at most 2 (white minus its
// low-pass). The filter's resonant state-variable stage at damping 0.04 (Q 25) has
// an impulse response whose absolute sum is about 1.3 Q, so 32; the ladder and the
// combs saturate lower. "amp_level" reaches 2; sixteen voices. The drive stage
// mixes a saturated signal (|shaper| <= 1.4, make-up <= 1) with the dry one, so it
// adds nothing above its input; the rack's feedback paths saturate (tanh) or lose
// energy every loop, and each mix sums dry and wet at most at unity each, so the
// seven stages together stay within 4 x their input. Master reaches +6 dB (2).
constexpr float anyVoicePeak = (16.0f + 2.0f) * 32.0f * 2.0f;
constexpr float anyPatchBound = 16.0f * anyVoicePeak * downsamplerGain * dcBlockerGain * 4.0f * 2.0f; // about 1.9e6
// Loose as it is, this still catches a runaway feedback loop some thirty orders of
// magnitude before it overflows into the infinity that the master guard would hide
// as silence.
} // namespace robust
