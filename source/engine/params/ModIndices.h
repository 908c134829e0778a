/*
 * Compile-time names for modulation destination indices and source indices. Each destination comes
 * from the parameter table through destinationOf, so the numbers here follow the table and are
 * never written out twice. A family row gives a base and a stride, and each per-member function
 * adds stride times member to the base.
 */
#pragma once

#include "engine/params/ParameterTable.h"

namespace ostra
{
// Indices of the modulation-destination table and the modulation-source list. The
// destinations are the parameter table's modulation indices, looked up once at compile
// time; the engine reads the settings arrays by them.

namespace ModDest
{
using ostra::ParamFamily;

// Equals one past the largest index: with 91 as the largest index, count is 92.
constexpr int count = ostra::countDestinations();
constexpr int firstVoice = 1;
// The smallest effect index, 65, so the voice destinations run from 1 to 64.
constexpr int firstFx = ostra::firstEffectDestination();
constexpr int lastVoice = firstFx - 1;

namespace rows
{
// Operator destinations come in blocks of six per operator, with stride 6: opPosition(2) gives 1 +
// 6·2 = 13.
constexpr auto position = ostra::destinationOf ("pos", ParamFamily::operators);
constexpr auto warp = ostra::destinationOf ("warp", ParamFamily::operators);
constexpr auto coarse = ostra::destinationOf ("coarse", ParamFamily::operators);
constexpr auto fine = ostra::destinationOf ("fine", ParamFamily::operators);
constexpr auto detune = ostra::destinationOf ("detune", ParamFamily::operators);
constexpr auto level = ostra::destinationOf ("level", ParamFamily::operators);
// The FM and output rows have an empty id, and each family has only one such row, so the empty
// string still finds a unique row.
constexpr auto fm = ostra::destinationOf ("", ParamFamily::fmPairs);
constexpr auto out = ostra::destinationOf ("", ParamFamily::outputs);
// The LFO rows use stride 2, with rate and smooth interleaved: lfoRate(3) is 63 and lfoSmooth(3)
// is 64.
constexpr auto lfoRate = ostra::destinationOf ("rate", ParamFamily::lfos);
constexpr auto lfoSmooth = ostra::destinationOf ("smooth", ParamFamily::lfos);
} // namespace rows

constexpr int opPosition (int op) { return rows::position (op); }
// Position is the lowest of an operator's six indices.
constexpr int opBase (int op) { return opPosition (op); } // the first of an operator's destinations
constexpr int opWarp (int op) { return rows::warp (op); }
constexpr int opCoarse (int op) { return rows::coarse (op); }
constexpr int opFine (int op) { return rows::fine (op); }
constexpr int opDetune (int op) { return rows::detune (op); }
constexpr int opLevel (int op) { return rows::level (op); }
// The modulator is the outer index: fm(1, 2) gives 25 + 1·4 + 2 = 31.
constexpr int fm (int modulator, int carrier) { return rows::fm (modulator * ostra::numOperators + carrier); }
constexpr int out (int op) { return rows::out (op); }
constexpr int lfoRate (int lfo) { return rows::lfoRate (lfo); }
constexpr int lfoSmooth (int lfo) { return rows::lfoSmooth (lfo); }

// findRow throws during constant evaluation, so a misspelt id stops the build.
constexpr int filterCutoff = ostra::destinationOf ("flt_cutoff")();
constexpr int filterRes = ostra::destinationOf ("flt_res")();
constexpr int filterDrive = ostra::destinationOf ("flt_drive")();
constexpr int filterKey = ostra::destinationOf ("flt_key")();
constexpr int filterMix = ostra::destinationOf ("flt_mix")();
constexpr int noiseLevel = ostra::destinationOf ("noise_level")();
constexpr int noiseColor = ostra::destinationOf ("noise_color")();
constexpr int ampLevel = ostra::destinationOf ("amp_level")();
constexpr int transpose = ostra::destinationOf ("transpose")();
constexpr int unisonDetune = ostra::destinationOf ("uni_detune")();
constexpr int unisonWidth = ostra::destinationOf ("uni_width")();
constexpr int drift = ostra::destinationOf ("drift")();

static_assert (count <= ostra::maxDestinations);
} // namespace ModDest

namespace ModSource
{
// The order of modSourceChoices.
enum : int
{
    // The values must keep the order of modSourceChoices.
    none = 0, env2 = 1, env3 = 2, ampEnv = 3, lfo1 = 4, lfo2 = 5, lfo3 = 6, lfo4 = 7,
    velocity = 8, note = 9, modWheel = 10, aftertouch = 11, random = 12,
    macro1 = 13, macro2 = 14, macro3 = 15, macro4 = 16,
    count = 17
};
static_assert (count == ostra::numModSources && lfo4 - lfo1 + 1 == ostra::numLfos && macro4 - macro1 + 1 == ostra::numMacros);
} // namespace ModSource
} // namespace ostra
