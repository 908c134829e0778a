#pragma once

#include "Wavetable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>
#include <memory>
#include <type_traits>

// Plain records that carry the parameters to the engine once per block. The engine
// never reads the parameter tree; it only sees these.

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
    float attack = 0.001f;
    float decay = 1.0f;
    float sustain = 1.0f;
    float release = 0.3f;
    std::shared_ptr<ostra::Wavetable> table;
};

struct LfoSettings
{
    static constexpr int numPoints = 32;

    int32_t shape = 0; // 0 Sine ... 7 Custom
    bool sync = false;
    int32_t division = 4;
    int32_t mode = 0; // 0 Retrig, 1 Free, 2 One-shot
    float phase = 0.0f;
    float delay = 0.0f;
    float points[numPoints] {};
};

struct VoiceSettings
{
    static constexpr int maxDestinations = 128;
    static constexpr int maxRoutes = 16;

    int32_t destinationCount = 0;
    float norm[maxDestinations] {};
    float plain[maxDestinations] {};
    const juce::NormalisableRange<float>* ranges[maxDestinations] {};

    OperatorSettings operators[4];

    bool noiseOn = false;
    bool filterOn = false;
    int32_t filterType = 1; // 0 LP 12, 1 LP 24, 2 HP 12, 3 HP 24, 4 Band, 5 Notch, 6 Comb +, 7 Comb -

    float ampAttack = 0.002f;
    float ampDecay = 1.0f;
    float ampSustain = 1.0f;
    float ampRelease = 0.25f;
    float ampVelocity = 0.5f;

    // Index 0 is envelope 2, index 1 envelope 3.
    float envAttack[2] {};
    float envDecay[2] {};
    float envSustain[2] {};
    float envRelease[2] {};

    LfoSettings lfos[4];

    int32_t poly = 8;
    bool legato = false;
    float glide = 0.0f;
    int32_t bendRange = 2;
    int32_t unisonCount = 1;

    float macros[4] {};

    ModRoute routes[maxRoutes];
    int32_t routeCount = 0;

    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool isPlaying = false;

    // Member-wise copy; the table references are shared, never deep-copied. Runs on
    // the audio thread every block, so it must not allocate (shared_ptr assignment
    // only changes reference counts).
    VoiceSettings() = default;
    VoiceSettings (const VoiceSettings&) = default;
    VoiceSettings& operator= (const VoiceSettings&) = default;
};

struct FxSettings
{
    double tempo = 120.0;

    bool driveOn = false;
    int32_t driveMode = 0; // 0 Tube, 1 Hard, 2 Fold, 3 Rectify
    float driveAmount = 0.3f;
    float driveTone = 0.5f;
    float driveMix = 1.0f;

    bool crushOn = false;
    float crushBits = 8.0f;
    float crushRate = 0.3f;
    float crushMix = 1.0f;

    bool phaserOn = false;
    float phaserRate = 0.4f;
    float phaserDepth = 0.7f;
    float phaserFeedback = 0.4f;
    float phaserMix = 0.5f;

    bool chorusOn = false;
    int32_t chorusMode = 0; // 0 Chorus I, 1 Chorus II, 2 Wide, 3 Flanger
    float chorusRate = 0.5f;
    float chorusDepth = 0.5f;
    float chorusFeedback = 0.5f;
    float chorusMix = 0.5f;

    bool delayOn = false;
    bool delaySync = true;
    bool delayPingPong = true;
    float delayTime = 375.0f;
    int32_t delayDivision = 7;
    float delayFeedback = 0.4f;
    float delayTone = 0.5f;
    float delayMix = 0.25f;

    bool reverbOn = false;
    float reverbSize = 0.6f;
    float reverbDecay = 0.5f;
    float reverbDamping = 0.4f;
    float reverbPreDelay = 10.0f;
    float reverbMix = 0.25f;

    bool tapeOn = false;
    float tapeWow = 0.3f;
    float tapeFlutter = 0.2f;
    float tapeAge = 0.3f;
    float tapeHiss = 0.15f;

    bool compOn = false;
    float compAmount = 0.4f;
    float compMix = 1.0f;
};

struct ArpSettings
{
    static constexpr int numSteps = 16;

    bool on = false;
    int32_t mode = 0; // 0 Up, 1 Down, 2 Up-Down, 3 Random, 4 As Played, 5 Chord
    double stepBeats = 0.25;
    int32_t octaves = 1;
    float gate = 0.6f;
    float swing = 0.0f;
    bool latch = false;
    int32_t length = 16;
    int32_t steps[numSteps] {}; // 0 rest, 1 note, 2 accent
};

static_assert (std::is_trivially_copyable_v<FxSettings>);
static_assert (std::is_trivially_copyable_v<ArpSettings>);

// Step length in beats for each arp_rate choice (index clamped to 0..6).
double arpStepBeatsForRate (int rateIndex) noexcept;
