/*
 * Turns notes and controllers into voice state and renders the voices sub-block by sub-block.
 * noteOn and noteOff keep a stack of held keys, pick or steal voices in poly, and drive voice 0 in
 * mono. A stolen voice keeps the new note as pending until it falls silent, and render starts it
 * then. render steps the settings glide and the engine-wide LFOs once per sub-block before the
 * voices, then publishes display values from the newest sounding voice. setSampleRate also resets
 * every voice and the glide.
 */
#include "SynthEngine.h"
#include "engine/core/MathUtil.h"
#include "engine/core/MidiEvent.h"
#include "engine/params/ModIndices.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
bool isValidKey (int key) noexcept { return key >= 0 && key < ostra::numMidiKeys; }
} // namespace

SynthEngine::SynthEngine()
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].prepare (i);
    for (int i = 0; i < ostra::numLfos; ++i)
        globalLfos[i].seedRandom ((uint32_t) (1000 + 77 * i));
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::setSampleRate (double rate)
{
    // A broken host rate must not reach the coefficient maths.
    sampleRate = std::isfinite (rate) && rate >= 1000.0 ? rate : 44100.0;
    reset();
}

void SynthEngine::setSettings (const VoiceSettings& newSettings, int glideLength)
{
    // The whole record is copied first, and begin then compares it with where the glide stood, so
    // this order matters.
    settings = newSettings;
    glide.begin (glideLength);
}

void SynthEngine::reset()
{
    for (auto& v : voices)
    {
        for (auto& e : v.envelopes)
            e.silence();
        v.stealing = false;
        v.stealFade = 1.0f;
        v.note = -1;
        v.gate = false;
        v.sustained = false;
        v.pendingNote = -1;
    }
    // The held keys and the pedal are forgotten too, so no later noteOff brings back an old key in
    // mono.
    heldKeyCount = 0;
    lastNote = -1.0f;
    sustainPedal = false;
    glide.reset();
}

//==============================================================================
void SynthEngine::removeHeldKey (int key) noexcept
{
    for (int i = 0; i < heldKeyCount; ++i)
    {
        if (heldKeys[i] == key)
        {
            // Shifts the later keys down one place, keeping the stack in press order.
            std::copy (heldKeys + i + 1, heldKeys + heldKeyCount, heldKeys + i);
            --heldKeyCount;
            return;
        }
    }
}

void SynthEngine::pushHeldKey (int key) noexcept
{
    if (heldKeyCount < maxHeldKeys)
        heldKeys[heldKeyCount++] = key;
}

Voice* SynthEngine::findVoiceForNote (int key) noexcept
{
    // poly is clamped to 1..numVoices, and voices beyond it are never chosen here.
    const int n = ostra::clampSafe (settings.poly, 1, numVoices);

    // The first choice is the voice already playing this key, still audible and not being stolen,
    // so a repeated key retriggers that voice.
    for (int i = 0; i < n; ++i)
    {
        const auto& v = voices[i];
        if (v.note == key && v.envelopes[Voice::ampEnvelope].isActive() && ! v.stealing)
            return &voices[i];
    }
    // Next comes any idle voice.
    for (int i = 0; i < n; ++i)
        if (voices[i].isIdle())
            return &voices[i];

    // Then the oldest voice whose key is up (the lowest startOrder); failing that, the oldest
    // voice of all.
    Voice* best = nullptr;
    for (int i = 0; i < n; ++i)
        if (! voices[i].gate && (best == nullptr || voices[i].startOrder < best->startOrder))
            best = &voices[i];
    if (best != nullptr)
        return best;

    best = &voices[0];
    for (int i = 1; i < n; ++i)
        if (voices[i].startOrder < best->startOrder)
            best = &voices[i];
    return best;
}

void SynthEngine::noteOn (int key, float velocity)
{
    if (! isValidKey (key))
        return;
    velocity = ostra::clampSafe (velocity, 0.0f, 1.0f);

    // Removing the key before pushing it moves a repeated key to the top of the stack, so each key
    // appears at most once.
    removeHeldKey (key);
    pushHeldKey (key);

    if (! isPoly())
    {
        monoNoteOn (key, velocity);
        lastNote = (float) key;
        return;
    }

    Voice& v = *findVoiceForNote (key);
    // With glide on, the pitch starts from the previous note (playing 60 then 67 glides up from
    // 60); otherwise it starts on the key itself.
    const float glideFrom = glideOn() && lastNote >= 0.0f ? lastNote : (float) key;

    if (v.isIdle())
    {
        v.start (context(), key, velocity, glideFrom);
        stampStart (v);
    }
    else if (v.note == key && ! v.stealing)
    {
        v.start (context(), key, velocity, glideFrom);
        stampStart (v);
    }
    else
    {
        // The voice is busy with another note, so the new note waits as pending and starts in
        // render once the steal fade has silenced the voice.
        v.pendingNote = key;
        v.pendingVelocity = velocity;
        v.pendingGlideFrom = glideFrom;
        // A voice already being stolen keeps its fade and its startOrder; only its pending note is
        // replaced.
        if (! v.stealing)
        {
            v.beginStealFade();
            stampStart (v);
        }
    }
    lastNote = (float) key;
}

void SynthEngine::monoNoteOn (int key, float velocity) noexcept
{
    // Voices left over from poly playing give way at once, pending notes included, so
    // nothing but voice 0 sounds in mono.
    for (int i = 1; i < numVoices; ++i)
    {
        auto& v = voices[i];
        v.pendingNote = -1;
        if (v.isSounding())
            v.release();
    }

    Voice& v = voices[0];
    // Legato with a key still held only retargets the pitch, so the envelopes are not restarted.
    if (v.isSounding() && v.gate && settings.legato)
    {
        v.note = key;
        v.targetPitch = (float) key;
        if (! glideOn())
            v.currentPitch = (float) key;
    }
    else
    {
        float glideFrom = (float) key;
        // Glide starts from the sounding voice's current pitch, or from the last note when the
        // voice is silent.
        if (glideOn())
            glideFrom = v.isSounding() ? v.currentPitch : (lastNote >= 0.0f ? lastNote : (float) key);
        v.pendingNote = -1;
        v.start (context(), key, velocity, glideFrom);
    }
    stampStart (v);
}

void SynthEngine::releaseOrSustain (Voice& v) noexcept
{
    // With the pedal down, the key is marked as up but the voice keeps sounding until the pedal
    // lifts.
    if (sustainPedal)
    {
        v.gate = false;
        v.sustained = true;
    }
    else
    {
        v.release();
    }
}

void SynthEngine::noteOff (int key)
{
    if (! isValidKey (key))
        return;
    removeHeldKey (key);

    // Poly rules for every voice; in mono they still apply to voices 1..15 (left over
    // from poly playing) and to pending notes, so nothing is left stuck or starts late.
    const bool poly = isPoly();
    for (int i = 0; i < numVoices; ++i)
    {
        auto& v = voices[i];
        if (v.pendingNote == key)
            v.pendingNote = -1;
        if ((poly || i > 0) && v.note == key && v.gate && ! v.stealing)
            releaseOrSustain (v);
    }
    if (poly)
        return;

    Voice& v = voices[0];
    if (v.note != key || ! v.gate)
        return;

    // Mono fallback: the most recently pressed key still held takes over, keeping the old velocity
    // when it retriggers.
    if (heldKeyCount > 0)
    {
        const int k = heldKeys[heldKeyCount - 1];
        if (settings.legato)
        {
            v.note = k;
            v.targetPitch = (float) k;
            if (! glideOn())
                v.currentPitch = (float) k;
        }
        else
        {
            v.start (context(), k, v.velocity, glideOn() ? v.currentPitch : (float) k);
        }
        lastNote = (float) k;
    }
    else
    {
        releaseOrSustain (v);
    }
}

void SynthEngine::allNotesOff()
{
    for (auto& v : voices)
    {
        v.pendingNote = -1;
        if (v.isSounding())
            v.release();
    }
    heldKeyCount = 0;
}

void SynthEngine::handleController (int controller, int value)
{
    if (controller == ostra::controller::modWheel)
    {
        // 0..127 maps to 0..1; for example, 64 gives about 0.504.
        modWheel = ostra::clampSafe ((float) value / 127.0f, 0.0f, 1.0f);
    }
    else if (controller == ostra::controller::sustainPedal)
    {
        // Only a pedal-up after a pedal-down releases the sustained voices; values of 64 and above
        // count as down.
        if (sustainPedal && value < 64)
            for (auto& v : voices)
                if (v.sustained)
                    v.release();
        sustainPedal = value >= 64;
    }
    else if (controller == ostra::controller::allSoundOff || controller == ostra::controller::allNotesOff)
    {
        allNotesOff();
    }
}

void SynthEngine::handlePitchWheel (int value)
{
    // The centre value 8192 gives 0 and 16383 gives 1, while 0 gives −8192/8191, which is clamped
    // to −1.
    pitchBend = ostra::clampSafe ((float) (value - 8192) / 8191.0f, -1.0f, 1.0f);
}

//==============================================================================
float SynthEngine::getSyncedLfoRate (int lfo, float freeRate) const noexcept
{
    const auto& p = settings.lfos[ostra::clampSafe (lfo, 0, ostra::numLfos - 1)];
    // For example, 120 BPM with a division worth one beat gives 120/60/1 = 2 Hz.
    return p.sync ? (float) (settings.bpm / 60.0 / lfoDivisionBeats (p.division)) : freeRate;
}

void SynthEngine::advanceGlobalLfos (int numSamples) noexcept
{
    const float dt = (float) ((double) numSamples / sampleRate);
    for (int i = 0; i < ostra::numLfos; ++i)
    {
        const auto& p = settings.lfos[i];
        auto& st = globalLfos[i];
        const float smooth = settings.plain[ModDest::lfoSmooth (i)];
        float rate = settings.plain[ModDest::lfoRate (i)];

        if (p.sync && settings.isPlaying)
        {
            // Locked to the host's beat: the phase is the position within the cycle.
            const double cycle = settings.ppqPosition / lfoDivisionBeats (p.division);
            const double frac = cycle - std::floor (cycle);
            const float f = std::isfinite (frac) ? (float) frac : 0.0f;
            // A drop of more than half a cycle means the phase has wrapped, so a new random value
            // is drawn for the new cycle.
            if (st.phase - 0.5f > f)
                st.drawRandom();
            st.phase = f;
            // The phase already comes from the position, so no free rate is passed.
            rate = 0.0f;
        }
        else if (p.sync)
        {
            rate = getSyncedLfoRate (i, rate);
        }

        advanceLfo (p, st, rate, smooth, dt, false);
        globalLfoOut[i] = st.output;
    }
    // The engine's own beat position moves on with the rendered time; for example, 64 samples at
    // 48 kHz and 120 BPM add 0.00267 beats.
    if (settings.isPlaying)
        settings.ppqPosition += (double) dt * settings.bpm / 60.0;
}

void SynthEngine::render (float* left, float* right, int numSamples)
{
    // Nothing a voice reads of the engine changes while it renders.
    const auto voiceContext = context();
    for (int offset = 0; offset < numSamples; offset += subBlockSize)
    {
        const int m = std::min (subBlockSize, numSamples - offset);
        // The glide and the LFOs step once per sub-block, before any voice of that sub-block
        // renders.
        glide.step (m);
        advanceGlobalLfos (m);
        const auto startPending = [&voiceContext] (Voice& v)
        {
            if (! v.isSounding() && v.pendingNote >= 0)
            {
                const int key = v.pendingNote;
                v.pendingNote = -1;
                v.start (voiceContext, key, v.pendingVelocity, v.pendingGlideFrom);
            }
        };
        // Sounding voices render in groups (Voice::render); a voice that falls silent
        // then starts its pending note, as does a silent one at once (voices do not
        // affect each other until they are summed, in voice order).
        Voice* sounding[Voice::maxGroup];
        int count = 0;
        const auto renderSounding = [&]
        {
            Voice::render (voiceContext, sounding, count, left + offset, right + offset, m);
            for (int k = 0; k < count; ++k)
                startPending (*sounding[k]);
            count = 0;
        };
        for (auto& v : voices)
        {
            if (! v.isSounding())
            {
                startPending (v);
                continue;
            }
            sounding[count++] = &v;
            if (count == Voice::maxGroup)
                renderSounding();
        }
        // Renders the last, partial group.
        if (count > 0)
            renderSounding();
    }
    publish();
}

void SynthEngine::publish() noexcept
{
    int count = 0;
    const Voice* newest = nullptr;
    for (const auto& v : voices)
    {
        if (! v.isSounding())
            continue;
        ++count;
        // The newest voice is the sounding one with the highest startOrder, so the displays follow
        // the last note played or stolen into.
        if (newest == nullptr || v.startOrder > newest->startOrder)
            newest = &v;
    }
    activeVoiceCount.exchange (count);

    if (newest != nullptr)
    {
        for (int j = ModDest::firstVoice; j <= ModDest::lastVoice; ++j)
            displayValues[j].store (newest->norm[j], std::memory_order_relaxed);
        sourceValues[ModSource::env2] = newest->envelopes[Voice::env2Envelope].level;
        sourceValues[ModSource::env3] = newest->envelopes[Voice::env3Envelope].level;
        sourceValues[ModSource::ampEnv] = newest->envelopes[Voice::ampEnvelope].level;
        sourceValues[ModSource::velocity] = newest->velocity;
        // For the note source, key 60 gives 0 and key 72 gives 0.2.
        sourceValues[ModSource::note] = (float) (newest->note - 60) / 60.0f;
        sourceValues[ModSource::random] = newest->randomValue;
    }
    else
    {
        // With nothing sounding, the displays show the record's own values and the envelope
        // sources drop to 0, while velocity, note and random keep their last values.
        for (int j = ModDest::firstVoice; j <= ModDest::lastVoice; ++j)
            displayValues[j].store (settings.norm[j], std::memory_order_relaxed);
        sourceValues[ModSource::env2] = sourceValues[ModSource::env3] = sourceValues[ModSource::ampEnv] = 0.0f;
    }

    for (int i = 0; i < ostra::numLfos; ++i)
    {
        // Per-voice LFO modes show the newest voice's phase; free LFOs, or the case of no sounding
        // voice, show the engine-wide phase.
        const bool perVoice = settings.lfos[i].mode != lfoFree && newest != nullptr;
        lfoDisplayPhases[i].exchange (perVoice ? newest->lfoStates[i].phase : globalLfos[i].phase);
    }
}

float SynthEngine::getGlobalSourceValue (int source) const noexcept
{
    switch (source)
    {
        case ModSource::lfo1: case ModSource::lfo2: case ModSource::lfo3: case ModSource::lfo4:
            return globalLfoOut[source - ModSource::lfo1];
        case ModSource::modWheel:   return modWheel;
        case ModSource::aftertouch: return aftertouch;
        case ModSource::macro1: case ModSource::macro2: case ModSource::macro3: case ModSource::macro4:
            return settings.macros[source - ModSource::macro1];
        case ModSource::env2: case ModSource::env3: case ModSource::ampEnv:
        case ModSource::velocity: case ModSource::note: case ModSource::random:
            // These values come from publish, so they reflect the newest voice as of the last
            // render.
            return sourceValues[source];
        default:
            // An unknown source reads as 0.
            return 0.0f;
    }
}
} // namespace ostra
