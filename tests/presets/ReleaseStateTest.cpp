// States, a preset and a pack saved by the 1.0.0 release (tests/fixtures/release-state)
// must keep loading, and a loaded state must save back to the very same bytes.
#include "PresetTestFolder.h"
#include "presets/PackStore.h"
#include "processor/OstraProcessor.h"

using namespace ostra;

namespace
{
// Fixture files are looked up in the release-state folder under the directory that QUARN_FIXTURES
// names when the tests are built.
const juce::File fixtures = juce::File (QUARN_FIXTURES).getChildFile ("release-state");

// A missing fixture records a failure that names the file, but still returns the empty block, so
// later checks fail rather than crash.
juce::MemoryBlock load (const juce::String& name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (fixtures.getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

// Captures the bytes the processor would hand a host as its saved state, so they can be compared
// with the fixture byte for byte.
juce::MemoryBlock saved (OstraProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The frame count of the custom table an operator plays; 0 when it plays none.
int framesOn (OstraProcessor& p, int op)
{
    const auto table = p.getOperatorTable (op);
    // An operator counts as playing its custom table only when the table it plays is the same
    // object the patch holds for that operator; a different table, or none, gives 0.
    return table != nullptr && table == p.getPatch().customTables[op] ? table->frameCount : 0;
}
} // namespace

TEST (ReleaseStates, LoadAndSaveBackByteForByte)
{
    for (const auto* name : { "default.state", "edited-user-bank.state", "factory-program-23.state", "four-custom-tables.state" })
    {
        SCOPED_TRACE (name);
        const auto block = load (name);
        OstraProcessor p;
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_TRUE (saved (p) == block);

        // And again, into an instance that held another patch.
        OstraProcessor other;
        // Loading over factory preset 40 shows that nothing from the earlier patch leaks into the
        // saved bytes.
        other.applyFactoryPreset (40);
        other.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_TRUE (saved (other) == block);
    }
}

TEST (ReleaseStates, TheCustomTableOfEachOperatorComesBack)
{
    const auto block = load ("four-custom-tables.state");
    OstraProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());
    // Each operator's table has a different frame count, so a table restored onto the wrong
    // operator shows up.
    const int frames[] = { 1, 2, 7, 64 };
    for (int op = 0; op < 4; ++op)
    {
        ASSERT_NE (p.getPatch().customTables[op], nullptr) << op;
        EXPECT_EQ (p.getPatch().customTables[op]->frameCount, frames[op]) << op;
        EXPECT_EQ (framesOn (p, op), frames[op]) << "operator " << op << " plays its custom table";
    }
    // The table name must come back decoded as UTF-8, not as bytes read in some other encoding.
    EXPECT_EQ (p.getPatch().customTables[2]->name, juce::String (juce::CharPointer_UTF8 ("Se\xc3\xb1or 7")));
}

class ReleaseFiles : public PresetFolderTest
{
};

TEST_F (ReleaseFiles, ThePresetAndThePackLoadAsTheyWereSaved)
{
    const auto state = load ("four-custom-tables.state");
    OstraProcessor reference;
    reference.setStateInformation (state.getData(), (int) state.getSize());

    OstraProcessor p;
    // The preset file must rebuild the same patch as the state fixture, checked by the table
    // frames on each operator and by every parameter value compared exactly.
    ASSERT_TRUE (p.loadPresetFile (fixtures.getChildFile ("four-custom-tables.quarnpreset")));
    for (int op = 0; op < 4; ++op)
        EXPECT_EQ (framesOn (p, op), framesOn (reference, op)) << op;
    const auto& a = p.getParameters();
    const auto& b = reference.getParameters();
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ (a[i]->getValue(), b[i]->getValue()) << a[i]->getName (64);

    // installPack returns an empty string on success; any text it returns is an error message.
    ASSERT_EQ (p.getPatch().packs.installPack (fixtures.getChildFile ("two-presets.quarnpack"), nullptr), "");
    ASSERT_EQ (p.getPatch().packs.size(), 1);
    EXPECT_EQ (p.getPatch().packs[0].name, "Release Pack");
    ASSERT_EQ (p.getPatch().packs[0].presets.size(), 2u);
    ASSERT_TRUE (p.loadPackPreset (0, 0));
    EXPECT_EQ (p.getPresetName(), "Four Tables");
    for (int op = 0; op < 4; ++op)
        EXPECT_EQ (framesOn (p, op), framesOn (reference, op)) << op;
    ASSERT_TRUE (p.loadPackPreset (0, 1));
    EXPECT_EQ (p.getPresetName(), juce::String (juce::CharPointer_UTF8 ("Lead Bright \xc3\xa9")));
    // The second pack preset leaves operator 0 without a custom table.
    EXPECT_EQ (framesOn (p, 0), 0);
}
