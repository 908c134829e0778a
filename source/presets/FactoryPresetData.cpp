// The factory bank's contents: every preset as the sections it changes from the
// reset patch, in the order the values are applied.
//
// Level staging: a voice's gain is the sum of its operator outputs times amp_level
// times 0.3. Levels are set so that a wide eight-note chord at velocity 100 stays
// below full scale (random unison phases now and then line up, so there is a
// decibel or more to spare) and a single note sits within a few decibels of the
// bank's median loudness; quarn-voicing prints both for every program.
//
// The basses' filters sit low, so their bite comes from the filter envelope over a
// held opening, resonance and drive, with no key tracking to darken the low notes.
#include "FactoryBuilders.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterIds.h"

namespace ostra
{
namespace
{
using Route = FactoryPreset::Route;
using Routes = std::vector<Route>;
using Shapes = std::vector<FactoryPreset::LfoShape>;
namespace src = ModSource;

// Choice indices used below, named as the menus show them.
namespace table { constexpr float classic = 1, pulse = 2, harmonic = 3, vowel = 4, fmSweep = 5, organ = 6,
                                  metal = 7, digital = 9, chip = 10, noise = 11; }
namespace warp { constexpr float sync = 1, pwm = 3, mirror = 4, fold = 5; }
namespace filter { constexpr int lp12 = 0, lp24 = 1, hp12 = 2, hp24 = 3, band = 4, notch = 5, combPlus = 6, combMinus = 7; }
namespace lfo { constexpr int sine = 0, triangle = 1, sampleHold = 5, drift = 6, custom = 7;
                // The trigger modes share this namespace with the shapes but fill a different
                // menu, so lfo::retrig and lfo::sine both being 0 is no clash. Every lfoParams
                // call below passes the LFO number first, the shape second and one of these modes
                // fourth. A free LFO is used wherever a slow wander should not restart with each
                // note, as on the pads.
                constexpr int retrig = 0, free = 1; }
namespace lfoDiv { constexpr int twoBars = 1, oneBar = 2, quarter = 4, eighth = 6, sixteenth = 8, thirtySecond = 10; }
namespace dlyDiv { constexpr int sixteenth = 2, eighth = 5, quarterTriplet = 6, dottedEighth = 7, quarter = 8; }
namespace chorus { constexpr int one = 0, two = 1, wide = 2; }
namespace arp { constexpr int up = 0, upDown = 2, random = 3, chord = 5;
                // Rates sit beside the patterns here just as the LFO modes do, so arp::upDown and
                // arp::eighth are both 2 without conflict. Each arpParams call passes a pattern
                // first and a rate second. Watercolour Arp pairs arp::eighthTriplet with
                // dlyDiv::quarterTriplet so that its echoes stay on the same triplet grid.
                constexpr int eighth = 2, eighthTriplet = 3, sixteenth = 4, thirtySecond = 6; }
// The only drive type named. It is the first argument of every driveParams call below, in Reese,
// Rubber Sync, Acid Bend and Sunset Bass Synth.
constexpr int tube = 0;

// The sections of one preset joined in order.
template <typename... Lists>
ParamList sections (ParamList first, const Lists&... rest)
{
    ((first = mergeParamLists (first, rest)), ...);
    // The fold expression appends each remaining list in argument order, so the sections keep the
    // order in which they are written. Because values are applied in that order, an id given by
    // two sections takes the later value. With no extra lists, the first list comes back
    // unchanged. It is taken by value, so the caller's temporaries are not touched.
    return first;
}

// Values that no section builder covers, written as (id, value) pairs.
ParamList values (std::initializer_list<std::pair<const char*, float>> pairs)
{
    // An empty pair list gives an empty ParamList. Merging that adds nothing, so values ({}) would
    // be harmless inside sections.
    ParamList list;
    // Pairs are copied in the order written. Each const char* id becomes the juce::String id of a
    // Param, and nothing is checked or merged here, so a repeated id stays twice.
    for (const auto& [id, value] : pairs)
        list.push_back ({ id, value });
    // Returned by value so it can be passed straight into sections, which takes every list after
    // the first by const reference.
    return list;
}

// Operator envelope that simply holds while the key is down.
ParamList held (char letter, float attack, float release) { return operatorEnvelopeParams (letter, attack, 1.0f, 1.0f, release); }

// Every preset goes through here. The returned reference lets a caller set macroNames or arpSteps
// after construction, either chained as .macroNames = … or held in a named variable as in addArp.
// The reference is only good until the next add on the same bank, because emplace_back may
// reallocate the vector. That is why each caller finishes with it before adding the next preset.
// Routes and shapes default to empty, so most calls leave out the LFO shape list.
FactoryPreset& add (std::vector<FactoryPreset>& bank, const char* name, const char* category, int algorithm,
                    ParamList params, Routes routes = {}, Shapes shapes = {})
{
    // The three lists are moved into the constructor's by-value parameters, so the lists built for
    // one call are not kept here once the record holds them.
    bank.emplace_back (name, category, algorithm, std::move (params), std::move (routes), std::move (shapes));
    // Right after emplace_back the new record is the last element, and that is the one returned.
    return bank.back();
}

// Equal to the default value of FactoryPreset::algorithm. Presets that pass it still set FM
// amounts directly through fm_ values: FM Slap Bass uses fm_BA and fm_CA, and E.Grand 80 uses
// fm_BA and fm_DC.
constexpr int noAlgorithm = -1;
// Each index matches the fm_ amounts its presets write. twoPairs presets set fm_BA and fm_DC with
// outputs on A and C only. threeIntoOne, used only by Signal From 1979, sets fm_BA, fm_CA and
// fm_DA into a single output on A. ring, used only by Ring Swarm, sets fm_AB, fm_BC, fm_CD and
// fm_DA.
constexpr int twoPairs = 1, threeIntoOne = 2, ring = 8;

//==============================================================================
void addInit (std::vector<FactoryPreset>& bank)
{
    // An empty section list and no routes, so Init differs from the reset state in nothing but its
    // name and category. As the first call in addFactoryPresets, it becomes program 0 when the
    // bank starts empty.
    add (bank, "Init", "Init", noAlgorithm, {});
}

// Adds the six "80s FM" programs in menu order. Most of them put fast-decaying modulators under
// slower carriers, so brightness comes from the strike and fades while the key is held.
void addEightiesFm (std::vector<FactoryPreset>& bank)
{
    // factoryCategoryLess orders records by this string's position in factoryCategories(), so it
    // must be spelled the way that list spells it. Every preset in the group shares the one
    // pointer.
    const char* c = "80s FM";

    // The two-pair layout: B modulates A at fm_BA 0.16, D modulates C at fm_DC 0.11, and only A
    // and C have output levels. D runs at coarse 14 with a 0.22 s decay and no sustain, giving a
    // short bright tine on the attack. The high vel amounts on B and D make harder playing
    // brighter. Macro 1 raises both indices, the mod wheel lowers A's level, and LFO 1 at 5.2 Hz
    // into transpose gives a slight vibrato.
    add (bank, "Tine Piano", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 4.5f, 0, 0.7f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.85f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.6f, 0.08f, 0.6f),
                   operatorParams ('C', { { "coarse", 1 }, { "detune", 3 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 3, 0, 0.6f),
                   operatorParams ('D', { { "coarse", 14 }, { "vel", 0.95f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.22f, 0, 0.2f),
                   values ({ { "fm_BA", 0.16f }, { "fm_DC", 0.11f } }),
                   operatorOutParams (0.75f, 0, 0.55f, 0),
                   ampEnvelopeParams (0.001f, 5, 1, 0.6f, 0.91f, 0.6f),
                   lfoParams (1, lfo::sine, 5.2f, lfo::retrig, 0.7f, false, lfoDiv::quarter, 0),
                   chorusParams (chorus::one, 0.35f, 0.5f, 0.5f),
                   reverbParams (0.16f, 0.5f, 0.4f, 0.4f, 10)),
         { { src::lfo1, "transpose", 0.003f }, { src::modWheel, "opA_level", -0.3f },
           { src::macro1, "fm_BA", 0.3f }, { src::macro1, "fm_DC", 0.2f } });

    // Inharmonic 3.5 : 1 and 7.05 : 1 pairs ring like struck glass: bright on the
    // strike, fading while held and dying away within a second of key-up.
    add (bank, "Glass Bells", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 2 }, { "vel", 0.2f } }),
                   operatorEnvelopeParams ('A', 0.001f, 4, 0, 1.2f),
                   operatorParams ('B', { { "coarse", 7 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.8f, 0, 0.8f),
                   operatorParams ('C', { { "coarse", 1 }, { "detune", 5 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 3, 0, 1),
                   operatorParams ('D', { { "coarse", 5 }, { "fine", 0.41f }, { "vel", 0.7f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.6f, 0, 0.4f),
                   values ({ { "fm_BA", 0.13f }, { "fm_DC", 0.09f } }),
                   operatorOutParams (0.6f, 0, 0.5f, 0),
                   ampEnvelopeParams (0.001f, 6, 1, 1.2f, 0.47f, 0.5f),
                   delayParams (0.14f, dlyDiv::quarter, 0.3f, 0.6f, true),
                   reverbParams (0.25f, 0.75f, 0.5f, 0.35f, 20)),
         { { src::macro1, "fm_BA", 0.3f }, { src::macro2, "rev_mix", 0.35f } });

    // The slap: a deep B > A index and a high C > A pop that both close within a
    // tenth of a second, over a body whose index settles to a bright, woody tone
    // and decays like a plucked string. Releases are long enough not to click.
    add (bank, "FM Slap Bass", c, noAlgorithm,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.2f } }),
                   operatorEnvelopeParams ('A', 0.001f, 2.5f, 0.45f, 0.3f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.6f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.18f, 0.35f, 0.3f),
                   operatorParams ('C', { { "coarse", 5 }, { "level", 0.8f }, { "vel", 0.7f } }),
                   operatorEnvelopeParams ('C', 0.001f, 0.05f, 0, 0.05f),
                   values ({ { "fm_BA", 0.3f }, { "fm_CA", 0.3f }, { "fm_BB", 0.12f } }),
                   operatorOutParams (1, 0, 0, 0),
                   ampEnvelopeParams (0.001f, 2.2f, 0.35f, 0.2f, 1.1f, 0.6f),
                   monoParams (0, false),
                   compressorParams (0.5f, 1)),
         { { src::velocity, "fm_BA", 0.15f }, { src::macro1, "fm_BA", 0.3f } });

    // B's feedback turns the sine into a saw-like brass tone; Env 2 adds the blat.
    add (bank, "Brass Stab 84", c, noAlgorithm,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.2f } }),
                   operatorEnvelopeParams ('A', 0.03f, 0.6f, 0.85f, 0.25f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.5f } }),
                   operatorEnvelopeParams ('B', 0.06f, 0.5f, 0.6f, 0.25f),
                   values ({ { "fm_BA", 0.2f }, { "fm_BB", 0.08f } }),
                   operatorOutParams (1, 0, 0, 0),
                   unisonParams (2, 0.12f, 0.6f),
                   env2Params (0.05f, 0.35f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 5.5f, lfo::retrig, 0.4f, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.02f, 0.6f, 0.8f, 0.25f, 0.67f, 0.4f),
                   chorusParams (chorus::one, 0.3f, 0.6f, 0.4f),
                   reverbParams (0.18f, 0.55f, 0.45f, 0.45f, 10)),
         { { src::env2, "fm_BA", 0.15f }, { src::lfo1, "transpose", 0.002f }, { src::macro1, "fm_BA", 0.3f } });

    // Every operator has zero sustain, so the whole note decays even while held. The modulators
    // are the shortest parts: B at coarse 4 decays in 0.08 s and D at coarse 10 in 0.03 s, so only
    // the first instant is bright. The route list is empty, so no macro is assigned.
    add (bank, "Marimba Hit", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 1.6f, 0, 0.3f),
                   operatorParams ('B', { { "coarse", 4 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.08f, 0, 0.05f),
                   operatorParams ('C', { { "coarse", 4 }, { "vel", 0.5f } }),
                   operatorEnvelopeParams ('C', 0.001f, 0.35f, 0, 0.2f),
                   operatorParams ('D', { { "coarse", 10 }, { "vel", 0.9f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.03f, 0, 0.03f),
                   values ({ { "fm_BA", 0.12f }, { "fm_DC", 0.06f } }),
                   operatorOutParams (0.8f, 0, 0.25f, 0),
                   ampEnvelopeParams (0.001f, 1.6f, 0, 0.3f, 0.7f, 0.6f),
                   delayParams (0.15f, dlyDiv::eighth, 0.3f, 0.5f, true),
                   reverbParams (0.2f, 0.5f, 0.4f, 0.5f, 5)),
         {});

    // Uses noAlgorithm but writes the same B into A and D into C amounts, with outputs on A and C
    // as in the twoPairs presets. C sits at coarse 2 with a detune of -4, an octave above A and a
    // little flat. Chorus two widens it.
    add (bank, "E.Grand 80", c, noAlgorithm,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 3.5f, 0, 0.5f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.2f, 0.1f, 0.4f),
                   operatorParams ('C', { { "coarse", 2 }, { "detune", -4 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 2.5f, 0, 0.4f),
                   operatorParams ('D', { { "coarse", 5 }, { "vel", 0.9f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.3f, 0, 0.2f),
                   values ({ { "fm_BA", 0.18f }, { "fm_DC", 0.09f } }),
                   operatorOutParams (0.7f, 0, 0.3f, 0),
                   ampEnvelopeParams (0.001f, 4, 1, 0.5f, 0.8f, 0.6f),
                   chorusParams (chorus::two, 0.3f, 0.7f, 0.4f),
                   reverbParams (0.16f, 0.55f, 0.45f, 0.4f, 10)),
         {});
}

//==============================================================================
void addSynthwaveClassics (std::vector<FactoryPreset>& bank)
{
    // The same category string comes back in addSynthwaveDeluxe. Both groups therefore fall under
    // one category, even though the Dance and Avant programs lie between them in program order.
    const char* c = "Synthwave";

    // Two classic-table operators at different positions, 8 apart in detune, stretched by five
    // unison voices. Both LFOs are free-running and slow: LFO 1 at 0.12 Hz moves the cutoff and
    // LFO 2 at 0.3 Hz scans A's table position. The mod wheel widens the unison detune.
    add (bank, "Night Drive Pad", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 3),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.85f }, { "detune", 8 }, { "level", 0.5f } }),
                   held ('B', 0.001f, 3),
                   operatorOutParams (0.6f, 0.4f, 0, 0),
                   unisonParams (5, 0.25f, 1),
                   filterParams (filter::lp24, 1600, 0.35f, 0.1f, 0),
                   lfoParams (1, lfo::sine, 0.12f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   lfoParams (2, lfo::triangle, 0.3f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (1.2f, 2, 1, 2.5f, 0.45f, 0.2f),
                   chorusParams (chorus::one, 0.35f, 0.4f, 0.5f),
                   delayParams (0.2f, dlyDiv::dottedEighth, 0.45f, 0.4f, true),
                   reverbParams (0.4f, 0.85f, 0.7f, 0.5f, 30)),
         { { src::lfo1, "flt_cutoff", 0.06f }, { src::lfo2, "opA_pos", 0.08f },
           { src::macro1, "flt_cutoff", 0.3f }, { src::modWheel, "uni_detune", 0.2f } });

    // B plays at coarse 2 under A at a lower level, for a brighter upper layer. Env 2, with a
    // short decay to a 0.3 sustain, adds a small filter opening on each note. LFO 1 retriggers at
    // 5.5 Hz into transpose for vibrato. Macro 1 opens the cutoff further.
    add (bank, "Synthwave Lead", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.4f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 1 }, { "coarse", 2 }, { "detune", 5 }, { "level", 0.35f } }),
                   held ('B', 0.001f, 0.4f),
                   operatorOutParams (0.7f, 0.35f, 0, 0),
                   monoParams (0.06f, true),
                   unisonParams (3, 0.15f, 0.6f),
                   filterParams (filter::lp24, 4200, 0.3f, 0.2f, 0.5f),
                   env2Params (0.001f, 0.6f, 0.3f, 0.4f),
                   lfoParams (1, lfo::sine, 5.5f, lfo::retrig, 0.5f, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.005f, 1, 1, 0.35f, 1.07f, 0.3f),
                   chorusParams (chorus::one, 0.25f, 0.5f, 0.4f),
                   delayParams (0.25f, dlyDiv::dottedEighth, 0.4f, 0.5f, true),
                   reverbParams (0.25f, 0.7f, 0.55f, 0.45f, 20)),
         { { src::env2, "flt_cutoff", 0.15f }, { src::lfo1, "transpose", 0.003f }, { src::macro1, "flt_cutoff", 0.3f } });

    // The 380 Hz low-pass keeps the notes dark until Env 2 opens it. Env 2 decays in 0.35 s to
    // zero sustain with an amount of 0.5, so each note opens and closes at once. Velocity adds to
    // the cutoff, so harder notes start brighter. It sits under Synthwave and has no arpParams,
    // despite its name.
    add (bank, "Arp Pluck", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0.3f } }),
                   held ('A', 0.001f, 0.3f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", -6 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 0.3f),
                   operatorOutParams (0.6f, 0.5f, 0, 0),
                   unisonParams (2, 0.1f, 0.8f),
                   filterParams (filter::lp24, 380, 0.45f, 0.2f, 0.2f),
                   env2Params (0.001f, 0.35f, 0, 0.2f),
                   ampEnvelopeParams (0.001f, 0.8f, 0, 0.3f, 0.64f, 0.4f),
                   delayParams (0.3f, dlyDiv::dottedEighth, 0.45f, 0.45f, true),
                   reverbParams (0.22f, 0.7f, 0.5f, 0.4f, 10)),
         { { src::env2, "flt_cutoff", 0.5f }, { src::velocity, "flt_cutoff", 0.1f },
           { src::macro1, "flt_cutoff", 0.3f }, { src::macro2, "dly_mix", 0.3f } });

    // The LFO sweeps A's pulse width for the classic string-machine shimmer.
    add (bank, "Velvet Strings", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0 }, { "warpmode", warp::pwm }, { "warp", 0.3f } }),
                   held ('A', 0.001f, 1.5f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", 9 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 1.5f),
                   operatorOutParams (0.55f, 0.45f, 0, 0),
                   filterParams (filter::lp12, 3200, 0.1f, 0, 0.3f),
                   lfoParams (1, lfo::triangle, 0.7f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.6f, 1.5f, 1, 1.4f, 0.62f, 0.3f),
                   chorusParams (chorus::two, 0.5f, 0.45f, 0.6f),
                   reverbParams (0.3f, 0.75f, 0.6f, 0.5f, 25)),
         { { src::lfo1, "opA_warp", 0.2f }, { src::macro1, "flt_cutoff", 0.3f } });

    // A snappy filter envelope over a held opening; the sub sits under the saw, not
    // over it.
    add (bank, "Outrun Bass", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.15f),
                   operatorParams ('B', { { "coarse", 0 }, { "level", 0.5f } }),
                   held ('B', 0.001f, 0.15f),
                   operatorOutParams (0.8f, 0.3f, 0, 0),
                   monoParams (0, false),
                   filterParams (filter::lp24, 260, 0.55f, 0.5f, 0),
                   env2Params (0.001f, 0.3f, 0.45f, 0.15f),
                   ampEnvelopeParams (0.001f, 0.8f, 0.85f, 0.15f, 0.85f, 0.3f),
                   compressorParams (0.5f, 1)),
         { { src::env2, "flt_cutoff", 0.4f }, { src::macro1, "flt_cutoff", 0.3f } });

    // A wide saw chord with a breath of noise, struck as a short stab and chopped
    // into sixteenths by a bright, high-feedback echo, so a held chord stutters in
    // time and fades; a dense room that stops short instead of tailing off. Six saws
    // in random phase now and then line up, so the level leaves room for that.
    add (bank, "Gated Chord", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.1f),
                   values ({ { "noise_on", 1 }, { "noise_level", 0.06f }, { "noise_color", 0.7f } }),
                   unisonParams (6, 0.3f, 1),
                   filterParams (filter::hp12, 220, 0.1f, 0, 0),
                   ampEnvelopeParams (0.001f, 0.16f, 0, 0.05f, 0.56f, 0.3f),
                   delayParams (0.6f, dlyDiv::sixteenth, 0.85f, 0.8f, true),
                   reverbParams (0.25f, 0.7f, 0.12f, 0.3f, 0),
                   compressorParams (0.6f, 1)),
         {});
}

//==============================================================================
void addLofiClassics (std::vector<FactoryPreset>& bank)
{
    // Shared by this group and addLofiDeluxe, as the Synthwave string is shared. Most presets here
    // end with crusherParams and tapeParams sections for the worn sound.
    const char* c = "Lofi";

    // Follows the Tine Piano layout with D at coarse 7 instead of 14, a 3.8 kHz low-pass, a
    // crusher and a tape section. Velocity adds to fm_BA on top of B's own vel amount. Macro 1
    // adds tape wow and Macro 2 raises the B into A index.
    add (bank, "Cassette Keys", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 3.5f, 0, 0.5f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.7f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.2f, 0.05f, 0.4f),
                   operatorParams ('C', { { "coarse", 1 }, { "detune", -5 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 2.5f, 0, 0.4f),
                   operatorParams ('D', { { "coarse", 7 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.15f, 0, 0.1f),
                   values ({ { "fm_BA", 0.14f }, { "fm_DC", 0.07f } }),
                   operatorOutParams (0.7f, 0, 0.45f, 0),
                   filterParams (filter::lp12, 3800, 0.1f, 0, 0.2f),
                   ampEnvelopeParams (0.001f, 4, 1, 0.5f, 0.93f, 0.5f),
                   crusherParams (12, 0.15f, 0.4f),
                   reverbParams (0.2f, 0.5f, 0.45f, 0.6f, 10),
                   tapeParams (0.35f, 0.2f, 0.4f, 0.15f)),
         { { src::velocity, "fm_BA", 0.12f }, { src::macro1, "tape_wow", 0.4f }, { src::macro2, "fm_BA", 0.3f } });

    // Keeps Tine Piano's coarse-14 D tine but darkens it with a 2.6 kHz low-pass, then adds a
    // phaser and tape. The mod wheel raises fm_BA, so the player can bring the bark back.
    add (bank, "Sunday Tines", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 4, 0, 0.6f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.4f, 0.05f, 0.5f),
                   operatorParams ('C', { { "coarse", 1 }, { "detune", 4 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 3, 0, 0.5f),
                   operatorParams ('D', { { "coarse", 14 }, { "vel", 0.9f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.2f, 0, 0.15f),
                   values ({ { "fm_BA", 0.13f }, { "fm_DC", 0.08f } }),
                   operatorOutParams (0.7f, 0, 0.5f, 0),
                   filterParams (filter::lp12, 2600, 0.1f, 0, 0.2f),
                   ampEnvelopeParams (0.001f, 5, 1, 0.6f, 0.9f, 0.55f),
                   phaserParams (0.35f, 0.3f, 0.6f, 0.3f),
                   reverbParams (0.22f, 0.6f, 0.5f, 0.55f, 15),
                   tapeParams (0.3f, 0.15f, 0.35f, 0.12f)),
         { { src::modWheel, "fm_BA", 0.2f }, { src::macro1, "tape_wow", 0.4f } });

    // A full drawbar registration with a third-harmonic key click from B.
    add (bank, "Dusty Organ", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::organ }, { "pos", 0.57f } }),
                   held ('A', 0.001f, 0.08f),
                   operatorParams ('B', { { "coarse", 3 }, { "level", 0.3f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.25f, 0, 0.1f),
                   operatorOutParams (0.7f, 0.3f, 0, 0),
                   filterParams (filter::lp12, 4500, 0.05f, 0.15f, 0),
                   lfoParams (1, lfo::sine, 6.5f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.005f, 1, 1, 0.08f, 0.55f, 0.1f),
                   crusherParams (10, 0.2f, 0.35f),
                   reverbParams (0.2f, 0.5f, 0.45f, 0.6f, 10),
                   tapeParams (0.3f, 0.2f, 0.5f, 0.2f)),
         { { src::lfo1, "transpose", 0.002f }, { src::macro1, "opA_pos", 0.4f }, { src::macro2, "crs_mix", 0.5f } });

    // A square from the chip table; Env 2 narrows the duty at each note's start.
    add (bank, "8-Bit Diary", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::chip }, { "pos", 0.35f } }),
                   held ('A', 0.001f, 0.1f),
                   env2Params (0.001f, 0.15f, 0, 0.1f),
                   lfoParams (1, lfo::sine, 6, lfo::retrig, 0.3f, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.001f, 0.5f, 0.7f, 0.12f, 0.55f, 0.2f),
                   crusherParams (6, 0.35f, 0.6f),
                   delayParams (0.22f, dlyDiv::eighth, 0.35f, 0.4f, true),
                   tapeParams (0.25f, 0.2f, 0.35f, 0.15f)),
         { { src::env2, "opA_pos", 0.25f }, { src::lfo1, "transpose", 0.003f }, { src::macro1, "crs_bits", -0.3f } });

    // High tines a little out of tune, on a worn tape.
    add (bank, "Broken Music Box", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 2 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 1.8f, 0, 0.8f),
                   operatorParams ('B', { { "coarse", 7 }, { "vel", 0.7f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.4f, 0, 0.3f),
                   operatorParams ('C', { { "table", table::chip }, { "pos", 0.1f }, { "coarse", 4 }, { "detune", 12 }, { "level", 0.6f } }),
                   operatorEnvelopeParams ('C', 0.001f, 1.2f, 0, 0.5f),
                   operatorParams ('D', { { "coarse", 9 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.1f, 0, 0.1f),
                   values ({ { "fm_BA", 0.1f }, { "fm_DC", 0.04f } }),
                   operatorOutParams (0.7f, 0, 0.25f, 0),
                   ampEnvelopeParams (0.001f, 2, 1, 0.8f, 0.98f, 0.5f),
                   crusherParams (9, 0.25f, 0.35f),
                   reverbParams (0.3f, 0.6f, 0.55f, 0.5f, 15),
                   tapeParams (0.6f, 0.4f, 0.5f, 0.2f)),
         { { src::macro1, "tape_wow", 0.35f } });
}

//==============================================================================
void addFadedClassics (std::vector<FactoryPreset>& bank)
{
    // Shared by this group and addFadedDeluxe. Every preset in both groups ends with a tapeParams
    // section.
    const char* c = "Faded";

    // Two classic-table layers at positions 0.5 and 0.3, detuned 10 apart, with three unison
    // voices under a 1.5 kHz low-pass. LFO 1 at 0.2 Hz moves the cutoff slightly. Macro 1 opens
    // the filter and Macro 2 adds tape wow.
    add (bank, "Faded Slide", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.5f } }),
                   held ('A', 0.001f, 1.5f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.3f }, { "detune", 10 }, { "level", 0.5f } }),
                   held ('B', 0.001f, 1.5f),
                   operatorOutParams (0.6f, 0.45f, 0, 0),
                   unisonParams (3, 0.2f, 0.8f),
                   filterParams (filter::lp12, 1500, 0.15f, 0, 0.3f),
                   lfoParams (1, lfo::sine, 0.2f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.25f, 1.5f, 0.9f, 1.5f, 0.98f, 0.3f),
                   chorusParams (chorus::one, 0.35f, 0.35f, 0.5f),
                   reverbParams (0.35f, 0.75f, 0.6f, 0.6f, 25),
                   tapeParams (0.4f, 0.25f, 0.45f, 0.15f)),
         { { src::lfo1, "flt_cutoff", 0.05f }, { src::macro1, "flt_cutoff", 0.3f }, { src::macro2, "tape_wow", 0.4f } });

    // A twoPairs patch whose second carrier, C, is a vowel-table operator with a slower 0.15 s
    // attack, so the voice fades in under the sine strike of A. LFO 1 retriggers at 4.8 Hz for
    // vibrato. LFO 2, free at 0.15 Hz, moves C's vowel position.
    add (bank, "Summer Film", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.2f } }),
                   operatorEnvelopeParams ('A', 0.02f, 2.5f, 0.5f, 1.5f),
                   operatorParams ('B', { { "coarse", 2 }, { "vel", 0.5f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.5f, 0.3f, 1.2f),
                   operatorParams ('C', { { "table", table::vowel }, { "pos", 0.3f }, { "coarse", 1 }, { "detune", 6 } }),
                   operatorEnvelopeParams ('C', 0.15f, 2, 0.7f, 1.8f),
                   operatorParams ('D', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('D', 0.001f, 1, 0.4f, 1.2f),
                   values ({ { "fm_BA", 0.1f }, { "fm_DC", 0.05f } }),
                   operatorOutParams (0.6f, 0, 0.45f, 0),
                   filterParams (filter::lp12, 2200, 0.1f, 0, 0.3f),
                   lfoParams (1, lfo::sine, 4.8f, lfo::retrig, 0.6f, false, lfoDiv::quarter, 0),
                   lfoParams (2, lfo::triangle, 0.15f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.05f, 2, 0.8f, 1.5f, 1.05f, 0.3f),
                   chorusParams (chorus::one, 0.4f, 0.4f, 0.5f),
                   reverbParams (0.3f, 0.7f, 0.55f, 0.55f, 20),
                   tapeParams (0.35f, 0.2f, 0.4f, 0.15f)),
         { { src::lfo1, "transpose", 0.002f }, { src::lfo2, "opC_pos", 0.15f },
           { src::velocity, "fm_BA", 0.1f }, { src::macro1, "tape_wow", 0.4f } });

    // A mono lead with a longer glide value, 0.12, than Synthwave Lead's 0.06. It has the deepest
    // vibrato route in this group, 0.004 into transpose. The mod wheel opens the filter, and no
    // macro is routed.
    add (bank, "Slide Film Lead", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.55f } }),
                   held ('A', 0.001f, 0.4f),
                   operatorParams ('B', { { "coarse", 1 }, { "level", 0.5f } }),
                   held ('B', 0.001f, 0.4f),
                   operatorOutParams (0.7f, 0.35f, 0, 0),
                   monoParams (0.12f, true),
                   filterParams (filter::lp12, 2400, 0.2f, 0.1f, 0.4f),
                   env2Params (0.02f, 0.8f, 0.4f, 0.5f),
                   lfoParams (1, lfo::sine, 5, lfo::retrig, 0.6f, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.02f, 1, 1, 0.4f, 0.35f, 0.3f),
                   delayParams (0.25f, dlyDiv::dottedEighth, 0.4f, 0.35f, true),
                   reverbParams (0.28f, 0.7f, 0.55f, 0.55f, 25),
                   tapeParams (0.35f, 0.2f, 0.35f, 0.12f)),
         { { src::lfo1, "transpose", 0.004f }, { src::env2, "flt_cutoff", 0.15f }, { src::modWheel, "flt_cutoff", 0.2f } });

    // Two vowels drifting against each other; the high-pass keeps it airy.
    add (bank, "Choir Of Dust", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::vowel }, { "pos", 0 } }),
                   held ('A', 0.4f, 2),
                   operatorParams ('B', { { "table", table::vowel }, { "pos", 0.75f }, { "detune", 7 }, { "level", 0.6f } }),
                   held ('B', 0.5f, 2),
                   operatorOutParams (0.6f, 0.45f, 0, 0),
                   unisonParams (4, 0.2f, 0.9f),
                   filterParams (filter::hp24, 160, 0.1f, 0, 0),
                   lfoParams (1, lfo::sine, 0.13f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   lfoParams (2, lfo::triangle, 0.09f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.8f, 2, 1, 2.5f, 0.82f, 0.2f),
                   reverbParams (0.45f, 0.85f, 0.75f, 0.6f, 40),
                   tapeParams (0.35f, 0.2f, 0.55f, 0.2f)),
         { { src::lfo1, "opA_pos", 0.15f }, { src::lfo2, "opB_pos", 0.15f }, { src::macro1, "tape_age", 0.4f } });

    // A sine carrier roughened by noise, heard through a narrow band as if on air.
    add (bank, "Signal From 1979", c, threeIntoOne,
         sections (operatorParams ('A', { { "coarse", 1 } }),
                   held ('A', 0.01f, 0.6f),
                   operatorParams ('B', { { "coarse", 1 } }),
                   held ('B', 0.001f, 0.6f),
                   operatorParams ('C', { { "coarse", 2 } }),
                   held ('C', 0.001f, 0.6f),
                   operatorParams ('D', { { "table", table::noise }, { "pos", 0.5f }, { "level", 0.4f } }),
                   held ('D', 0.001f, 0.6f),
                   values ({ { "fm_BA", 0.08f }, { "fm_CA", 0.05f }, { "fm_DA", 0.03f } }),
                   operatorOutParams (1, 0, 0, 0),
                   filterParams (filter::band, 1200, 0.35f, 0.2f, 0.3f),
                   lfoParams (1, lfo::drift, 0.4f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.05f, 1, 1, 0.6f, 1.39f, 0.2f),
                   delayParams (0.3f, dlyDiv::quarter, 0.5f, 0.3f, true),
                   reverbParams (0.3f, 0.7f, 0.6f, 0.6f, 30),
                   tapeParams (0.45f, 0.35f, 0.7f, 0.3f)),
         { { src::lfo1, "flt_cutoff", 0.1f }, { src::macro1, "tape_age", 0.4f } });
}

//==============================================================================
void addDance (std::vector<FactoryPreset>& bank)
{
    // Adds the six Dance programs in menu order.
    const char* c = "Dance";

    // A single classic-table operator spread over eight unison voices, the most any preset here
    // asks for. Its 9 kHz lp12 filter barely trims the top. Macro 1 is routed negatively, so
    // raising it darkens the tone. Macro 2 widens the detune.
    add (bank, "Supersaw", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.4f),
                   unisonParams (8, 0.35f, 1),
                   filterParams (filter::lp12, 9000, 0.1f, 0, 0),
                   ampEnvelopeParams (0.005f, 1, 1, 0.35f, 0.36f, 0.2f),
                   delayParams (0.18f, dlyDiv::dottedEighth, 0.35f, 0.5f, true),
                   reverbParams (0.22f, 0.7f, 0.5f, 0.4f, 15)),
         { { src::macro1, "flt_cutoff", -0.3f }, { src::macro2, "uni_detune", 0.3f } });

    // Two saws 18 cents apart beat slowly under a phaser: the rolling bass. Drive after
    // the filter gives it the growl that carries on small speakers.
    add (bank, "Reese", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.2f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", 18 } }),
                   held ('B', 0.001f, 0.2f),
                   operatorOutParams (0.55f, 0.55f, 0, 0),
                   monoParams (0.04f, false),
                   unisonParams (2, 0.2f, 0.5f),
                   filterParams (filter::lp24, 700, 0.5f, 0.45f, 0),
                   lfoParams (1, lfo::sine, 0.25f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.005f, 1, 1, 0.2f, 0.35f, 0.2f),
                   driveParams (tube, 0.7f, 0.75f, 0.8f),
                   phaserParams (0.35f, 0.15f, 0.6f, 0.4f)),
         { { src::lfo1, "flt_cutoff", 0.08f }, { src::macro1, "flt_cutoff", 0.3f } });

    // Seven detuned PWM saws over a sub-octave, swooping up into each note.
    add (bank, "Hoover", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f }, { "warpmode", warp::pwm }, { "warp", 0.4f } }),
                   held ('A', 0.001f, 0.3f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.8f }, { "coarse", 0 }, { "level", 0.8f } }),
                   held ('B', 0.001f, 0.3f),
                   operatorOutParams (0.5f, 0.45f, 0, 0),
                   monoParams (0.15f, false),
                   unisonParams (7, 0.45f, 1),
                   env2Params (0.001f, 0.35f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 0.5f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.01f, 1, 1, 0.3f, 1.55f, 0.2f),
                   chorusParams (chorus::two, 0.45f, 0.6f, 0.6f),
                   reverbParams (0.2f, 0.6f, 0.5f, 0.5f, 10)),
         { { src::env2, "transpose", -0.04f }, { src::lfo1, "opA_warp", 0.15f }, { src::macro1, "uni_detune", 0.3f } });

    // An organ with a quick percussive decay and a touch of FM bite on hard hits.
    add (bank, "House Organ", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::organ }, { "pos", 0.714f } }),
                   operatorEnvelopeParams ('A', 0.001f, 0.4f, 0.7f, 0.08f),
                   operatorParams ('B', { { "coarse", 2 } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.15f, 0, 0.05f),
                   values ({ { "fm_BA", 0.06f } }),
                   operatorOutParams (1, 0, 0, 0),
                   ampEnvelopeParams (0.001f, 0.5f, 0.7f, 0.1f, 0.42f, 0.4f),
                   reverbParams (0.15f, 0.45f, 0.35f, 0.5f, 5),
                   compressorParams (0.5f, 1)),
         { { src::velocity, "fm_BA", 0.1f }, { src::macro1, "opA_pos", 0.3f } });

    // Hard sync swept by Env 2: the rubbery attack of each note.
    add (bank, "Rubber Sync", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f }, { "warpmode", warp::sync }, { "warp", 0.2f } }),
                   held ('A', 0.001f, 0.2f),
                   monoParams (0.08f, true),
                   unisonParams (2, 0.1f, 0.6f),
                   filterParams (filter::lp12, 6000, 0.2f, 0.1f, 0.3f),
                   env2Params (0.001f, 0.4f, 0.1f, 0.2f),
                   lfoParams (1, lfo::triangle, 2, lfo::retrig, 0, true, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.002f, 1, 1, 0.2f, 0.22f, 0.3f),
                   driveParams (tube, 0.35f, 0.5f, 0.7f),
                   delayParams (0.18f, dlyDiv::eighth, 0.3f, 0.5f, true)),
         { { src::env2, "opA_warp", 0.35f }, { src::lfo1, "opA_warp", 0.1f }, { src::macro1, "opA_warp", 0.3f } });

    // A twoPairs patch whose second carrier, C, is a classic-table saw modulated lightly by D at
    // coarse 2. Every envelope here decays to zero except C's, which holds at 0.2, so a held chord
    // keeps a quiet saw body after the bell dies. No macro is routed.
    add (bank, "Stab Bell Club", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 0.8f, 0, 0.3f),
                   operatorParams ('B', { { "coarse", 3 }, { "vel", 0.7f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.3f, 0, 0.2f),
                   operatorParams ('C', { { "table", table::classic }, { "pos", 0.6667f }, { "coarse", 1 } }),
                   operatorEnvelopeParams ('C', 0.001f, 0.5f, 0.2f, 0.25f),
                   operatorParams ('D', { { "coarse", 2 } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.2f, 0, 0.15f),
                   values ({ { "fm_BA", 0.15f }, { "fm_DC", 0.06f } }),
                   operatorOutParams (0.6f, 0, 0.4f, 0),
                   unisonParams (2, 0.1f, 0.7f),
                   ampEnvelopeParams (0.001f, 1.6f, 0, 0.3f, 0.52f, 0.5f),
                   delayParams (0.25f, dlyDiv::dottedEighth, 0.4f, 0.5f, true),
                   reverbParams (0.25f, 0.6f, 0.5f, 0.45f, 10),
                   compressorParams (0.45f, 1)),
         {});
}

//==============================================================================
void addAvant (std::vector<FactoryPreset>& bank)
{
    // Adds the six Avant programs in menu order.
    const char* c = "Avant";

    // A resonant ladder squelch with legato slides between notes.
    add (bank, "Acid Bend", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.1f),
                   monoParams (0.09f, true),
                   filterParams (filter::lp24, 320, 0.7f, 0.3f, 0.5f),
                   env2Params (0.001f, 0.3f, 0, 0.15f),
                   lfoParams (1, lfo::triangle, 0.25f, lfo::free, 0, true, lfoDiv::oneBar, 0),
                   ampEnvelopeParams (0.001f, 0.5f, 0.8f, 0.1f, 0.45f, 0.5f),
                   driveParams (tube, 0.45f, 0.5f, 0.8f),
                   delayParams (0.2f, dlyDiv::dottedEighth, 0.35f, 0.45f, true)),
         { { src::env2, "flt_cutoff", 0.4f }, { src::velocity, "flt_cutoff", 0.1f }, { src::lfo1, "flt_cutoff", 0.08f },
           { src::macro1, "flt_cutoff", 0.3f }, { src::macro2, "flt_res", 0.25f } });

    // Prime-harmonic metal struck by inharmonic sines; each hit lands a little apart.
    add (bank, "Prepared Metal", c, twoPairs,
         sections (operatorParams ('A', { { "table", table::metal }, { "pos", 0.4f }, { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 2.5f, 0, 1.2f),
                   operatorParams ('B', { { "coarse", 1 }, { "fine", 0.414f }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.6f, 0, 0.4f),
                   operatorParams ('C', { { "coarse", 3 }, { "fine", 0.17f }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 1.5f, 0, 0.8f),
                   operatorParams ('D', { { "coarse", 7 }, { "fine", 0.23f }, { "vel", 0.9f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.15f, 0, 0.1f),
                   values ({ { "fm_BA", 0.15f }, { "fm_DC", 0.12f } }),
                   operatorOutParams (0.6f, 0, 0.35f, 0),
                   ampEnvelopeParams (0.001f, 3, 1, 1.2f, 0.9f, 0.6f),
                   reverbParams (0.3f, 0.6f, 0.55f, 0.4f, 15)),
         { { src::velocity, "fm_BA", 0.15f }, { src::random, "opA_pos", 0.25f }, { src::macro1, "fm_DC", 0.3f } });

    // The only preset that passes an LFO shape list. Its entry has lfo index 0 and goes with the
    // custom shape chosen for LFO 1, as lfoParams numbers it. The entry holds 32 points between -1
    // and 1. LFO 1 drives both A's table position and a large transpose amount of 0.125, so each
    // point moves the frame and the pitch together. LFO 2 is sample-and-hold into fm_BA. flt_mix
    // has no builder and is set through values. The filter section sits between A's and B's
    // sections, but no id repeats, so that placement changes nothing.
    add (bank, "Drill Glitch", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::digital }, { "pos", 0.3f }, { "warpmode", warp::mirror }, { "warp", 0.5f } }),
                   operatorEnvelopeParams ('A', 0.001f, 1, 1, 0.08f),
                   filterParams (filter::combMinus, 400, 0.6f, 0, 1),
                   values ({ { "flt_mix", 0.5f } }),
                   operatorParams ('B', { { "coarse", 2 }, { "level", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1, 1, 0.08f),
                   values ({ { "fm_BA", 0.1f } }),
                   operatorOutParams (1, 0, 0, 0),
                   lfoParams (1, lfo::custom, 8, lfo::free, 0, true, lfoDiv::sixteenth, 0),
                   lfoParams (2, lfo::sampleHold, 8, lfo::free, 0, true, lfoDiv::thirtySecond, 0),
                   ampEnvelopeParams (0.001f, 0.15f, 0.4f, 0.08f, 1.3f, 0.3f),
                   crusherParams (7, 0.25f, 0.6f),
                   delayParams (0.15f, dlyDiv::sixteenth, 0.3f, 0.6f, true)),
         { { src::lfo1, "opA_pos", 0.6f }, { src::lfo2, "fm_BA", 0.25f }, { src::lfo1, "transpose", 0.125f },
           { src::macro1, "crs_rate", 0.5f } },
         { { 0, { 1, -1, 0.5f, -1, 1, 0, -0.5f, 1, -1, 1, 0.25f, -1, 0.75f, -0.25f, 1, -1,
                  1, 1, -1, 0.5f, -1, 0, 1, -0.5f, 0.25f, -1, 1, 0, -1, 0.5f, -0.75f, 1 } } });

    // Four sines each modulating the next round a ring: a shifting, beating swarm.
    add (bank, "Ring Swarm", c, ring,
         sections (operatorParams ('A', { { "coarse", 1 } }),
                   operatorEnvelopeParams ('A', 0.3f, 1, 1, 1.5f),
                   operatorParams ('B', { { "coarse", 1 }, { "fine", 0.5f }, { "detune", 3 } }),
                   operatorEnvelopeParams ('B', 0.5f, 2, 0.7f, 1.5f),
                   operatorParams ('C', { { "coarse", 2 }, { "detune", -9 } }),
                   operatorEnvelopeParams ('C', 0.2f, 1, 0.8f, 1.5f),
                   operatorParams ('D', { { "coarse", 3 }, { "fine", 0.1f } }),
                   operatorEnvelopeParams ('D', 0.8f, 2, 0.6f, 1.5f),
                   values ({ { "fm_AB", 0.12f }, { "fm_BC", 0.1f }, { "fm_CD", 0.1f }, { "fm_DA", 0.12f } }),
                   operatorOutParams (0.9f, 0, 0, 0),
                   filterParams (filter::notch, 1500, 0.3f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 0.3f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   lfoParams (2, lfo::triangle, 0.17f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.4f, 2, 1, 1.5f, 0.30f, 0.2f),
                   phaserParams (0.4f, 0.2f, 0.7f, 0.5f),
                   reverbParams (0.35f, 0.8f, 0.65f, 0.4f, 30)),
         { { src::lfo1, "fm_AB", 0.1f }, { src::lfo2, "flt_cutoff", 0.2f }, { src::random, "opC_detune", 0.05f },
           { src::macro1, "fm_DA", 0.3f } });

    // Noise excites a key-tracked resonant comb: pitched whispers.
    add (bank, "Comb Ghosts", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::noise }, { "pos", 0.7f } }),
                   held ('A', 0.5f, 2),
                   operatorParams ('B', { { "coarse", 1 }, { "level", 0.3f } }),
                   held ('B', 0.8f, 2),
                   operatorOutParams (0.7f, 0.25f, 0, 0),
                   filterParams (filter::combPlus, 220, 0.85f, 0, 1),
                   lfoParams (1, lfo::drift, 0.2f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   lfoParams (2, lfo::sine, 0.1f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.8f, 2, 1, 2.5f, 2, 0.2f),
                   reverbParams (0.45f, 0.85f, 0.75f, 0.5f, 40),
                   tapeParams (0.3f, 0.2f, 0.5f, 0.2f)),
         { { src::lfo1, "flt_cutoff", 0.03f }, { src::lfo2, "opA_pos", 0.2f }, { src::macro1, "flt_res", 0.12f } });

    // A wavefolded sine wobbling in time over a sub-octave sine.
    add (bank, "Fold Wobble", c, noAlgorithm,
         sections (operatorParams ('A', { { "warpmode", warp::fold }, { "warp", 0.3f } }),
                   held ('A', 0.001f, 0.15f),
                   operatorParams ('B', { { "coarse", 0 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 0.15f),
                   operatorOutParams (0.7f, 0.5f, 0, 0),
                   monoParams (0, false),
                   lfoParams (1, lfo::sine, 2, lfo::retrig, 0, true, lfoDiv::eighth, 0),
                   ampEnvelopeParams (0.003f, 1, 1, 0.15f, 0.75f, 0.2f),
                   compressorParams (0.55f, 1)),
         { { src::lfo1, "opA_warp", 0.4f }, { src::macro1, "opA_warp", 0.3f } });
}

//==============================================================================
void addSynthwaveDeluxe (std::vector<FactoryPreset>& bank)
{
    // From here on every preset sets macroNames: four entries, with the last two left blank. Each
    // named macro matches a macro with routes, as in Neon Skyline, where "Space" covers Macro 2's
    // reverb and delay routes.
    const char* c = "Synthwave";

    // Three layers: a classic saw on A, a brighter classic position on B at coarse 2 and detune
    // -7, and a plain operator on C at coarse 0. Env 2, with a 1 s attack, opens the filter over
    // the first second of each note. The .macroNames assignment is made on the reference add
    // returns, before the next add can move the bank.
    add (bank, "Neon Skyline", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   operatorEnvelopeParams ('A', 0.001f, 1, 1, 2),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.95f }, { "coarse", 2 }, { "detune", -7 }, { "level", 0.45f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1, 1, 2),
                   operatorParams ('C', { { "coarse", 0 }, { "level", 0.6f } }),
                   operatorEnvelopeParams ('C', 0.001f, 1, 1, 2),
                   operatorOutParams (0.7f, 0.35f, 0.35f, 0),
                   unisonParams (5, 0.28f, 1),
                   filterParams (filter::lp24, 2200, 0.2f, 0.15f, 0.3f),
                   env2Params (1, 2.5f, 0.5f, 2),
                   lfoParams (1, lfo::sine, 0.15f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.35f, 2, 1, 1.8f, 0.64f, 0.3f),
                   chorusParams (chorus::wide, 0.4f, 0.5f, 0.5f),
                   reverbParams (0.4f, 0.85f, 0.65f, 0.45f, 35),
                   delayParams (0.18f, dlyDiv::dottedEighth, 0.4f, 0.4f, true)),
         { { src::env2, "flt_cutoff", 0.15f }, { src::lfo1, "flt_cutoff", 0.05f }, { src::macro1, "flt_cutoff", 0.3f },
           { src::macro2, "rev_mix", 0.35f }, { src::macro2, "dly_mix", 0.2f } })
        .macroNames = { "Bright", "Space", "", "" };

    // Feedback-FM brass over a saw layer; Env 2 opens both the index and the filter.
    add (bank, "Chrome Brass Wall", c, noAlgorithm,
         sections (operatorParams ('A', { { "coarse", 1 } }),
                   operatorEnvelopeParams ('A', 0.04f, 1, 0.9f, 0.4f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.4f } }),
                   operatorEnvelopeParams ('B', 0.06f, 0.6f, 0.6f, 0.4f),
                   operatorParams ('C', { { "table", table::classic }, { "pos", 0.6667f }, { "coarse", 1 }, { "detune", 6 }, { "level", 0.7f } }),
                   operatorEnvelopeParams ('C', 0.04f, 1, 0.9f, 0.4f),
                   values ({ { "fm_BA", 0.17f }, { "fm_BB", 0.1f } }),
                   operatorOutParams (0.55f, 0, 0.4f, 0),
                   unisonParams (4, 0.2f, 0.8f),
                   filterParams (filter::lp12, 3500, 0.15f, 0.1f, 0.3f),
                   env2Params (0.06f, 0.5f, 0.3f, 0.3f),
                   ampEnvelopeParams (0.05f, 1, 0.9f, 0.35f, 0.45f, 0.4f),
                   chorusParams (chorus::wide, 0.3f, 0.5f, 0.4f),
                   reverbParams (0.25f, 0.7f, 0.5f, 0.45f, 15)),
         { { src::env2, "flt_cutoff", 0.2f }, { src::env2, "fm_BA", 0.1f }, { src::macro1, "fm_BA", 0.25f },
           { src::macro2, "uni_width", 0.3f } })
        .macroNames = { "Bite", "Width", "", "" };

    // A pulse and a saw, detuned 8 apart, under a 700 Hz low-pass. Env 2 brings the cutoff up on
    // each note, and velocity adds more. The macro names "Filter" and "Reso" match Macro 1's
    // cutoff route and Macro 2's resonance route.
    add (bank, "Twilight Poly", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0.2f } }),
                   held ('A', 0.001f, 0.8f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", -8 }, { "level", 0.7f } }),
                   held ('B', 0.001f, 0.8f),
                   operatorOutParams (0.55f, 0.5f, 0, 0),
                   unisonParams (3, 0.18f, 0.8f),
                   filterParams (filter::lp24, 700, 0.35f, 0.15f, 0.4f),
                   env2Params (0.005f, 0.7f, 0.2f, 0.6f),
                   ampEnvelopeParams (0.005f, 1.2f, 0.8f, 0.7f, 0.65f, 0.4f),
                   chorusParams (chorus::one, 0.35f, 0.5f, 0.5f),
                   delayParams (0.2f, dlyDiv::dottedEighth, 0.4f, 0.4f, true),
                   reverbParams (0.3f, 0.75f, 0.55f, 0.45f, 20)),
         { { src::env2, "flt_cutoff", 0.3f }, { src::velocity, "flt_cutoff", 0.1f }, { src::macro1, "flt_cutoff", 0.3f },
           { src::macro2, "flt_res", 0.3f } })
        .macroNames = { "Filter", "Reso", "", "" };

    // Three held layers: a PWM pulse on A, a saw on B and a saw an octave up on C at coarse 2. LFO
    // 1 moves A's warp for the pulse-width shimmer. Macro 1 has a negative cutoff amount, which is
    // why it is named "Darken". Macro 2 adds phaser mix as "Swirl".
    add (bank, "Highway Strings", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0 }, { "warpmode", warp::pwm }, { "warp", 0.25f } }),
                   held ('A', 0.001f, 1.6f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", 7 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 1.6f),
                   operatorParams ('C', { { "table", table::classic }, { "pos", 0.6667f }, { "coarse", 2 }, { "detune", -5 }, { "level", 0.35f } }),
                   held ('C', 0.001f, 1.6f),
                   operatorOutParams (0.5f, 0.4f, 0.3f, 0),
                   unisonParams (3, 0.2f, 0.9f),
                   filterParams (filter::lp12, 3800, 0.1f, 0, 0.15f),
                   lfoParams (1, lfo::triangle, 0.6f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.5f, 1.5f, 1, 1.5f, 0.73f, 0.25f),
                   phaserParams (0.3f, 0.25f, 0.6f, 0.35f),
                   chorusParams (chorus::two, 0.4f, 0.45f, 0.55f),
                   reverbParams (0.3f, 0.75f, 0.6f, 0.5f, 25)),
         { { src::lfo1, "opA_warp", 0.15f }, { src::modWheel, "flt_cutoff", 0.15f }, { src::macro1, "flt_cutoff", -0.3f },
           { src::macro2, "phs_mix", 0.4f } })
        .macroNames = { "Darken", "Swirl", "", "" };

    // A bass with three layers, a 300 Hz filter and drive. Its last filter value is 0, as on the
    // other basses. The one key-tracked filter is Comb Ghosts', where that value is 1. Env 2 opens
    // the cutoff with an amount of 0.4, and Macro 2 raises drv_amt as "Growl".
    add (bank, "Sunset Bass Synth", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.15f),
                   operatorParams ('B', { { "table", table::pulse }, { "pos", 0.3f }, { "coarse", 1 }, { "detune", 7 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 0.15f),
                   operatorParams ('C', { { "coarse", 0 }, { "level", 0.7f } }),
                   held ('C', 0.001f, 0.15f),
                   operatorOutParams (0.55f, 0.45f, 0.2f, 0),
                   monoParams (0.03f, false),
                   unisonParams (2, 0.12f, 0.4f),
                   filterParams (filter::lp24, 300, 0.6f, 0.45f, 0),
                   env2Params (0.001f, 0.4f, 0.45f, 0.2f),
                   ampEnvelopeParams (0.001f, 1, 0.9f, 0.15f, 0.53f, 0.3f),
                   driveParams (tube, 0.45f, 0.6f, 0.8f),
                   compressorParams (0.5f, 1)),
         { { src::env2, "flt_cutoff", 0.4f }, { src::macro1, "flt_cutoff", 0.3f }, { src::macro2, "drv_amt", 0.4f } })
        .macroNames = { "Filter", "Growl", "", "" };

    // "Ah" and "oh" an octave apart over a soft triangle, stacked wide.
    add (bank, "Retro Choir Stack", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::vowel }, { "pos", 0 } }),
                   held ('A', 0.3f, 2),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.333f }, { "detune", 5 }, { "level", 0.4f } }),
                   held ('B', 0.3f, 2),
                   operatorParams ('C', { { "table", table::vowel }, { "pos", 0.75f }, { "coarse", 2 }, { "level", 0.45f } }),
                   held ('C', 0.3f, 2),
                   operatorOutParams (0.55f, 0.3f, 0.35f, 0),
                   unisonParams (5, 0.22f, 1),
                   lfoParams (1, lfo::sine, 0.15f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.4f, 2, 1, 2, 0.85f, 0.2f),
                   chorusParams (chorus::wide, 0.35f, 0.4f, 0.5f),
                   reverbParams (0.4f, 0.85f, 0.7f, 0.5f, 35)),
         { { src::lfo1, "opA_pos", 0.1f }, { src::macro1, "opA_pos", 0.4f }, { src::macro2, "rev_mix", 0.35f } })
        .macroNames = { "Vowel", "Space", "", "" };
}

//==============================================================================
void addLofiDeluxe (std::vector<FactoryPreset>& bank)
{
    // The second Lofi group. Its programs follow Synthwave's second group in program order.
    const char* c = "Lofi";

    // In this twoPairs patch the second carrier, C, uses the organ table and is modulated only
    // slightly by D at fm_DC 0.03. The keys come mostly from A and its B modulator. Macro 2 lowers
    // the cutoff by 0.35, hence "Muffle". Macro 1 ages the tape.
    add (bank, "Vinyl Sunset Keys", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 3, 0, 0.5f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.7f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1, 0.05f, 0.4f),
                   operatorParams ('C', { { "table", table::organ }, { "pos", 0.286f }, { "coarse", 1 }, { "vel", 0.2f } }),
                   operatorEnvelopeParams ('C', 0.005f, 2.5f, 0.3f, 0.5f),
                   operatorParams ('D', { { "coarse", 2 }, { "level", 0.5f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.3f, 0, 0.2f),
                   values ({ { "fm_BA", 0.13f }, { "fm_DC", 0.03f } }),
                   operatorOutParams (0.6f, 0, 0.4f, 0),
                   filterParams (filter::lp12, 3000, 0.1f, 0, 0.2f),
                   ampEnvelopeParams (0.001f, 3.5f, 1, 0.5f, 1.11f, 0.5f),
                   crusherParams (11, 0.2f, 0.35f),
                   chorusParams (chorus::one, 0.3f, 0.5f, 0.4f),
                   reverbParams (0.22f, 0.55f, 0.5f, 0.6f, 15),
                   tapeParams (0.35f, 0.2f, 0.5f, 0.2f)),
         { { src::velocity, "fm_BA", 0.1f }, { src::macro1, "tape_age", 0.4f }, { src::macro2, "flt_cutoff", -0.35f } })
        .macroNames = { "Tape", "Muffle", "", "" };

    // Uses noAlgorithm with the B into A and D into C amounts and outputs on A and C, as the
    // twoPairs presets do. D is at coarse 6. LFO 1 is a free triangle at 0.6 Hz into transpose,
    // adding a slow pitch wobble to the tape's. Macro 2 raises fm_BA as "Bark".
    add (bank, "Warped VHS Piano", c, noAlgorithm,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 3.5f, 0, 0.5f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.5f, 0.08f, 0.4f),
                   operatorParams ('C', { { "coarse", 2 }, { "detune", 5 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('C', 0.001f, 2, 0, 0.4f),
                   operatorParams ('D', { { "coarse", 6 }, { "vel", 0.9f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.25f, 0, 0.2f),
                   values ({ { "fm_BA", 0.16f }, { "fm_DC", 0.08f } }),
                   operatorOutParams (0.65f, 0, 0.35f, 0),
                   filterParams (filter::lp12, 3200, 0.1f, 0, 0.2f),
                   lfoParams (1, lfo::triangle, 0.6f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.001f, 4, 1, 0.5f, 0.98f, 0.55f),
                   phaserParams (0.25f, 0.2f, 0.5f, 0.3f),
                   reverbParams (0.22f, 0.55f, 0.45f, 0.55f, 15),
                   tapeParams (0.5f, 0.3f, 0.45f, 0.2f)),
         { { src::lfo1, "transpose", 0.004f }, { src::macro1, "tape_wow", 0.45f }, { src::macro2, "fm_BA", 0.3f } })
        .macroNames = { "Warp", "Bark", "", "" };

    // A vowel-table voice over a harmonic-table layer, both with slow attacks of 0.5 and 0.6 s.
    // One LFO feeds two destinations, A's table position and the cutoff, so the vowel and the
    // brightness move together.
    add (bank, "Tape Choir Pad", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::vowel }, { "pos", 0.25f } }),
                   held ('A', 0.5f, 2.5f),
                   operatorParams ('B', { { "table", table::harmonic }, { "pos", 0.3f }, { "detune", 6 }, { "level", 0.4f } }),
                   held ('B', 0.6f, 2.5f),
                   operatorOutParams (0.6f, 0.4f, 0, 0),
                   unisonParams (3, 0.2f, 0.9f),
                   filterParams (filter::lp12, 2000, 0.1f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 0.11f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.7f, 2, 1, 2.5f, 0.8f, 0.2f),
                   reverbParams (0.4f, 0.8f, 0.7f, 0.55f, 35),
                   tapeParams (0.4f, 0.25f, 0.5f, 0.2f)),
         { { src::lfo1, "opA_pos", 0.15f }, { src::lfo1, "flt_cutoff", 0.04f }, { src::macro1, "tape_wow", 0.4f },
           { src::macro2, "flt_cutoff", 0.3f } })
        .macroNames = { "Tape", "Open", "", "" };

    // A muted pluck: the filter snaps open on each note and the level dies away
    // within about a second, held or not.
    add (bank, "Lofi Pluck Bass", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0.2f } }),
                   held ('A', 0.001f, 0.12f),
                   operatorParams ('B', { { "coarse", 0 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 0.12f),
                   operatorOutParams (0.7f, 0.4f, 0, 0),
                   monoParams (0, false),
                   filterParams (filter::lp24, 350, 0.5f, 0.4f, 0),
                   env2Params (0.001f, 0.25f, 0.15f, 0.12f),
                   ampEnvelopeParams (0.001f, 1.4f, 0, 0.15f, 1.4f, 0.4f),
                   crusherParams (10, 0.25f, 0.4f),
                   tapeParams (0.2f, 0.15f, 0.45f, 0.12f),
                   compressorParams (0.5f, 1)),
         { { src::env2, "flt_cutoff", 0.45f }, { src::macro1, "flt_cutoff", 0.3f }, { src::macro2, "crs_mix", 0.5f } })
        .macroNames = { "Filter", "Crush", "", "" };

    // Macro 1 lets the rain (the noise source) in; the pad stays dark underneath.
    add (bank, "Rainy Window Pad", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.45f } }),
                   held ('A', 0.8f, 3),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.2f }, { "detune", -9 }, { "level", 0.6f } }),
                   held ('B', 0.8f, 3),
                   operatorOutParams (0.55f, 0.45f, 0, 0),
                   values ({ { "noise_on", 1 }, { "noise_level", 0.05f }, { "noise_color", 0.75f } }),
                   unisonParams (4, 0.22f, 0.9f),
                   filterParams (filter::lp12, 1300, 0.1f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 0.09f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (1.2f, 2, 1, 3, 0.93f, 0.15f),
                   reverbParams (0.45f, 0.85f, 0.75f, 0.55f, 40),
                   tapeParams (0.35f, 0.2f, 0.5f, 0.3f)),
         { { src::lfo1, "flt_cutoff", 0.05f }, { src::macro1, "noise_level", 0.3f }, { src::macro2, "flt_cutoff", 0.3f } })
        .macroNames = { "Rain", "Open", "", "" };
}

//==============================================================================
void addFadedDeluxe (std::vector<FactoryPreset>& bank)
{
    // The second Faded group, and the last but one group in program order.
    const char* c = "Faded";

    // Four held layers with slow attacks. D has no output of its own and only colours C through
    // fm_DC 0.06. Env 2, with a 1.5 s attack, adds to the cutoff as the note swells. Macro 1 ages
    // the tape as "Haze" and Macro 2 opens the filter.
    add (bank, "Golden Hour Haze", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.4f } }),
                   held ('A', 0.6f, 2.5f),
                   operatorParams ('B', { { "coarse", 0 }, { "level", 0.5f } }),
                   held ('B', 0.6f, 2.5f),
                   operatorParams ('C', { { "table", table::vowel }, { "pos", 0.5f }, { "coarse", 2 }, { "level", 0.4f } }),
                   held ('C', 0.9f, 2.5f),
                   operatorParams ('D', { { "coarse", 2 }, { "level", 0.5f } }),
                   held ('D', 0.6f, 2.5f),
                   values ({ { "fm_DC", 0.06f } }),
                   operatorOutParams (0.5f, 0.35f, 0.35f, 0),
                   unisonParams (4, 0.2f, 1),
                   filterParams (filter::lp12, 1800, 0.12f, 0, 0.2f),
                   env2Params (1.5f, 2, 0.6f, 2),
                   lfoParams (1, lfo::sine, 0.12f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   lfoParams (2, lfo::triangle, 0.2f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.9f, 2, 1, 2.5f, 1.1f, 0.2f),
                   chorusParams (chorus::one, 0.4f, 0.35f, 0.55f),
                   reverbParams (0.45f, 0.85f, 0.7f, 0.6f, 35),
                   tapeParams (0.35f, 0.2f, 0.5f, 0.15f)),
         { { src::lfo1, "flt_cutoff", 0.05f }, { src::lfo2, "opC_pos", 0.15f }, { src::env2, "flt_cutoff", 0.12f },
           { src::macro1, "tape_age", 0.35f }, { src::macro2, "flt_cutoff", 0.3f } })
        .macroNames = { "Haze", "Open", "", "" };

    // The Velvet Strings layout, a PWM pulse with a saw 8 apart, darkened to an 1.8 kHz low-pass
    // and put through tape. Macro 1 ages the tape and Macro 2 opens the filter.
    add (bank, "Old Footage Strings", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0 }, { "warpmode", warp::pwm }, { "warp", 0.2f } }),
                   held ('A', 0.001f, 1.5f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", 8 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 1.5f),
                   operatorOutParams (0.55f, 0.45f, 0, 0),
                   unisonParams (3, 0.2f, 0.8f),
                   filterParams (filter::lp12, 1800, 0.1f, 0, 0.3f),
                   lfoParams (1, lfo::triangle, 0.5f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.5f, 1.5f, 1, 1.5f, 0.93f, 0.25f),
                   chorusParams (chorus::two, 0.4f, 0.4f, 0.5f),
                   reverbParams (0.35f, 0.75f, 0.6f, 0.6f, 25),
                   tapeParams (0.4f, 0.3f, 0.55f, 0.2f)),
         { { src::lfo1, "opA_warp", 0.15f }, { src::macro1, "tape_age", 0.4f }, { src::macro2, "flt_cutoff", 0.3f } })
        .macroNames = { "Age", "Open", "", "" };

    // A twoPairs patch whose carriers both hold at reduced sustain. A drift LFO moves the D into C
    // index, so the upper pair's tone slides over time. Its reverb's last value, 50, is the
    // highest in the bank. Macro 1 adds echo and Macro 2 raises fm_BA as "Clang".
    add (bank, "Distant Transmission", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 } }),
                   operatorEnvelopeParams ('A', 0.01f, 2, 0.4f, 1.5f),
                   operatorParams ('B', { { "coarse", 2 }, { "vel", 0.5f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1.2f, 0.2f, 1),
                   operatorParams ('C', { { "coarse", 3 }, { "detune", 10 }, { "level", 0.7f } }),
                   operatorEnvelopeParams ('C', 0.05f, 2.5f, 0.3f, 1.5f),
                   operatorParams ('D', { { "coarse", 5 }, { "fine", 0.1f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.8f, 0.1f, 1),
                   values ({ { "fm_BA", 0.1f }, { "fm_DC", 0.08f } }),
                   operatorOutParams (0.6f, 0, 0.3f, 0),
                   lfoParams (1, lfo::drift, 0.3f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.02f, 2, 0.6f, 1.5f, 0.79f, 0.3f),
                   delayParams (0.35f, dlyDiv::quarter, 0.55f, 0.3f, true),
                   reverbParams (0.4f, 0.85f, 0.7f, 0.6f, 50),
                   tapeParams (0.35f, 0.3f, 0.6f, 0.25f)),
         { { src::lfo1, "fm_DC", 0.08f }, { src::macro1, "dly_mix", 0.3f }, { src::macro2, "fm_BA", 0.3f } })
        .macroNames = { "Echo", "Clang", "", "" };

    // Soft drawbars and a drifting harmonic layer; Macro 1 pulls the stops out.
    add (bank, "Pastoral Drift", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::organ }, { "pos", 0.143f } }),
                   held ('A', 0.08f, 1),
                   operatorParams ('B', { { "table", table::harmonic }, { "pos", 0.15f }, { "coarse", 2 }, { "level", 0.35f } }),
                   held ('B', 0.2f, 1),
                   operatorOutParams (0.6f, 0.35f, 0, 0),
                   values ({ { "drift", 0.35f } }),
                   filterParams (filter::lp12, 2600, 0.1f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 0.2f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.1f, 1, 1, 1, 1.05f, 0.2f),
                   chorusParams (chorus::one, 0.35f, 0.3f, 0.5f),
                   reverbParams (0.3f, 0.75f, 0.6f, 0.6f, 25),
                   tapeParams (0.35f, 0.2f, 0.45f, 0.15f)),
         { { src::lfo1, "opB_pos", 0.15f }, { src::macro1, "opA_pos", 0.5f }, { src::macro2, "tape_wow", 0.4f } })
        .macroNames = { "Stops", "Wobble", "", "" };

    // A fmSweep-table operator over a classic layer and a coarse-0 layer, with five unison voices.
    // Macro 1 moves A's table position as "Morph", and LFO 1 does the same more gently. Macro 2
    // adds reverb mix.
    add (bank, "Instant Film Pad", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::fmSweep }, { "pos", 0.3f } }),
                   held ('A', 0.6f, 2.5f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.5f }, { "detune", 7 }, { "level", 0.5f } }),
                   held ('B', 0.6f, 2.5f),
                   operatorParams ('C', { { "coarse", 0 }, { "level", 0.5f } }),
                   held ('C', 0.6f, 2.5f),
                   operatorOutParams (0.5f, 0.35f, 0.35f, 0),
                   unisonParams (5, 0.2f, 1),
                   filterParams (filter::lp12, 2200, 0.1f, 0, 0.2f),
                   lfoParams (1, lfo::triangle, 0.1f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.8f, 2, 1, 2.5f, 0.79f, 0.2f),
                   reverbParams (0.4f, 0.85f, 0.7f, 0.5f, 35),
                   tapeParams (0.35f, 0.2f, 0.45f, 0.15f)),
         { { src::lfo1, "opA_pos", 0.15f }, { src::macro1, "opA_pos", 0.4f }, { src::macro2, "rev_mix", 0.35f } })
        .macroNames = { "Morph", "Space", "", "" };
}

//==============================================================================
void addArp (std::vector<FactoryPreset>& bank)
{
    // The last category group. Every preset in it has an arpParams section. Four of them also set
    // arpSteps through a reference kept from add.
    const char* c = "Arp";

    // The reference is kept so that arpSteps and macroNames can be set after construction. Both
    // are set before the next add, since the emplace_back in add may reallocate the bank and leave
    // the reference dangling. The arp plays up-down in sixteenths with a third value of 2, and Env
    // 2 gives each step a short filter blip.
    auto& midnight = add (bank, "Midnight Chase", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   operatorEnvelopeParams ('A', 0.001f, 1, 1, 0.2f),
                   operatorParams ('B', { { "table", table::pulse }, { "pos", 0.3f }, { "detune", 7 }, { "level", 0.6f } }),
                   operatorEnvelopeParams ('B', 0.001f, 1, 1, 0.2f),
                   operatorOutParams (0.6f, 0.5f, 0, 0),
                   unisonParams (2, 0.12f, 0.8f),
                   filterParams (filter::lp24, 500, 0.35f, 0.2f, 0.4f),
                   env2Params (0.001f, 0.22f, 0, 0.2f),
                   lfoParams (1, lfo::sine, 0.1f, lfo::free, 0, true, 0, 0),
                   ampEnvelopeParams (0.001f, 0.4f, 0, 0.25f, 1.99f, 0.4f),
                   arpParams (arp::upDown, arp::sixteenth, 2, 0.45f, 0),
                   delayParams (0.28f, dlyDiv::dottedEighth, 0.4f, 0.45f, true),
                   reverbParams (0.22f, 0.7f, 0.5f, 0.4f, 10)),
         { { src::env2, "flt_cutoff", 0.35f }, { src::lfo1, "flt_cutoff", 0.1f }, { src::macro1, "flt_cutoff", 0.3f },
           { src::macro2, "dly_mix", 0.3f } });
    // Sixteen steps. The value 2 falls on steps 0, 4, 8 and 12, counting from zero, so once per
    // group of four, and every other step is 1.
    midnight.arpSteps = { 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1 };
    // Set through the same reference and still before the next add. Macro 1 is the cutoff route
    // and Macro 2 the delay mix.
    midnight.macroNames = { "Filter", "Echo", "", "" };

    // A slow two-bar filter sweep under a three-octave sixteenth run.
    add (bank, "Laser Grid", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::pulse }, { "pos", 0.5f } }),
                   held ('A', 0.001f, 0.1f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "coarse", 2 }, { "detune", 5 }, { "level", 0.5f } }),
                   held ('B', 0.001f, 0.1f),
                   operatorOutParams (0.6f, 0.45f, 0, 0),
                   filterParams (filter::lp24, 800, 0.4f, 0.2f, 0.4f),
                   env2Params (0.001f, 0.15f, 0, 0.1f),
                   lfoParams (1, lfo::sine, 0.1f, lfo::free, 0, true, lfoDiv::twoBars, 0),
                   ampEnvelopeParams (0.001f, 0.25f, 0, 0.12f, 1.68f, 0.3f),
                   arpParams (arp::up, arp::sixteenth, 3, 0.3f, 0),
                   delayParams (0.25f, dlyDiv::eighth, 0.35f, 0.5f, true),
                   reverbParams (0.2f, 0.65f, 0.45f, 0.4f, 10)),
         { { src::env2, "flt_cutoff", 0.35f }, { src::lfo1, "flt_cutoff", 0.12f }, { src::macro1, "flt_cutoff", 0.3f } })
        .macroNames = { "Filter", "", "", "" };

    // A mono bass sequence. The arp runs up in sixteenths with a third value of 2, where the
    // three-octave Laser Grid passes 3. The 280 Hz filter opens mainly through Env 2. The
    // reference is used for arpSteps and macroNames before the next add.
    auto& berlin = add (bank, "Berlin Sequence", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.15f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 1 }, { "coarse", 0 }, { "level", 0.5f } }),
                   held ('B', 0.001f, 0.15f),
                   operatorOutParams (0.6f, 0.45f, 0, 0),
                   monoParams (0, false),
                   filterParams (filter::lp24, 280, 0.5f, 0.25f, 0.5f),
                   env2Params (0.001f, 0.2f, 0, 0.15f),
                   lfoParams (1, lfo::sine, 0.05f, lfo::free, 0, false, lfoDiv::quarter, 0),
                   ampEnvelopeParams (0.001f, 0.3f, 0.2f, 0.15f, 1.8f, 0.4f),
                   arpParams (arp::up, arp::sixteenth, 2, 0.55f, 0),
                   delayParams (0.25f, dlyDiv::dottedEighth, 0.45f, 0.4f, true),
                   reverbParams (0.18f, 0.6f, 0.45f, 0.45f, 10)),
         { { src::env2, "flt_cutoff", 0.4f }, { src::lfo1, "flt_cutoff", 0.12f }, { src::macro1, "flt_cutoff", 0.3f },
           { src::macro2, "flt_res", 0.3f } });
    // Sixteen steps. The zeros fall at steps 3 and 10, counting from zero, and the 2s at steps 0,
    // 5, 8 and 13, so the pattern is not a repeating group of four.
    berlin.arpSteps = { 2, 1, 1, 0, 1, 2, 1, 1, 2, 1, 0, 1, 1, 2, 1, 1 };
    // Macro 1's cutoff route and Macro 2's resonance route, named to match.
    berlin.macroNames = { "Filter", "Reso", "", "" };

    // The one arp preset whose fifth arpParams value is not zero, 0.45 against 0 everywhere else.
    // It is also the only one here with a crusher. A chip-table carrier, C, plays an octave above
    // the sine pair.
    add (bank, "Bedroom Arp", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.001f, 0.9f, 0, 0.3f),
                   operatorParams ('B', { { "coarse", 2 }, { "vel", 0.6f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.3f, 0, 0.2f),
                   operatorParams ('C', { { "table", table::chip }, { "pos", 0.1f }, { "coarse", 2 }, { "level", 0.5f } }),
                   operatorEnvelopeParams ('C', 0.001f, 0.5f, 0, 0.2f),
                   operatorParams ('D', { { "coarse", 3 }, { "level", 0.3f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.2f, 0, 0.1f),
                   values ({ { "fm_BA", 0.1f }, { "fm_DC", 0.03f } }),
                   operatorOutParams (0.7f, 0, 0.3f, 0),
                   ampEnvelopeParams (0.001f, 1, 0, 0.3f, 1.8f, 0.4f),
                   arpParams (arp::up, arp::eighth, 2, 0.5f, 0.45f),
                   crusherParams (10, 0.2f, 0.35f),
                   reverbParams (0.25f, 0.6f, 0.5f, 0.55f, 10),
                   tapeParams (0.35f, 0.2f, 0.4f, 0.15f)),
         { { src::macro1, "tape_wow", 0.4f }, { src::macro2, "crs_mix", 0.5f } })
        .macroNames = { "Tape", "Crush", "", "" };

    // The triplet arp rate is matched by the quarter-triplet delay, so the echoes keep to the
    // arp's grid. All operators decay to zero, and the long reverb carries the notes. Macro 1 adds
    // reverb mix as "Wash".
    add (bank, "Watercolour Arp", c, twoPairs,
         sections (operatorParams ('A', { { "coarse", 1 }, { "vel", 0.3f } }),
                   operatorEnvelopeParams ('A', 0.005f, 0.9f, 0, 0.5f),
                   operatorParams ('B', { { "coarse", 1 }, { "vel", 0.5f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.6f, 0.1f, 0.5f),
                   operatorParams ('C', { { "table", table::vowel }, { "pos", 0.4f }, { "coarse", 2 }, { "level", 0.6f } }),
                   operatorEnvelopeParams ('C', 0.02f, 1.2f, 0, 0.6f),
                   operatorParams ('D', { { "coarse", 1 }, { "level", 0.5f } }),
                   operatorEnvelopeParams ('D', 0.001f, 0.5f, 0, 0.4f),
                   values ({ { "fm_BA", 0.08f }, { "fm_DC", 0.04f } }),
                   operatorOutParams (0.6f, 0, 0.35f, 0),
                   ampEnvelopeParams (0.005f, 0.45f, 0, 0.4f, 1.51f, 0.3f),
                   arpParams (arp::upDown, arp::eighthTriplet, 2, 0.7f, 0),
                   delayParams (0.2f, dlyDiv::quarterTriplet, 0.4f, 0.35f, true),
                   reverbParams (0.3f, 0.8f, 0.65f, 0.6f, 30),
                   tapeParams (0.35f, 0.2f, 0.4f, 0.12f)),
         { { src::macro1, "rev_mix", 0.35f }, { src::macro2, "tape_wow", 0.45f } })
        .macroNames = { "Wash", "Wobble", "", "" };

    // Random notes, random frames and sample-and-hold FM: a stream of short glitches,
    // echoed on the sixteenth grid so the cascade stays in time.
    auto& glitch = add (bank, "Glitch Cascade", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::digital }, { "pos", 0.4f } }),
                   held ('A', 0.001f, 0.05f),
                   operatorParams ('B', { { "coarse", 3 }, { "level", 0.8f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.1f, 0, 0.05f),
                   values ({ { "fm_BA", 0.1f } }),
                   operatorOutParams (1, 0, 0, 0),
                   lfoParams (1, lfo::sampleHold, 8, lfo::free, 0, true, lfoDiv::sixteenth, 0),
                   ampEnvelopeParams (0.001f, 0.12f, 0, 0.06f, 1.8f, 0.3f),
                   arpParams (arp::random, arp::thirtySecond, 3, 0.35f, 0),
                   crusherParams (8, 0.3f, 0.5f),
                   delayParams (0.25f, dlyDiv::sixteenth, 0.4f, 0.6f, true),
                   reverbParams (0.2f, 0.6f, 0.4f, 0.4f, 5)),
         { { src::random, "opA_pos", 0.35f }, { src::lfo1, "fm_BA", 0.15f }, { src::macro1, "crs_rate", 0.4f },
           { src::macro2, "dly_mix", 0.3f } });
    // Sixteen steps. The zeros fall at steps 3, 8 and 13, counting from zero, and the 2s at steps
    // 2, 5, 10 and 14, so the gaps fall unevenly under the random arp.
    glitch.arpSteps = { 1, 1, 2, 0, 1, 2, 1, 1, 0, 1, 2, 1, 1, 0, 2, 1 };
    // Macro 1 raises crs_rate and Macro 2 the delay mix.
    glitch.macroNames = { "Crush", "Echo", "", "" };

    // The held chord plays whole on an off-beat house rhythm.
    auto& house = add (bank, "House Chord Stabs", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::organ }, { "pos", 0.714f } }),
                   operatorEnvelopeParams ('A', 0.001f, 0.4f, 0.6f, 0.1f),
                   operatorParams ('B', { { "table", table::classic }, { "pos", 0.6667f }, { "detune", 6 }, { "level", 0.5f } }),
                   operatorEnvelopeParams ('B', 0.001f, 0.4f, 0.6f, 0.1f),
                   operatorOutParams (0.55f, 0.4f, 0, 0),
                   filterParams (filter::lp12, 2600, 0.2f, 0.1f, 0.3f),
                   ampEnvelopeParams (0.001f, 0.35f, 0.5f, 0.12f, 0.38f, 0.4f),
                   arpParams (arp::chord, arp::eighth, 1, 0.4f, 0),
                   delayParams (0.2f, dlyDiv::dottedEighth, 0.35f, 0.5f, true),
                   reverbParams (0.18f, 0.55f, 0.4f, 0.45f, 10),
                   compressorParams (0.5f, 1)),
         { { src::macro1, "flt_cutoff", 0.3f }, { src::macro2, "dly_mix", 0.3f } });
    // With the chord pattern the whole chord sounds on each step marked 1. Those are steps 0, 3,
    // 6, 9, 11 and 14, counting from zero: six hits in sixteen, and the rest are left out.
    house.arpSteps = { 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0 };
    // Macro 1 opens the cutoff and Macro 2 adds the dotted-eighth echo.
    house.macroNames = { "Bright", "Echo", "", "" };

    // A mono saw over a coarse-0 layer, played by an up arp in sixteenths with a third value of 1.
    // The 320 Hz filter is opened on each step by Env 2 with an amount of 0.4.
    auto& outrun = add (bank, "Outrun Arp Bass", c, noAlgorithm,
         sections (operatorParams ('A', { { "table", table::classic }, { "pos", 0.6667f } }),
                   held ('A', 0.001f, 0.1f),
                   operatorParams ('B', { { "coarse", 0 }, { "level", 0.6f } }),
                   held ('B', 0.001f, 0.1f),
                   operatorOutParams (0.75f, 0.35f, 0, 0),
                   monoParams (0, false),
                   unisonParams (2, 0.1f, 0.3f),
                   filterParams (filter::lp24, 320, 0.5f, 0.45f, 0),
                   env2Params (0.001f, 0.2f, 0.3f, 0.1f),
                   ampEnvelopeParams (0.001f, 0.5f, 0.6f, 0.1f, 1.3f, 0.4f),
                   arpParams (arp::up, arp::sixteenth, 1, 0.7f, 0),
                   compressorParams (0.5f, 1)),
         { { src::env2, "flt_cutoff", 0.4f }, { src::macro1, "flt_cutoff", 0.3f } });
    // The value 2 falls at steps 2, 6, 10 and 13, counting from zero, and every other step is 1.
    outrun.arpSteps = { 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 2, 1, 1 };
    // Only Macro 1 has a route, so only it is named.
    outrun.macroNames = { "Filter", "", "", "" };
}
} // namespace

// Only appends, and never clears or checks the vector, so calling it twice on the same bank would
// add every program twice. The call order below sets program order. With an empty vector the 59
// records land as follows: Init at 0, 80s FM at 1 to 6, Synthwave at 7 to 12, Lofi at 13 to 17,
// Faded at 18 to 22, Dance at 23 to 28, Avant at 29 to 34, then the second Synthwave, Lofi and
// Faded groups at 35 to 50, and Arp at 51 to 58.
void addFactoryPresets (std::vector<FactoryPreset>& bank)
{
    // First, so the unchanged reset patch is program 0.
    addInit (bank);
    // Six programs, all in the "80s FM" category.
    addEightiesFm (bank);
    // The first six Synthwave programs.
    addSynthwaveClassics (bank);
    // The first five Lofi programs.
    addLofiClassics (bank);
    // The first five Faded programs.
    addFadedClassics (bank);
    // Six Dance programs, none of which shares a category with a later group.
    addDance (bank);
    // Six Avant programs.
    addAvant (bank);
    // The second Synthwave group starts here. Program order separates it from the first group, but
    // factoryCategoryLess puts both under the same category position.
    addSynthwaveDeluxe (bank);
    // Five more Lofi programs, under the same category string as addLofiClassics.
    addLofiDeluxe (bank);
    // Five more Faded programs, all with named macros.
    addFadedDeluxe (bank);
    // Last, so the eight Arp programs close the bank in program order.
    addArp (bank);
}
} // namespace ostra
