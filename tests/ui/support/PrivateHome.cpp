#include "PrivateHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace uitest
{
PrivateHome::PrivateHome()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/quarn-ui-home-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("cannot make a private home folder");
        std::abort();
    }
    folder = pattern;
    setenv ("HOME", folder.c_str(), 1);
    // JUCE reads the XDG folders from ~/.config/user-dirs.dirs only, which the private
    // home lacks; these variables would steer other libraries elsewhere.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}

PrivateHome::~PrivateHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
}
