/*
 * Tests the patch-editing calls on OstraProcessor: loading FM algorithms into the link and output
 * parameters, writing mod slots, naming macros and presets, and replacing or importing
 * per-operator custom wavetables. Each test builds a fresh processor and reads results back as
 * plain values through the parameter state, not as normalised ones. The anonymous-namespace
 * helpers build the inputs. They make link parameter IDs, blank one-frame tables, and a WAV file
 * inside a temporary folder that is deleted when the test ends.
 */
#include "processor/OstraProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;

namespace
{
// Reads the plain value from the raw atomic the parameter state keeps for the id. The id must name
// an existing parameter, because the returned pointer is dereferenced unchecked.
float plain (const OstraProcessor& p, const juce::String& id)
{
    return p.getParameterState().getRawParameterValue (id)->load();
}

// Joins two operator letters into an FM amount ID: ('D', 'C') gives "fm_DC". The same letter
// twice, as in "fm_DD", is also a valid ID.
juce::String linkId (char from, char to) { return juce::String ("fm_") + from + to; }

// The table's samples are all zeros, sized numLevels * frameStride for a single frame. The tests
// here use it only to compare pointers and names.
std::shared_ptr<ostra::Wavetable> handMadeTable (const juce::String& name)
{
    auto t = std::make_shared<ostra::Wavetable>();
    t->name = name;
    t->frameCount = 1;
    t->data.assign ((size_t) ostra::Wavetable::numLevels * ostra::Wavetable::frameStride, 0.0f);
    return t;
}

// A one-cycle sine with a quieter second frame, as a user might export from an editor.
juce::File writeTableWav (const juce::File& folder)
{
    const auto file = folder.getChildFile ("saw-like.wav");
    // 4096 samples at a period of 2048 give two identical cycles, since i % 2048 restarts the
    // phase at sample 2048.
    juce::AudioBuffer<float> audio (1, 4096);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.8f * std::sin (juce::MathConstants<float>::twoPi * (float) (i % 2048) / 2048.0f));

    juce::WavAudioFormat wav;
    // The writer takes ownership of the FileOutputStream. The file is flushed and closed when the
    // unique_ptr destroys the writer on return, before the caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// createTempFile only yields a unique path. The constructor turns it into a directory, and the
// destructor deletes it with everything written inside.
struct TempFolder
{
    juce::File folder = juce::File::createTempFile ("patch-editing");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
} // namespace

// Each case starts from a processor that already had algorithms 0 and 8 applied. It then checks
// all sixteen fm_ links, the four outputs and "on" switches, and that an unrelated parameter
// survives. Out-of-range indices are clamped: 20 loads the last (ring) algorithm and -3 the first
// (stack).
TEST (FmAlgorithms, LoadTheirLinksAndOutputsAndClampTheIndex)
{
    struct Case
    {
        int index;
        std::vector<std::pair<const char*, float>> links; // every other FM amount must be 0
        float outs[4];
    };
    // Index 4 expects A, B and C out at 0.7, each with a link from D. Index 6 has no links and all
    // four operators out at 0.7.
    const Case cases[] = {
        { 20, { { "AB", 0.3f }, { "BC", 0.3f }, { "CD", 0.3f }, { "DA", 0.3f } }, { 1, 0, 0, 0 } }, // ring
        { -3, { { "DC", 0.3f }, { "CB", 0.3f }, { "BA", 0.3f } }, { 1, 0, 0, 0 } },                 // stack
        { 7, { { "DD", 0.25f }, { "DC", 0.3f }, { "CB", 0.3f }, { "BA", 0.3f } }, { 1, 0, 0, 0 } }, // feedback stack
        { 6, {}, { 0.7f, 0.7f, 0.7f, 0.7f } },                                                     // additive
        { 4, { { "DA", 0.3f }, { "DB", 0.3f }, { "DC", 0.3f } }, { 0.7f, 0.7f, 0.7f, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        OstraProcessor p;
        p.applyFmAlgorithm (0);
        p.applyFmAlgorithm (8); // leave links behind that the next load must clear
        p.setParameterPlain ("flt_cutoff", 1234.0f);
        p.applyFmAlgorithm (c.index);

        for (char from = 'A'; from <= 'D'; ++from)
            for (char to = 'A'; to <= 'D'; ++to)
            {
                float expected = 0.0f;
                // A link absent from the case's list is expected at zero, so any amount left over
                // from algorithm 8 fails the check.
                for (const auto& [id, amount] : c.links)
                    if (linkId (from, to) == juce::String ("fm_") + id)
                        expected = amount;
                EXPECT_NEAR (plain (p, linkId (from, to)), expected, 1e-5f) << linkId (from, to);
            }

        for (int op = 0; op < 4; ++op)
        {
            EXPECT_NEAR (plain (p, operatorOutParamId (op)), c.outs[op], 1e-6f);
            // Every case expects all four operators switched on, even those whose output is 0.
            EXPECT_EQ (plain (p, operatorParamId (op, "on")), 1.0f);
        }
        EXPECT_NEAR (plain (p, "flt_cutoff"), 1234.0f, 0.01f); // the rest of the patch stays
    }
}

TEST (FmAlgorithms, NamesAreTheMenuTextsInOrder)
{
    const auto& names = fmAlgorithmNames();
    ASSERT_EQ (names.size(), 9);
    EXPECT_EQ (names[0], "1  Stack  D>C>B>A");
    EXPECT_EQ (names[5], "6  Pair + two  B>A  C  D");
    EXPECT_EQ (names[6], "7  Additive");
    EXPECT_EQ (names[7], "8  Feedback stack");
    EXPECT_EQ (names[8], "9  Ring  A>B>C>D>A");
    // Equal sizes let a menu index select the algorithm table entry at the same position.
    EXPECT_EQ ((int) fmAlgorithmTable().size(), names.size());
}

// Slots run 0 to 15, and slot 3 appears as parameter "mod4_src", so parameter names count from 1.
// Amounts are clamped to at most 1: 3.0 reads back as 1.0.
TEST (ModSlots, WriteAndReadBackAndIgnoreSlotsOutOfRange)
{
    OstraProcessor p;
    p.setModSlot (3, ModSource::lfo2, ModDest::filterCutoff, -0.5f);
    EXPECT_EQ (p.getModSource (3), ModSource::lfo2);
    EXPECT_EQ (p.getModDestination (3), ModDest::filterCutoff);
    EXPECT_NEAR (p.getModAmount (3), -0.5f, 1e-6f);
    EXPECT_EQ (plain (p, "mod4_src"), (float) ModSource::lfo2);

    p.setModSlot (15, ModSource::macro4, 91, 3.0f); // amounts beyond the range are clamped
    EXPECT_EQ (p.getModDestination (15), 91);
    EXPECT_FLOAT_EQ (p.getModAmount (15), 1.0f);

    p.setModSlot (3, 0, 0, 0.0f);
    EXPECT_EQ (p.getModSource (3), 0);
    EXPECT_EQ (p.getModDestination (3), 0);
    EXPECT_EQ (p.getModAmount (3), 0.0f);

    // Writes to out-of-range slots are ignored, and reads of them return zeros instead of touching
    // any slot.
    for (int slot : { -1, 16, 1000 })
    {
        p.setModSlot (slot, ModSource::env2, 1, 1.0f);
        EXPECT_EQ (p.getModSource (slot), 0);
        EXPECT_EQ (p.getModDestination (slot), 0);
        EXPECT_EQ (p.getModAmount (slot), 0.0f);
    }
    // Slot 0 stays empty, so none of the refused writes spilled into a neighbouring slot.
    EXPECT_EQ (p.getModSource (0), 0);
}

// setMacroName keeps the first 14 characters, so "A twenty char name!!" becomes "A twenty char ".
// Indices 4 and -1 are dropped without growing macroNames past four.
TEST (PatchNames, MacroNamesAreCutTo14CharactersAndOnlyFourExist)
{
    OstraProcessor p;
    p.setMacroName (2, "A twenty char name!!");
    EXPECT_EQ (p.getMacroName (2), "A twenty char ");
    p.setMacroName (4, "fifth");
    p.setMacroName (-1, "none");
    EXPECT_EQ (p.getPatch().macroNames.size(), 4);
    EXPECT_EQ (p.getMacroName (0), "");

    p.setPresetName ("My Lead");
    EXPECT_EQ (p.getPresetName(), "My Lead");
}

// setCustomTable moves a replaced table into retiredTables instead of freeing it. A shared_ptr
// copy held elsewhere, standing in for the audio thread, therefore stays valid. The next
// setCustomTable call empties retiredTables, and once the copy is gone the table is freed there.
// Only slots 0 to 3 are accepted.
TEST (CustomTables, AReplacedTableLivesWhileSomeoneHoldsItAndGoesOnTheNextCall)
{
    OstraProcessor p;
    p.setCustomTable (1, handMadeTable ("first"));
    std::weak_ptr<ostra::Wavetable> first = p.getPatch().customTables[1];

    // The audio thread's settings still hold the old table when it is replaced.
    auto heldByVoice = p.getPatch().customTables[1];
    p.setCustomTable (1, handMadeTable ("second"));
    EXPECT_EQ (p.getPatch().customTables[1]->name, "second");
    ASSERT_EQ (p.getPatch().retiredTables.size(), 1u);

    heldByVoice.reset(); // the next block drops it; it must not be freed there
    EXPECT_FALSE (first.expired());

    // Slot 2 was already empty, so this call retires nothing new but still drains the retired
    // list.
    p.setCustomTable (2, nullptr);
    EXPECT_TRUE (first.expired());
    EXPECT_TRUE (p.getPatch().retiredTables.empty());

    p.setCustomTable (1, nullptr);
    EXPECT_EQ (p.getPatch().customTables[1], nullptr);
    p.setCustomTable (4, handMadeTable ("nowhere"));
    p.setCustomTable (-1, handMadeTable ("nowhere"));
    for (const auto& t : p.getPatch().customTables)
        EXPECT_EQ (t, nullptr);
}

// The "table" parameter selects a factory table by index, and the operator gets the bank's own
// shared pointer. Choice 12 is the custom slot: it falls back to the factory sine while empty and
// returns the operator's table once one is set.
TEST (CustomTables, OperatorTableFollowsTheChoiceAndCustomFallsBackToSine)
{
    OstraProcessor p;
    const auto& bank = getFactoryWavetables();
    ASSERT_FALSE (bank.empty());

    p.setParameterPlain (operatorParamId (0, "table"), 3.0f);
    EXPECT_EQ (p.getOperatorTable (0), bank[3]);

    p.setParameterPlain (operatorParamId (2, "table"), 12.0f);
    EXPECT_EQ (p.getOperatorTable (2)->name, "Sine");

    auto custom = handMadeTable ("mine");
    p.setCustomTable (2, custom);
    EXPECT_EQ (p.getOperatorTable (2), custom);
}

// A successful import returns an empty string, stores the table, sets the operator's table choice
// to 12 and switches the operator on. A non-audio file and a missing file each return an error and
// leave the stored table and the choice unchanged.
TEST (CustomTables, ImportSetsTheOperatorToCustomAndAFailedImportChangesNothing)
{
    TempFolder temp;
    OstraProcessor p;

    const auto error = p.loadWavetableFile (3, writeTableWav (temp.folder));
    EXPECT_EQ (error, "");
    ASSERT_NE (p.getPatch().customTables[3], nullptr);
    EXPECT_EQ (plain (p, operatorParamId (3, "table")), 12.0f);
    EXPECT_EQ (plain (p, operatorParamId (3, "on")), 1.0f);

    const auto before = p.getPatch().customTables[3];
    const auto garbage = temp.folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio");
    EXPECT_NE (p.loadWavetableFile (3, garbage), "");
    EXPECT_NE (p.loadWavetableFile (3, temp.folder.getChildFile ("missing.wav")), "");
    EXPECT_EQ (p.getPatch().customTables[3], before);
    EXPECT_EQ (plain (p, operatorParamId (3, "table")), 12.0f);

    // Operator 7 is refused with an error. Slot 0 staying empty shows the refused import was not
    // written to another slot.
    EXPECT_NE (p.loadWavetableFile (7, writeTableWav (temp.folder)), "");
    EXPECT_EQ (p.getPatch().customTables[0], nullptr);
}
