/*
 * Passes small hand-made row arrays, one for each way a table can break, to
 * destinationsUniqueAndGapless and voiceDestinationsBeforeEffects. Each pair of results is stored
 * in a constexpr Case array, so both checks must be usable at compile time. The test then only
 * compares the stored pairs with the expected ones.
 */
#include "engine/params/ParameterTable.h"

#include <gtest/gtest.h>

// Patches store modulation indices, and the engine splits voice from effect targets by
// the first effect index: the table's compile-time checks must refuse a row that breaks
// either, whatever the row's family.
namespace
{
using namespace ostra;

constexpr ParamRow voice (int index, int stride = 1) { return unitReal ("v", "V", 0.0f).modulates (index, stride); }
// An effect row differs from a voice row here only by the fills call.
constexpr ParamRow effect (int index) { return unitReal ("e", "E", 0.0f).modulates (index).fills (field<&FxSettings::crushMix>); }

// This table must pass both checks, so the two stride-2 operator rows starting at 1 and 2 must
// leave no open index before 9.
constexpr ParamRow wellFormed[] = { voice (1, 2).in (ParamFamily::operators), voice (2, 2).in (ParamFamily::operators),
                                    voice (9), effect (10), effect (11) };
constexpr ParamRow taken2x[] = { voice (1), voice (2), voice (2), effect (3) };
constexpr ParamRow skipped[] = { voice (1), voice (2), effect (4) };
// Stride 3 from 1 in the lfos family, followed directly by 11, must be refused as leaving gaps.
constexpr ParamRow strideGap[] = { voice (1, 3).in (ParamFamily::lfos), effect (11) };
constexpr ParamRow beyondRoom[] = { voice (1), effect (maxDestinations) };
// Indices 1, 2 and 3 are unique and gapless, so only their order breaks the second check.
constexpr ParamRow voiceAfterEffect[] = { voice (1), effect (2), voice (3) };

struct Case
{
    const char* name;
    bool unique, voiceFirst;
    bool expectUnique, expectVoiceFirst;
};

constexpr Case cases[] = {
    { "well formed", destinationsUniqueAndGapless (wellFormed), voiceDestinationsBeforeEffects (wellFormed), true, true },
    { "an index taken twice", destinationsUniqueAndGapless (taken2x), voiceDestinationsBeforeEffects (taken2x), false, true },
    { "an index skipped", destinationsUniqueAndGapless (skipped), voiceDestinationsBeforeEffects (skipped), false, true },
    { "a family's stride leaves gaps", destinationsUniqueAndGapless (strideGap), voiceDestinationsBeforeEffects (strideGap), false, true },
    { "an index past the arrays", destinationsUniqueAndGapless (beyondRoom), voiceDestinationsBeforeEffects (beyondRoom), false, true },
    { "a voice index after an effect's", destinationsUniqueAndGapless (voiceAfterEffect),
      voiceDestinationsBeforeEffects (voiceAfterEffect), true, false },
};
} // namespace

TEST (ModulationIndices, TableChecksRefuseDuplicatesGapsAndVoiceTargetsAfterEffects)
{
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.unique, c.expectUnique) << c.name;
        EXPECT_EQ (c.voiceFirst, c.expectVoiceFirst) << c.name;
    }
}
