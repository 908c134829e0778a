/*
 * Turns one raw MIDI message into a MidiEvent by its status nibble, reading data bytes as seven
 * bits; null or short data, unknown statuses and unlisted controllers leave the default event of
 * kind other.
 */
#include "MidiEvent.h"

namespace ostra
{
MidiEvent decodeMidi (const uint8_t* data, int numBytes) noexcept
{
    MidiEvent e;
    if (data == nullptr || numBytes < 2)
        return e;

    const int status = data[0] & 0xF0;
    const int d1 = data[1] & 0x7F;
    const int d2 = numBytes > 2 ? (data[2] & 0x7F) : -1; // -1: not there

    switch (status)
    {
        case 0x90:
            // A note-on of velocity 0 counts as a note-off.
            if (d2 >= 0)
                e = { d2 > 0 ? MidiEvent::Kind::noteOn : MidiEvent::Kind::noteOff, d1, d2 };
            break;
        case 0x80:
            if (d2 >= 0)
                e = { MidiEvent::Kind::noteOff, d1, d2 };
            break;
        case 0xE0:
            // The second data byte is the high half: d1 0 and d2 64 give 8192, the centre.
            if (d2 >= 0)
                e = { MidiEvent::Kind::pitchWheel, 0, d2 * 128 + d1 };
            break;
        case 0xB0:
            if (d2 >= 0 && (d1 == controller::modWheel || d1 == controller::sustainPedal
                            || d1 == controller::allSoundOff || d1 == controller::allNotesOff))
                e = { MidiEvent::Kind::controller, d1, d2 };
            break;
        // Only one data byte is needed, so d2 is not checked.
        case 0xD0:
            e = { MidiEvent::Kind::channelPressure, 0, d1 };
            break;
        case 0xA0:
            if (d2 >= 0)
                e = { MidiEvent::Kind::polyPressure, d1, d2 };
            break;
        default:
            break;
    }
    return e;
}
} // namespace ostra
