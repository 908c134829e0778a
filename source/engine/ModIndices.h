#pragma once

// Index constants of the modulation-destination table and the modulation-source
// list. The engine reads destinations from the settings arrays by these indices, and
// the processor's parameter layout builds its table in the same order.

namespace ModDest
{
    constexpr int count = 92;
    constexpr int firstVoice = 1;
    constexpr int lastVoice = 64;
    constexpr int firstFx = 65;

    // Voice destinations by index (see modDestinationIds).
    constexpr int opBase (int op) { return 1 + 6 * op; } // + 0 pos, 1 warp, 2 coarse, 3 fine, 4 detune, 5 level
    constexpr int opPosition (int op) { return opBase (op); }
    constexpr int opWarp (int op) { return opBase (op) + 1; }
    constexpr int opCoarse (int op) { return opBase (op) + 2; }
    constexpr int opFine (int op) { return opBase (op) + 3; }
    constexpr int opDetune (int op) { return opBase (op) + 4; }
    constexpr int opLevel (int op) { return opBase (op) + 5; }
    constexpr int fm (int modulator, int carrier) { return 25 + 4 * modulator + carrier; }
    constexpr int out (int op) { return 41 + op; }
    constexpr int filterCutoff = 45, filterRes = 46, filterDrive = 47, filterKey = 48, filterMix = 49;
    constexpr int noiseLevel = 50, noiseColor = 51, ampLevel = 52, transpose = 53;
    constexpr int unisonDetune = 54, unisonWidth = 55, drift = 56;
    constexpr int lfoRate (int lfo) { return 57 + 2 * lfo; }
    constexpr int lfoSmooth (int lfo) { return 58 + 2 * lfo; }
}

namespace ModSource
{
    enum : int
    {
        none = 0, env2 = 1, env3 = 2, ampEnv = 3, lfo1 = 4, lfo2 = 5, lfo3 = 6, lfo4 = 7,
        velocity = 8, note = 9, modWheel = 10, aftertouch = 11, random = 12,
        macro1 = 13, macro2 = 14, macro3 = 15, macro4 = 16,
        count = 17
    };
}
