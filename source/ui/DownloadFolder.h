#pragma once

#include <juce_core/juce_core.h>

namespace ostra::ui
{
// Where the pack-install chooser starts: the desktop's download folder
// (XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs) when it is set and is a folder, else
// ~/Downloads when that exists, else the home folder.
juce::File downloadFolder (const juce::File& home);

// The folder XDG_DOWNLOAD_DIR names in the text of a user-dirs.dirs file, with $HOME
// replaced by home; an empty File when the entry is missing, relative or malformed.
juce::File xdgDownloadDir (const juce::String& userDirsText, const juce::File& home);
}
