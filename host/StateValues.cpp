// Hands a saved state to a fresh instance the way a DAW reloads one (the component's
// setState, then the controller's setComponentState) and prints what the controller
// then holds: one line per parameter, "<title>\t<normalized value>".
//
//   quarn-state-values <bundle.vst3> <state-file>
#include "RawVst3Host.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace Steinberg;
using namespace rawhost;

namespace
{
// Encodes each 16-bit unit on its own as one to three UTF-8 bytes; e.g. 0xE9 becomes 0xC3 0xA9.
std::string utf8 (const Vst::String128 text)
{
    std::string out;
    // Stops after 128 units even without a terminator, the size of String128.
    for (int i = 0; i < 128 && text[i] != 0; ++i)
    {
        const auto c = (unsigned) text[i];
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
            out += { (char) (0xC0 | (c >> 6)), (char) (0x80 | (c & 0x3F)) };
        else
            out += { (char) (0xE0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3F)), (char) (0x80 | (c & 0x3F)) };
    }
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 means a usage error, 1 a failure to read, load, create or restore, and 0 that
    // values were printed.
    if (argc != 3)
        return std::fprintf (stderr, "usage: %s <bundle.vst3> <state-file>\n", argv[0]), 2;

    std::ifstream file (argv[2], std::ios::binary);
    if (! file)
        return std::fprintf (stderr, "cannot read %s\n", argv[2]), 1;
    auto* state = new MemoryStream();
    // The whole file, as raw bytes, becomes the stream the plug-in reads its state from.
    state->bytes.assign (std::istreambuf_iterator<char> (file), {});

    Module module;
    if (! module.open (argv[1]))
        return 1;
    auto* host = new HostApplication();
    int status = 1;
    {
        PluginPair plugin;
        // restore is tried only when create succeeds, and values print only if both do.
        if (plugin.create (module, host) && plugin.restore (*state))
        {
            for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                // Parameters whose info can't be read are skipped silently, so there may be fewer
                // lines than the count.
                if (plugin.controller->getParameterInfo (i, info) == kResultOk)
                    std::printf ("%s\t%.6f\n", utf8 (info.title).c_str(), plugin.controller->getParamNormalized (info.id));
            }
            status = 0;
        }
        else
        {
            std::fprintf (stderr, "the state was not taken\n");
        }
        // The plug-in is destroyed before the stream and host are released and the module is
        // closed.
        plugin.destroy();
    }
    state->release();
    host->release();
    module.close();
    return status;
}
