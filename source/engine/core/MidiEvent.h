#pragma once

#include <cstdint>

namespace ostra
{
// The one place that reads MIDI bytes: what a message means to the instrument, and
// which controllers it answers to. The channel is ignored everywhere.
namespace controller
{
constexpr int modWheel = 1;
constexpr int sustainPedal = 64;   // down at 64 and above
constexpr int allSoundOff = 120;
constexpr int allNotesOff = 123;
} // namespace controller

struct MidiEvent
{
    enum class Kind : uint8_t
    {
        noteOn,          // number: key, value: velocity 1..127
        noteOff,         // number: key (a note-on of velocity 0 included)
        pitchWheel,      // value: 0..16383, 8192 in the centre
        controller,      // number: one of the controllers above, value: 0..127
        channelPressure, // value: 0..127
        polyPressure,    // number: key, value: 0..127
        other            // anything else, unknown controllers and cut messages included
    };

    Kind kind = Kind::other;
    int number = 0;
    int value = 0;

    bool isAllNotesOff() const noexcept
    {
        return kind == Kind::controller && (number == controller::allNotesOff || number == controller::allSoundOff);
    }
};

// Data bytes are read as seven bits, so a malformed message can never index past 128
// keys; a message shorter than its status needs means nothing.
MidiEvent decodeMidi (const uint8_t* data, int numBytes) noexcept;
} // namespace ostra
