#include "Voice.h"
#include "ModIndices.h"
#include "engine/params/ParameterList.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The lane loops stay loops until the vectoriser has turned them into SIMD; unrolled
// first, they would become scalar code with a branch per select.
#define LANE_LOOP _Pragma ("GCC unroll 1")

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
    int routeSource[Voice::numOperators] {};
    float fmAmount[Voice::numOperators][Voice::maxSubBlock];
    float gain[Voice::maxSubBlock];
    float out[Voice::maxSubBlock];
    int frameOffset[Voice::maxSubBlock];
    float frameMix[Voice::maxSubBlock];
    float warp[Voice::maxSubBlock];
    float bendExponent = 1.0f, crushSteps = 1.0f, crushLevels = 1.0f;
};

// The sub-block's working copy of every operator's state across the sub-voices, and
// the per-sample outputs the operators hand on. Kernels run Lanes sub-voices (1, 4 or
// 8, so that the lane loops are fixed-length SIMD); the voice copies back only the
// lanes the unison count uses, so a lane beyond the count keeps its state untouched.
struct alignas (16) OperatorWork
{
    float phase[Voice::numOperators][Voice::maxUnison];
    float last[Voice::numOperators][Voice::maxUnison];
    float previous[Voice::numOperators][Voice::maxUnison];
    // Output of each operator at each sample of the sub-block: the FM sources of the
    // operators below it in the block-wise path.
    float outputs[Voice::numOperators][Voice::maxSubBlock][Voice::maxUnison];
    // Operator mix per sample and sub-voice.
    float mix[Voice::maxSubBlock][Voice::maxUnison];
    const float (*increments)[Voice::maxUnison];
};

// One sample's table read of one operator across the lanes: phase plus FM, warped,
// read from the two frames around the position and shaped by Fold or Crush.
template <int Mode, bool MultiFrame, int Lanes>
inline void readOperator (const OperatorPlan& plan, int i, const float* __restrict fm,
                          const float* __restrict phase, float* __restrict y) noexcept
{
    const float* __restrict f0 = plan.levelBase + plan.frameOffset[i];
    const float* __restrict f1 = f0 + tableStride;
    const float frameMix = plan.frameMix[i];
    const float w = plan.warp[i];

    // Three passes over the lanes: read positions and output shaping run as SIMD; only
    // the table reads in between are scalar gathers.
    alignas (16) int index[Lanes];
    alignas (16) float frac[Lanes];
    LANE_LOOP
    for (int k = 0; k < Lanes; ++k)
    {
        float x = phase[k] + fm[k];
        x -= ostra::floorSmall (x);
        x = warpPhaseFor<Mode> (x, w, plan.bendExponent, plan.crushSteps);
        x = (x >= 0.0f) & (x < 1.0f) ? x : 0.0f; // a NaN phase must not index the table
        const float t = x * (float) tableSize;
        const int s0 = (int) t;
        frac[k] = t - (float) s0;
        index[k] = s0 & (tableSize - 1);
    }

    // Each read needs two neighbouring samples of one or two frames: copied as pairs,
    // which keeps this pass to plain scalar loads.
    struct Corners
    {
        float a0, a1; // frame fi, samples s and s + 1
        float b0, b1; // frame fi + 1
    };
    alignas (16) Corners c[Lanes];
    LANE_LOOP
    for (int k = 0; k < Lanes; ++k)
    {
        std::memcpy (&c[k].a0, f0 + index[k], 2 * sizeof (float));
        if constexpr (MultiFrame)
            std::memcpy (&c[k].b0, f1 + index[k], 2 * sizeof (float));
    }

    LANE_LOOP

    for (int k = 0; k < Lanes; ++k)
    {
        float v = c[k].a0 + (c[k].a1 - c[k].a0) * frac[k];
        if constexpr (MultiFrame)
        {
            const float v1 = c[k].b0 + (c[k].b1 - c[k].b0) * frac[k];
            v += (v1 - v) * frameMix;
        }

        if constexpr (Mode == warpFold)
        {
            if (w > 0.0f)
                v += (ostra::fastSin ((5.0f * w + 1.0f) * v * (pi * 0.5f)) - v) * std::min (4.0f * w, 1.0f);
        }
        else if constexpr (Mode == warpCrush)
        {
            if (w > 0.0f)
                v = std::round (v * plan.crushLevels) / plan.crushLevels;
        }
        y[k] = v;
    }
}

template <int Mode, bool MultiFrame, int Lanes>
struct OperatorKernel
{
    // One sample of one operator across the lanes.
    //
    // Sample by sample (BlockWise false), for routings where some operator reads a lower
    // one: operators run D first, so by the time operator op runs, last of every higher
    // operator already holds this sample's output and last of every lower one still
    // holds the previous sample's, exactly the sources the FM routing asks for.
    //
    // Block-wise, for routings where every source is the operator itself or a higher
    // one: those ran before it over the whole sub-block and left their outputs per
    // sample, which it reads instead; the result is the same.
    template <bool BlockWise>
    static void step (const OperatorPlan& plan, OperatorWork& st, int i) noexcept
    {
        const int op = plan.op;
        alignas (16) float fm[Lanes] {};
        for (int r = 0; r < plan.routeCount; ++r)
        {
            const float amount = plan.fmAmount[r][i];
            const int s = plan.routeSource[r];
            if (s == op)
            {
                // Feedback reads the mean of its last two outputs, which tames the
                // oscillation a single-sample feedback loop would start.
                const float* __restrict src = st.last[s];
                const float* __restrict prev = st.previous[s];
                LANE_LOOP
                for (int k = 0; k < Lanes; ++k)
                    fm[k] += amount * ((src[k] + prev[k]) * 0.5f);
            }
            else
            {
                const float* __restrict src = BlockWise ? st.outputs[s][i] : st.last[s];
                LANE_LOOP
                for (int k = 0; k < Lanes; ++k)
                    fm[k] += amount * src[k];
            }
        }

        float* __restrict phase = st.phase[op];
        alignas (16) float y[Lanes];
        readOperator<Mode, MultiFrame, Lanes> (plan, i, fm, phase, y);

        const float gain = plan.gain[i];
        const float outLevel = plan.out[i];
        float* __restrict last = st.last[op];
        float* __restrict previous = st.previous[op];
        float* __restrict own = st.outputs[op][i];
        float* __restrict mix = st.mix[i];
        const float* __restrict inc = st.increments[op];
        LANE_LOOP
        for (int k = 0; k < Lanes; ++k)
        {
            const float o = y[k] * gain;
            previous[k] = last[k];
            last[k] = o;
            if constexpr (BlockWise)
                own[k] = o;
            mix[k] += o * outLevel;
            const float p = phase[k] + inc[k];
            phase[k] = p - (p >= 1.0f ? 1.0f : 0.0f);
        }
    }

    static void sample (const OperatorPlan& plan, OperatorWork& st, int i) noexcept { step<false> (plan, st, i); }

    static void block (const OperatorPlan& plan, OperatorWork& st, int m) noexcept
    {
        for (int i = 0; i < m; ++i)
            step<true> (plan, st, i);
    }
};

struct OperatorRunners
{
    void (*sample) (const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
    void (*block) (const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
};

template <int Mode, bool MultiFrame, int Lanes>
OperatorRunners runnersOf() noexcept
{
    using K = OperatorKernel<Mode, MultiFrame, Lanes>;
    return { &K::sample, &K::block };
}

template <bool MultiFrame, int Lanes>
OperatorRunners runnersForMode (int mode) noexcept
{
    switch (mode)
    {
        case warpSync:   return runnersOf<warpSync, MultiFrame, Lanes>();
        case warpBend:   return runnersOf<warpBend, MultiFrame, Lanes>();
        case warpPwm:    return runnersOf<warpPwm, MultiFrame, Lanes>();
        case warpMirror: return runnersOf<warpMirror, MultiFrame, Lanes>();
        case warpFold:   return runnersOf<warpFold, MultiFrame, Lanes>();
        case warpCrush:  return runnersOf<warpCrush, MultiFrame, Lanes>();
        default:         return runnersOf<warpOff, MultiFrame, Lanes>();
    }
}

template <int Lanes>
OperatorRunners runnersForLanes (int mode, bool multiFrame) noexcept
{
    return multiFrame ? runnersForMode<true, Lanes> (mode) : runnersForMode<false, Lanes> (mode);
}

// A single sub-voice runs scalar; up to four fill one SSE register, up to eight two.
int lanesFor (int unisonCount) noexcept { return unisonCount <= 1 ? 1 : (unisonCount <= 4 ? 4 : 8); }

OperatorRunners runnersFor (int mode, bool multiFrame, int lanes) noexcept
{
    if (lanes == 1)
        return runnersForLanes<1> (mode, multiFrame);
    return lanes == 4 ? runnersForLanes<4> (mode, multiFrame) : runnersForLanes<8> (mode, multiFrame);
}

// Level L holds harmonics up to 1024 >> L: pick the richest level whose top harmonic,
// stretched by the warp, stays below 0.45 fs.
int mipLevelFor (float headroom) noexcept
{
    int level = 0;
    float limit = 1024.0f;
    while (level < 10 && ! (headroom >= limit))
    {
        ++level;
        limit *= 0.5f;
    }
    return level;
}

inline bool isFinite (float x) noexcept { return std::isfinite (x); }
} // namespace

void Voice::prepare (int voiceIndex)
{
    index = voiceIndex;
    filter.prepare();
    noise.seed (voiceIndex);
}

void Voice::start (const SynthEngine& engine, int key, float newVelocity, float glideFrom) noexcept
{
    const auto& s = engine.settings;
    const bool wasIdle = isIdle();

    velocity = newVelocity;
    note = key;
    currentPitch = glideFrom;
    targetPitch = (float) key;
    gate = true;
    sustained = false;
    stealing = false;
    stealFade = 1.0f;

    for (auto& e : envelopes)
        e.noteOn();
    time = 0.0f;

    // Different notes, voices and moments draw different values; the tick counter
    // makes two identical chords sound slightly different, as analogue voices would.
    const int32_t mix = (int32_t) ((uint32_t) index * 104729u + (uint32_t) key * 7919u
                                   + (uint32_t) (int32_t) (newVelocity * 1000.0f));
    ostra::Random48 rng;
    rng.state = (uint64_t) (juce::Time::getHighResolutionTicks() ^ (juce::int64) mix);

    randomValue = 2.0f * rng.next() - 1.0f;

    for (int i = 0; i < 4; ++i)
    {
        if (s.lfos[i].mode == lfoFree)
            continue;
        auto& lfo = lfoStates[i];
        lfo.phase = 0.0f;
        lfo.finished = false;
        lfo.output = lfo.smoothed = 0.0f;
        lfo.seedRandom ((uint32_t) (rng.nextState() >> 16));
    }

    if (wasIdle)
    {
        const bool randomPhases = s.unisonCount > 1 || s.plain[ModDest::drift] > 0.001f;
        for (int k = 0; k < maxUnison; ++k)
            for (int op = 0; op < numOperators; ++op)
            {
                lastOut[op][k] = previousOut[op][k] = 0.0f;
                phase[op][k] = randomPhases ? rng.next() : 0.0f;
            }
        for (auto& r : operatorRandom)
            r = 2.0f * rng.next() - 1.0f;
        driftPrevious = 2.0f * rng.next() - 1.0f;
        driftNext = 2.0f * rng.next() - 1.0f;
        driftPhase = rng.next();

        filter.reset();
        noise.noiseLowpass = 0.0f;
        firstBlock = true;
        for (auto& e : envelopes)
            e.level = 0.0f;
    }
}

void Voice::release() noexcept
{
    gate = false;
    sustained = false;
    for (auto& e : envelopes)
        e.noteOff();
}

void Voice::beginStealFade() noexcept
{
    if (isSounding())
    {
        stealing = true;
        gate = false;
    }
}

void Voice::applyModulation (const SynthEngine& engine) noexcept
{
    const auto& s = engine.settings;
    float v[ModSource::count] {};
    v[ModSource::env2] = envelopes[env2Envelope].level;
    v[ModSource::env3] = envelopes[env3Envelope].level;
    v[ModSource::ampEnv] = envelopes[ampEnvelope].level;
    for (int i = 0; i < 4; ++i)
        v[ModSource::lfo1 + i] = lfoOut[i];
    v[ModSource::velocity] = velocity;
    v[ModSource::note] = (float) (note - 60) / 60.0f;
    v[ModSource::modWheel] = engine.modWheel;
    v[ModSource::aftertouch] = engine.aftertouch;
    v[ModSource::random] = randomValue;
    for (int i = 0; i < 4; ++i)
        v[ModSource::macro1 + i] = s.macros[i];

    constexpr int first = ModDest::firstVoice, last = ModDest::lastVoice;
    std::memcpy (norm + first, s.norm + first, sizeof (float) * (size_t) (last - first + 1));
    std::memcpy (plain + first, s.plain + first, sizeof (float) * (size_t) (last - first + 1));

    float sum[ModDest::lastVoice + 1] {};
    bool marked[ModDest::lastVoice + 1] {};
    const int routeCount = ostra::clampSafe (s.routeCount, 0, VoiceSettings::maxRoutes);
    for (int r = 0; r < routeCount; ++r)
    {
        const auto& route = s.routes[r];
        if (route.destination < first || route.destination > last || route.source < 1 || route.source >= ModSource::count)
            continue;
        sum[route.destination] += v[route.source] * route.amount;
        marked[route.destination] = true;
    }

    for (int j = first; j <= last; ++j)
    {
        if (! marked[j])
            continue;
        const float n = ostra::clampSafe (s.norm[j] + sum[j], 0.0f, 1.0f);
        norm[j] = n;
        plain[j] = ostra::destinationRange (j).convertFrom0to1 (n);
    }
}

void Voice::setEnvelopeParameters (const VoiceSettings& s, double fs) noexcept
{
    envelopes[ampEnvelope].setParameters (s.ampAttack, s.ampDecay, s.ampSustain, s.ampRelease, fs);
    for (int e = 0; e < 2; ++e)
        envelopes[env2Envelope + e].setParameters (s.envAttack[e], s.envDecay[e], s.envSustain[e], s.envRelease[e], fs);
    for (int op = 0; op < numOperators; ++op)
    {
        const auto& o = s.operators[op];
        envelopes[firstOperatorEnvelope + op].setParameters (o.attack, o.decay, o.sustain, o.release, fs);
    }
}

void Voice::advanceLfos (const SynthEngine& engine, float dt) noexcept
{
    const auto& s = engine.settings;
    // Until the voice has computed its own modulated values it uses the patch's.
    const float* source = firstBlock ? s.plain : plain;
    for (int i = 0; i < 4; ++i)
    {
        const auto& lfo = s.lfos[i];
        float value;
        if (lfo.mode == lfoFree)
        {
            value = engine.globalLfoOut[i];
        }
        else
        {
            float rate = source[ModDest::lfoRate (i)];
            const float smooth = source[ModDest::lfoSmooth (i)];
            if (lfo.sync)
                rate = (float) (s.bpm / 60.0 / lfoDivisionBeats (lfo.division));
            advanceLfo (lfo, lfoStates[i], rate, smooth, dt, lfo.mode == lfoOneShot);
            value = lfoStates[i].output;
        }
        if (lfo.delay > 0.001f)
            value *= std::min (time / lfo.delay, 1.0f);
        lfoOut[i] = value;
    }
    time += dt;
}

void Voice::advanceDrift (float dt) noexcept
{
    // Each voice wanders at its own speed (0.35, 0.6 or 0.85 Hz) so chords drift apart.
    driftPhase += (0.35f + 0.25f * (float) (index % 3)) * dt;
    if (driftPhase >= 1.0f)
    {
        driftPrevious = driftNext;
        driftPhase -= 1.0f;
        driftNext = noise.nextWhite();
    }
    driftValue = driftPrevious + (driftNext - driftPrevious) * smoothStep (ostra::clampSafe (driftPhase, 0.0f, 1.0f));
}

void Voice::render (const SynthEngine& engine, float* left, float* right, int m) noexcept
{
    const auto& s = engine.settings;
    const double fsd = engine.sampleRate;
    const float fs = (float) fsd;
    const float dt = (float) m / fs;
    const bool first = firstBlock;

    // ---- Control rate: once per sub-block -------------------------------------------
    setEnvelopeParameters (s, fsd);
    advanceLfos (engine, dt);
    applyModulation (engine);

    if (s.glide > 0.0005f)
        currentPitch += (targetPitch - currentPitch) * (1.0f - std::exp (-4.6f * dt / s.glide));
    else
        currentPitch = targetPitch;
    if (! isFinite (currentPitch))
        currentPitch = targetPitch;

    const float drift = ostra::clampSafe (plain[ModDest::drift], 0.0f, 1.0f);
    advanceDrift (dt);

    const float pitch = (float) s.bendRange * engine.pitchBend + (currentPitch + plain[ModDest::transpose])
                        + drift * 0.3f * driftValue;

    // Unison: sub-voices spread evenly over -1..1, detuned by up to +-detune^2 semitones
    // and panned symmetrically by the width.
    const int n = s.unisonCount < 1 ? 1 : std::min (s.unisonCount, (int32_t) maxUnison);
    const float spread = plain[ModDest::unisonDetune] * plain[ModDest::unisonDetune];
    const float width = plain[ModDest::unisonWidth];
    float detuneRatio[maxUnison];
    for (int k = 0; k < n; ++k)
    {
        const float q = n == 1 ? 0.0f : 2.0f * (float) k / (float) (n - 1) - 1.0f;
        auto& u = unison[k];
        u.detune = q * spread;
        const float pan = ostra::clampSafe (q * width, -1.0f, 1.0f);
        const float angle = (pan + 1.0f) * pi * 0.25f;
        u.panLeft = std::cos (angle) * 1.41421356f;
        u.panRight = std::sin (angle) * 1.41421356f;
        detuneRatio[k] = ostra::semitonesToRatio (u.detune);
    }
    if (n == 1)
        unison[0].panLeft = unison[0].panRight = 1.0f;

    // Operators.
    bool active[numOperators] {};
    for (int op = 0; op < numOperators; ++op)
    {
        // A missing or malformed table leaves the operator silent.
        const auto* table = s.operators[op].table.get();
        active[op] = s.operators[op].on && table != nullptr && table->frameCount >= 1
                     && table->data.size() >= (size_t) table->frameCount * ostra::Wavetable::numLevels * tableStride;
    }

    OperatorPlan plans[numOperators];
    OperatorRunners runners[numOperators] {};
    const int lanes = lanesFor (n);
    int order[numOperators];
    int activeCount = 0;
    const int subBlock = m;
    const float invM = 1.0f / (float) subBlock;

    for (int op = numOperators - 1; op >= 0; --op)
    {
        if (! active[op])
            continue;
        const auto& os = s.operators[op];
        const auto& table = *os.table;
        const float w = plain[ModDest::opWarp (op)];
        const float c = plain[ModDest::opCoarse (op)];
        const float coarse = c < 1.0f ? 0.5f + 0.5f * c : c;
        const float ratio = coarse * (1.0f + plain[ModDest::opFine (op)]);
        const float f = 440.0f
                        * std::exp2 ((plain[ModDest::opDetune (op)] / 100.0f + pitch
                                      + drift * 0.08f * operatorRandom[op] - 69.0f) / 12.0f)
                        * ratio;

        float stretch = 1.0f;
        if (os.warpMode == warpSync)
            stretch = 7.0f * w + 1.0f;
        else if (os.warpMode == warpBend || os.warpMode == warpPwm)
            stretch = 3.0f * w + 1.0f;
        mipLevels[op] = mipLevelFor (0.45f * fs / std::max (stretch * f, 1.0f));

        const float baseIncrement = f / fs;
        for (int k = 0; k < n; ++k)
            increments[op][k] = ostra::clampSafe (detuneRatio[k] * baseIncrement, 0.0f, 0.49f);

        setRamp (gainRamp[op], (1.0f - (1.0f - velocity) * os.velocity) * plain[ModDest::opLevel (op)], first);
        setRamp (outRamp[op], plain[ModDest::out (op)], first);
        setRamp (positionRamp[op], plain[ModDest::opPosition (op)], first);
        setRamp (warpRamp[op], w, first);
        for (int src = 0; src < numOperators; ++src)
            setRamp (fmRamp[src * 4 + op], s.operators[src].on ? 2.0f * plain[ModDest::fm (src, op)] : 0.0f, first);

        auto& plan = plans[op];
        plan.op = op;
        const int frames = table.frameCount;
        const int level = ostra::clampSafe (mipLevels[op], 0, ostra::Wavetable::numLevels - 1);
        plan.levelBase = table.data.data() + (size_t) level * (size_t) frames * tableStride;
        plan.bendExponent = 6.0f * w + 1.0f;
        plan.crushSteps = std::exp2 (10.0f - 8.5f * w);
        plan.crushLevels = std::exp2 (12.0f - 10.5f * w);
        runners[op] = runnersFor (os.warpMode, frames > 1, lanes);
        order[activeCount++] = op;
    }

    // FM routes: both ends active and some amount in this sub-block, sources in A..D order.
    // When no operator reads a lower one, each operator can run its whole sub-block in
    // turn, D first; otherwise they take turns sample by sample.
    bool blockWise = true;
    for (int op = 0; op < numOperators; ++op)
    {
        if (! active[op])
            continue;
        auto& plan = plans[op];
        for (int src = 0; src < numOperators; ++src)
        {
            const auto& ramp = fmRamp[src * 4 + op];
            if (! active[src] || ! (ramp[0] > 0.0f || ramp[1] > 0.0f))
                continue;
            const int r = plan.routeCount++;
            plan.routeSource[r] = src;
            blockWise = blockWise && src >= op;
            const float step = (ramp[1] - ramp[0]) * invM;
            for (int i = 0; i < m; ++i)
                plan.fmAmount[r][i] = ramp[0] + step * (float) (i + 1);
        }
    }

    // Noise and filter set-up.
    setRamp (noiseRamp, s.noiseOn ? plain[ModDest::noiseLevel] : 0.0f, first);
    if (s.noiseOn)
        noise.setColour (plain[ModDest::noiseColor], fsd);
    if (s.filterOn)
    {
        const float fc = std::exp2 ((pitch - 60.0f) / 12.0f * plain[ModDest::filterKey]) * plain[ModDest::filterCutoff];
        filter.setCoefficients (s.filterType, fc, plain[ModDest::filterRes], fsd);
        setRamp (mixRamp, plain[ModDest::filterMix], first);
        filter.setDrive (plain[ModDest::filterDrive], true);
    }
    setRamp (ampRamp, (1.0f - (1.0f - velocity) * s.ampVelocity) * plain[ModDest::ampLevel] * 0.3f, first);
    stealStep = 1.0f / (0.003f * fs);

    // ---- Audio rate ---------------------------------------------------------------------
    // Envelopes first: they do not depend on the operators, so each runs over the
    // whole sub-block and the operator loop reads its per-sample gains.
    float ampEnv[maxSubBlock], envLevels[maxSubBlock];
    envelopes[ampEnvelope].process (ampEnv, m);
    envelopes[env2Envelope].process (envLevels, m);
    envelopes[env3Envelope].process (envLevels, m);

    for (int a = 0; a < activeCount; ++a)
    {
        const int op = order[a];
        auto& plan = plans[op];
        envelopes[firstOperatorEnvelope + op].process (envLevels, m);
        const int frames = s.operators[op].table->frameCount;
        const float g0 = gainRamp[op][0], gStep = (gainRamp[op][1] - g0) * invM;
        const float o0 = outRamp[op][0], oStep = (outRamp[op][1] - o0) * invM;
        const float p0 = positionRamp[op][0], pStep = (positionRamp[op][1] - p0) * invM;
        const float w0 = warpRamp[op][0], wStep = (warpRamp[op][1] - w0) * invM;
        for (int i = 0; i < m; ++i)
        {
            const float a1 = (float) (i + 1);
            plan.gain[i] = (g0 + gStep * a1) * envLevels[i];
            plan.out[i] = o0 + oStep * a1;
            plan.warp[i] = w0 + wStep * a1;
            if (frames > 1)
            {
                const float fp = (float) (frames - 1) * ostra::clampSafe (p0 + pStep * a1, 0.0f, 1.0f);
                int fi = (int) fp;
                if (fi >= frames - 1)
                    fi = std::max (frames - 2, 0);
                plan.frameOffset[i] = fi * tableStride;
                plan.frameMix[i] = fp - (float) fi;
            }
            else
            {
                plan.frameOffset[i] = 0;
                plan.frameMix[i] = 0.0f;
            }
        }
    }

    float bufL[maxSubBlock] {}, bufR[maxSubBlock] {};
    const float unisonScale = 1.0f / std::sqrt ((float) n);
    float panL[maxUnison], panR[maxUnison];
    for (int k = 0; k < n; ++k)
    {
        panL[k] = unison[k].panLeft;
        panR[k] = unison[k].panRight;
    }

    if (activeCount > 0)
    {
        OperatorWork work;
        work.increments = increments;
        for (int a = 0; a < activeCount; ++a)
        {
            const int op = order[a];
            std::memcpy (work.phase[op], phase[op], sizeof (phase[op]));
            std::memcpy (work.last[op], lastOut[op], sizeof (lastOut[op]));
            std::memcpy (work.previous[op], previousOut[op], sizeof (previousOut[op]));
        }
        std::memset (work.mix, 0, sizeof (work.mix[0]) * (size_t) m);

        if (blockWise)
        {
            for (int a = 0; a < activeCount; ++a)
                runners[order[a]].block (plans[order[a]], work, m);
        }
        else
        {
            for (int i = 0; i < m; ++i)
                for (int a = 0; a < activeCount; ++a)
                    runners[order[a]].sample (plans[order[a]], work, i);
        }

        for (int a = 0; a < activeCount; ++a)
        {
            const int op = order[a];
            std::memcpy (phase[op], work.phase[op], sizeof (float) * (size_t) n);
            std::memcpy (lastOut[op], work.last[op], sizeof (float) * (size_t) n);
            std::memcpy (previousOut[op], work.previous[op], sizeof (float) * (size_t) n);
        }

        for (int i = 0; i < m; ++i)
        {
            const float* mix = work.mix[i];
            float sumL = 0.0f, sumR = 0.0f;
            for (int k = 0; k < n; ++k)
            {
                sumL += mix[k] * panL[k];
                sumR += mix[k] * panR[k];
            }
            bufL[i] = sumL * unisonScale;
            bufR[i] = sumR * unisonScale;
        }
    }

    // An inactive operator outputs 0: its memories follow as if it had run.
    for (int op = 0; op < numOperators; ++op)
    {
        if (active[op])
            continue;
        for (int k = 0; k < maxUnison; ++k)
        {
            previousOut[op][k] = m >= 2 ? 0.0f : lastOut[op][k];
            lastOut[op][k] = 0.0f;
        }
    }

    if (s.noiseOn)
        noise.process (bufL, bufR, m, noiseRamp[0], noiseRamp[1]);

    if (s.filterOn)
    {
        filter.process (bufL, bufR, m, mixRamp[0], mixRamp[1]);
    }

    const float amp0 = ampRamp[0], ampStep = (ampRamp[1] - amp0) * invM;
    bool fadeEnded = false;
    for (int i = 0; i < m; ++i)
    {
        float g = (amp0 + ampStep * (float) (i + 1)) * ampEnv[i];
        if (stealing)
        {
            stealFade -= stealStep;
            if (stealFade <= 0.0f)
            {
                stealFade = 0.0f;
                stealing = false;
                fadeEnded = true;
            }
            g *= stealFade;
        }
        else if (fadeEnded)
        {
            g = 0.0f; // the envelopes went idle with the end of the fade
        }
        left[i] += g * bufL[i];
        right[i] += g * bufR[i];
    }
    if (fadeEnded)
        for (auto& e : envelopes)
            e.silence();

    // ---- End of sub-block -----------------------------------------------------------
    guardState();
    firstBlock = false;
    if (envelopes[ampEnvelope].stage == Envelope::idle && ! stealing)
    {
        note = -1;
        gate = false;
    }
}

void Voice::guardState() noexcept
{
    // A ramp that ended on a non-finite target would start the next sub-block there.
    const auto guardRamp = [] (float (&ramp)[2])
    {
        if (! isFinite (ramp[0]) || ! isFinite (ramp[1]))
            ramp[0] = ramp[1] = 0.0f;
    };
    constexpr int opRamps = 2 * numOperators;
    if (! (ostra::allFinite (gainRamp[0], opRamps) && ostra::allFinite (outRamp[0], opRamps)
           && ostra::allFinite (positionRamp[0], opRamps) && ostra::allFinite (warpRamp[0], opRamps)
           && ostra::allFinite (fmRamp[0], 2 * 16) && ostra::allFinite (noiseRamp, 2)
           && ostra::allFinite (ampRamp, 2) && ostra::allFinite (mixRamp, 2)))
    {
        for (int op = 0; op < numOperators; ++op)
        {
            guardRamp (gainRamp[op]);
            guardRamp (outRamp[op]);
            guardRamp (positionRamp[op]);
            guardRamp (warpRamp[op]);
        }
        for (auto& ramp : fmRamp)
            guardRamp (ramp);
        guardRamp (noiseRamp);
        guardRamp (ampRamp);
        guardRamp (mixRamp);
    }

    filter.guard();
    if (! isFinite (noise.noiseLowpass))
        noise.noiseLowpass = 0.0f;
    constexpr int lanes = numOperators * maxUnison;
    const bool operatorsFinite = ostra::allFinite (phase[0], lanes) && ostra::allFinite (lastOut[0], lanes)
                                 && ostra::allFinite (previousOut[0], lanes);
    for (int op = 0; op < numOperators && ! operatorsFinite; ++op)
        for (int k = 0; k < maxUnison; ++k)
        {
            if (! isFinite (phase[op][k]))
                phase[op][k] = 0.0f;
            if (! isFinite (lastOut[op][k]) || ! isFinite (previousOut[op][k]))
                lastOut[op][k] = previousOut[op][k] = 0.0f;
        }
    if (! isFinite (driftValue) || ! isFinite (driftPhase))
        driftValue = driftPhase = driftPrevious = driftNext = 0.0f;
    for (auto& lfo : lfoStates)
        if (! isFinite (lfo.smoothed) || ! isFinite (lfo.phase))
            lfo = LfoState {};
}
