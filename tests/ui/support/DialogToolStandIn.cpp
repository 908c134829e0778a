/*
 * Fakes the zenity dialog tool with a shell script in $HOME/.dialog-tool, placed first on PATH. A
 * test writes an answer file; the script prints it once and deletes it, or exits 1 to cancel when
 * there is none. An absent file afterwards shows the answer was taken.
 */
#include "DialogToolStandIn.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace uitest
{
namespace
{
std::string folder()
{
    const char* home = std::getenv ("HOME");
    // With HOME unset, the folder falls under /tmp.
    return std::string (home != nullptr ? home : "/tmp") + "/.dialog-tool";
}

std::string answerFile() { return folder() + "/answer"; }

// Prints the answer once; without one it cancels, as the tool does when the user closes it.
const char* const script = "#!/bin/sh\n"
                           "answer=\"$HOME/.dialog-tool/answer\"\n"
                           "[ -f \"$answer\" ] || exit 1\n"
                           "cat \"$answer\"\n"
                           "rm -f \"$answer\"\n";
} // namespace

void installDialogToolStandIn()
{
    ::mkdir (folder().c_str(), 0700);
    const auto tool = folder() + "/zenity";
    if (std::FILE* f = std::fopen (tool.c_str(), "w"))
    {
        std::fputs (script, f);
        std::fclose (f);
    }
    ::chmod (tool.c_str(), 0700);
    const char* path = std::getenv ("PATH");
    const auto newPath = folder() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    setenv ("PATH", newPath.c_str(), 1);
}

void answerNextDialog (const std::string& pathBytes)
{
    // Binary mode writes the path bytes unchanged.
    if (std::FILE* f = std::fopen (answerFile().c_str(), "wb"))
    {
        const auto text = pathBytes + "\n";
        std::fwrite (text.data(), 1, text.size(), f);
        std::fclose (f);
    }
}

bool dialogAnswerTaken()
{
    // Also true when no answer was ever written.
    return ::access (answerFile().c_str(), F_OK) != 0;
}
}
