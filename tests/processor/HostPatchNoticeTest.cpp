// Loads the processor makes by itself (a program the host chose, a preset the user
// picked) reach the host as one notice, sent on the loading thread as the load ends,
// and never as a stream of edits the host would record.
#include "../presets/PresetTestFolder.h"
#include "processor/OstraProcessor.h"

#include <functional>

using namespace ostra;

namespace
{
const juce::File fixtures = juce::File (QUARN_FIXTURES).getChildFile ("release-state");

// Counts what the VST 3 client would pass on to the host.
struct HostSide : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++values;
        if (! HostPatchNotice::isLoading())
            ++edits;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
        {
            ++notices;
            valuesAtNotice = values;
            loadingAtNotice = HostPatchNotice::isLoading();
        }
    }

    int values = 0, edits = 0, gestures = 0, notices = 0, valuesAtNotice = -1;
    bool loadingAtNotice = false;
};

void runMessageLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

class HostPatchNoticeTest : public PresetFolderTest
{
};
} // namespace

TEST_F (HostPatchNoticeTest, EachLoadSendsOneNoticeAfterwardsAndNoEdits)
{
    OstraProcessor p;
    ASSERT_EQ (p.getPatch().packs.installPack (fixtures.getChildFile ("two-presets.quarnpack"), nullptr), "");
    ASSERT_EQ (p.getPatch().packs.size(), 1);
    const auto userPreset = fixtures.getChildFile ("four-custom-tables.quarnpreset");

    const struct
    {
        const char* what;
        std::function<void()> load;
    } loads[] = {
        { "program chosen by the host", [&] { p.setCurrentProgram (17); } },
        { "factory preset", [&] { p.applyFactoryPreset (44); } },
        { "user preset", [&] { EXPECT_TRUE (p.loadPresetFile (userPreset)); } },
        { "pack preset", [&] { EXPECT_TRUE (p.loadPackPreset (0, 1)); } },
    };

    runMessageLoop();
    for (const auto& c : loads)
    {
        SCOPED_TRACE (c.what);
        HostSide host;
        p.addListener (&host);
        c.load();
        EXPECT_GT (host.values, 0) << "the load changes parameters";
        EXPECT_EQ (host.edits, 0) << "no value of the load passes for an edit";
        EXPECT_EQ (host.gestures, 0);
        EXPECT_EQ (host.notices, 1) << "one notice, as the load ends";
        EXPECT_EQ (host.valuesAtNotice, host.values) << "the notice follows every value of the load";
        EXPECT_FALSE (host.loadingAtNotice);

        runMessageLoop();
        EXPECT_EQ (host.notices, 1);

        // A value set outside a load is an edit again, and sends no notice.
        p.setParameterPlain ("flt_cutoff", 1234.0f);
        runMessageLoop();
        EXPECT_EQ (host.edits, 1);
        EXPECT_EQ (host.notices, 1);
        p.removeListener (&host);
    }
}

TEST_F (HostPatchNoticeTest, ANewInstanceAndALoadThatChangesNothingSendNoNotice)
{
    OstraProcessor p;
    HostSide host;
    p.addListener (&host);
    runMessageLoop();
    EXPECT_EQ (host.notices, 0) << "the Init program applied while the instance is built";

    p.setCurrentProgram (p.getNumPrograms());
    EXPECT_FALSE (p.loadPresetFile (fixtures.getChildFile ("no such preset.quarnpreset")));
    EXPECT_FALSE (p.loadPackPreset (3, 0));
    runMessageLoop();
    EXPECT_EQ (host.values, 0);
    EXPECT_EQ (host.notices, 0);
    p.removeListener (&host);
}
