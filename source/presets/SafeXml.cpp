#include "SafeXml.h"
#include "StrictUtf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostra
{
namespace safexml
{
namespace
{
// JUCE's parser skips only these between tokens (its whitespace test on the raw
// byte), so nothing else may stand there.
bool isSpace (unsigned char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

// The ASCII characters JUCE's parser takes into a tag or attribute name. It would take
// some non-ASCII letters too, depending on the C library's locale; names here never
// need them, so they are refused rather than left to the locale.
bool isNameChar (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
           || c == '.' || c == '-';
}

int hexValue (unsigned char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bytes that need no look of their own inside a value or text: ASCII other than 0 and
// the characters that end or escape something. Runs of them are skipped in one loop
// (a table's data is a megabyte and more of them).
struct OrdinaryBytes
{
    bool table[256] {};

    constexpr OrdinaryBytes()
    {
        for (int c = 1; c < 0x80; ++c)
            table[c] = c != '&' && c != '<' && c != '"' && c != '\'';
    }
};
constexpr OrdinaryBytes ordinary;

bool isCharacter (juce::int64 code) noexcept
{
    return code >= 1 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
}

// An entity as JUCE's parser reads it, limited to the forms that name one real
// character: &amp; &quot; &apos; &lt; &gt; in any case, &#digits; (at most 12, as
// JUCE reads) and &#xhex; (at most 8). p points after the "&"; returns the bytes the
// entity takes after the "&", or 0 when it is not one of these. *code receives the
// character.
size_t readEntity (const unsigned char* p, size_t available, juce::juce_wchar* code) noexcept
{
    static constexpr struct
    {
        const char* name;
        juce::juce_wchar character;
    } named[] = { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' } };

    for (const auto& entity : named)
    {
        const size_t length = std::strlen (entity.name);
        if (available < length)
            continue;
        bool same = true;
        for (size_t k = 0; k < length && same; ++k)
            same = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) p[k]) == (juce::juce_wchar) entity.name[k];
        if (same)
        {
            *code = entity.character;
            return length;
        }
    }

    if (available < 1 || p[0] != '#')
        return 0;

    const bool hex = available > 1 && (p[1] == 'x' || p[1] == 'X');
    size_t k = hex ? 2 : 1;
    const size_t first = k, maxDigits = hex ? 8 : 12;
    juce::int64 value = 0;
    for (; k < available && p[k] != ';'; ++k)
    {
        const int digit = hex ? hexValue (p[k]) : (p[k] >= '0' && p[k] <= '9' ? p[k] - '0' : -1);
        if (digit < 0 || k - first >= maxDigits)
            return 0;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (k == first || k >= available || ! isCharacter (value))
        return 0;
    *code = (juce::juce_wchar) value;
    return k + 1;
}

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    char bytes[4];
    juce::CharPointer_UTF8 writer (bytes);
    writer.write (c);
    out.append (bytes, (size_t) (writer.getAddress() - bytes));
}

class Scanner
{
public:
    Scanner (const char* data, size_t size, const Limits& l, const Events& e)
        : p (reinterpret_cast<const unsigned char*> (data)), n (size), limits (l), events (e)
    {
        open.reserve (16);
        attributes.reserve ((size_t) limits.maxAttributes);
    }

    Fault run (size_t& rootBegin, size_t& rootEnd)
    {
        if (n > limits.maxBytes)
            return Fault::tooLarge;
        if (n >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
            i = 3;
        rootBegin = i;

        // Before the root: whitespace, comments and processing instructions (the
        // XML declaration is one) only. A DOCTYPE would let the document define
        // entities of its own, and JUCE would read external files for them.
        if (! skipMisc())
            return fault;
        if (i >= n || p[i] != '<')
            return fail (Fault::malformed);
        if (startsWith ("<!"))
            return fail (Fault::declaration);

        if (! readStartTag())
            return fault;
        while (! open.empty())
            if (! readContent())
                return fault;

        rootEnd = i;
        return Fault::none;
    }

private:
    Fault fail (Fault f)
    {
        if (fault == Fault::none)
            fault = f;
        return fault;
    }

    bool refuse (Fault f)
    {
        fail (f);
        return false;
    }

    bool startsWith (const char* text) const noexcept
    {
        const size_t length = std::strlen (text);
        return i + length <= n && std::memcmp (p + i, text, length) == 0;
    }

    void skipSpace() noexcept
    {
        while (i < n && isSpace (p[i]))
            ++i;
    }

    void skipOrdinary() noexcept
    {
        while (i < n && ordinary.table[p[i]])
            ++i;
    }

    // One character of free text: ASCII other than 0, or a well-formed sequence.
    bool readCharacter()
    {
        if (p[i] == 0)
            return refuse (Fault::notText);
        if (p[i] < 0x80)
        {
            ++i;
            return true;
        }
        const auto length = utf8::sequenceLength (p + i, n - i);
        if (length == 0)
            return refuse (Fault::notText);
        i += length;
        return true;
    }

    // Moves past the next occurrence of terminator, checking the characters on the way.
    bool skipPast (const char* terminator)
    {
        while (i < n)
        {
            if (startsWith (terminator))
            {
                i += std::strlen (terminator);
                return true;
            }
            if (! readCharacter())
                return false;
        }
        return refuse (Fault::malformed);
    }

    // What JUCE's parser skips between elements: whitespace, comments, processing
    // instructions, each comment ending at its first "-->".
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                i += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                i += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
                return true;
        }
    }

    bool readName (std::string_view& name)
    {
        const size_t start = i;
        while (i < n && isNameChar (p[i]))
            ++i;
        if (i == start)
            return refuse (Fault::malformed);
        if (i - start > limits.maxNameBytes)
            return refuse (Fault::textTooLong);
        name = std::string_view (reinterpret_cast<const char*> (p + start), i - start);
        return true;
    }

    bool readEntityHere()
    {
        juce::juce_wchar code = 0;
        const auto length = readEntity (p + i + 1, n - i - 1, &code);
        if (length == 0)
            return refuse (Fault::malformed);
        i += 1 + length;
        return true;
    }

    bool countNode()
    {
        if (++nodes > limits.maxNodes)
            return refuse (Fault::tooManyNodes);
        return true;
    }

    bool readAttribute()
    {
        Attribute attribute;
        if (! readName (attribute.name))
            return false;
        skipSpace();
        if (i >= n || p[i] != '=')
            return refuse (Fault::malformed);
        ++i;
        skipSpace();
        if (i >= n || (p[i] != '"' && p[i] != '\''))
            return refuse (Fault::malformed);

        const unsigned char quote = p[i++];
        const size_t start = i;
        for (;;)
        {
            skipOrdinary();
            if (i - start > limits.maxTextBytes)
                return refuse (Fault::textTooLong);
            if (i >= n || p[i] == quote)
                break;
            if (p[i] == '&')
            {
                if (! readEntityHere())
                    return false;
            }
            else if (p[i] == '<')
                return refuse (Fault::malformed);
            else if (! readCharacter())
                return false;
        }
        if (i >= n || i - start > limits.maxTextBytes)
            return refuse (i >= n ? Fault::malformed : Fault::textTooLong);
        attribute.rawValue = std::string_view (reinterpret_cast<const char*> (p + start), i - start);
        ++i;

        if ((int) attributes.size() >= limits.maxAttributes)
            return refuse (Fault::tooManyAttributes);
        // XML forbids a name twice on one element; JUCE would keep both, and a tree
        // made from such an element reads one while it saves the other.
        for (const auto& other : attributes)
            if (other.name == attribute.name)
                return refuse (Fault::malformed);
        attributes.push_back (attribute);
        return true;
    }

    bool readStartTag()
    {
        Element element;
        element.begin = i;
        ++i;
        if (! readName (element.tag))
            return false;
        if ((int) open.size() + 1 > limits.maxDepth)
            return refuse (Fault::tooDeep);
        element.nodesBefore = nodes;
        if (! countNode())
            return false;
        element.depth = (int) open.size();

        attributes.clear();
        for (;;)
        {
            skipSpace();
            if (i >= n)
                return refuse (Fault::malformed);
            if (p[i] == '/')
            {
                if (i + 1 >= n || p[i + 1] != '>')
                    return refuse (Fault::malformed);
                i += 2;
                report (element);
                if (events.end)
                    events.end (element.depth, i, nodes);
                return true;
            }
            if (p[i] == '>')
            {
                ++i;
                report (element);
                open.push_back (element.tag);
                return true;
            }
            if (! isNameChar (p[i]))
                return refuse (Fault::malformed);
            if (! readAttribute())
                return false;
        }
    }

    void report (Element& element)
    {
        if (! events.start)
            return;
        element.attributes = attributes.data();
        element.numAttributes = (int) attributes.size();
        events.start (element);
    }

    bool readCloseTag()
    {
        i += 2;
        std::string_view name;
        if (! readName (name))
            return false;
        // JUCE closes at the next ">" whatever the name; XML wants the open one.
        if (name != open.back())
            return refuse (Fault::malformed);
        skipSpace();
        if (i >= n || p[i] != '>')
            return refuse (Fault::malformed);
        ++i;
        open.pop_back();
        if (events.end)
            events.end ((int) open.size(), i, nodes);
        return true;
    }

    // One step inside the innermost open element: a child, a closing tag, CDATA or
    // a run of text.
    bool readContent()
    {
        const size_t beforeSpace = i;
        if (! skipMisc())
            return false;
        if (i >= n)
            return refuse (Fault::malformed);

        if (p[i] == '<')
        {
            if (startsWith ("</"))
                return readCloseTag();
            if (startsWith ("<![CDATA["))
            {
                i += 9;
                const size_t start = i;
                if (! countNode() || ! skipPast ("]]>"))
                    return false;
                if (i - start - 3 > limits.maxTextBytes)
                    return refuse (Fault::textTooLong);
                return true;
            }
            if (startsWith ("<!"))
                return refuse (Fault::malformed);
            return readStartTag();
        }

        // Text, with the whitespace before it; it ends at a "<" that does not open a
        // comment. An entity here must name one character: JUCE would parse the
        // text of an unknown one as markup.
        i = beforeSpace;
        const size_t start = i;
        if (! countNode())
            return false;
        for (;;)
        {
            skipOrdinary();
            if (i - start > limits.maxTextBytes)
                return refuse (Fault::textTooLong);
            if (i >= n)
                return refuse (Fault::malformed);
            if (p[i] == '<')
            {
                // A run that ends before it starts is a processing instruction
                // followed by text: JUCE's parser skips the instruction, steps back
                // to read the text, stops at the instruction again, for ever.
                if (! startsWith ("<!--"))
                    return i > start ? true : refuse (Fault::malformed);
                i += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (p[i] == '&')
            {
                if (! readEntityHere())
                    return false;
            }
            else if (! readCharacter())
                return false;
        }
    }

    const unsigned char* p;
    const size_t n;
    const Limits& limits;
    const Events& events;
    size_t i = 0;
    int nodes = 0;
    Fault fault = Fault::none;
    std::vector<std::string_view> open;
    std::vector<Attribute> attributes;
};
} // namespace

juce::String describe (Fault fault)
{
    switch (fault)
    {
        case Fault::none: return {};
        case Fault::unreadable: return "The file could not be read.";
        case Fault::tooLarge: return "The file is too large.";
        case Fault::notText: return "The file is not valid UTF-8 text.";
        case Fault::malformed: return "The file is not valid XML.";
        case Fault::declaration: return "The file contains a document type declaration, which is not accepted.";
        case Fault::tooDeep: return "The file is nested too deeply.";
        case Fault::tooManyNodes: return "The file holds too many elements.";
        case Fault::tooManyAttributes: return "An element in the file has too many attributes.";
        case Fault::textTooLong: return "The file holds a text or name that is too long.";
        case Fault::outOfMemory: return "Not enough memory to read the file.";
    }
    return {};
}

Fault scan (const char* data, size_t size, const Limits& limits, const Events& events, size_t* rootBegin, size_t* rootEnd)
{
    if (data == nullptr)
        return Fault::malformed;
    size_t begin = 0, end = 0;
    const auto fault = Scanner (data, size, limits, events).run (begin, end);
    if (rootBegin != nullptr)
        *rootBegin = begin;
    if (rootEnd != nullptr)
        *rootEnd = end;
    return fault;
}

juce::String decode (std::string_view rawValue)
{
    if (rawValue.find ('&') == std::string_view::npos)
        return utf8::toString (rawValue.data(), rawValue.size());

    std::string out;
    out.reserve (rawValue.size());
    const auto* p = reinterpret_cast<const unsigned char*> (rawValue.data());
    for (size_t i = 0; i < rawValue.size();)
    {
        if (p[i] != '&')
        {
            out.push_back ((char) p[i++]);
            continue;
        }
        juce::juce_wchar code = 0;
        const auto length = readEntity (p + i + 1, rawValue.size() - i - 1, &code);
        if (length == 0)
            return {};
        appendUtf8 (out, code);
        i += 1 + length;
    }
    return utf8::toString (out.data(), out.size());
}

std::unique_ptr<juce::XmlElement> parse (const char* data, size_t size, const Limits& limits, Fault& fault)
{
    try
    {
        size_t begin = 0, end = 0;
        fault = scan (data, size, limits, {}, &begin, &end);
        if (fault != Fault::none)
            return nullptr;

        juce::XmlDocument document (juce::String (juce::CharPointer_UTF8 (data + begin), juce::CharPointer_UTF8 (data + end)));
        auto xml = document.getDocumentElement();
        if (xml == nullptr)
            fault = Fault::malformed;
        return xml;
    }
    catch (const std::bad_alloc&)
    {
        fault = Fault::outOfMemory;
        return nullptr;
    }
}

namespace
{
// Opens a regular file for reading without ever waiting: non-blocking, so that a FIFO
// put in place of the file cannot stall the open, and the type is checked on what was
// actually opened. -1 for anything else.
int openRegular (const juce::File& file, struct stat& info)
{
    if (file == juce::File())
        return -1;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// The offset of the first hole in [offset, end), or end when there is none or the
// file system can't tell.
juce::int64 firstHole (int fd, juce::int64 offset, juce::int64 end)
{
    const auto hole = (juce::int64) ::lseek (fd, (off_t) offset, SEEK_HOLE);
    return hole >= offset && hole < end ? hole : end;
}

// Reads up to wanted bytes from offset into bytes, stopping before the first 0 byte
// (then zero is set); returns how many bytes it kept, and adds how many it read to
// *read. The buffer grows as bytes come in, so a file that ends early, or holds a 0
// byte early, never costs its size.
size_t readUpToZero (int fd, juce::int64 offset, size_t wanted, juce::MemoryBlock& bytes, bool& zero, size_t& read)
{
    constexpr size_t firstChunk = size_t (64) << 10, largestChunk = size_t (16) << 20;
    zero = false;
    bytes.reset();
    size_t got = 0, chunk = firstChunk;
    while (got < wanted)
    {
        const auto step = juce::jmin (chunk, wanted - got);
        bytes.setSize (got + step, false);
        auto* start = static_cast<char*> (bytes.getData()) + got;
        const auto r = ::pread (fd, start, step, (off_t) (offset + (juce::int64) got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        read += (size_t) r;
        if (const auto* nul = static_cast<const char*> (std::memchr (start, 0, (size_t) r)))
        {
            got += (size_t) (nul - start);
            zero = true;
            break;
        }
        got += (size_t) r;
        chunk = juce::jmin (chunk * 2, largestChunk);
    }
    bytes.setSize (got);
    return got;
}

// Holes in a sparse file read as 0 bytes, and no text the readers accept holds a 0
// byte before its root element has ended (nothing after that is read). So a whole
// file is read only up to its first hole or 0 byte: a file of gigabytes of holes
// costs the few bytes written in it, and a range holding either is refused unread.
bool readChecked (const juce::File& file, juce::int64 offset, size_t length, size_t maxBytes, bool whole,
                  juce::MemoryBlock& bytes, Fault& fault, size_t& read)
{
    fault = Fault::unreadable;
    read = 0;
    struct stat info {};
    const int fd = openRegular (file, info);
    if (fd < 0)
        return false;

    bool ok = false;
    try
    {
        const auto size = (juce::uint64) info.st_size;
        if (whole)
            length = size;
        if ((juce::uint64) length > maxBytes)
            fault = Fault::tooLarge;
        else if ((juce::uint64) offset + length <= size)
        {
            const auto end = offset + (juce::int64) length;
            const auto hole = firstHole (fd, offset, end);
            const auto before = (size_t) (hole - offset);
            bool zero = false;
            if (whole)
            {
                // One byte more than the whole file's size, to notice one that grows meanwhile.
                const auto got = readUpToZero (fd, offset, before + (hole == end ? 1 : 0), bytes, zero, read);
                ok = zero || got == before;
            }
            else
                ok = hole == end && readUpToZero (fd, offset, length, bytes, zero, read) == length && ! zero;
        }
    }
    catch (const std::bad_alloc&)
    {
        fault = Fault::outOfMemory;
    }

    ::close (fd);
    if (ok)
        fault = Fault::none;
    else
        bytes.reset();
    return ok;
}
} // namespace

bool readFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, Fault& fault, size_t* bytesRead)
{
    size_t read = 0;
    const bool ok = readChecked (file, 0, 0, maxBytes, true, bytes, fault, read);
    if (bytesRead != nullptr)
        *bytesRead = read;
    return ok;
}

bool readFileRange (const juce::File& file, juce::int64 offset, size_t length, juce::MemoryBlock& bytes, Fault& fault)
{
    size_t read = 0;
    return offset >= 0 && readChecked (file, offset, length, length, false, bytes, fault, read);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits, Fault& fault)
{
    juce::MemoryBlock bytes;
    if (! readFile (file, limits.maxBytes, bytes, fault))
        return nullptr;
    return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), limits, fault);
}
} // namespace safexml
} // namespace ostra
