/*
 * Chooses the folder the pack chooser starts in. xdgDownloadDir parses user-dirs text, and
 * downloadFolder reads that file under home before falling back to ~/Downloads and then to home.
 */
#include "DownloadFolder.h"

namespace ostra::ui
{
namespace
{
    // The file is a few lines long; anything much larger is not one.
    constexpr juce::int64 maxUserDirsBytes = 64 * 1024;
}

// The first XDG_DOWNLOAD_DIR line decides the result; if it is malformed, an empty File comes back
// and later lines are not searched.
juce::File xdgDownloadDir (const juce::String& userDirsText, const juce::File& home)
{
    for (const auto& rawLine : juce::StringArray::fromLines (userDirsText))
    {
        const auto line = rawLine.trim();
        if (! line.startsWith ("XDG_DOWNLOAD_DIR="))
            continue;

        // The form the desktop writes: XDG_DOWNLOAD_DIR="$HOME/Downloads" or an
        // absolute path in quotes.
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
        if (value.length() < 2 || ! value.startsWithChar ('"') || ! value.endsWithChar ('"'))
            return {};
        auto path = value.substring (1, value.length() - 1);
        if (path == "$HOME")
            return home;
        // Example: "$HOME/Music/Dl" keeps the text after the first slash and becomes home's child
        // "Music/Dl".
        if (path.startsWith ("$HOME/"))
            return home.getChildFile (path.fromFirstOccurrenceOf ("/", false, false));
        if (juce::File::isAbsolutePath (path) && path.startsWithChar ('/'))
            return juce::File (path);
        return {};
    }
    return {};
}

juce::File downloadFolder (const juce::File& home)
{
    const auto userDirs = home.getChildFile (".config/user-dirs.dirs");
    // The size cap stops an unexpectedly large file from being read whole.
    if (userDirs.existsAsFile() && userDirs.getSize() <= maxUserDirsBytes)
    {
        const auto configured = xdgDownloadDir (userDirs.loadFileAsString(), home);
        // An entry naming a folder that does not exist falls through to the defaults.
        if (configured.isDirectory())
            return configured;
    }

    const auto downloads = home.getChildFile ("Downloads");
    return downloads.isDirectory() ? downloads : home;
}
}
