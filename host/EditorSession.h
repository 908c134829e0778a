#pragma once

#include <juce_core/juce_core.h>

namespace quarnhost
{
struct EditorSessionOptions
{
    int openings = 5;           // open, exercise and close the editor this many times
    double secondsOpen = 1.0;   // how long each opening stays up (the message loop runs)
    juce::File picture;         // when set, the window's picture after the first opening
    juce::File laterPicture;    // when set, a second picture of that opening half a second later
    int program = -1;           // when 0 or more, the program chosen before the window opens
};

// Loads the bundle, plays a looping phrase on an audio thread in real time, and opens
// the plug-in's editor in a desktop window the way a DAW does: each opening checks the
// editor's size, resizes it to both of its limits and past them, and closes it again.
// Prints what it saw; returns 0 when every check held. Needs an X display with a
// window manager (scripts/with-display.sh gives one).
int runEditorSession (const juce::File& bundle, const EditorSessionOptions& options);
}
