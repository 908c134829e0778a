/*
 * Holds the FM routings as one table of links and carrier outputs, and their display names, whose
 * positions match the table's row for row. Both are function-local statics, built on the first
 * call and shared after that.
 */
#include "FmAlgorithms.h"

namespace ostra
{
const std::vector<FmAlgorithm>& fmAlgorithmTable()
{
    // Gives operators 0..3 letter names, so a row reads like its name; for example {D, C} is the
    // link from 3 to 2.
    enum { A, B, C, D };
    static const std::vector<FmAlgorithm> table {
        { { { D, C }, { C, B }, { B, A } }, { A } },
        { { { B, A }, { D, C } }, { A, C } },
        { { { B, A }, { C, A }, { D, A } }, { A } },
        { { { D, C }, { C, A }, { C, B } }, { A, B } },
        { { { D, A }, { D, B }, { D, C } }, { A, B, C } },
        { { { B, A } }, { A, C, D } },
        { {}, { A, B, C, D } },
        { { { D, D }, { D, C }, { C, B }, { B, A } }, { A } },
        { { { A, B }, { B, C }, { C, D }, { D, A } }, { A } },
    };
    return table;
}

const juce::StringArray& fmAlgorithmNames()
{
    // The nine names match the nine table rows and numFmAlgorithms, so one index picks both.
    static const juce::StringArray names { "1  Stack  D>C>B>A",
                                           "2  Two pairs  B>A  D>C",
                                           "3  Three into one  BCD>A",
                                           "4  Y  D>C>A  C>B",
                                           "5  One into three  D>ABC",
                                           "6  Pair + two  B>A  C  D",
                                           "7  Additive",
                                           "8  Feedback stack",
                                           "9  Ring  A>B>C>D>A" };
    return names;
}
} // namespace ostra
