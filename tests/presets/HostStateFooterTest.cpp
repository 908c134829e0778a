// The VST 3 client's footer after the processor's state: its size must fit inside
// the block before anything is read by it.
#include "presets/HostStateFooter.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>
#include <string>

using namespace ostra;

namespace
{
// The client's private data as it writes it: a value tree "JUCEPrivateData" with
// one property "Bypass" whose value is the given var bytes (count, marker, payload).
std::string privateTree (const std::string& bypassVar)
{
    // The length is given explicitly because the literal holds zero bytes, and the literal is
    // split before "Bypass" because 'B' is a hex digit that the preceding \x01 escape would
    // otherwise absorb.
    return std::string ("JUCEPrivateData\0\x01\x01" "Bypass\0", 25) + bypassVar + std::string ("\0", 1);
}

// Lays out the footer as 8 zero bytes, the private data, the 8-byte size field with its least
// significant byte first, and then the 15-byte marker.
std::string footer (const std::string& privateData, juce::uint64 sizeField)
{
    // These 8 bytes precede the private data, which is why the split test expects privateData at
    // pluginBytes + 8.
    std::string out (8, '\0');
    out += privateData;
    for (int i = 0; i < 8; ++i)
        out += (char) ((sizeField >> (8 * i)) & 0xff);
    return out + "JUCEPrivateData";
}

const std::string bypassOn = std::string ("\x01\x01\x02", 3);
const std::string bypassOff = std::string ("\x01\x01\x03", 3);
} // namespace

TEST (HostStateFooter, SplitsOnlyWhenTheSizeFitsInsideTheBlock)
{
    const std::string state = "VC2!....<OSTRA/>";
    const auto tree = privateTree (bypassOn);
    struct Case
    {
        const char* what;
        std::string block;
        size_t pluginBytes, privateBytes;
    };
    // The state is 16 bytes, so a footer makes a block of 47 plus the tree. A size s that fits
    // puts the split at the block size minus 31 minus s: 16 for the tree's size and 15 for one
    // more. A size that doesn't fit, including one with the top bit set, leaves the whole block to
    // the processor with no private part.
    const Case cases[] = {
        { "no footer", state, state.size(), 0 },
        { "the client's footer", state + footer (tree, tree.size()), state.size(), tree.size() },
        { "an empty private part", state + footer ("", 0), state.size(), 0 },
        // Inside the block, a wrong size only moves the split, as it would in JUCE.
        { "size one too many", state + footer (tree, tree.size() + 1), state.size() - 1, tree.size() + 1 },
        { "size beyond the block", state + footer (tree, 0x7fff0000u), state.size() + 31 + tree.size(), 0 },
        { "size with the top bit set", state + footer (tree, 1ull << 63), state.size() + 31 + tree.size(), 0 },
        { "marker alone", "JUCEPrivateData", 15, 0 },
        { "size and marker, no room for the zero", std::string (8, '\0') + "JUCEPrivateData", 23, 0 },
    };
    for (const auto& c : cases)
    {
        const auto parts = hoststate::splitFooter (c.block.data(), c.block.size());
        EXPECT_EQ (parts.pluginBytes, c.pluginBytes) << c.what;
        EXPECT_EQ (parts.privateBytes, c.privateBytes) << c.what;
        // The pointer is only compared when a private part was found.
        if (parts.privateBytes > 0)
        {
            EXPECT_EQ (static_cast<const char*> (parts.privateData), c.block.data() + parts.pluginBytes + 8) << c.what;
        }
    }
}

TEST (HostStateFooter, BypassIsReadFromTheSmallTreeTheClientWritesAndNothingElse)
{
    const std::string int32On = std::string ("\x01\x05\x01\x01\x00\x00\x00", 7);
    // Both texts are kept byte-exact through their explicit lengths, and the "huge" literal is
    // split before "Bypass" for the same hex-escape reason as privateTree.
    const std::string many = std::string ("JUCEPrivateData\0\x04\xff\xff\xff\x7f", 21);
    const std::string huge = std::string ("JUCEPrivateData\0\x01\x01" "Bypass\0\x04\xff\xff\xff\x7f\x08", 31);
    struct Case
    {
        const char* what;
        std::string data;
        bool bypass;
    };
    const Case cases[] = {
        { "on", privateTree (bypassOn), true },
        { "off", privateTree (bypassOff), false },
        { "as an int", privateTree (int32On), true },
        { "no such property", std::string ("JUCEPrivateData\0\x00\x00", 18), false },
        { "two billion properties", many, false },
        { "a value longer than the data", huge, false },
        { "cut short", privateTree (bypassOn).substr (0, 20), false },
        { "empty", "", false },
    };
    // Every case that cannot be read fully comes back as not bypassed, rather than failing or
    // reading past the data.
    for (const auto& c : cases)
        EXPECT_EQ (hoststate::readBypass (c.data.data(), c.data.size()), c.bypass) << c.what;
}
