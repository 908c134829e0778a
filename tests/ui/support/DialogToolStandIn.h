#pragma once

#include <string>

// Stands in for the desktop's file dialog tool (zenity), so that the headless tests
// run JUCE's file choosers the way a desktop with that tool does, without a display:
// the tool prints the path a test gave it, as the file system's bytes, or cancels.
namespace uitest
{
// Puts the stand-in first on PATH. Call it once the private home is set and before
// JUCE first asks whether a dialog tool exists (it asks once per process).
void installDialogToolStandIn();

// The next dialog prints these bytes and a line end, as the tool prints a chosen path.
void answerNextDialog (const std::string& pathBytes);

// Whether the last answer was taken (the tool has run).
bool dialogAnswerTaken();
}
