#include "Voice.h"

#include "OperatorKernels.h"
#include "engine/params/ModIndices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostra
{
using namespace ostra::operators;

namespace
{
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

using ostra::Float4;

Float4 loadFloat4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

void storeFloat4 (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

// Tells whether any of many small arrays holds an infinite or NaN value, in one pass:
// x * 0 is 0 for every finite x and NaN for any other, and a NaN stays in the sum. Cheaper
// than testing each array on its own, a handful of values at a time.
struct FiniteProbe
{
    Float4 sum {};
    float tail = 0.0f;

    void add (const float* x, int n) noexcept
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            sum += loadFloat4 (x + i) * 0.0f;
        for (; i < n; ++i)
            tail += x[i] * 0.0f;
    }
    bool allFinite() const noexcept { return sum[0] + sum[1] + sum[2] + sum[3] + tail == 0.0f; }
};

// Rows r0..r3 of a 4 x 4 block become its columns.
void transpose (Float4& r0, Float4& r1, Float4& r2, Float4& r3) noexcept
{
    const Float4 t0 = __builtin_shufflevector (r0, r1, 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector (r2, r3, 0, 4, 1, 5);
    const Float4 t2 = __builtin_shufflevector (r0, r1, 2, 6, 3, 7);
    const Float4 t3 = __builtin_shufflevector (r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector (t0, t1, 0, 1, 4, 5);
    r1 = __builtin_shufflevector (t0, t1, 2, 3, 6, 7);
    r2 = __builtin_shufflevector (t2, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector (t2, t3, 2, 3, 6, 7);
}

// The unison mix: each sample's n sub-voices, panned, summed from the first sub-voice
// on and scaled. Four samples at a time, their rows of sub-voice outputs are turned
// into one column per sub-voice, so the same sums in the same order run as vector
// arithmetic.
void mixUnison (const float (*mix)[ostra::maxUnison], int m, int n, const float* panL, const float* panR,
                float scale, float* left, float* right) noexcept
{
    int i = 0;
    for (; i + 4 <= m; i += 4)
    {
        Float4 columns[ostra::maxUnison];
        for (int first = 0; first < n; first += 4)
        {
            Float4* c = columns + first;
            for (int r = 0; r < 4; ++r)
                c[r] = loadFloat4 (mix[i + r] + first);
            transpose (c[0], c[1], c[2], c[3]);
        }
        Float4 sumL {}, sumR {};
        for (int k = 0; k < n; ++k)
        {
            sumL += columns[k] * panL[k];
            sumR += columns[k] * panR[k];
        }
        storeFloat4 (left + i, sumL * scale);
        storeFloat4 (right + i, sumR * scale);
    }
    for (; i < m; ++i)
    {
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            sumL += mix[i][k] * panL[k];
            sumR += mix[i][k] * panR[k];
        }
        left[i] = sumL * scale;
        right[i] = sumR * scale;
    }
}
} // namespace

// What the operators need for one sub-block: which of them play, in which order (D
// first), each one's plan and kernel, and whether they may run a whole sub-block each.
struct Voice::SubBlock
{
    bool active[numOperators] {};
    OperatorPlan plans[numOperators];
    OperatorRunners runners[numOperators] {};
    int order[numOperators];
    int activeCount = 0;
    bool blockWise = true;
    float invM = 1.0f; // 1 / the sub-block's length, for the ramps
};

// One voice's sub-block from its controls to its signal before the filter: the plan,
// the operators' working state, and the signal.
struct Voice::Source
{
    SubBlock block;
    OperatorWork work;
    Signal* signal = nullptr;
    int unisonCount = 1;
};

void Voice::prepare (int voiceIndex)
{
    index = voiceIndex;
    filter.prepare();
    noise.seed (voiceIndex);
}

void Voice::start (const VoiceContext& context, int key, float newVelocity, float glideFrom) noexcept
{
    const auto& s = context.settings;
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
    ostra::Lcg48 rng;
    // A seed is spread over all the bits first: seeds that differ in a low bit only
    // would otherwise start the generator on nearly the same path.
    const uint64_t entropy = context.startSeed != 0 ? context.startSeed * 0x9E3779B97F4A7C15ull
                                                    : (uint64_t) juce::Time::getHighResolutionTicks();
    rng.state = entropy ^ (uint64_t) (juce::int64) mix;

    randomValue = 2.0f * rng.nextUnit() - 1.0f;

    for (int i = 0; i < ostra::numLfos; ++i)
    {
        if (s.lfos[i].mode == lfoFree)
            continue;
        auto& lfo = lfoStates[i];
        lfo.phase = 0.0f;
        lfo.finished = false;
        lfo.output = lfo.smoothed = 0.0f;
        lfo.seedRandom (rng.nextBits());
    }

    if (wasIdle)
    {
        const bool randomPhases = s.unisonCount > 1 || s.plain[ModDest::drift] > 0.001f;
        for (int k = 0; k < maxUnison; ++k)
            for (int op = 0; op < numOperators; ++op)
            {
                lastOut[op][k] = previousOut[op][k] = 0.0f;
                phase[op][k] = randomPhases ? rng.nextUnit() : 0.0f;
            }
        for (auto& r : operatorRandom)
            r = 2.0f * rng.nextUnit() - 1.0f;
        driftPrevious = 2.0f * rng.nextUnit() - 1.0f;
        driftNext = 2.0f * rng.nextUnit() - 1.0f;
        driftPhase = rng.nextUnit();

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

void Voice::applyModulation (const VoiceContext& context) noexcept
{
    const auto& s = context.settings;
    float v[ModSource::count] {};
    v[ModSource::env2] = envelopes[env2Envelope].level;
    v[ModSource::env3] = envelopes[env3Envelope].level;
    v[ModSource::ampEnv] = envelopes[ampEnvelope].level;
    for (int i = 0; i < ostra::numLfos; ++i)
        v[ModSource::lfo1 + i] = lfoOut[i];
    v[ModSource::velocity] = velocity;
    v[ModSource::note] = (float) (note - 60) / 60.0f;
    v[ModSource::modWheel] = context.modWheel;
    v[ModSource::aftertouch] = context.aftertouch;
    v[ModSource::random] = randomValue;
    for (int i = 0; i < ostra::numMacros; ++i)
        v[ModSource::macro1 + i] = s.macros[i];

    constexpr int first = ModDest::firstVoice, last = ModDest::lastVoice;
    std::memcpy (norm + first, s.norm + first, sizeof (float) * (size_t) (last - first + 1));
    std::memcpy (plain + first, s.plain + first, sizeof (float) * (size_t) (last - first + 1));

    // Only the destinations that some route reaches differ from the patch's values. The
    // few of them are found by a search of the short list of those reached so far.
    float sum[VoiceSettings::maxRoutes];
    int routed[VoiceSettings::maxRoutes];
    int routedCount = 0;
    const int routeCount = ostra::clampSafe (s.routeCount, 0, VoiceSettings::maxRoutes);
    for (int r = 0; r < routeCount; ++r)
    {
        const auto& route = s.routes[r];
        const int d = route.destination;
        if (d < first || d > last || route.source < 1 || route.source >= ModSource::count)
            continue;
        int slot = 0;
        while (slot < routedCount && routed[slot] != d)
            ++slot;
        if (slot == routedCount)
        {
            routed[routedCount++] = d;
            sum[slot] = 0.0f;
        }
        sum[slot] += v[route.source] * route.amount;
    }

    const auto* ranges = context.destinationRanges;
    for (int i = 0; i < routedCount; ++i)
    {
        const int j = routed[i];
        const float n = ostra::clampSafe (s.norm[j] + sum[i], 0.0f, 1.0f);
        norm[j] = n;
        plain[j] = ranges[j].convertFrom0to1 (n);
    }
}

void Voice::setEnvelopeParameters (const VoiceSettings& s, double fs) noexcept
{
    envelopes[ampEnvelope].setParameters (s.ampAttack, s.ampDecay, s.ampSustain, s.ampRelease, fs);
    for (int e = 0; e < ostra::numModEnvelopes; ++e)
        envelopes[env2Envelope + e].setParameters (s.envAttack[e], s.envDecay[e], s.envSustain[e], s.envRelease[e], fs);
    for (int op = 0; op < numOperators; ++op)
    {
        const auto& o = s.operators[op];
        envelopes[firstOperatorEnvelope + op].setParameters (o.attack, o.decay, o.sustain, o.release, fs);
    }
}

void Voice::advanceLfos (const VoiceContext& context, float dt) noexcept
{
    const auto& s = context.settings;
    // Until the voice has computed its own modulated values it uses the patch's.
    const float* source = firstBlock ? s.plain : plain;
    for (int i = 0; i < ostra::numLfos; ++i)
    {
        const auto& lfo = s.lfos[i];
        float value;
        if (lfo.mode == lfoFree)
        {
            value = context.globalLfoOut[i];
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

[[gnu::always_inline]] inline void Voice::advanceDrift (float dt) noexcept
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

// The steps of render, in order. They run once per sub-block and are kept apart for
// reading only: inlined into render, the compiler sees the whole sub-block as one, the
// unison count's range included, which keeps the lane copies short and inline.

// Envelope coefficients, the voice's LFOs, the modulation of every voice destination,
// glide and drift; returns the pitch in semitones (MIDI key scale).
[[gnu::always_inline]] inline float Voice::updateControls (const VoiceContext& context, float dt) noexcept
{
    const auto& s = context.settings;
    setEnvelopeParameters (s, context.sampleRate);
    advanceLfos (context, dt);
    applyModulation (context);

    if (s.glide > 0.0005f)
        currentPitch += (targetPitch - currentPitch) * (1.0f - std::exp (-4.6f * dt / s.glide));
    else
        currentPitch = targetPitch;
    if (! isFinite (currentPitch))
        currentPitch = targetPitch;

    const float drift = ostra::clampSafe (plain[ModDest::drift], 0.0f, 1.0f);
    advanceDrift (dt);

    return (float) s.bendRange * context.pitchBend + (currentPitch + plain[ModDest::transpose])
           + drift * 0.3f * driftValue;
}

// Sub-voices spread evenly over -1..1, detuned by up to +-detune^2 semitones and panned
// symmetrically by the width. Returns how many there are.
// The spread is computed again only when the count, detune or width moved: most
// sub-blocks keep the last one and skip its sines and exponentials.
[[gnu::always_inline]] inline int Voice::spreadUnison (const VoiceSettings& s) noexcept
{
    const int n = s.unisonCount < 1 ? 1 : std::min (s.unisonCount, (int32_t) maxUnison);
    const float detune = plain[ModDest::unisonDetune];
    const float width = plain[ModDest::unisonWidth];
    if (n == spreadFor.count && detune == spreadFor.detune && width == spreadFor.width)
        return n;
    spreadFor = { n, detune, width };

    const float spread = detune * detune;
    for (int k = 0; k < n; ++k)
    {
        const float q = n == 1 ? 0.0f : 2.0f * (float) k / (float) (n - 1) - 1.0f;
        auto& u = unison[k];
        u.detune = q * spread;
        const float pan = ostra::clampSafe (q * width, -1.0f, 1.0f);
        const float angle = (pan + 1.0f) * pi * 0.25f;
        u.panLeft = std::cos (angle) * 1.41421356f;
        u.panRight = std::sin (angle) * 1.41421356f;
        unisonRatio[k] = ostra::semitonesToRatio (u.detune);
    }
    if (n == 1)
        unison[0].panLeft = unison[0].panRight = 1.0f;
    return n;
}

// Each playing operator's pitch, table level, phase increments, the targets of its
// ramps and its kernel.
[[gnu::always_inline]] inline void Voice::planOperators (const VoiceContext& context, float pitch, int n, SubBlock& block) noexcept
{
    const auto& s = context.settings;
    const float fs = (float) context.sampleRate;
    const bool first = firstBlock;
    const float drift = ostra::clampSafe (plain[ModDest::drift], 0.0f, 1.0f);

    for (int op = 0; op < numOperators; ++op)
    {
        // A missing or malformed table leaves the operator silent.
        const auto* table = s.operators[op].table.get();
        block.active[op] = s.operators[op].on && table != nullptr && table->frameCount >= 1
                           && table->data.size() >= (size_t) table->frameCount * ostra::Wavetable::numLevels * tableStride;
    }

    const int lanes = lanesFor (n);
    int activeCount = 0;
    for (int op = numOperators - 1; op >= 0; --op)
    {
        if (! block.active[op])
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
            increments[op][k] = ostra::clampSafe (unisonRatio[k] * baseIncrement, 0.0f, 0.49f);

        setRamp (gainRamp[op], (1.0f - (1.0f - velocity) * os.velocity) * plain[ModDest::opLevel (op)], first);
        setRamp (outRamp[op], plain[ModDest::out (op)], first);
        setRamp (positionRamp[op], plain[ModDest::opPosition (op)], first);
        setRamp (warpRamp[op], w, first);
        for (int src = 0; src < numOperators; ++src)
            setRamp (fmRamp[src * numOperators + op], s.operators[src].on ? 2.0f * plain[ModDest::fm (src, op)] : 0.0f, first);

        auto& plan = block.plans[op];
        plan.op = op;
        const int frames = table.frameCount;
        const int level = ostra::clampSafe (mipLevels[op], 0, ostra::Wavetable::numLevels - 1);
        plan.levelBase = table.data.data() + (size_t) level * (size_t) frames * tableStride;
        plan.bendExponent = 6.0f * w + 1.0f;
        if (os.warpMode == warpCrush) // only the crush kernels read these
        {
            plan.crushSteps = std::exp2 (10.0f - 8.5f * w);
            plan.crushLevels = std::exp2 (12.0f - 10.5f * w);
        }
        block.runners[op] = runnersFor (os.warpMode, frames > 1, lanes);
        block.order[activeCount++] = op;
    }
    block.activeCount = activeCount;
}

// FM routes: both ends playing and some amount in this sub-block, sources in A..D order,
// each amount ramped per sample. When no operator reads a lower one, each operator can
// run its whole sub-block in turn, D first; otherwise they take turns sample by sample.
[[gnu::always_inline]] inline void Voice::routeFm (SubBlock& block, int m) noexcept
{
    const float invM = block.invM;
    bool blockWise = true;
    for (int op = 0; op < numOperators; ++op)
    {
        if (! block.active[op])
            continue;
        auto& plan = block.plans[op];
        for (int src = 0; src < numOperators; ++src)
        {
            const auto& ramp = fmRamp[src * numOperators + op];
            if (! block.active[src] || ! (ramp[0] > 0.0f || ramp[1] > 0.0f))
                continue;
            const int r = plan.routeCount++;
            plan.routeSource[r] = src;
            blockWise = blockWise && src >= op;
            const float step = (ramp[1] - ramp[0]) * invM;
            for (int i = 0; i < m; ++i)
                plan.fmAmount[r][i] = ramp[0] + step * (float) (i + 1);
        }
    }
    block.blockWise = blockWise;
}

[[gnu::always_inline]] inline void Voice::setUpNoiseFilterAndAmp (const VoiceContext& context, float pitch) noexcept
{
    const auto& s = context.settings;
    const bool first = firstBlock;
    setRamp (noiseRamp, s.noiseOn ? plain[ModDest::noiseLevel] : 0.0f, first);
    if (s.noiseOn)
        noise.setColour (plain[ModDest::noiseColor], context.sampleRate);
    if (s.filterOn)
    {
        const float fc = std::exp2 ((pitch - 60.0f) / 12.0f * plain[ModDest::filterKey]) * plain[ModDest::filterCutoff];
        filter.setCoefficients (s.filterType, fc, plain[ModDest::filterRes], context.sampleRate);
        setRamp (mixRamp, plain[ModDest::filterMix], first);
        filter.setDrive (plain[ModDest::filterDrive], true);
    }
    setRamp (ampRamp, (1.0f - (1.0f - velocity) * s.ampVelocity) * plain[ModDest::ampLevel] * 0.3f, first);
    stealStep = 1.0f / (0.003f * (float) context.sampleRate);
}

// Each playing operator's envelope, and its gain, output level, warp and frame position
// per sample.
[[gnu::always_inline]] inline void Voice::fillOperatorRamps (const VoiceSettings& s, SubBlock& block, int m) noexcept
{
    const float invM = block.invM;
    float envLevels[maxSubBlock];
    for (int a = 0; a < block.activeCount; ++a)
    {
        const int op = block.order[a];
        auto& plan = block.plans[op];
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
        }
        if (frames > 1)
        {
            // The last pair of frames starts at frames - 2: a position of 1 reads it
            // wholly mixed into the last frame.
            // The frame index is worked in floats, where SSE2 has the vector forms (it has
            // no 32-bit integer multiply or minimum): whole numbers below 2^24, so exact.
            static_assert ((long long) ostra::Wavetable::maxFrames * tableStride < (1 << 24));
            const float span = (float) (frames - 1);
            const float lastPair = (float) (frames - 2);
            for (int i = 0; i < m; ++i)
            {
                const float fp = span * ostra::clampSafe (p0 + pStep * (float) (i + 1), 0.0f, 1.0f);
                const float truncated = (float) (int) fp;
                const float fi = truncated > lastPair ? lastPair : truncated;
                plan.frameOffset[i] = (int) (fi * (float) tableStride);
                plan.frameMix[i] = fp - fi;
            }
        }
        else
        {
            std::fill (plan.frameOffset, plan.frameOffset + m, 0);
            std::fill (plan.frameMix, plan.frameMix + m, 0.0f);
        }
    }
}

// The operators' state goes into a working copy for the kernels, and back afterwards
// with the unison mix into the voice's stereo pair. An operator that does not play
// outputs 0, and its memories follow as if it had run.
[[gnu::always_inline]] inline void Voice::beginOperators (const SubBlock& block, OperatorWork& work, int m) noexcept
{
    work.increments = increments;
    for (int a = 0; a < block.activeCount; ++a)
    {
        const int op = block.order[a];
        std::memcpy (work.phase[op], phase[op], sizeof (phase[op]));
        std::memcpy (work.last[op], lastOut[op], sizeof (lastOut[op]));
        std::memcpy (work.previous[op], previousOut[op], sizeof (previousOut[op]));
    }
    std::memset (work.mix, 0, sizeof (work.mix[0]) * (size_t) m);
}

// Each operator in turn over the sub-block, or all of them sample by sample (see
// routeFm). Two voices that both run block-wise run each kernel they share in one loop,
// sample by sample side by side: neither depends on the other, so the CPU overlaps one
// voice's feedback chain (an operator reading its own last output) with the other's work.
void Voice::runKernels (Source* const* sources, int count, int m) noexcept
{
    const auto runAlone = [m] (Source& src)
    {
        const auto& block = src.block;
        if (block.blockWise)
        {
            for (int a = 0; a < block.activeCount; ++a)
                block.runners[block.order[a]].block (block.plans[block.order[a]], src.work, m);
        }
        else
        {
            for (int i = 0; i < m; ++i)
                for (int a = 0; a < block.activeCount; ++a)
                    block.runners[block.order[a]].sample (block.plans[block.order[a]], src.work, i);
        }
    };

    if (count < 2 || ! sources[0]->block.blockWise || ! sources[1]->block.blockWise)
    {
        for (int v = 0; v < count; ++v)
            runAlone (*sources[v]);
        return;
    }

    // Voice by voice the operators keep their order (D first); the pairs are taken by
    // position in that order.
    Source& x = *sources[0];
    Source& y = *sources[1];
    const int shared = std::min (x.block.activeCount, y.block.activeCount);
    for (int a = 0; a < std::max (x.block.activeCount, y.block.activeCount); ++a)
    {
        const int opX = a < x.block.activeCount ? x.block.order[a] : -1;
        const int opY = a < y.block.activeCount ? y.block.order[a] : -1;
        if (a < shared && x.block.runners[opX].blockTwo == y.block.runners[opY].blockTwo)
        {
            x.block.runners[opX].blockTwo (x.block.plans[opX], x.work, y.block.plans[opY], y.work, m);
            continue;
        }
        if (opX >= 0)
            x.block.runners[opX].block (x.block.plans[opX], x.work, m);
        if (opY >= 0)
            y.block.runners[opY].block (y.block.plans[opY], y.work, m);
    }
}

[[gnu::always_inline]] inline void Voice::endOperators (const SubBlock& block, const OperatorWork& work, int m, int n,
                                                        float* bufL, float* bufR) noexcept
{
    const int activeCount = block.activeCount;
    const int* order = block.order;
    if (activeCount > 0)
    {
        const float unisonScale = 1.0f / std::sqrt ((float) n);
        float panL[maxUnison], panR[maxUnison];
        for (int k = 0; k < n; ++k)
        {
            panL[k] = unison[k].panLeft;
            panR[k] = unison[k].panRight;
        }

        // Back only the lanes in use, as a select over all eight: fixed-length loops
        // instead of copies of n floats.
        for (int a = 0; a < activeCount; ++a)
        {
            const int op = order[a];
            for (int k = 0; k < maxUnison; ++k)
            {
                const bool used = k < n;
                phase[op][k] = used ? work.phase[op][k] : phase[op][k];
                lastOut[op][k] = used ? work.last[op][k] : lastOut[op][k];
                previousOut[op][k] = used ? work.previous[op][k] : previousOut[op][k];
            }
        }

        mixUnison (work.mix, m, n, panL, panR, unisonScale, bufL, bufR);
    }

    for (int op = 0; op < numOperators; ++op)
    {
        if (block.active[op])
            continue;
        for (int k = 0; k < maxUnison; ++k)
        {
            previousOut[op][k] = m >= 2 ? 0.0f : lastOut[op][k];
            lastOut[op][k] = 0.0f;
        }
    }
}

// The output gain ramp times the amp envelope, faded out while the voice is stolen;
// adds the voice into the engine's pair.
[[gnu::always_inline]] inline void Voice::applyAmp (float* left, float* right, const float* bufL, const float* bufR, const float* ampEnv, int m) noexcept
{
    const float invM = 1.0f / (float) m;
    const float amp0 = ampRamp[0], ampStep = (ampRamp[1] - amp0) * invM;
    if (! stealing)
    {
        for (int i = 0; i < m; ++i)
        {
            const float g = (amp0 + ampStep * (float) (i + 1)) * ampEnv[i];
            left[i] += g * bufL[i];
            right[i] += g * bufR[i];
        }
        return;
    }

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
}

[[gnu::always_inline]] inline void Voice::finishSubBlock() noexcept
{
    guardState();
    firstBlock = false;
    if (envelopes[ampEnvelope].stage == Envelope::idle && ! stealing)
    {
        note = -1;
        gate = false;
    }
}

[[gnu::always_inline]] inline void Voice::beginSource (const VoiceContext& context, Source& src, int m) noexcept
{
    const auto& s = context.settings;
    const float dt = (float) m / (float) context.sampleRate;

    // ---- Control rate: once per sub-block -------------------------------------------
    const float pitch = updateControls (context, dt);
    src.unisonCount = spreadUnison (s);
    auto& block = src.block;
    block.invM = 1.0f / (float) m;
    planOperators (context, pitch, src.unisonCount, block);
    routeFm (block, m);
    setUpNoiseFilterAndAmp (context, pitch);

    // ---- Audio rate ---------------------------------------------------------------------
    // Envelopes first: they do not depend on the operators, so each runs over the
    // whole sub-block and the operator loop reads its per-sample gains.
    float envLevels[maxSubBlock];
    envelopes[ampEnvelope].process (src.signal->ampEnv, m);
    envelopes[env2Envelope].process (envLevels, m);
    envelopes[env3Envelope].process (envLevels, m);
    fillOperatorRamps (s, block, m);
    if (block.activeCount > 0)
        beginOperators (block, src.work, m);
}

[[gnu::always_inline]] inline void Voice::endSource (const VoiceContext& context, Source& src, int m) noexcept
{
    auto& signal = *src.signal;
    std::fill (signal.left, signal.left + m, 0.0f);
    std::fill (signal.right, signal.right + m, 0.0f);
    endOperators (src.block, src.work, m, src.unisonCount, signal.left, signal.right);

    if (context.settings.noiseOn)
        noise.process (signal.left, signal.right, m, noiseRamp[0], noiseRamp[1]);
}

[[gnu::always_inline]] inline void Voice::renderOutput (const Signal& signal, float* left, float* right, int m) noexcept
{
    applyAmp (left, right, signal.left, signal.right, signal.ampEnv, m);
    finishSubBlock();
}

void Voice::render (const VoiceContext& context, Voice* const* voices, int count, float* left, float* right, int m) noexcept
{
    // The sources two at a time (their kernels side by side), the filters all together.
    Signal signal[maxGroup];
    for (int first = 0; first < count; first += 2)
    {
        // A fresh pair each time: a plan starts from its defaults (no routes yet).
        Source source[2];
        Source* sources[2] = { &source[0], &source[1] };
        const int pair = std::min (2, count - first);
        for (int v = 0; v < pair; ++v)
        {
            source[v].signal = &signal[first + v];
            voices[first + v]->beginSource (context, source[v], m);
        }
        runKernels (sources, pair, m);
        for (int v = 0; v < pair; ++v)
            voices[first + v]->endSource (context, source[v], m);
    }

    if (context.settings.filterOn)
    {
        VoiceFilter* filters[maxGroup] {};
        VoiceFilter::Block blocks[maxGroup];
        for (int v = 0; v < count; ++v)
        {
            filters[v] = &voices[v]->filter;
            blocks[v] = { signal[v].left, signal[v].right, voices[v]->mixRamp[0], voices[v]->mixRamp[1] };
        }
        VoiceFilter::processGroup (filters, blocks, count, m);
    }

    for (int v = 0; v < count; ++v)
        voices[v]->renderOutput (signal[v], left, right, m);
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
    FiniteProbe ramps;
    ramps.add (gainRamp[0], opRamps);
    ramps.add (outRamp[0], opRamps);
    ramps.add (positionRamp[0], opRamps);
    ramps.add (warpRamp[0], opRamps);
    ramps.add (fmRamp[0], 2 * ostra::numFmPairs);
    ramps.add (noiseRamp, 2);
    ramps.add (ampRamp, 2);
    ramps.add (mixRamp, 2);
    if (! ramps.allFinite())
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
    FiniteProbe operators;
    operators.add (phase[0], lanes);
    operators.add (lastOut[0], lanes);
    operators.add (previousOut[0], lanes);
    const bool operatorsFinite = operators.allFinite();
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
} // namespace ostra
