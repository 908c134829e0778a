#include "OstraProcessor.h"

#include <algorithm>
#include <cmath>

// The per-block copies of the parameters into the engine's plain records. Every
// value is read fresh each block through the pointers bound at construction.

void OstraProcessor::pullVoiceSettings (VoiceSettings& s)
{
    // Modulation destinations, as the host sees them and in their own units.
    const int count = juce::jmin (s.destinationCount, (int) destinationParams.size(), VoiceSettings::maxDestinations);
    for (int i = 1; i < count; ++i)
    {
        auto* p = destinationParams[(size_t) i];
        if (p == nullptr)
            continue;
        float v = p->getValue();
        if (! std::isfinite (v))
            v = 0.0f;
        s.norm[i] = v;
        s.plain[i] = p->convertFrom0to1 (v);
    }

    for (int op = 0; op < 4; ++op)
    {
        const auto& r = raw.operators[op];
        auto& o = s.operators[op];
        o.on = flagValue (r.on);
        o.warpMode = indexValue (r.warpMode);
        o.velocity = rawValue (r.velocity);
        o.attack = rawValue (r.attack);
        o.decay = rawValue (r.decay);
        o.sustain = rawValue (r.sustain);
        o.release = rawValue (r.release);
        o.table = getOperatorTable (op);
    }

    s.noiseOn = flagValue (raw.noiseOn);
    s.filterOn = flagValue (raw.filterOn);
    s.filterType = indexValue (raw.filterType);

    s.ampAttack = rawValue (raw.ampAttack);
    s.ampDecay = rawValue (raw.ampDecay);
    s.ampSustain = rawValue (raw.ampSustain);
    s.ampRelease = rawValue (raw.ampRelease);
    s.ampVelocity = rawValue (raw.ampVelocity);

    for (int e = 0; e < 2; ++e)
    {
        s.envAttack[e] = rawValue (raw.envelopes[e].attack);
        s.envDecay[e] = rawValue (raw.envelopes[e].decay);
        s.envSustain[e] = rawValue (raw.envelopes[e].sustain);
        s.envRelease[e] = rawValue (raw.envelopes[e].release);
    }

    for (int l = 0; l < 4; ++l)
    {
        const auto& r = raw.lfos[l];
        auto& lfo = s.lfos[l];
        lfo.shape = indexValue (r.shape);
        lfo.sync = flagValue (r.sync);
        lfo.division = indexValue (r.division);
        lfo.mode = indexValue (r.mode);
        lfo.phase = rawValue (r.phase);
        lfo.delay = rawValue (r.delay);
        for (int j = 0; j < LfoSettings::numPoints; ++j)
            lfo.points[j] = lfoSteps[l][j].load (std::memory_order_relaxed);
    }

    s.poly = indexValue (raw.poly);
    s.legato = flagValue (raw.legato);
    s.glide = rawValue (raw.glide);
    s.bendRange = indexValue (raw.bend);
    s.unisonCount = indexValue (raw.unisonCount);

    for (int m = 0; m < 4; ++m)
        s.macros[m] = rawValue (raw.macros[m]);

    // Only complete routes are kept, in slot order and without gaps. Indices past
    // the source list or the destination table are refused as well, since the
    // engine uses them to index its arrays.
    s.routeCount = 0;
    for (const auto& slot : raw.slots)
    {
        const int source = indexValue (slot.source);
        const int destination = indexValue (slot.destination);
        const float amount = rawValue (slot.amount);
        if (source > 0 && source < ModSource::count && destination > 0 && destination < ModDest::count
            && std::abs (amount) > 0.00001f)
            s.routes[s.routeCount++] = { source, destination, amount };
    }
}

void OstraProcessor::pullFxSettings (FxSettings& fx)
{
    // Global modulation of the effects, from the source values the engine left at
    // the end of its previous render. Routes to voice destinations are the voices' job.
    std::fill (std::begin (fxModSum), std::end (fxModSum), 0.0f);
    for (int i = 0; i < voiceSettings.routeCount; ++i)
    {
        const auto& route = voiceSettings.routes[i];
        if (route.destination >= ModDest::firstFx && route.destination < ModDest::count)
            fxModSum[route.destination] += engine.getGlobalSourceValue (route.source) * route.amount;
    }

    fx.tempo = voiceSettings.bpm;

    // The modulated fields are the effect destinations in table order.
    int d = ModDest::firstFx;
    fx.driveOn = flagValue (raw.driveOn);
    fx.driveMode = indexValue (raw.driveMode);
    fx.driveAmount = modulatedFxValue (d++);
    fx.driveTone = modulatedFxValue (d++);
    fx.driveMix = modulatedFxValue (d++);

    fx.crushOn = flagValue (raw.crushOn);
    fx.crushBits = modulatedFxValue (d++);
    fx.crushRate = modulatedFxValue (d++);
    fx.crushMix = modulatedFxValue (d++);

    fx.phaserOn = flagValue (raw.phaserOn);
    fx.phaserRate = modulatedFxValue (d++);
    fx.phaserDepth = modulatedFxValue (d++);
    fx.phaserFeedback = modulatedFxValue (d++);
    fx.phaserMix = modulatedFxValue (d++);

    fx.chorusOn = flagValue (raw.chorusOn);
    fx.chorusMode = indexValue (raw.chorusMode);
    fx.chorusRate = modulatedFxValue (d++);
    fx.chorusDepth = modulatedFxValue (d++);
    fx.chorusFeedback = rawValue (raw.chorusFeedback);
    fx.chorusMix = modulatedFxValue (d++);

    fx.delayOn = flagValue (raw.delayOn);
    fx.delaySync = flagValue (raw.delaySync);
    fx.delayPingPong = flagValue (raw.delayPingPong);
    fx.delayTime = modulatedFxValue (d++);
    fx.delayDivision = indexValue (raw.delayDivision);
    fx.delayFeedback = modulatedFxValue (d++);
    fx.delayTone = modulatedFxValue (d++);
    fx.delayMix = modulatedFxValue (d++);

    fx.reverbOn = flagValue (raw.reverbOn);
    fx.reverbSize = modulatedFxValue (d++);
    fx.reverbDecay = modulatedFxValue (d++);
    fx.reverbDamping = modulatedFxValue (d++);
    fx.reverbPreDelay = rawValue (raw.reverbPreDelay);
    fx.reverbMix = modulatedFxValue (d++);

    fx.tapeOn = flagValue (raw.tapeOn);
    fx.tapeWow = modulatedFxValue (d++);
    fx.tapeFlutter = modulatedFxValue (d++);
    fx.tapeAge = modulatedFxValue (d++);
    fx.tapeHiss = modulatedFxValue (d++);

    fx.compOn = flagValue (raw.compOn);
    fx.compAmount = modulatedFxValue (d++);
    fx.compMix = modulatedFxValue (d++);
    jassert (d == ModDest::count);
}

float OstraProcessor::fxModulatedValue (const juce::String& id)
{
    const int i = modDestinationIndex (id);
    return i > 0 ? modulatedFxValue (i) : 0.0f;
}

float OstraProcessor::modulatedFxValue (int destination)
{
    float v = voiceSettings.norm[destination] + fxModSum[destination];
    v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : voiceSettings.norm[destination];
    engine.displayValues[destination].store (v, std::memory_order_relaxed);

    const auto* range = voiceSettings.ranges[destination];
    return range != nullptr ? range->convertFrom0to1 (v) : v;
}

std::shared_ptr<ostra::Wavetable> OstraProcessor::getOperatorTable (int op)
{
    op = juce::jlimit (0, 3, op);
    const int customChoice = 12;
    const int choice = indexValue (raw.operators[op].table);
    const auto& bank = getFactoryWavetables();

    if (choice == customChoice)
    {
        {
            // Held only for the reference copy: no allocation, no table destruction.
            const juce::SpinLock::ScopedLockType lock (tableLock);
            if (customTables[op] != nullptr)
                return customTables[op];
        }
        return bank.empty() ? nullptr : bank.front();
    }

    if (bank.empty())
        return nullptr;
    return bank[(size_t) juce::jlimit (0, (int) bank.size() - 1, choice)];
}
