#pragma once

#include <cstddef>

namespace ostra
{
// What JUCE's VST 3 client adds after the processor's own state when a host saves an
// instance: an 8-byte zero, the client's private data (a small value tree holding the
// bypass flag), the private data's size as 8 bytes, then the text "JUCEPrivateData".
//
// JUCE 7.0.5 takes that size on trust when the host hands the bytes back: it subtracts
// it from the block's size without a check, reads its private data from wherever that
// points and passes the remainder to the processor as its size. The client is built
// from a patched copy of JUCE's source (cmake/Vst3Wrapper.cmake) that asks these
// functions instead, so that no size from the host's bytes is used unchecked.
namespace hoststate
{
struct Parts
{
    size_t pluginBytes = 0;           // the processor's state: the bytes before the footer
    const void* privateData = nullptr;
    size_t privateBytes = 0;          // 0: no private data to read
};

// Splits a block into the processor's state and the client's private data. A block
// without the footer, or with one whose size does not fit inside the block, is the
// processor's state as a whole.
Parts splitFooter (const void* data, size_t size);

// The bypass flag in the client's private data: the value of its "Bypass" property,
// false when the data holds none or is not the small tree the client writes. JUCE's
// own reader would loop or allocate as far as counts in the data say.
bool readBypass (const void* data, size_t size);
} // namespace hoststate
} // namespace ostra
