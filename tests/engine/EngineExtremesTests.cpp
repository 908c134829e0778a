/*
 * Drives the synth engine with every voice destination pinned at 0 or 1, all FM amounts at full,
 * eight-voice unison, resonant filters, sixteen full-scale routes and controllers at their ends,
 * and checks that the output stays finite and bounded. It also checks that NaN parameters applied
 * for one block leave no lasting damage in a voice, and that note handling, settings changes and
 * rendering make no heap allocation. extremePatch builds the patch from the fixture's defaults and
 * hand-built tables, and makeEngine and render drive it.
 */
#include "EngineFixture.h"
#include "engine/params/ModIndices.h"
#include "processor/ParameterLayout.h"
#include "support/AllocationCounter.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace enginetest;

namespace
{
// Both norm and plain are written, so the two views of each destination agree. The plain value is
// converted from normValue and snapped to a legal step, so 0 and 1 land on each range's ends.
VoiceSettings extremePatch (float normValue, int filterType, int warpMode)
{
    auto s = defaultSettings();
    for (int j = ModDest::firstVoice; j <= ModDest::lastVoice; ++j)
    {
        s.norm[j] = normValue;
        const auto& range = ostra::destinationRange (j);
        s.plain[j] = range.snapToLegalValue (range.convertFrom0to1 (normValue));
    }
    for (int m = 0; m < 4; ++m)
        s.macros[m] = 1.0f;
    for (int op = 0; op < 4; ++op)
    {
        s.operators[op].on = true;
        // Even operators get the saw and odd ones the two-frame table. Warp modes wrap modulo 7,
        // so a warpMode of 6 gives the four operators modes 6, 0, 1 and 2.
        s.operators[op].table = op % 2 == 0 ? sawTable() : sineToOctaveTable();
        s.operators[op].warpMode = (warpMode + op) % 7;
        s.operators[op].attack = 0.0f;
        s.operators[op].release = 0.0f;
    }
    // All sixteen operator-to-operator FM amounts go to 1, including each operator's amount onto
    // itself.
    for (int op = 0; op < 4; ++op)
        for (int t = 0; t < 4; ++t)
            setDestination (s, fmAmountParamId (op, t), 1.0f);
    s.unisonCount = 8;
    s.noiseOn = s.filterOn = true;
    s.filterType = filterType;
    setDestination (s, "flt_res", 1.0f);
    s.ampAttack = 0.0f;
    // Full-scale routes from every kind of source.
    for (int r = 0; r < 16; ++r)
        s.routes[r] = ModRoute { 1 + r, 1 + (r * 7) % 64, r % 2 == 0 ? 1.0f : -1.0f };
    // Route r takes source 1 + r and destination 1 + (7r mod 64), with amounts alternating +1 and
    // -1. For r = 3 that is source 4 to destination 22 at -1.
    s.routeCount = 16;
    s.glide = 2.0f;
    return s;
}
} // namespace

TEST (EngineExtremes, OutputStaysFiniteWithEveryParameterAtItsExtremes)
{
    // Covers eight filter types, each with every destination at its minimum and then at its
    // maximum. The warp base follows the type, so the loop also walks through the warp modes.
    for (int type = 0; type < 8; ++type)
        for (float normValue : { 0.0f, 1.0f })
        {
            auto e = makeEngine (extremePatch (normValue, type, type), 96000.0);
            // Even types bend fully up (16383) and odd types fully down (0). The mod wheel and
            // aftertouch sit at full scale.
            e->handlePitchWheel (type % 2 == 0 ? 16383 : 0);
            e->handleController (1, 127);
            e->aftertouch = 1.0f;
            // Sixteen notes spread over keys 0 to 120 in steps of 8.
            for (int k = 0; k < 16; ++k)
                e->noteOn (k * 8, 1.0f);
            const auto out = render (*e, 24000);
            EXPECT_TRUE (sig::allFinite (out.left) && sig::allFinite (out.right))
                << "filter type " << type << " at " << normValue;
            // A loose bound: a loud sum passes, but growth past 100 does not.
            EXPECT_LT (sig::peak (out.left), 100.0f) << "filter type " << type << " at " << normValue;
        }
}

TEST (EngineExtremes, NonFiniteValuesDoNotStickInTheVoice)
{
    for (int type : { (int) VoiceFilter::lp24, (int) VoiceFilter::hp24, (int) VoiceFilter::combPlus })
    {
        auto s = defaultSettings();
        s.filterOn = true;
        s.filterType = type;
        s.operators[0].on = true;
        setDestination (s, "fm_AA", 0.5f);
        auto e = makeEngine (s);
        e->noteOn (60, 1.0f);
        render (*e, 4800);

        // Six plain values become NaN for a single 64-sample block. The good settings then return,
        // and the second half of the next render must have level again.
        auto broken = s;
        const float nan = std::nanf ("");
        for (const char* id : { "flt_cutoff", "transpose", "opA_level", "fm_AA", "flt_res", "amp_level" })
            broken.plain[destinationIndex (id)] = nan;
        e->setSettings (broken);
        float l[64] {}, r[64] {};
        e->render (l, r, 64);

        e->setSettings (s);
        const auto out = render (*e, 9600);
        EXPECT_TRUE (sig::allFinite (out.left)) << "filter type " << type;
        EXPECT_GT (sig::rms (out.left.data() + 4800, 4800), 0.01f) << "the voice sounds again, type " << type;
    }
}

TEST (EngineExtremes, RenderingAllocatesNothing)
{
    auto s = extremePatch (0.5f, VoiceFilter::combMinus, warpFold);
    auto e = makeEngine (s);
    std::vector<float> l (512), r (512);
    // Counting starts here. The engine and buffers are built before this point, so only note-ons,
    // settings changes, rendering and the note-offs after them are counted.
    alloccount::Scope scope;
    for (int k = 0; k < 20; ++k)
        e->noteOn (40 + k, 1.0f);
    for (int b = 0; b < 20; ++b)
    {
        e->setSettings (s);
        e->render (l.data(), r.data(), 512);
    }
    e->noteOff (45);
    e->allNotesOff();
    EXPECT_EQ (scope.count(), 0u);
}
