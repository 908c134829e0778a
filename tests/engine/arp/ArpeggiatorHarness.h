#pragma once

#include "engine/arp/Arpeggiator.h"

#include <functional>
#include <map>
#include <ostream>
#include <vector>

using namespace ostra;

// Drives an Arpeggiator the way the processor does, block by block, with MIDI given at
// absolute sample times, and collects what it emits at absolute sample times.
namespace arptest
{
struct Event
{
    int64_t time = 0;
    int status = 0; // 0x90 note-on, 0x80 note-off, 0xb0 controller
    int key = 0;    // key or controller number
    int value = 0;  // velocity or controller value

    bool isNoteOn() const { return status == 0x90 && value > 0; }
    bool isNoteOff() const { return status == 0x80 || (status == 0x90 && value == 0); }
    bool operator== (const Event& o) const { return time == o.time && status == o.status && key == o.key && value == o.value; }
};

inline std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << "{" << e.time << " 0x" << std::hex << e.status << std::dec << " " << e.key << " " << e.value << "}";
}

inline Event on (int64_t time, int key, int velocity = 127) { return { time, 0x90, key, velocity }; }
inline Event off (int64_t time, int key) { return { time, 0x80, key, 0 }; }
inline Event controller (int64_t time, int number, int value) { return { time, 0xb0, number, value }; }

struct Transport
{
    bool playing = false;
    double ppq = 0.0; // at the start of the block
    double bpm = 120.0;
};

// A host playing from ppqAtZero at a steady tempo.
inline std::function<Transport (int64_t)> playingFrom (double ppqAtZero, double bpm = 120.0, double sampleRate = 44100.0)
{
    return [=] (int64_t blockStart) { return Transport { true, ppqAtZero + blockStart * bpm / (60.0 * sampleRate), bpm }; };
}

// On, every lane step a plain note, the rest as the processor's defaults.
inline ArpSettings arpOn()
{
    ArpSettings s;
    s.on = true;
    for (auto& step : s.steps)
        step = 1;
    return s;
}

struct Script
{
    ArpSettings settings = arpOn();
    double sampleRate = 44100.0;
    std::vector<Event> input; // sorted by time
    int64_t length = 44100;
    int blockSize = 512;
    std::function<Transport (int64_t blockStart)> transport; // default: stopped at 120 BPM
    std::function<void (int64_t blockStart, ArpSettings&)> automate; // settings changes per block
    std::function<int (int64_t blockStart)> blockSizeAt;         // overrides blockSize when set
};

inline std::vector<Event> run (const Script& script, Arpeggiator& arp)
{
    arp.prepare (script.sampleRate);
    std::vector<Event> out;
    auto settings = script.settings;
    juce::MidiBuffer midi;
    midi.ensureSize (32768);
    size_t next = 0;

    for (int64_t start = 0; start < script.length;)
    {
        const int n = script.blockSizeAt ? script.blockSizeAt (start) : script.blockSize;
        const auto transport = script.transport ? script.transport (start) : Transport {};

        if (script.automate)
            script.automate (start, settings);

        midi.clear();

        for (; next < script.input.size() && script.input[next].time < start + n; ++next)
        {
            const auto& e = script.input[next];
            const uint8_t bytes[] = { (uint8_t) e.status, (uint8_t) e.key, (uint8_t) e.value };
            midi.addEvent (bytes, 3, (int) (e.time - start));
        }

        arp.process (midi, n, settings, transport.bpm, transport.playing, transport.ppq);

        for (const auto m : midi)
            out.push_back ({ start + m.samplePosition, m.data[0] & 0xf0, m.data[1], m.numBytes > 2 ? m.data[2] : 0 });

        start += n;
    }

    return out;
}

inline std::vector<Event> run (const Script& script)
{
    Arpeggiator arp;
    return run (script, arp);
}

inline std::vector<Event> noteOns (const std::vector<Event>& events)
{
    std::vector<Event> result;
    for (const auto& e : events)
        if (e.isNoteOn())
            result.push_back (e);
    return result;
}

// Sample times at which notes start (one entry per step, however many notes it plays).
inline std::vector<int64_t> stepTimes (const std::vector<Event>& events)
{
    std::vector<int64_t> times;
    for (const auto& e : noteOns (events))
        if (times.empty() || times.back() != e.time)
            times.push_back (e.time);
    return times;
}

// The keys of each step, in order.
inline std::vector<std::vector<int>> stepKeys (const std::vector<Event>& events)
{
    std::map<int64_t, std::vector<int>> byTime;
    for (const auto& e : noteOns (events))
        byTime[e.time].push_back (e.key);

    std::vector<std::vector<int>> keys;
    for (auto& [time, chord] : byTime)
        keys.push_back (chord);
    return keys;
}
} // namespace arptest
