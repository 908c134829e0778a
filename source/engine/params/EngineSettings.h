#pragma once

#include "engine/core/Dimensions.h"
#include "engine/fx/DriveStage.h"
#include "engine/fx/RackEffects.h"
#include "engine/wavetable/Wavetable.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace ostra
{
// Plain records that carry the parameters to the engine once per block. The engine
// never reads the parameter tree; it only sees these.
//
// Every field that a parameter fills starts at that parameter's default, taken from
// the parameter table (engine/params/ParameterTable.h) by the records' constructors
// (in RecordDefaults.cpp, beside the table, which names these records' fields); the
// other fields start at zero unless they say otherwise.

struct ModRoute
{
    int32_t source = 0;      // modulation source index, 1..16
    int32_t destination = 0; // destination index, 1..91
    float amount = 0.0f;     // -1..1
};

struct OperatorSettings
{
    bool on = false;
    int32_t warpMode = 0; // 0 Off, 1 Sync, 2 Bend, 3 PWM, 4 Mirror, 5 Fold, 6 Crush
    float velocity = 0.0f;
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
    std::shared_ptr<ostra::Wavetable> table;
};

struct LfoSettings
{
    static constexpr int numPoints = ostra::numLfoPoints;

    int32_t shape = 0; // 0 Sine ... 7 Custom
    bool sync = false;
    int32_t division = 0;
    int32_t mode = 0; // 0 Retrig, 1 Free, 2 One-shot
    float phase = 0.0f;
    float delay = 0.0f;
    float points[numPoints] {};
};

struct VoiceSettings
{
    static constexpr int maxDestinations = ostra::maxDestinations;
    static constexpr int maxRoutes = ostra::numModSlots;

    // Every modulation destination by index: its normalised value as the host sees it,
    // and that value in the parameter's own units.
    float norm[maxDestinations] {};
    float plain[maxDestinations] {};

    OperatorSettings operators[ostra::numOperators];

    bool noiseOn = false;
    bool filterOn = false;
    int32_t filterType = 0; // 0 LP 12, 1 LP 24, 2 HP 12, 3 HP 24, 4 Band, 5 Notch, 6 Comb +, 7 Comb -

    float ampAttack = 0.0f;
    float ampDecay = 0.0f;
    float ampSustain = 0.0f;
    float ampRelease = 0.0f;
    float ampVelocity = 0.0f;

    // Index 0 is envelope 2, index 1 envelope 3.
    float envAttack[ostra::numModEnvelopes] {};
    float envDecay[ostra::numModEnvelopes] {};
    float envSustain[ostra::numModEnvelopes] {};
    float envRelease[ostra::numModEnvelopes] {};

    LfoSettings lfos[ostra::numLfos];

    int32_t poly = 0;
    bool legato = false;
    float glide = 0.0f;
    int32_t bendRange = 0;
    int32_t unisonCount = 0;

    float macros[ostra::numMacros] {};

    ModRoute routes[maxRoutes];
    int32_t routeCount = 0;

    // The host's transport for this block (120 BPM when it gives no tempo).
    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool isPlaying = false;

    VoiceSettings();
    // Member-wise copy; the table references are shared, never deep-copied. Runs on
    // the audio thread every block, so it must not allocate (shared_ptr assignment
    // only changes reference counts).
    VoiceSettings (const VoiceSettings&) = default;
    VoiceSettings& operator= (const VoiceSettings&) = default;
};

// The values of the drive and the effects for one block, each stage's in the part it
// declares in its own header.
struct FxSettings : DriveSettings, ostra::RackSettings
{
    FxSettings();
};

struct ArpSettings
{
    static constexpr int numSteps = ostra::numArpSteps;

    bool on = false;
    int32_t mode = 0; // 0 Up, 1 Down, 2 Up-Down, 3 Random, 4 As Played, 5 Chord
    double stepBeats = 0.0;
    int32_t octaves = 0;
    float gate = 0.0f;
    float swing = 0.0f;
    bool latch = false;
    int32_t length = 0;
    int32_t steps[numSteps] {}; // 0 rest, 1 note, 2 accent

    ArpSettings();
};

// What the render path needs besides the voices, the effects and the arpeggiator.
struct RenderSettings
{
    bool highQuality = false; // voices and drive at twice the host rate
    float masterDb = 0.0f;    // the output gain; -48 dB and below is silence

    RenderSettings();
};

// The host's transport for one block, as checked where it came in.
struct Transport
{
    double bpm = 120.0;       // 20..400
    double ppqPosition = 0.0; // quarter notes at the start of the block
    bool isPlaying = false;
    bool hasPosition = false; // without one the arpeggiator keeps its own clock
};

static_assert (std::is_trivially_copyable_v<FxSettings>);
static_assert (std::is_trivially_copyable_v<ArpSettings>);
static_assert (std::is_trivially_copyable_v<RenderSettings>);

// Step length in beats for each arp_rate choice (index clamped to 0..6).
double arpStepBeatsForRate (int rateIndex) noexcept;
} // namespace ostra
