/*
 * Checks the bounded XML reader and its strict UTF-8 check against both ordinary and hostile
 * input. Each case either parses or yields exactly one Fault. For accepted text, the scanner's
 * element-start events are compared with the JUCE tree that parse returns, and decoded attribute
 * values are compared with what JUCE reads, so the scanner and JUCE must read the text alike. The
 * file tests put FIFOs, device and /proc links, sparse files and zero bytes on disk, and check
 * that parseFile, readFile and readFileRange refuse them or cut them short. They rely on POSIX
 * calls and on /dev and /proc.
 */
#include "presets/SafeXml.h"
#include "presets/StrictUtf8.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostra;

namespace
{
using safexml::Fault;

// Reserving first avoids repeated regrowth when s is repeated 100000 times.
std::string repeat (const std::string& s, int n)
{
    std::string out;
    out.reserve (s.size() * (size_t) n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// n attributes of distinct names.
std::string attributes (int n)
{
    // Distinct names a0, a1 and so on keep the duplicate-attribute rule out of the way, so only
    // the count limit can refuse them.
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " a" + std::to_string (i) + "=\"\"";
    return out;
}

std::string nested (int depth)
{
    // Builds depth elements, all opened and then all closed; nested (2) gives "<a><a></a></a>",
    // which is depth 2.
    return repeat ("<a>", depth) + repeat ("</a>", depth);
}

Fault faultOf (const std::string& text, const safexml::Limits& limits = safexml::documentLimits)
{
    // Along with returning the fault, this checks that parse returns null exactly when it reports
    // a fault, so the two can never disagree.
    Fault fault = Fault::none;
    const auto xml = safexml::parse (text.data(), text.size(), limits, fault);
    EXPECT_EQ (xml == nullptr, fault != Fault::none) << text.substr (0, 60);
    return fault;
}

int elementsIn (const juce::XmlElement& root)
{
    // Walks the tree with an explicit stack rather than recursion. Text nodes are skipped because
    // the scanner reports only element starts.
    int count = 0;
    std::vector<const juce::XmlElement*> stack { &root };
    while (! stack.empty())
    {
        const auto* e = stack.back();
        stack.pop_back();
        if (e->isTextElement())
            continue;
        ++count;
        for (auto* child : e->getChildIterator())
            stack.push_back (child);
    }
    return count;
}
} // namespace

TEST (OutsideXml, RefusesEachHostileFormAndTakesWhatTheInstrumentWrites)
{
    // Limits small enough to reach in a test.
    constexpr safexml::Limits small { 4096, 4, 8, 3, 16, 8 };
    // Each case holds a label for failures, the input, the expected fault, and the limits to use,
    // which are the document limits unless a case names others.
    struct Case
    {
        const char* what;
        std::string text;
        Fault fault;
        const safexml::Limits* limits = &safexml::documentLimits;
    };
    // The bound cases show that nodes count text as well as elements. For example, r, six a
    // elements and the text t make 8 and pass, while one more a makes 9 and fails. The 9-character
    // name abcdefghi is one past its bound, and a character reference may hold 12 digits but not
    // 13.
    const Case cases[] = {
        { "a state as the instrument writes it",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OSTRA><PARAM id=\"x\" value=\"0.5\"/><EXTRA preset=\"caf&#233; &amp; &lt;b&gt; "
          "\xe2\x98\x83 \xf0\x9d\x84\x9e &#10;&#x1F600;\"/></OSTRA>",
          Fault::none },
        { "a preset file as JUCE writes it", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OSTRA>\r\n  <PARAM id=\"x\"\r\n   value=\"1\"/>\r\n</OSTRA>\r\n", Fault::none },
        { "comments, instructions, CDATA and text", "<!--c--><?p?><r><!-- <x> --><![CDATA[<y>]]>t&AMP;x<?p?><b/>y<!--z-->w</r>", Fault::none },
        { "a quoted '>' and single quotes", "<r a='x>y' b=\"'\"/>", Fault::none },
        { "anything after the root is not read", "<r/>\xff\xfe<<<", Fault::none },
        // Overlong, surrogate, out of range, stray and cut sequences; NUL.
        { "overlong '<' (two bytes)", "<r a=\"\xc0\xbc\"/>", Fault::notText },
        { "overlong '<' (three bytes)", "<r a=\"\xe0\x80\xbc\"/>", Fault::notText },
        { "overlong (four bytes)", "<r a=\"\xf0\x80\x80\xbc\"/>", Fault::notText },
        { "surrogate", "<r a=\"\xed\xa0\x80\"/>", Fault::notText },
        { "beyond U+10FFFF", "<r a=\"\xf4\x90\x80\x80\"/>", Fault::notText },
        { "five-byte lead", "<r>\xf8\x88\x80\x80\x80</r>", Fault::notText },
        { "stray continuation", "<r>\x80</r>", Fault::notText },
        { "sequence cut by the end", "<r>\xe2\x82", Fault::notText },
        { "NUL inside", std::string ("<r a=\"x\0y\"/>", 12), Fault::notText },
        { "overlong forms hiding a DOCTYPE", "\xc0\xbc\xc0\xa1" "DOCTYPE r><r/>", Fault::malformed },
        // Markup JUCE reads otherwise than XML does.
        { "doctype", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", Fault::declaration },
        { "an entity hiding nesting behind a comment", "<r>&x<!--;" + repeat ("<a>", 1000) + "--></r>", Fault::malformed },
        { "an entity running across a quote", "<r a=\"&\"><!--;\">x</r>", Fault::malformed },
        { "an entity made of markup", "<r>&<a><a>;</r>", Fault::malformed },
        { "hex reference cut by the end", "<r>&#x", Fault::malformed },
        { "reference to no character", "<r a=\"&#0;\"/>", Fault::malformed },
        { "reference beyond U+10FFFF", "<r a=\"&#1114112;\"/>", Fault::malformed },
        { "reference to a surrogate", "<r a=\"&#xD800;\"/>", Fault::malformed },
        { "reference with 13 digits", "<r a=\"&#0000000000065;\"/>", Fault::malformed },
        { "reference with 12 digits", "<r a=\"&#000000000065;\"/>", Fault::none },
        { "an instruction then text (JUCE loops for ever)", "<r><?p?>text</r>", Fault::malformed },
        { "an instruction then text after space", "<r> <?p?> text</r>", Fault::malformed },
        { "closing tag of another name", "<r><a></b></r>", Fault::malformed },
        { "an attribute twice", "<r a=\"1\" a=\"2\"/>", Fault::malformed },
        { "an unquoted value", "<r a=1/>", Fault::malformed },
        { "'<' in a value", "<r a=\"<\"/>", Fault::malformed },
        { "space after '<'", "< r/>", Fault::malformed },
        { "text before the root", "x<r/>", Fault::malformed },
        { "unterminated comment", "<r><!-- x</r>", Fault::malformed },
        { "unclosed root", "<r><a/>", Fault::malformed },
        { "empty", "", Fault::malformed },
        // The bounds, at and one past each.
        { "depth at the bound", nested (4), Fault::none, &small },
        { "depth past the bound", nested (5), Fault::tooDeep, &small },
        { "very deep", nested (100000), Fault::tooDeep },
        { "nodes at the bound", "<r>" + repeat ("<a/>", 6) + "t</r>", Fault::none, &small },
        { "nodes past the bound", "<r>" + repeat ("<a/>", 7) + "t</r>", Fault::tooManyNodes, &small },
        { "attributes at the bound", "<r a=\"\" b=\"\" c=\"\"/>", Fault::none, &small },
        { "attributes past the bound", "<r a=\"\" b=\"\" c=\"\" d=\"\"/>", Fault::tooManyAttributes, &small },
        { "100,000 attributes", "<r" + attributes (100000) + "/>", Fault::tooManyAttributes },
        { "value at the bound", "<r a=\"" + std::string (16, 'v') + "\"/>", Fault::none, &small },
        { "value past the bound", "<r a=\"" + std::string (17, 'v') + "\"/>", Fault::textTooLong, &small },
        { "text past the bound", "<r>" + std::string (17, 't') + "</r>", Fault::textTooLong, &small },
        { "name past the bound", "<abcdefghi/>", Fault::textTooLong, &small },
        { "size past the bound", "<r>" + std::string (5000, ' ') + "</r>", Fault::tooLarge, &small },
    };

    for (const auto& c : cases)
    {
        // Casting to int makes a mismatch print as a number.
        EXPECT_EQ ((int) faultOf (c.text, *c.limits), (int) c.fault) << c.what;

        // Where the input is taken, JUCE's tree holds exactly the elements the
        // scanner counted: the two read the text alike.
        if (c.fault == Fault::none)
        {
            // started counts the element-start events that scan reports for the same text and
            // limits. The scan must succeed as well, since parse accepted the text.
            int started = 0;
            safexml::Events events;
            events.start = [&] (const safexml::Element&) { ++started; };
            ASSERT_EQ ((int) safexml::scan (c.text.data(), c.text.size(), *c.limits, events), (int) Fault::none);
            Fault fault;
            const auto xml = safexml::parse (c.text.data(), c.text.size(), *c.limits, fault);
            ASSERT_NE (xml, nullptr) << c.what;
            // For "<r a='x>y' b=\"'\"/>", one start event must match one element, so the quoted
            // '>' must not end the tag for either reader.
            EXPECT_EQ (elementsIn (*xml), started) << c.what;
        }
    }
}

TEST (OutsideXml, AttributeValuesDecodeAsJuceReadsThem)
{
    // The values cover standard and oddly cased named entities, decimal and hex references written
    // with either x, multibyte UTF-8, references to control characters, a raw CR LF, and
    // references padded with leading zeros.
    const char* values[] = { "plain", "", "&amp;&lt;&gt;&quot;&apos;", "&AMP;&Lt;", "&#65;&#x42;&#X43;&#x1f600;&#233;",
                             "caf\xc3\xa9 \xe2\x98\x83 \xf0\x9d\x84\x9e", "line&#10;break&#13;&#9;tab", "a\r\nb",
                             "&#000000000065;&#x0000004A;" };
    for (const char* value : values)
    {
        const std::string text = std::string ("<r v=\"") + value + "\"/>";
        std::string_view raw;
        safexml::Events events;
        // raw is a view into text, which stays alive for this iteration, and it is decoded only
        // after the scan.
        events.start = [&] (const safexml::Element& e) { raw = e.attributes[0].rawValue; };
        ASSERT_EQ ((int) safexml::scan (text.data(), text.size(), safexml::documentLimits, events), (int) Fault::none) << value;

        Fault fault;
        const auto xml = safexml::parse (text.data(), text.size(), safexml::documentLimits, fault);
        ASSERT_NE (xml, nullptr) << value;
        // decode must produce the same string that JUCE's parser stores for the attribute.
        EXPECT_EQ (safexml::decode (raw), xml->getStringAttribute ("v")) << value;
    }
}

TEST (OutsideXml, OnlyWellFormedUtf8BecomesText)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain", true },           { "\xc2\x80", true },          { "\xdf\xbf", true },
        { "\xe0\xa0\x80", true },    { "\xef\xbf\xbf", true },      { "\xf0\x90\x80\x80", true },
        { "\xf4\x8f\xbf\xbf", true }, { "\xc1\xbf", false },         { "\xe0\x9f\xbf", false },
        { "\xed\xbf\xbf", false },   { "\xf0\x8f\xbf\xbf", false }, { "\xf4\x90\x80\x80", false },
        { "\xf5\x80\x80\x80", false }, { "\xc2", false },           { "\xe2\x82", false },
        { "\xc2\x41", false },       { std::string ("a\0b", 3), false },
    };
    for (const auto& c : cases)
    {
        // Failures print the bytes in hex, since they may not be printable.
        EXPECT_EQ (utf8::isValid (c.bytes.data(), c.bytes.size()), c.valid) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
        // An empty result from toString stands both for refused input and for empty input, so it
        // must be empty exactly in those two cases.
        EXPECT_EQ (utf8::toString (c.bytes.data(), c.bytes.size()).isEmpty(), ! c.valid || c.bytes.empty());
    }
}

TEST (OutsideXml, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutReading)
{
    juce::TemporaryFile temp;
    // A random hex suffix gives a fresh folder beside the temporary file, so separate runs do not
    // collide.
    const auto dir = temp.getFile().getSiblingFile ("safexml-" + juce::String::toHexString (juce::Random().nextInt64()));
    ASSERT_TRUE (dir.createDirectory());

    Fault fault;
    const auto good = dir.getChildFile ("good.xml");
    good.replaceWithText ("<OSTRA/>");
    EXPECT_NE (safexml::parseFile (good, safexml::documentLimits, fault), nullptr);

    // A FIFO would block a plain open until a writer appears; a device never ends.
    const auto fifo = dir.getChildFile ("pipe.xml");
    // mkfifo makes a named pipe readable and writable only by its owner, and returns 0 on success.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = dir.getChildFile ("zero.xml");
    // The true argument lets createSymbolicLink replace an existing link, so zero.xml points at
    // /dev/zero.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    // Files under /proc say they are empty and then produce text.
    const auto proc = dir.getChildFile ("proc.xml");
    ASSERT_TRUE (juce::File ("/proc/self/status").createSymbolicLink (proc, true));

    // A FIFO, a device, a /proc file, a directory and a missing file must each give null with a
    // fault set. The test returning at all shows that none of them blocked the read.
    for (const auto& f : { fifo, zero, proc, dir, dir.getChildFile ("missing.xml") })
    {
        fault = Fault::none;
        EXPECT_EQ (safexml::parseFile (f, safexml::documentLimits, fault), nullptr) << f.getFileName();
        EXPECT_NE ((int) fault, (int) Fault::none) << f.getFileName();
    }

    // A sparse file larger than the cap is refused by its size alone.
    const auto huge = dir.getChildFile ("huge.xml");
    huge.replaceWithText ("<a>");
    // truncate grows the file past maxBytes by adding a hole, so the file uses almost no disk
    // space and only its size can cause the refusal.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) safexml::documentLimits.maxBytes + 10), 0);
    EXPECT_EQ (safexml::parseFile (huge, safexml::documentLimits, fault), nullptr);
    EXPECT_EQ (safexml::describe (fault), "The file is too large.");

    // A range of a file, as a pack's preset is read.
    juce::MemoryBlock bytes;
    good.replaceWithText ("xx<OSTRA/>yy");
    // Offset 2 and length 8 pick out exactly "<OSTRA/>" from "xx<OSTRA/>yy". Offset 8 with length
    // 8 would reach byte 16 of a 12-byte file, so that read fails.
    ASSERT_TRUE (safexml::readFileRange (good, 2, 8, bytes, fault));
    EXPECT_EQ (bytes.toString(), "<OSTRA/>");
    EXPECT_FALSE (safexml::readFileRange (good, 8, 8, bytes, fault)) << "past the end";

    dir.deleteRecursively();
}

TEST (OutsideXml, FilesAreReadOnlyUpToTheirFirstHoleOrZeroByte)
{
    juce::TemporaryFile temp;
    const auto dir = temp.getFile().getSiblingFile ("safexml-" + juce::String::toHexString (juce::Random().nextInt64()));
    ASSERT_TRUE (dir.createDirectory());

    // Each file: bytes written at offsets, then its size (what lies between is a hole,
    // which reads as 0 bytes); what readFile keeps, and whether it parses.
    struct Piece
    {
        // at is the file offset handed to pwrite.
        off_t at;
        std::string bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<Piece> pieces;
        off_t size;
        std::string kept;
        bool parses;
    };
    // Sizing the sparse cases to cap puts them exactly at the size limit, so only the hole can cut
    // them.
    const off_t cap = (off_t) safexml::documentLimits.maxBytes;
    // readFile keeps only the bytes before the first zero byte or hole. A document behind a
    // leading 1 MiB hole therefore keeps nothing, and an opening tag cut short stays unclosed and
    // does not parse.
    const Case cases[] = {
        { "a document, then a 0 byte and more", { { 0, std::string ("<OSTRA/>\0junk", 13) } }, 13, "<OSTRA/>", true },
        { "a document cut by a 0 byte", { { 0, std::string ("<OSTRA>\0</OSTRA>", 16) } }, 16, "<OSTRA>", false },
        { "a document, then a hole to the cap", { { 0, "<OSTRA/>" } }, cap, "<OSTRA/>", true },
        { "an opening, then a hole to the cap", { { 0, "<OSTRA>" } }, cap, "<OSTRA>", false },
        { "a hole, then a document", { { 1 << 20, "<OSTRA/>" } }, (1 << 20) + 8, "", false },
        { "no hole and no 0 byte", { { 0, "<OSTRA/>" } }, 8, "<OSTRA/>", true },
    };
    for (const auto& c : cases)
    {
        const auto file = dir.getChildFile ("case.xml");
        // Deleting first, together with O_TRUNC, gives each case a fresh file containing only its
        // own pieces.
        file.deleteFile();
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE (fd, 0);
        for (const auto& piece : c.pieces)
            ASSERT_EQ (::pwrite (fd, piece.bytes.data(), piece.bytes.size(), piece.at), (ssize_t) piece.bytes.size());
        // ftruncate sets the final size, leaving a hole at the end wherever the size runs past the
        // last piece.
        ASSERT_EQ (::ftruncate (fd, c.size), 0);
        ::close (fd);

        juce::MemoryBlock bytes;
        Fault fault;
        // readFile succeeds even when it cuts the content short; the cases differ only in the
        // bytes kept and in whether those bytes parse.
        ASSERT_TRUE (safexml::readFile (file, safexml::documentLimits.maxBytes, bytes, fault)) << c.what;
        EXPECT_EQ (bytes.toString().toStdString(), c.kept) << c.what;
        EXPECT_EQ (safexml::parseFile (file, safexml::documentLimits, fault) != nullptr, c.parses) << c.what;
    }

    // A range holding a hole or a 0 byte is no preset's document.
    const auto file = dir.getChildFile ("case.xml");
    // Both texts are padded with a hole to 1 MiB. Bytes 0 to 7 hold the clean document either way,
    // but a 17-byte range covers a zero byte, from the embedded NUL or from the hole, so that
    // range is refused.
    for (const auto& text : { std::string ("<OSTRA/>\0<OSTRA/>", 17), std::string ("<OSTRA/>") })
    {
        file.replaceWithData (text.data(), text.size());
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 1 << 20), 0);
        juce::MemoryBlock bytes;
        Fault fault;
        EXPECT_TRUE (safexml::readFileRange (file, 0, 8, bytes, fault));
        EXPECT_FALSE (safexml::readFileRange (file, 0, 17, bytes, fault)) << text.size();
    }
    // Removes the folder of test files.
    dir.deleteRecursively();
}
