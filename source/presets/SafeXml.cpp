#include "SafeXml.h"

#include <sys/stat.h>
#include <algorithm>
#include <vector>

namespace safexml
{
namespace
{
size_t skipPast (const char* text, size_t length, size_t from, const char* terminator)
{
    const size_t tlen = std::strlen (terminator);
    for (size_t i = from; i + tlen <= length; ++i)
        if (std::memcmp (text + i, terminator, tlen) == 0)
            return i + tlen;
    return length;
}

bool startsWith (const char* text, size_t length, size_t at, const char* prefix)
{
    const size_t plen = std::strlen (prefix);
    return at + plen <= length && std::memcmp (text + at, prefix, plen) == 0;
}

// XML forbids an attribute twice on one element, but JUCE's parser keeps both; a
// value tree made from such an element then reads one and writes the other.
bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    std::vector<juce::String> names;
    names.reserve ((size_t) element.getNumAttributes());
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));
    std::sort (names.begin(), names.end());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    // The depth is bounded before parsing, so this recursion is too.
    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}
} // namespace

bool isSafeToParse (const char* text, size_t length, juce::String& error)
{
    if ((juce::int64) length > maxBytes)
    {
        error = "The file is too large.";
        return false;
    }

    int depth = 0;
    size_t i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (startsWith (text, length, i, "<!--"))
        {
            i = skipPast (text, length, i + 4, "-->");
            continue;
        }
        if (startsWith (text, length, i, "<![CDATA["))
        {
            i = skipPast (text, length, i + 9, "]]>");
            continue;
        }
        if (startsWith (text, length, i, "<!"))
        {
            error = "The file contains a document type declaration, which is not accepted.";
            return false;
        }
        if (startsWith (text, length, i, "<?"))
        {
            i = skipPast (text, length, i + 2, "?>");
            continue;
        }
        if (startsWith (text, length, i, "</"))
        {
            --depth;
            i = skipPast (text, length, i + 2, ">");
            continue;
        }

        // An opening tag: find its end, ignoring '>' inside quoted attribute values.
        char quote = 0;
        size_t j = i + 1;
        for (; j < length; ++j)
        {
            const char c = text[j];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        const bool selfClosing = j < length && j > i && text[j - 1] == '/';
        if (! selfClosing && ++depth > maxDepth)
        {
            error = "The file is nested too deeply.";
            return false;
        }
        i = j + 1;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error)
{
    try
    {
        const char* utf8 = text.toRawUTF8();
        if (! isSafeToParse (utf8, text.getNumBytesAsUTF8(), error))
            return nullptr;

        juce::XmlDocument doc (text);
        auto xml = doc.getDocumentElement();
        if (xml == nullptr)
            error = doc.getLastParseError().isNotEmpty() ? doc.getLastParseError() : juce::String ("The file is not valid XML.");
        else if (hasRepeatedAttribute (*xml))
        {
            error = "The file is not valid XML.";
            xml.reset();
        }
        return xml;
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to read the file.";
        return nullptr;
    }
}

std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, juce::String& error)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = "The file could not be read.";
        return nullptr;
    }
    if ((juce::int64) info.st_size > maxBytes)
    {
        error = "The file is too large.";
        return nullptr;
    }

    try
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
        {
            error = "The file could not be read.";
            return nullptr;
        }
        juce::MemoryBlock bytes;
        // Read no more than the cap even if the file grew after the check.
        in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
        if ((juce::int64) bytes.getSize() > maxBytes)
        {
            error = "The file is too large.";
            return nullptr;
        }
        return parse (bytes.toString(), error);
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to read the file.";
        return nullptr;
    }
}
} // namespace safexml
