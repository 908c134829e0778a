#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <string_view>

namespace ostra
{
// The one way XML from outside (host state, preset files, packs) is read. Such input
// may be damaged or crafted. Before JUCE's parser sees a byte, the whole document is
// tokenised here by the same rules that parser uses (an entity runs to its ";", a
// comment to its "-->", whitespace is ASCII only) and checked: valid UTF-8, no DOCTYPE,
// only the five named entities and numeric ones naming a real character, closing tags
// that match, and bounds on size, nesting, node count, attributes per element and the
// length of each text and name. Where JUCE's parser is more lenient than XML (an
// unquoted value, an unknown entity, a stray "<" in a value), the input is refused,
// so the two never disagree on what they read. Only the checked range, up to the end
// of the root element, is handed to JUCE, as a string made from that byte range.
namespace safexml
{
struct Limits
{
    size_t maxBytes;
    int maxDepth;          // elements inside one another, the root counting 1
    int maxNodes;          // elements and runs of text, which become nodes in JUCE's tree
    int maxAttributes;     // on one element
    size_t maxTextBytes;   // one attribute value or run of text, as written
    size_t maxNameBytes;   // one tag or attribute name
};

// A state, a user preset, or one preset inside a pack. The largest the instrument
// writes is about 6 MB (four tables of 256 frames, 1.4 MB of text each) of about 250
// elements, five deep in a pack; every bound leaves a wide margin above that.
constexpr Limits documentLimits { size_t (16) << 20, 16, 4096, 32, size_t (2) << 20, 64 };

// A whole pack file: up to 999 such documents. A pack is never parsed whole; it is
// scanned, and each preset is parsed on its own with documentLimits.
constexpr Limits packLimits { size_t (256) << 20, 16, 8000000, 32, size_t (2) << 20, 64 };

// Why an input was refused, first fault found.
enum class Fault
{
    none,
    unreadable,
    tooLarge,
    notText,
    malformed,
    declaration,
    tooDeep,
    tooManyNodes,
    tooManyAttributes,
    textTooLong,
    outOfMemory
};

// A sentence for the user, e.g. "The file is nested too deeply."
juce::String describe (Fault fault);

struct Attribute
{
    std::string_view name;
    std::string_view rawValue; // as written between the quotes, entities not yet replaced
};

// One start tag, as the scanner meets it.
struct Element
{
    int depth = 0;              // 0 for the root
    std::string_view tag;
    const Attribute* attributes = nullptr;
    int numAttributes = 0;
    size_t begin = 0;           // offset of its "<"
    int nodesBefore = 0;        // nodes counted before this one
};

struct Events
{
    std::function<void (const Element&)> start;
    // depth as at its start; end is the offset just past the element; nodes counted so far.
    std::function<void (int depth, size_t end, int nodes)> end;
};

// Checks data against the limits, reporting each element to events. On success
// returns Fault::none and sets *rootEnd (when given) to the offset just past the root
// element; what follows the root is not read (JUCE's parser ignores it too). A UTF-8
// byte order mark at the start is skipped.
Fault scan (const char* data, size_t size, const Limits& limits, const Events& events = {},
            size_t* rootBegin = nullptr, size_t* rootEnd = nullptr);

// The value of an attribute that scan accepted, entities replaced as JUCE does.
juce::String decode (std::string_view rawValue);

// Scans, then parses the checked range with JUCE's parser; null and a fault when refused.
std::unique_ptr<juce::XmlElement> parse (const char* data, size_t size, const Limits& limits, Fault& fault);

// Reads a regular file of at most maxBytes as text: up to its end, its first 0 byte or
// its first hole (which reads as 0 bytes), whichever comes first. A document scan
// accepts has ended before any 0 byte, so what follows one is never needed, and a
// file of gigabytes of holes costs only what is written in it. Anything else (a folder, a FIFO or device, a link to one, a file
// that changes size while read) is refused without being read, and no open or read
// ever waits for a writer. A file that reports a size of 0 (as files under /proc do)
// reads as empty when it is, and is refused when it produces anything. *bytesRead,
// when given, receives how many bytes were read, refused or not.
bool readFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, Fault& fault,
               size_t* bytesRead = nullptr);

// Reads length bytes from offset of a regular file, under the same rules as readFile;
// a range that holds a 0 byte or a hole is refused.
bool readFileRange (const juce::File& file, juce::int64 offset, size_t length, juce::MemoryBlock& bytes, Fault& fault);

// readFile, then parse.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits, Fault& fault);
} // namespace safexml
} // namespace ostra
