#pragma once

#include "EngineSettings.h"
#include "engine/core/Dimensions.h"
#include "engine/params/ChoiceLists.h"

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace ostra
{
// The instrument's parameters, each declared once: id, name, kind, range, default,
// unit, modulation index and the record field it fills. The host's parameter layout,
// the processor's per-block snapshot, the modulation destinations, the order in which
// effect values are modulated and every record's starting values all come from here.
enum class ParamKind : uint8_t { real, toggle, choice, integer };

// Rows of a family stand for one parameter per member: the operators' fields (A..D),
// the FM matrix (modulator outer), the operator outputs, envelopes 2 and 3, the LFOs,
// the macros and the modulation slots.
enum class ParamFamily : uint8_t { single, operators, fmPairs, outputs, modEnvelopes, lfos, macros, slots };

constexpr int memberCount (ParamFamily family) noexcept
{
    switch (family)
    {
        case ParamFamily::operators:    return numOperators;
        case ParamFamily::fmPairs:      return numFmPairs;
        case ParamFamily::outputs:      return numOperators;
        case ParamFamily::modEnvelopes: return numModEnvelopes;
        case ParamFamily::lfos:         return numLfos;
        case ParamFamily::macros:       return numMacros;
        case ParamFamily::slots:        return numModSlots;
        case ParamFamily::single:       break;
    }
    return 1;
}

struct ParamRange
{
    float start = 0.0f, end = 1.0f;
    float interval = 0.0f; // 0: continuous
    float centre = 0.0f;   // the value at mid travel, when skewed
    bool skewed = false;
};

constexpr ParamRange linear (float start, float end) noexcept { return { start, end, 0.0f, 0.0f, false }; }
constexpr ParamRange stepped (float start, float end) noexcept { return { start, end, 1.0f, 0.0f, false }; }
constexpr ParamRange centred (float start, float end, float centre) noexcept { return { start, end, 0.0f, centre, true }; }

// The records one block's parameter values go into.
struct PatchRecords
{
    VoiceSettings* voice = nullptr;
    FxSettings* fx = nullptr;
    ArpSettings* arp = nullptr;
    RenderSettings* render = nullptr;
};

enum class ParamRecord : uint8_t { none, voice, fx, arp, render };

// Writes a parameter's value into its field of the records that are given: as a flag
// (above 0.5) into a bool, as an index (truncated) into an int, as itself into a float.
// member picks the operator, envelope, LFO or macro of a family row.
using FieldWriter = void (*) (PatchRecords&, int member, float value) noexcept;

// Where a parameter's float lives in a voice record; null for a field of another type
// or another record.
using VoiceFloatField = float* (*) (VoiceSettings&, int member) noexcept;

struct ParamField
{
    FieldWriter write = nullptr;
    // Puts the given value into a float field that holds infinity or NaN (the guard of
    // records from outside); a field of another type is left alone.
    FieldWriter keepFinite = nullptr;
    ParamRecord record = ParamRecord::none;
    VoiceFloatField voiceFloat = nullptr;
};

namespace detail
{
template <typename>
struct MemberOf;

template <typename Class, typename Value>
struct MemberOf<Value Class::*>
{
    using C = Class;
    using V = Value;
};

template <typename T>
constexpr T fromParameterValue (float v) noexcept
{
    if constexpr (std::is_same_v<T, bool>)
        return v > 0.5f;
    else if constexpr (std::is_integral_v<T>)
        return (T) (v >= -1.0e9f ? (v <= 1.0e9f ? v : 1.0e9f) : -1.0e9f); // an index stays inside int range
    else
        return (T) v;
}

template <typename Record, typename C, typename V>
V* memberIn (Record* record, V C::*member) noexcept
{
    return record != nullptr ? &(static_cast<C&> (*record).*member) : nullptr;
}

// Where a field lives in the records given, or null when its record is not among them.
template <auto Field>
auto* fieldIn (PatchRecords& r, int member) noexcept
{
    using C = typename MemberOf<decltype (Field)>::C;
    using V = typename MemberOf<decltype (Field)>::V;

    if constexpr (std::is_array_v<V>)
    {
        // A voice array with one entry per family member (envelope times, macros).
        static_assert (std::is_same_v<C, VoiceSettings>);
        return r.voice != nullptr ? &(r.voice->*Field)[member] : nullptr;
    }
    else if constexpr (std::is_same_v<C, OperatorSettings>)
        return r.voice != nullptr ? memberIn (&r.voice->operators[member], Field) : nullptr;
    else if constexpr (std::is_same_v<C, LfoSettings>)
        return r.voice != nullptr ? memberIn (&r.voice->lfos[member], Field) : nullptr;
    else if constexpr (std::is_same_v<C, VoiceSettings>)
        return memberIn (r.voice, Field);
    else if constexpr (std::is_base_of_v<C, FxSettings>)
        return memberIn (r.fx, Field);
    else if constexpr (std::is_same_v<C, ArpSettings>)
        return memberIn (r.arp, Field);
    else
    {
        static_assert (std::is_same_v<C, RenderSettings>);
        return memberIn (r.render, Field);
    }
}

template <auto Field>
void writeField (PatchRecords& r, int member, float value) noexcept
{
    if (auto* f = fieldIn<Field> (r, member))
        *f = fromParameterValue<std::remove_pointer_t<decltype (f)>> (value);
}

template <auto Field>
void keepFieldFinite (PatchRecords& r, int member, float fallback) noexcept
{
    auto* f = fieldIn<Field> (r, member);
    if constexpr (std::is_floating_point_v<std::remove_pointer_t<decltype (f)>>)
        if (f != nullptr && ! std::isfinite (*f))
            *f = fallback;
}

template <auto Field>
float* voiceFloatField (VoiceSettings& voice, int member) noexcept
{
    PatchRecords r;
    r.voice = &voice;
    auto* f = fieldIn<Field> (r, member);
    if constexpr (std::is_same_v<std::remove_pointer_t<decltype (f)>, float>)
        return f;
    else
        return nullptr;
}

template <auto Field>
constexpr ParamRecord recordOf() noexcept
{
    using C = typename MemberOf<decltype (Field)>::C;
    if constexpr (std::is_same_v<C, OperatorSettings> || std::is_same_v<C, LfoSettings> || std::is_same_v<C, VoiceSettings>)
        return ParamRecord::voice;
    else if constexpr (std::is_base_of_v<C, FxSettings>)
        return ParamRecord::fx;
    else if constexpr (std::is_same_v<C, ArpSettings>)
        return ParamRecord::arp;
    else
        return ParamRecord::render;
}

inline void writeArpStepBeats (PatchRecords& r, int, float value) noexcept
{
    if (r.arp != nullptr)
        r.arp->stepBeats = arpStepBeatsForRate (fromParameterValue<int> (value));
}

inline void leaveAlone (PatchRecords&, int, float) noexcept {}
} // namespace detail

// The field a parameter fills, named by its member pointer.
template <auto Field>
constexpr ParamField field { &detail::writeField<Field>, &detail::keepFieldFinite<Field>, detail::recordOf<Field>(),
                             &detail::voiceFloatField<Field> };

// arp_rate fills the step length in beats that its choice stands for.
constexpr ParamField arpStepBeatsField { &detail::writeArpStepBeats, &detail::leaveAlone, ParamRecord::arp };

using ChoiceList = const juce::StringArray& (*)();

struct ParamRow
{
    const char* id = "";   // the whole id, or what follows "op<X>_", "env<N>_", "lfo<N>_", "mod<N>_"
    const char* name = ""; // the whole name, or what follows "Op X ", "Env N ", "LFO N ", "Mod N "
    ParamKind kind = ParamKind::real;
    ParamRange range;
    float defaultValue = 0.0f;
    const char* unit = "";
    ChoiceList choices = nullptr;
    ParamFamily family = ParamFamily::single;
    float firstMemberDefault = 0.0f; // operator A's default where it differs from the others'
    bool firstMemberDiffers = false;
    int destination = 0;             // the first member's modulation index; 0: not a destination
    int destinationStride = 0;       // the step in modulation index from one member to the next
    ParamField field;

    constexpr ParamRow in (ParamFamily f) const noexcept { auto r = *this; r.family = f; return r; }
    constexpr ParamRow modulates (int index, int stride = 1) const noexcept
    {
        auto r = *this;
        r.destination = index;
        r.destinationStride = stride;
        return r;
    }
    constexpr ParamRow fills (ParamField f) const noexcept { auto r = *this; r.field = f; return r; }
    constexpr ParamRow firstMember (float value) const noexcept
    {
        auto r = *this;
        r.firstMemberDefault = value;
        r.firstMemberDiffers = true;
        return r;
    }

    constexpr float defaultFor (int member) const noexcept
    {
        return member == 0 && firstMemberDiffers ? firstMemberDefault : defaultValue;
    }
    constexpr int destinationFor (int member) const noexcept
    {
        return destination > 0 ? destination + destinationStride * member : 0;
    }
};

constexpr ParamRow makeRow (const char* id, const char* name, ParamKind kind, ParamRange range, float defaultValue) noexcept
{
    ParamRow row;
    row.id = id;
    row.name = name;
    row.kind = kind;
    row.range = range;
    row.defaultValue = defaultValue;
    return row;
}

constexpr ParamRow real (const char* id, const char* name, ParamRange range, float defaultValue, const char* unit = "") noexcept
{
    auto row = makeRow (id, name, ParamKind::real, range, defaultValue);
    row.unit = unit;
    return row;
}

constexpr ParamRow unitReal (const char* id, const char* name, float defaultValue) noexcept
{
    return real (id, name, linear (0.0f, 1.0f), defaultValue);
}

constexpr ParamRow toggle (const char* id, const char* name, bool defaultValue) noexcept
{
    return makeRow (id, name, ParamKind::toggle, stepped (0.0f, 1.0f), defaultValue ? 1.0f : 0.0f);
}

constexpr ParamRow choice (const char* id, const char* name, ChoiceList list, int defaultIndex) noexcept
{
    auto row = makeRow (id, name, ParamKind::choice, {}, (float) defaultIndex);
    row.choices = list;
    return row;
}

constexpr ParamRow integer (const char* id, const char* name, int minimum, int maximum, int defaultValue) noexcept
{
    return makeRow (id, name, ParamKind::integer, stepped ((float) minimum, (float) maximum), (float) defaultValue);
}

// In host order. Modulation indices: 1..64 act inside each voice, 65..91 on the effects;
// patches store them, so they never change (checked at the end of this file).
inline constexpr ParamRow parameterTable[] = {
    // Each operator, all fields of A, then of B, C and D.
    toggle ("on", "On", false).in (ParamFamily::operators).firstMember (1.0f).fills (field<&OperatorSettings::on>),
    choice ("table", "Table", wavetableChoices, 0).in (ParamFamily::operators), // resolved to a table by the processor
    unitReal ("pos", "Position", 0.0f).in (ParamFamily::operators).modulates (1, 6),
    choice ("warpmode", "Warp Mode", warpModeChoices, 0).in (ParamFamily::operators).fills (field<&OperatorSettings::warpMode>),
    unitReal ("warp", "Warp", 0.0f).in (ParamFamily::operators).modulates (2, 6),
    real ("coarse", "Coarse", stepped (0.0f, 24.0f), 1.0f).in (ParamFamily::operators).modulates (3, 6),
    unitReal ("fine", "Fine", 0.0f).in (ParamFamily::operators).modulates (4, 6),
    real ("detune", "Detune", linear (-100.0f, 100.0f), 0.0f, "ct").in (ParamFamily::operators).modulates (5, 6),
    unitReal ("level", "Level", 1.0f).in (ParamFamily::operators).modulates (6, 6),
    unitReal ("vel", "Velocity", 0.0f).in (ParamFamily::operators).fills (field<&OperatorSettings::velocity>),
    real ("att", "Attack", centred (0.0f, 20.0f, 0.5f), 0.001f, "s").in (ParamFamily::operators).fills (field<&OperatorSettings::attack>),
    real ("dec", "Decay", centred (0.0f, 20.0f, 1.0f), 1.0f, "s").in (ParamFamily::operators).fills (field<&OperatorSettings::decay>),
    unitReal ("sus", "Sustain", 1.0f).in (ParamFamily::operators).fills (field<&OperatorSettings::sustain>),
    real ("rel", "Release", centred (0.0f, 20.0f, 1.0f), 0.3f, "s").in (ParamFamily::operators).fills (field<&OperatorSettings::release>),

    // The FM matrix: how much each operator modulates each one, itself included.
    real ("", "", centred (0.0f, 1.0f, 0.25f), 0.0f).in (ParamFamily::fmPairs).modulates (25),

    // The operator outputs.
    unitReal ("", "", 0.0f).in (ParamFamily::outputs).firstMember (1.0f).modulates (41),

    // Noise, filter and amplitude.
    toggle ("noise_on", "Noise On", false).fills (field<&VoiceSettings::noiseOn>),
    unitReal ("noise_level", "Noise Level", 0.3f).modulates (50),
    unitReal ("noise_color", "Noise Color", 0.5f).modulates (51),
    toggle ("flt_on", "Filter On", false).fills (field<&VoiceSettings::filterOn>),
    choice ("flt_type", "Filter Type", filterTypeChoices, 1).fills (field<&VoiceSettings::filterType>),
    real ("flt_cutoff", "Cutoff", centred (20.0f, 20000.0f, 1000.0f), 8000.0f, "Hz").modulates (45),
    unitReal ("flt_res", "Resonance", 0.15f).modulates (46),
    unitReal ("flt_drive", "Filter Drive", 0.0f).modulates (47),
    unitReal ("flt_key", "Key Track", 0.0f).modulates (48),
    unitReal ("flt_mix", "Filter Mix", 1.0f).modulates (49),
    real ("amp_att", "Amp Attack", centred (0.0f, 20.0f, 0.5f), 0.002f, "s").fills (field<&VoiceSettings::ampAttack>),
    real ("amp_dec", "Amp Decay", centred (0.0f, 20.0f, 1.0f), 1.0f, "s").fills (field<&VoiceSettings::ampDecay>),
    unitReal ("amp_sus", "Amp Sustain", 1.0f).fills (field<&VoiceSettings::ampSustain>),
    real ("amp_rel", "Amp Release", centred (0.0f, 20.0f, 1.0f), 0.25f, "s").fills (field<&VoiceSettings::ampRelease>),
    unitReal ("amp_vel", "Amp Velocity", 0.5f).fills (field<&VoiceSettings::ampVelocity>),
    real ("amp_level", "Amp Level", linear (0.0f, 2.0f), 0.55f).modulates (52),

    // The modulation envelopes 2 and 3.
    real ("att", "Attack", centred (0.0f, 20.0f, 0.5f), 0.001f, "s").in (ParamFamily::modEnvelopes).fills (field<&VoiceSettings::envAttack>),
    real ("dec", "Decay", centred (0.0f, 20.0f, 1.0f), 0.6f, "s").in (ParamFamily::modEnvelopes).fills (field<&VoiceSettings::envDecay>),
    unitReal ("sus", "Sustain", 0.0f).in (ParamFamily::modEnvelopes).fills (field<&VoiceSettings::envSustain>),
    real ("rel", "Release", centred (0.0f, 20.0f, 1.0f), 0.3f, "s").in (ParamFamily::modEnvelopes).fills (field<&VoiceSettings::envRelease>),

    // The LFOs, all fields of one before the next.
    choice ("shape", "Shape", lfoShapeChoices, 0).in (ParamFamily::lfos).fills (field<&LfoSettings::shape>),
    real ("rate", "Rate", centred (0.01f, 40.0f, 2.0f), 2.0f, "Hz").in (ParamFamily::lfos).modulates (57, 2),
    toggle ("sync", "Sync", false).in (ParamFamily::lfos).fills (field<&LfoSettings::sync>),
    choice ("div", "Division", lfoDivisionChoices, 4).in (ParamFamily::lfos).fills (field<&LfoSettings::division>),
    choice ("mode", "Mode", lfoModeChoices, 0).in (ParamFamily::lfos).fills (field<&LfoSettings::mode>),
    unitReal ("phase", "Phase", 0.0f).in (ParamFamily::lfos).fills (field<&LfoSettings::phase>),
    unitReal ("smooth", "Smooth", 0.0f).in (ParamFamily::lfos).modulates (58, 2),
    real ("delay", "Delay", centred (0.0f, 5.0f, 0.5f), 0.0f, "s").in (ParamFamily::lfos).fills (field<&LfoSettings::delay>),

    // Voice-wide and global, then the macros.
    integer ("poly", "Voices", 1, numVoices, 8).fills (field<&VoiceSettings::poly>),
    toggle ("legato", "Legato", false).fills (field<&VoiceSettings::legato>),
    real ("glide", "Glide", centred (0.0f, 2.0f, 0.15f), 0.0f, "s").fills (field<&VoiceSettings::glide>),
    integer ("bend", "Bend Range", 0, 24, 2).fills (field<&VoiceSettings::bendRange>),
    integer ("uni_count", "Unison", 1, maxUnison, 1).fills (field<&VoiceSettings::unisonCount>),
    unitReal ("uni_detune", "Unison Detune", 0.2f).modulates (54),
    unitReal ("uni_width", "Unison Width", 0.7f).modulates (55),
    unitReal ("drift", "Drift", 0.0f).modulates (56),
    real ("transpose", "Transpose", stepped (-24.0f, 24.0f), 0.0f, "st").modulates (53),
    choice ("quality", "Quality", qualityChoices, 1).fills (field<&RenderSettings::highQuality>),
    real ("master", "Master", linear (-48.0f, 6.0f), 0.0f, "dB").fills (field<&RenderSettings::masterDb>),
    unitReal ("", "", 0.0f).in (ParamFamily::macros).fills (field<&VoiceSettings::macros>),

    // The arpeggiator.
    toggle ("arp_on", "Arp On", false).fills (field<&ArpSettings::on>),
    choice ("arp_mode", "Arp Mode", arpModeChoices, 0).fills (field<&ArpSettings::mode>),
    choice ("arp_rate", "Arp Rate", arpRateChoices, 4).fills (arpStepBeatsField),
    integer ("arp_oct", "Arp Octaves", 1, maxArpOctaves, 1).fills (field<&ArpSettings::octaves>),
    real ("arp_gate", "Arp Gate", linear (0.05f, 1.0f), 0.6f).fills (field<&ArpSettings::gate>),
    unitReal ("arp_swing", "Arp Swing", 0.0f).fills (field<&ArpSettings::swing>),
    toggle ("arp_latch", "Arp Latch", false).fills (field<&ArpSettings::latch>),
    integer ("arp_length", "Arp Steps", 1, numArpSteps, numArpSteps).fills (field<&ArpSettings::length>),

    // The modulation slots, the three parameters of one before the next; the processor
    // turns them into the voice record's routes.
    choice ("src", "Source", modSourceChoices, 0).in (ParamFamily::slots),
    choice ("dst", "Destination", modDestinationIds, 0).in (ParamFamily::slots),
    real ("amt", "Amount", linear (-1.0f, 1.0f), 0.0f).in (ParamFamily::slots),

    // The effects, in the order they process.
    toggle ("drv_on", "Drive On", false).fills (field<&FxSettings::driveOn>),
    choice ("drv_mode", "Drive Mode", driveModeChoices, 0).fills (field<&FxSettings::driveMode>),
    unitReal ("drv_amt", "Drive", 0.3f).modulates (65).fills (field<&FxSettings::driveAmount>),
    unitReal ("drv_tone", "Drive Tone", 0.5f).modulates (66).fills (field<&FxSettings::driveTone>),
    unitReal ("drv_mix", "Drive Mix", 1.0f).modulates (67).fills (field<&FxSettings::driveMix>),
    toggle ("crs_on", "Crush On", false).fills (field<&FxSettings::crushOn>),
    real ("crs_bits", "Bits", linear (1.0f, 16.0f), 8.0f).modulates (68).fills (field<&FxSettings::crushBits>),
    unitReal ("crs_rate", "Downsample", 0.3f).modulates (69).fills (field<&FxSettings::crushRate>),
    unitReal ("crs_mix", "Crush Mix", 1.0f).modulates (70).fills (field<&FxSettings::crushMix>),
    toggle ("phs_on", "Phaser On", false).fills (field<&FxSettings::phaserOn>),
    real ("phs_rate", "Phaser Rate", centred (0.02f, 10.0f, 0.8f), 0.4f, "Hz").modulates (71).fills (field<&FxSettings::phaserRate>),
    unitReal ("phs_depth", "Phaser Depth", 0.7f).modulates (72).fills (field<&FxSettings::phaserDepth>),
    unitReal ("phs_fb", "Phaser Feedback", 0.4f).modulates (73).fills (field<&FxSettings::phaserFeedback>),
    unitReal ("phs_mix", "Phaser Mix", 0.5f).modulates (74).fills (field<&FxSettings::phaserMix>),
    toggle ("cho_on", "Chorus On", false).fills (field<&FxSettings::chorusOn>),
    choice ("cho_mode", "Chorus Mode", chorusModeChoices, 0).fills (field<&FxSettings::chorusMode>),
    real ("cho_rate", "Chorus Rate", centred (0.05f, 8.0f, 0.8f), 0.5f, "Hz").modulates (75).fills (field<&FxSettings::chorusRate>),
    unitReal ("cho_depth", "Chorus Depth", 0.5f).modulates (76).fills (field<&FxSettings::chorusDepth>),
    unitReal ("cho_fb", "Flanger Feedback", 0.5f).fills (field<&FxSettings::chorusFeedback>),
    unitReal ("cho_mix", "Chorus Mix", 0.5f).modulates (77).fills (field<&FxSettings::chorusMix>),
    toggle ("dly_on", "Delay On", false).fills (field<&FxSettings::delayOn>),
    toggle ("dly_sync", "Delay Sync", true).fills (field<&FxSettings::delaySync>),
    real ("dly_time", "Delay Time", centred (1.0f, 2000.0f, 300.0f), 375.0f, "ms").modulates (78).fills (field<&FxSettings::delayTime>),
    choice ("dly_div", "Delay Division", delayDivisionChoices, 7).fills (field<&FxSettings::delayDivision>),
    unitReal ("dly_fb", "Delay Feedback", 0.4f).modulates (79).fills (field<&FxSettings::delayFeedback>),
    toggle ("dly_pp", "Ping-Pong", true).fills (field<&FxSettings::delayPingPong>),
    unitReal ("dly_tone", "Delay Tone", 0.5f).modulates (80).fills (field<&FxSettings::delayTone>),
    unitReal ("dly_mix", "Delay Mix", 0.25f).modulates (81).fills (field<&FxSettings::delayMix>),
    toggle ("rev_on", "Reverb On", false).fills (field<&FxSettings::reverbOn>),
    unitReal ("rev_size", "Reverb Size", 0.6f).modulates (82).fills (field<&FxSettings::reverbSize>),
    unitReal ("rev_decay", "Reverb Decay", 0.5f).modulates (83).fills (field<&FxSettings::reverbDecay>),
    unitReal ("rev_damp", "Reverb Damping", 0.4f).modulates (84).fills (field<&FxSettings::reverbDamping>),
    real ("rev_pre", "Pre-delay", linear (0.0f, 250.0f), 10.0f, "ms").fills (field<&FxSettings::reverbPreDelay>),
    unitReal ("rev_mix", "Reverb Mix", 0.25f).modulates (85).fills (field<&FxSettings::reverbMix>),
    toggle ("tape_on", "Tape On", false).fills (field<&FxSettings::tapeOn>),
    unitReal ("tape_wow", "Wow", 0.3f).modulates (86).fills (field<&FxSettings::tapeWow>),
    unitReal ("tape_flutter", "Flutter", 0.2f).modulates (87).fills (field<&FxSettings::tapeFlutter>),
    unitReal ("tape_age", "Age", 0.3f).modulates (88).fills (field<&FxSettings::tapeAge>),
    unitReal ("tape_hiss", "Hiss", 0.15f).modulates (89).fills (field<&FxSettings::tapeHiss>),
    toggle ("cmp_on", "Comp On", false).fills (field<&FxSettings::compOn>),
    unitReal ("cmp_amt", "Comp Amount", 0.4f).modulates (90).fills (field<&FxSettings::compAmount>),
    unitReal ("cmp_mix", "Comp Mix", 1.0f).modulates (91).fills (field<&FxSettings::compMix>),
};

//==============================================================================
// Facts derived from the table at compile time.
namespace detail
{
constexpr bool sameText (const char* a, const char* b) noexcept
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr const ParamRow& findRow (ParamFamily family, const char* id)
{
    for (const auto& row : parameterTable)
        if (row.family == family && sameText (row.id, id))
            return row;
    throw "no such parameter"; // only ever evaluated at compile time
}
} // namespace detail

constexpr int countParameters() noexcept
{
    int n = 0;
    for (const auto& row : parameterTable)
        n += memberCount (row.family);
    return n;
}

// One past the largest modulation index: the size of the destination table.
constexpr int countDestinations() noexcept
{
    int n = 0;
    for (const auto& row : parameterTable)
        for (int m = 0; m < memberCount (row.family); ++m)
            n = row.destinationFor (m) >= n ? row.destinationFor (m) + 1 : n;
    return n;
}

// The first destination that acts on the effects rather than inside the voices.
constexpr int firstEffectDestination() noexcept
{
    int first = countDestinations();
    for (const auto& row : parameterTable)
        if (row.field.record == ParamRecord::fx && row.destination > 0 && row.destination < first)
            first = row.destination;
    return first;
}

// The modulation index of a member of a row.
struct RowDestination
{
    int base = 0, stride = 0;
    constexpr int operator() (int member = 0) const noexcept { return base + stride * member; }
};

constexpr RowDestination destinationOf (const char* id, ParamFamily family = ParamFamily::single)
{
    const auto& row = detail::findRow (family, id);
    return { row.destination, row.destinationStride };
}

constexpr int numParameters = countParameters();

// The rows that fill a field of the effect record, in table order; with their
// modulation index, the effect destinations among them.
constexpr int countEffectRows() noexcept
{
    int n = 0;
    for (const auto& row : parameterTable)
        n += row.field.record == ParamRecord::fx ? 1 : 0;
    return n;
}

inline constexpr auto effectRows = []
{
    std::array<const ParamRow*, countEffectRows()> rows {};
    int n = 0;
    for (const auto& row : parameterTable)
        if (row.field.record == ParamRecord::fx)
            rows[(size_t) n++] = &row;
    return rows;
}();

// Every modulation index from 1 to the largest names exactly one parameter, inside the
// room of the destination arrays.
template <std::size_t N>
constexpr bool destinationsUniqueAndGapless (const ParamRow (&rows)[N]) noexcept
{
    int uses[maxDestinations] {};
    int largest = 0;
    for (const auto& row : rows)
        for (int m = 0; m < memberCount (row.family); ++m)
            if (const int d = row.destinationFor (m); d > 0)
            {
                if (d >= maxDestinations)
                    return false;
                ++uses[d];
                largest = d > largest ? d : largest;
            }
    for (int d = 1; d <= largest; ++d)
        if (uses[d] != 1)
            return false;
    return true;
}

// Every destination inside the voices comes before every destination of the effects:
// the engine splits the two by the first effect index.
template <std::size_t N>
constexpr bool voiceDestinationsBeforeEffects (const ParamRow (&rows)[N]) noexcept
{
    int lastVoice = 0, firstEffect = maxDestinations;
    for (const auto& row : rows)
        for (int m = 0; m < memberCount (row.family); ++m)
            if (const int d = row.destinationFor (m); d > 0)
            {
                if (row.field.record == ParamRecord::fx)
                    firstEffect = d < firstEffect ? d : firstEffect;
                else
                    lastVoice = d > lastVoice ? d : lastVoice;
            }
    return lastVoice < firstEffect;
}

static_assert (destinationsUniqueAndGapless (parameterTable),
               "a modulation index is taken twice, skipped or beyond maxDestinations");
static_assert (voiceDestinationsBeforeEffects (parameterTable),
               "a voice destination is numbered after an effect destination");
} // namespace ostra
