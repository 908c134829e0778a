/*
 * Finds and checks the footer at the end of a saved block, then reads the bypass flag from the
 * value tree inside it. splitFooter works backwards from the block's end, through the marker and
 * the 8-byte size field, and splits the block only when that size fits in front of them together
 * with the zero field. readBypass walks the private data with a Reader that checks every step
 * against the bytes left, and answers from the first property named Bypass.
 */
#include "HostStateFooter.h"

#include <cstdint>
#include <cstring>

namespace ostra
{
namespace hoststate
{
namespace
{
constexpr char marker[] = "JUCEPrivateData";
constexpr size_t markerBytes = sizeof (marker) - 1;
constexpr size_t sizeFieldBytes = 8;
constexpr size_t zeroFieldBytes = 8;

// Builds the value from the highest byte down, so the bytes 0x01 0x02 give 0x0201.
uint64_t littleEndian (const unsigned char* p, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = bytes; i-- > 0;)
        value = (value << 8) | p[i];
    return value;
}

// A reader over the private data that never leaves it.
struct Reader
{
    const unsigned char* p;
    size_t size;
    size_t at = 0;

    bool byte (unsigned char& out)
    {
        if (at >= size)
            return false;
        out = p[at++];
        return true;
    }

    bool skip (size_t bytes)
    {
        // Compares against the bytes left rather than at + bytes, so a huge count cannot wrap past
        // size.
        if (bytes > size - at)
            return false;
        at += bytes;
        return true;
    }

    // JUCE's compressed int: a byte giving the count (at most 4) of little-endian
    // bytes that follow, its top bit the sign.
    bool compressedInt (long long& out)
    {
        unsigned char head = 0;
        if (! byte (head))
            return false;
        const size_t count = head & 0x7f;
        // A count above 4 is refused as malformed, and one longer than what remains would read
        // past the data.
        if (count > 4 || count > size - at)
            return false;
        out = (long long) littleEndian (p + at, count);
        if ((head & 0x80) != 0)
            out = -out;
        at += count;
        return true;
    }

    // A zero-terminated string of at most maxBytes before its 0.
    bool text (const char*& out, size_t& length, size_t maxBytes)
    {
        const auto* start = p + at;
        // Looks at up to maxBytes + 1 bytes, so a name of exactly maxBytes still finds its 0; when
        // no 0 is found, at does not move.
        for (size_t i = 0; i <= maxBytes && at + i < size; ++i)
            if (start[i] == 0)
            {
                out = reinterpret_cast<const char*> (start);
                length = i;
                at += i + 1;
                return true;
            }
        return false;
    }
};

// JUCE's var markers, as its binary form writes them.
enum : unsigned char
{
    markerInt = 1,
    markerTrue = 2,
    markerFalse = 3,
    markerDouble = 4,
    markerInt64 = 6
};
} // namespace

Parts splitFooter (const void* data, size_t size)
{
    Parts parts;
    parts.pluginBytes = size;
    if (data == nullptr || size < markerBytes + sizeFieldBytes)
        return parts;

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (std::memcmp (bytes + size - markerBytes, marker, markerBytes) != 0)
        return parts;

    const auto privateBytes = littleEndian (bytes + size - markerBytes - sizeFieldBytes, sizeFieldBytes);
    const size_t room = size - markerBytes - sizeFieldBytes;
    // With a 40-byte block, room is 40 - 15 - 8 = 17, so any private size above 9 leaves no room
    // for the zero field and the block stays whole.
    if (room < zeroFieldBytes || privateBytes > room - zeroFieldBytes)
        return parts;

    parts.privateBytes = (size_t) privateBytes;
    parts.privateData = bytes + room - parts.privateBytes;
    parts.pluginBytes = room - parts.privateBytes - zeroFieldBytes;
    // An empty private part is reported as null, so callers never read from it.
    if (parts.privateBytes == 0)
        parts.privateData = nullptr;
    return parts;
}

bool readBypass (const void* data, size_t size)
{
    if (data == nullptr)
        return false;

    // The tree's type, its property count, then each property's name and value.
    Reader in { static_cast<const unsigned char*> (data), size };
    const char* name = nullptr;
    size_t length = 0;
    long long count = 0;
    constexpr size_t maxNameBytes = 64;
    constexpr long long maxProperties = 16;
    // Capping the property count keeps a large count in the data from driving the loop.
    if (! in.text (name, length, maxNameBytes) || length == 0 || ! in.compressedInt (count) || count < 0
        || count > maxProperties)
        return false;

    for (long long i = 0; i < count; ++i)
    {
        long long valueBytes = 0;
        unsigned char kind = 0;
        // valueBytes covers the kind byte and the payload, so it must be at least 1 and fit in
        // what remains.
        if (! in.text (name, length, maxNameBytes) || ! in.compressedInt (valueBytes) || valueBytes < 1
            || (size_t) valueBytes > in.size - in.at || ! in.byte (kind))
            return false;

        const size_t payload = (size_t) valueBytes - 1;
        const auto* value = in.p + in.at;
        if (! in.skip (payload))
            return false;
        // Other properties are passed over only after their payload is skipped, which keeps the
        // reader on the next property's name.
        if (length != 6 || std::memcmp (name, "Bypass", 6) != 0)
            continue;

        switch (kind)
        {
            case markerTrue: return true;
            case markerFalse: return false;
            case markerInt: return payload == 4 && littleEndian (value, 4) != 0;
            case markerInt64: return payload == 8 && littleEndian (value, 8) != 0;
            case markerDouble:
            {
                if (payload != 8)
                    return false;
                double d = 0.0;
                std::memcpy (&d, value, 8);
                return d != 0.0;
            }
            // Any other kind of value, such as text, counts as not bypassed.
            default: return false;
        }
    }
    return false;
}
} // namespace hoststate
} // namespace ostra
