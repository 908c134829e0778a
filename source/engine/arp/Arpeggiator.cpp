#include "Arpeggiator.h"
#include "engine/core/MidiEvent.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
// A step whose exact start lies within this many samples before a sample boundary
// still belongs to that sample, so beat times summed block by block land every step
// on the same sample whatever the host's block size.
constexpr double sampleEpsilon = 1.0e-6;

// A note shorter than this would click rather than sound.
constexpr int minGateSamples = 8;

// Outside values are kept where the step grid stays meaningful: at most a few steps
// per block and beat positions far inside the exact range of a double.
constexpr double minBpm = 20.0, maxBpm = 400.0;
constexpr double minStepBeats = 1.0 / 32.0, maxStepBeats = 16.0;
constexpr double maxBeatPosition = 1.0e9;

double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

int velocityByte (double velocity) noexcept
{
    return juce::jlimit (0, 127, (int) std::nearbyint (velocity * 127.0)); // halves go to even
}

void addNoteOn (juce::MidiBuffer& out, int key, int velocity, int sample)
{
    const uint8_t bytes[] = { 0x90, (uint8_t) key, (uint8_t) velocity };
    out.addEvent (bytes, 3, sample);
}

void addNoteOff (juce::MidiBuffer& out, int key, int sample)
{
    const uint8_t bytes[] = { 0x80, (uint8_t) key, 0 };
    out.addEvent (bytes, 3, sample);
}

ostra::MidiEvent decode (const juce::MidiMessageMetadata& event) noexcept
{
    return ostra::decodeMidi (event.data, event.numBytes);
}

float velocityOf (const ostra::MidiEvent& e) noexcept { return float (e.value) / 127.0f; }
} // namespace

void Arpeggiator::prepare (double newSampleRate)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? juce::jlimit (100.0, 10.0e6, newSampleRate)
                                                                       : 44100.0;
    heldCount = 0;
    pendingCount = 0;
    stepCounter = 0;
    running = false;
    std::fill (std::begin (keyDown), std::end (keyDown), false);
    wasOn = false;
    setClock (0.0, 0);
    lastStepTime = noStep;
    hostWasPlaying = false;
    hostBeatAtBlockEnd = 0.0;
    currentStep.store (-1);

    // Room for several thousand note messages: a block holds at most a few steps of
    // up to 32 notes, their note-offs and whatever the host passes through.
    output.clear();
    output.ensureSize (32768);
}

void Arpeggiator::process (juce::MidiBuffer& midi, int numSamples, const ArpSettings& newSettings,
                           double bpm, bool isPlaying, double ppqPosition)
{
    settings = &newSettings;
    output.clear();

    blockSamples = std::max (0, numSamples);
    samplesPerBeat = sampleRate * 60.0 / juce::jlimit (minBpm, maxBpm, finiteOr (bpm, 120.0));
    stepBeats = juce::jlimit (minStepBeats, maxStepBeats, finiteOr (newSettings.stepBeats, 0.25));
    swingBeats = juce::jlimit (0.0, 1.0, finiteOr (newSettings.swing, 0.0)) * 0.5 * stepBeats;
    hostPlaying = isPlaying;
    hostBeat = juce::jlimit (-maxBeatPosition, maxBeatPosition, finiteOr (ppqPosition, hostBeatAtBlockEnd));

    // The host stopped: the own clock takes over where the host's position left off,
    // so the next step comes one step later rather than when the old clock catches up.
    if (! hostPlaying && hostWasPlaying)
        setClock (hostBeatAtBlockEnd, 0);
    else if (samplesPerBeat != clockSamplesPerBeat)
        setClock (clockBeat(), 0);

    if (newSettings.on)
        processOn (midi);
    else
        processOff (midi);

    hostWasPlaying = hostPlaying;

    if (hostPlaying)
        hostBeatAtBlockEnd = hostBeat + blockSamples / samplesPerBeat;

    midi.clear();
    midi.addEvents (output, 0, -1, 0);
    settings = nullptr;
}

void Arpeggiator::processOff (const juce::MidiBuffer& midi)
{
    if (wasOn)
    {
        // End the arpeggiated notes and let the keys still held sound directly again.
        for (int i = 0; i < pendingCount; ++i)
            addNoteOff (output, pendingOffs[i].key, 0);

        pendingCount = 0;

        for (int key = 0; key < ostra::numMidiKeys; ++key)
            if (keyDown[key])
                addNoteOn (output, key, velocityByte (keyVelocity[key]), 0);

        heldCount = 0;
        running = false;
        wasOn = false;
        currentStep.store (-1);
    }

    for (const auto event : midi)
    {
        output.addEvent (event.data, event.numBytes, event.samplePosition);

        const auto e = decode (event);
        if (e.kind == ostra::MidiEvent::Kind::noteOn)
        {
            keyDown[e.number] = true;
            keyVelocity[e.number] = velocityOf (e);
        }
        else if (e.kind == ostra::MidiEvent::Kind::noteOff)
        {
            keyDown[e.number] = false;
        }
        else if (e.isAllNotesOff())
        {
            std::fill (std::begin (keyDown), std::end (keyDown), false);
        }
    }
}

void Arpeggiator::processOn (const juce::MidiBuffer& midi)
{
    if (! wasOn)
    {
        // Take over the keys held: their direct sounds end, and they become the pattern.
        heldCount = 0;

        for (int key = 0; key < ostra::numMidiKeys; ++key)
        {
            if (keyDown[key])
            {
                addNoteOff (output, key, 0);
                addHeldNote (key, keyVelocity[key]);
            }
        }

        running = false;
        wasOn = true;

        if (heldCount > 0 && ! hostPlaying)
        {
            setClock (0.0, 0);
            running = true;
            lastStepTime = noStep;
        }
    }

    if (! settings->latch)
        for (int i = heldCount; --i >= 0;)
            if (! keyDown[heldNotes[i].key])
                removeHeldNote (heldNotes[i].key);

    // A position before the last step (the host jumped back, or the own clock took
    // over behind it) lets the steps from there on play again.
    if (lastStepTime - 1.0e-6 > (hostPlaying ? hostBeat : clockBeat()))
        lastStepTime = noStep;

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();
    const int lastSample = std::max (0, blockSamples - 1);
    const auto positionOf = [lastSample] (const juce::MidiMessageMetadata& e) {
        return juce::jlimit (0, lastSample, e.samplePosition);
    };

    if (blockSamples == 0)
    {
        // No time passes: the keys are taken in, no step can fall due.
        for (; event != lastEvent; ++event)
            handleEvent (*event, 0);
    }

    for (int pos = 0; blockSamples > 0;)
    {
        for (; event != lastEvent && positionOf (*event) <= pos; ++event)
            handleEvent (*event, positionOf (*event));

        const bool eventsLeft = event != lastEvent;
        // Events are sorted and clamped into the block, so the next one lies after pos.
        const int end = eventsLeft ? positionOf (*event) : blockSamples;

        runSegment (pos, end);

        if (! eventsLeft)
            break;

        pos = end;
    }

    for (int i = 0; i < pendingCount; ++i)
        pendingOffs[i].sample -= blockSamples;

    if (! hostPlaying)
        clockSamples += blockSamples;

    if (heldCount == 0 && pendingCount == 0)
        currentStep.store (-1);
}

void Arpeggiator::handleEvent (const juce::MidiMessageMetadata& event, int sample)
{
    const auto e = decode (event);
    if (e.kind == ostra::MidiEvent::Kind::noteOn)
    {
        noteOn (e.number, velocityOf (e), sample);
    }
    else if (e.kind == ostra::MidiEvent::Kind::noteOff)
    {
        noteOff (e.number);
    }
    else
    {
        if (e.isAllNotesOff())
            allNotesOff (sample);
        output.addEvent (event.data, event.numBytes, sample); // everything else passes on
    }
}

void Arpeggiator::noteOn (int key, float velocity, int sample)
{
    const auto previousCount = heldCount;

    // With latch, a key pressed while none is down starts a new chord in place of the
    // latched one; the clock and the note order run on.
    if (settings->latch && ! anyKeyDown())
        heldCount = 0;

    keyDown[key] = true;
    keyVelocity[key] = velocity;
    addHeldNote (key, velocity);

    if (previousCount > 0 && running)
        return;

    stepCounter = 0;
    running = true;

    if (! hostPlaying)
    {
        setClock (0.0, -sample); // the note's sample becomes beat 0
        lastStepTime = noStep;
        return;
    }

    // A note up to 30 % of a step late still starts on that step.
    const double beat = hostBeat + sample / samplesPerBeat;
    const auto step = (int64_t) std::floor (beat / stepBeats);
    const double lateness = (beat - stepTime (step)) / stepBeats;

    if (lateness >= 0.0 && lateness < 0.3)
        triggerStep (output, sample, step, samplesPerBeat);
}

void Arpeggiator::noteOff (int key)
{
    keyDown[key] = false;

    if (settings->latch)
        return;

    removeHeldNote (key);

    if (heldCount == 0)
        running = false;
}

// The host's panic: no key is held any more, so the pattern stops (latched or not) and
// the notes it sounds end here rather than at their scheduled times.
void Arpeggiator::allNotesOff (int sample)
{
    std::fill (std::begin (keyDown), std::end (keyDown), false);
    heldCount = 0;
    running = false;

    for (int i = 0; i < pendingCount; ++i)
        addNoteOff (output, pendingOffs[i].key, sample);

    pendingCount = 0;
}

void Arpeggiator::runSegment (int pos, int end)
{
    const double t0 = beatAt (pos);
    auto step = firstStepFrom (t0);

    for (;;)
    {
        int stepSample = end;
        bool stepDue = false;

        if (running && heldCount > 0)
        {
            const double offset = std::floor ((stepTime (step) - t0) * samplesPerBeat + sampleEpsilon);

            if (offset < double (end - pos))
            {
                stepDue = true;
                stepSample = pos + std::max (0, (int) offset);
            }
        }

        // Note-offs due before (or at) the step go first, so a re-struck key is clean.
        const int next = earliestPendingOff();

        if (next >= 0 && pendingOffs[next].sample <= stepSample && pendingOffs[next].sample < end)
        {
            addNoteOff (output, pendingOffs[next].key, std::max (pos, (int) pendingOffs[next].sample));
            removePendingOff (next);
            continue;
        }

        if (! stepDue)
            return;

        triggerStep (output, stepSample, step, samplesPerBeat);
        ++step;
    }
}

void Arpeggiator::triggerStep (juce::MidiBuffer& out, int sample, int64_t step, double beatSamples)
{
    const auto& s = *settings;
    const int length = juce::jlimit (1, ArpSettings::numSteps, (int) s.length);
    const auto laneIndex = (int) (((step % length) + length) % length);
    currentStep.store (laneIndex);
    lastStepTime = stepTime (step); // the step never plays twice

    const auto laneValue = s.steps[laneIndex];

    if (laneValue == 0 || heldCount == 0)
        return; // a rest leaves the note order where it is

    const int mode = juce::jlimit (0, 5, (int) s.mode);
    constexpr int asPlayed = 4, chord = 5;

    HeldNote notes[maxHeldNotes];
    std::copy (heldNotes, heldNotes + heldCount, notes);

    if (mode != asPlayed)
        std::sort (notes, notes + heldCount, [] (const HeldNote& a, const HeldNote& b) { return a.key < b.key; });

    const int octaves = juce::jlimit (1, ostra::maxArpOctaves, (int) s.octaves);
    const double gate = juce::jlimit (0.02, 1.0, finiteOr (s.gate, 0.6));
    const auto gateSamples = (int) (gate * stepBeats * beatSamples);
    const bool accent = laneValue == 2;

    const auto velocityFor = [accent] (float held) {
        return accent ? std::min (held * 0.8 + 0.35, 1.0) : held * 0.85;
    };

    if (mode == chord)
    {
        const auto transpose = 12 * (int) (stepCounter % octaves);

        for (int i = 0; i < heldCount; ++i)
            sendNote (out, notes[i].key + transpose, (float) velocityFor (notes[i].velocity), sample, gateSamples);
    }
    else
    {
        const int64_t positions = (int64_t) heldCount * octaves;
        const int64_t counter = stepCounter;
        int64_t index = 0;

        switch (mode)
        {
            case 1: // Down
                index = positions - 1 - counter % positions;
                break;
            case 2: // Up-Down, without repeating the ends
            {
                const int64_t period = std::max<int64_t> (2 * positions - 2, 1);
                const int64_t r = counter % period;
                index = positions <= 1 ? 0 : (r < positions ? r : period - r);
                break;
            }
            case 3: // Random
                index = (int64_t) (((uint64_t) randomState.nextBits() * (uint64_t) positions) >> 32);
                break;
            default: // Up and As Played
                index = counter % positions;
                break;
        }

        const auto& note = notes[index % heldCount];
        sendNote (out, note.key + 12 * (int) (index / heldCount), (float) velocityFor (note.velocity), sample, gateSamples);
    }

    ++stepCounter;
}

void Arpeggiator::sendNote (juce::MidiBuffer& out, int key, float velocity, int sample, int gateSamples)
{
    if (key < 0 || key > 127)
        return;

    // A key still sounding is ended first, so it is struck again cleanly.
    for (int i = 0; i < pendingCount; ++i)
    {
        if (pendingOffs[i].key == key)
        {
            addNoteOff (out, key, sample);
            removePendingOff (i);
            break;
        }
    }

    // A full list never drops a note-off: the note due to end first ends now instead.
    if (pendingCount == maxPendingOffs)
    {
        const int first = earliestPendingOff();
        addNoteOff (out, pendingOffs[first].key, sample);
        removePendingOff (first);
    }

    addNoteOn (out, key, velocityByte (juce::jlimit (0.05f, 1.0f, velocity)), sample);
    pendingOffs[pendingCount++] = { key, sample + std::max (gateSamples, minGateSamples) };
}

double Arpeggiator::stepTime (int64_t step) const noexcept
{
    return (double) step * stepBeats + ((step & 1) != 0 ? swingBeats : 0.0);
}

// The first step at or after the beat (within the sample tolerance) that comes after
// the last one played. The grid index comes in closed form; since a swung step is
// never more than half a step late, at most three increments follow.
int64_t Arpeggiator::firstStepFrom (double beat) const noexcept
{
    const double from = beat - sampleEpsilon / samplesPerBeat;
    const double after = lastStepTime + 1.0e-9;
    auto step = (int64_t) std::floor (std::max (from, after) / stepBeats) - 1;

    for (int i = 0; i < 4 && (stepTime (step) < from || stepTime (step) <= after); ++i)
        ++step;

    return step;
}

double Arpeggiator::beatAt (int sample) const noexcept
{
    return hostPlaying ? hostBeat + sample / samplesPerBeat
                       : clock + (double) (clockSamples + sample) / samplesPerBeat;
}

double Arpeggiator::clockBeat() const noexcept
{
    return clock + (double) clockSamples / clockSamplesPerBeat;
}

void Arpeggiator::setClock (double beat, int64_t samples) noexcept
{
    clock = beat;
    clockSamples = samples;
    clockSamplesPerBeat = samplesPerBeat;
}

int Arpeggiator::earliestPendingOff() const noexcept
{
    int best = -1;

    for (int i = 0; i < pendingCount; ++i)
        if (best < 0 || pendingOffs[i].sample < pendingOffs[best].sample)
            best = i;

    return best;
}

void Arpeggiator::removePendingOff (int index) noexcept
{
    pendingOffs[index] = pendingOffs[--pendingCount];
}

void Arpeggiator::addHeldNote (int key, float velocity) noexcept
{
    for (int i = 0; i < heldCount; ++i)
    {
        if (heldNotes[i].key == key)
        {
            heldNotes[i].velocity = velocity;
            return;
        }
    }

    if (heldCount < maxHeldNotes)
        heldNotes[heldCount++] = { key, velocity };
}

void Arpeggiator::removeHeldNote (int key) noexcept
{
    const auto end = std::remove_if (heldNotes, heldNotes + heldCount, [key] (const HeldNote& n) { return n.key == key; });
    heldCount = (int32_t) (end - heldNotes);
}

bool Arpeggiator::anyKeyDown() const noexcept
{
    return std::any_of (std::begin (keyDown), std::end (keyDown), [] (bool down) { return down; });
}
} // namespace ostra
