#pragma once

#include "Envelope.h"
#include "Lfo.h"
#include "VoiceContext.h"
#include "VoiceFilter.h"
#include "VoiceNoise.h"
#include "Warp.h"
#include "engine/core/Dimensions.h"
#include "engine/core/MathUtil.h"
#include "engine/params/EngineSettings.h"

#include <cstdint>

namespace ostra
{
namespace operators
{
struct OperatorWork;
}

// Detune and pan of one unison sub-voice. Its operator phases and output memories
// live in the voice's operator-major arrays so that the per-sample loop runs across
// the sub-voices over contiguous memory.
struct UnisonVoice
{
    float detune = 0.0f; // semitones
    float panLeft = 1.0f;
    float panRight = 1.0f;
};

// One note: key, gate, pitch with glide, seven envelopes, four LFOs, drift, up to eight
// unison sub-voices of four wavetable operators with FM, noise and filter. The engine
// calls render() for every sounding voice once per sub-block of at most 32 samples,
// several voices at a time where it can.
class Voice
{
public:
    static constexpr int numOperators = ostra::numOperators;
    static constexpr int maxUnison = ostra::maxUnison;
    static constexpr int maxSubBlock = ostra::subBlockSize;
    static constexpr int numDestinations = ostra::maxDestinations;
    enum EnvelopeIndex { ampEnvelope = 0, env2Envelope = 1, env3Envelope = 2, firstOperatorEnvelope = 3 };
    static constexpr int numEnvelopes = firstOperatorEnvelope + numOperators;

    Voice() = default;

    // The only allocation a voice makes: its comb lines. Seeds the noise generator.
    void prepare (int voiceIndex);

    void start (const VoiceContext& context, int key, float newVelocity, float glideFrom) noexcept;
    void release() noexcept;
    void beginStealFade() noexcept;
    // Adds m (1..32) samples of one to maxGroup voices (count) into left and right, in
    // the order given. Voices side by side share their waits: pairs run their operator
    // kernels together, and the group its filters (VoiceFilter::processGroup).
    static constexpr int maxGroup = VoiceFilter::maxGroup;
    static void render (const VoiceContext& context, Voice* const* voices, int count, float* left, float* right,
                        int m) noexcept;
    void applyModulation (const VoiceContext& context) noexcept;

    bool isSounding() const noexcept { return envelopes[ampEnvelope].stage != Envelope::idle || stealing; }
    bool isIdle() const noexcept { return ! isSounding(); }

    int32_t note = -1;
    float velocity = 0.0f;
    bool gate = false;
    bool sustained = false;
    uint64_t startOrder = 0;
    float targetPitch = 60.0f;
    float currentPitch = 60.0f;
    int32_t pendingNote = -1;
    float pendingVelocity = 0.0f;
    float pendingGlideFrom = 0.0f;
    int32_t index = 0;
    Envelope envelopes[numEnvelopes];
    LfoState lfoStates[ostra::numLfos];
    float lfoOut[ostra::numLfos] {};
    float time = 0.0f;
    float randomValue = 0.0f;
    bool stealing = false;
    float stealFade = 1.0f;
    float stealStep = 0.0f;
    UnisonVoice unison[maxUnison];
    float unisonRatio[maxUnison] {}; // each sub-voice's frequency ratio from its detune
    // The unison count, detune and width the spread above was computed for.
    struct SpreadInputs
    {
        int count = 0;
        float detune = NAN, width = NAN;
    } spreadFor;
    // Operator state per operator and unison sub-voice.
    float phase[numOperators][maxUnison] {};
    float lastOut[numOperators][maxUnison] {};
    float previousOut[numOperators][maxUnison] {};
    float operatorRandom[numOperators] {};
    float driftPrevious = 0.0f, driftNext = 0.0f, driftPhase = 0.0f, driftValue = 0.0f;
    float plain[numDestinations] {};
    float norm[numDestinations] {};
    bool firstBlock = true;
    // Ramps, each (start, end) over the sub-block: per operator, per FM pair
    // (modulator x 4 + carrier) and for the noise level, the output and the filter mix.
    float gainRamp[numOperators][2] {};
    float outRamp[numOperators][2] {};
    float fmRamp[ostra::numFmPairs][2] {};
    float positionRamp[numOperators][2] {};
    float warpRamp[numOperators][2] {};
    float noiseRamp[2] {};
    float ampRamp[2] {};
    float mixRamp[2] {};
    float increments[numOperators][maxUnison] {};
    int32_t mipLevels[numOperators] {};
    VoiceFilter filter;
    VoiceNoise noise;

private:
    // The operators' work for one sub-block (defined with the render steps).
    struct SubBlock;

    // A sub-block's signal between the halves of render: the voice before its filter,
    // and its amp envelope.
    struct Signal
    {
        float left[maxSubBlock];
        float right[maxSubBlock];
        float ampEnv[maxSubBlock];
    };
    // One voice's sub-block up to its filter (defined with the render steps).
    struct Source;

    // render's parts: everything before the operators' kernels, the kernels of one or
    // two voices, everything from there to the filter, and everything after it.
    void beginSource (const VoiceContext& context, Source& src, int m) noexcept;
    static void runKernels (Source* const* sources, int count, int m) noexcept;
    void endSource (const VoiceContext& context, Source& src, int m) noexcept;
    void renderOutput (const Signal& signal, float* left, float* right, int m) noexcept;

    // The steps of beginSource, endSource and renderOutput, in order.
    float updateControls (const VoiceContext& context, float dt) noexcept;
    int spreadUnison (const VoiceSettings& s) noexcept;
    void planOperators (const VoiceContext& context, float pitch, int unisonCount, SubBlock& block) noexcept;
    void routeFm (SubBlock& block, int m) noexcept;
    void setUpNoiseFilterAndAmp (const VoiceContext& context, float pitch) noexcept;
    void fillOperatorRamps (const VoiceSettings& s, SubBlock& block, int m) noexcept;
    void beginOperators (const SubBlock& block, ostra::operators::OperatorWork& work, int m) noexcept;
    void endOperators (const SubBlock& block, const ostra::operators::OperatorWork& work, int m, int unisonCount,
                       float* bufL, float* bufR) noexcept;
    void applyAmp (float* left, float* right, const float* bufL, const float* bufR, const float* ampEnv, int m) noexcept;
    void finishSubBlock() noexcept;

    void setEnvelopeParameters (const VoiceSettings& s, double fs) noexcept;
    void advanceLfos (const VoiceContext& context, float dt) noexcept;
    void advanceDrift (float dt) noexcept;
    void guardState() noexcept;
};

inline void setRamp (float (&ramp)[2], float target, bool first) noexcept
{
    ramp[0] = first ? target : ramp[1];
    ramp[1] = target;
}
} // namespace ostra
