// The module's MIDI controller mapping asked through the bare VST 3 interface, as a
// validator asks it: every channel and controller number of the table has a
// parameter, and a channel or controller number past it gets none (never a read past
// the table).
#include "RawVst3Host.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Steinberg;

TEST (MidiMapping, ControllersOfTheTableMapAndOthersAreRefused)
{
    // The library sits in <bundle>/Contents/x86_64-linux/.
    std::string bundle = QUARN_VST3_BINARY;
    for (int level = 0; level < 3; ++level)
        bundle = bundle.substr (0, bundle.find_last_of ('/'));

    rawhost::Module module;
    ASSERT_TRUE (module.open (bundle));
    auto* host = new rawhost::HostApplication();
    {
        rawhost::PluginPair plugin;
        ASSERT_TRUE (plugin.create (module, host));
        auto mapping = rawhost::Ptr<Vst::IMidiMapping>::query (plugin.controller.p);
        ASSERT_TRUE (mapping);

        std::set<Vst::ParamID> seen;
        for (int16 channel = 0; channel < 16; ++channel)
            for (int16 number = 0; number < Vst::kCountCtrlNumber; ++number)
            {
                Vst::ParamID id = Vst::kNoParamId;
                ASSERT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), kResultTrue);
                seen.insert (id);
            }
        EXPECT_EQ (seen.size(), 16u * Vst::kCountCtrlNumber) << "one parameter for each channel and controller";

        const struct
        {
            int16 channel, number;
        } outside[] = { { 0, Vst::kCountCtrlNumber }, { 15, Vst::kCountCtrlNumber + 1 }, { 0, 0x7fff },
                        { 0, -1 }, { 16, 0 }, { -1, 7 }, { 0x7fff, 0 } };
        for (const auto& c : outside)
        {
            Vst::ParamID id = 12345;
            EXPECT_NE (mapping->getMidiControllerAssignment (0, c.channel, c.number, id), kResultTrue)
                << "channel " << c.channel << " controller " << c.number;
            EXPECT_EQ (id, 12345u);
        }
        plugin.destroy();
    }
    host->release();
    module.close();
}
