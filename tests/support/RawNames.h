#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <sys/stat.h>

// File names as a file system keeps them: bytes, which need not be text. An unpacked
// archive from an older system or a hostile download can hold any of these; the ones
// that are not well-formed UTF-8 once overran JUCE's string buffers when listed.
// Paths here are plain byte strings, never juce::String, so they reach the disk as
// they are.
namespace rawnames
{
struct Name
{
    const char* what;
    std::string bytes;
    bool text; // well-formed UTF-8
};

inline std::vector<Name> names()
{
    std::string overlongLessThan;
    for (int i = 0; i < 40; ++i)
        overlongLessThan += "\xc0\xbc";
    return {
        { "plain", "Plain", true },
        { "two-byte letters", "Caf\xc3\xa9 Saw", true },
        { "a four-byte character", "\xf0\x9f\x8e\xb9 Keys", true },
        { "overlong '<' forms, repeated", overlongLessThan, false },
        { "an overlong NUL", "a\xc0\x80z", false },
        { "a four-byte overlong '<'", "\xf0\x80\x80\xbc", false },
        { "a lone continuation byte", "\x80x", false },
        { "a Latin-1 letter (a cut-off sequence)", "Caf\xe9 Lead", false },
        { "a cut-off sequence at the end", "Lead \xe2\x82", false },
        { "a UTF-16 surrogate", "\xed\xa0\x80 Pad", false },
        { "a character past U+10FFFF", "\xf4\x90\x80\x80 Bass", false },
        { "a byte that never starts a sequence", "\xff\xfe Arp", false },
    };
}

inline std::string join (const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

inline bool writeFile (const std::string& path, const std::string& contents)
{
    std::FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite (contents.data(), 1, contents.size(), f) == contents.size();
    return std::fclose (f) == 0 && written;
}

inline bool makeFolder (const std::string& path)
{
    return ::mkdir (path.c_str(), 0700) == 0;
}

// Removes a folder and all in it, whatever the names: JUCE's own deletion skips
// entries whose names are not text.
inline void removeAll (const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all (path, ignored);
}
} // namespace rawnames
