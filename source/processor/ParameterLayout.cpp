#include "ParameterLayout.h"

namespace
{
    juce::String letter (int op) { return juce::String::charToString ((juce::juce_wchar) ('A' + op)); }

    const char* const operatorDestinationSuffixes[] = { "pos", "warp", "coarse", "fine", "detune", "level" };

    // The same mapping as a continuous range's own (linear, or skewed with its skew),
    // evaluated in double and rounded once. JUCE's single-precision evaluation does not
    // map a plain value back to itself: a state saved, restored and saved again came
    // out a few units in the last place away, and drifted further with every save and
    // load. Stepped ranges snap to their grid and keep JUCE's mapping.
    juce::NormalisableRange<float> withExactMapping (const juce::NormalisableRange<float>& r)
    {
        if (r.interval > 0.0f || r.symmetricSkew)
            return r;

        const double skew = r.skew;
        juce::NormalisableRange<float> range (
            r.start, r.end,
            [skew] (float s, float e, float proportion)
            {
                double q = juce::jlimit (0.0, 1.0, (double) proportion);
                if (skew != 1.0 && q > 0.0)
                    q = std::exp (std::log (q) / skew);
                return (float) ((double) s + ((double) e - (double) s) * q);
            },
            [skew] (float s, float e, float value)
            {
                const double q = juce::jlimit (0.0, 1.0, ((double) value - (double) s) / ((double) e - (double) s));
                return (float) (skew == 1.0 ? q : std::pow (q, skew));
            });
        range.skew = r.skew; // for readers of the skew; the functions above do the mapping
        return range;
    }
}

juce::String operatorParamId (int op, const juce::String& suffix) { return "op" + letter (op) + "_" + suffix; }
juce::String fmAmountParamId (int modulator, int carrier) { return "fm_" + letter (modulator) + letter (carrier); }
juce::String operatorOutParamId (int op) { return "out_" + letter (op); }
juce::String envParamId (int envelopeNumber, const juce::String& suffix) { return "env" + juce::String (envelopeNumber) + "_" + suffix; }
juce::String lfoParamId (int lfo, const juce::String& suffix) { return "lfo" + juce::String (lfo + 1) + "_" + suffix; }
juce::String modSlotParamId (int slot, const juce::String& suffix) { return "mod" + juce::String (slot + 1) + "_" + suffix; }
juce::String macroParamId (int macro) { return "macro" + juce::String (macro + 1); }

const juce::StringArray& wavetableChoices()
{
    static const juce::StringArray list { "Sine", "Classic", "Pulse", "Harmonic", "Vowel", "FM Sweep",
                                          "Organ", "Metal", "Grit", "Digital", "Chip", "Noise", "Custom" };
    return list;
}

const juce::StringArray& warpModeChoices()
{
    static const juce::StringArray list { "Off", "Sync", "Bend", "PWM", "Mirror", "Fold", "Crush" };
    return list;
}

const juce::StringArray& filterTypeChoices()
{
    static const juce::StringArray list { "LP 12", "LP 24", "HP 12", "HP 24", "Band", "Notch", "Comb +", "Comb -" };
    return list;
}

const juce::StringArray& lfoShapeChoices()
{
    static const juce::StringArray list { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H", "Drift", "Custom" };
    return list;
}

const juce::StringArray& lfoModeChoices()
{
    static const juce::StringArray list { "Retrig", "Free", "One-shot" };
    return list;
}

const juce::StringArray& lfoDivisionChoices()
{
    static const juce::StringArray list { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/4 T",
                                          "1/8", "1/8 T", "1/16", "1/16 T", "1/32" };
    return list;
}

const juce::StringArray& delayDivisionChoices()
{
    static const juce::StringArray list { "1/32", "1/16 T", "1/16", "1/8 T", "1/16 D", "1/8",
                                          "1/4 T", "1/8 D", "1/4", "1/4 D", "1/2", "1 bar" };
    return list;
}

const juce::StringArray& driveModeChoices()
{
    static const juce::StringArray list { "Tube", "Hard", "Fold", "Rectify" };
    return list;
}

const juce::StringArray& chorusModeChoices()
{
    static const juce::StringArray list { "Chorus I", "Chorus II", "Wide", "Flanger" };
    return list;
}

const juce::StringArray& modSourceChoices()
{
    static const juce::StringArray list { "None", "Env 2", "Env 3", "Amp Env", "LFO 1", "LFO 2", "LFO 3", "LFO 4",
                                          "Velocity", "Note", "Mod Wheel", "Aftertouch", "Random",
                                          "Macro 1", "Macro 2", "Macro 3", "Macro 4" };
    return list;
}

const juce::StringArray& modDestinationIds()
{
    static const juce::StringArray table = []
    {
        juce::StringArray t;
        t.add ("none");
        for (int op = 0; op < 4; ++op)
            for (auto* suffix : operatorDestinationSuffixes)
                t.add (operatorParamId (op, suffix));
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                t.add (fmAmountParamId (a, b));
        for (int op = 0; op < 4; ++op)
            t.add (operatorOutParamId (op));
        t.addArray (juce::StringArray { "flt_cutoff", "flt_res", "flt_drive", "flt_key", "flt_mix", "noise_level",
                                        "noise_color", "amp_level", "transpose", "uni_detune", "uni_width", "drift" });
        for (int lfo = 0; lfo < 4; ++lfo)
        {
            t.add (lfoParamId (lfo, "rate"));
            t.add (lfoParamId (lfo, "smooth"));
        }
        t.addArray (juce::StringArray { "drv_amt", "drv_tone", "drv_mix", "crs_bits", "crs_rate", "crs_mix",
                                        "phs_rate", "phs_depth", "phs_fb", "phs_mix", "cho_rate", "cho_depth",
                                        "cho_mix", "dly_time", "dly_fb", "dly_tone", "dly_mix", "rev_size",
                                        "rev_decay", "rev_damp", "rev_mix", "tape_wow", "tape_flutter",
                                        "tape_age", "tape_hiss", "cmp_amt", "cmp_mix" });
        jassert (t.size() == ModDest::count);
        return t;
    }();
    return table;
}

int modDestinationIndex (const juce::String& paramId)
{
    const auto& table = modDestinationIds();
    for (int i = 0; i < table.size(); ++i)
        if (table[i] == paramId)
            return i;
    return -1;
}

juce::NormalisableRange<float> makeSkewedRange (float end, float centre)
{
    juce::NormalisableRange<float> range (0.0f, end);
    range.setSkewForCentre (centre);
    return range;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addFloatParam = [&layout] (const juce::String& id, const juce::String& name, Range range,
                                    float defaultValue, const juce::String& label = {})
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, withExactMapping (range), defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (label)));
    };
    auto addUnitParam = [&addFloatParam] (const juce::String& id, const juce::String& name, float defaultValue)
    {
        addFloatParam (id, name, Range (0.0f, 1.0f), defaultValue);
    };
    auto addBoolParam = [&layout] (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
    };
    auto addChoiceParam = [&layout] (const juce::String& id, const juce::String& name,
                                     const juce::StringArray& list, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, list, defaultIndex));
    };
    auto addIntParam = [&layout] (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum, defaultValue));
    };
    auto centred = [] (float start, float end, float centre)
    {
        Range range (start, end);
        range.setSkewForCentre (centre);
        return range;
    };
    const Range stepped (0.0f, 24.0f, 1.0f);

    // 1. Operators
    for (int op = 0; op < 4; ++op)
    {
        const auto id = [op] (const char* suffix) { return operatorParamId (op, suffix); };
        const auto name = [op] (const char* suffix) { return "Op " + juce::String::charToString ((juce::juce_wchar) ('A' + op)) + " " + suffix; };
        addBoolParam (id ("on"), name ("On"), op == 0);
        addChoiceParam (id ("table"), name ("Table"), wavetableChoices(), 0);
        addUnitParam (id ("pos"), name ("Position"), 0.0f);
        addChoiceParam (id ("warpmode"), name ("Warp Mode"), warpModeChoices(), 0);
        addUnitParam (id ("warp"), name ("Warp"), 0.0f);
        addFloatParam (id ("coarse"), name ("Coarse"), stepped, 1.0f);
        addUnitParam (id ("fine"), name ("Fine"), 0.0f);
        addFloatParam (id ("detune"), name ("Detune"), Range (-100.0f, 100.0f), 0.0f, "ct");
        addUnitParam (id ("level"), name ("Level"), 1.0f);
        addUnitParam (id ("vel"), name ("Velocity"), 0.0f);
        addFloatParam (id ("att"), name ("Attack"), makeSkewedRange (20.0f, 0.5f), 0.001f, "s");
        addFloatParam (id ("dec"), name ("Decay"), makeSkewedRange (20.0f, 1.0f), 1.0f, "s");
        addUnitParam (id ("sus"), name ("Sustain"), 1.0f);
        addFloatParam (id ("rel"), name ("Release"), makeSkewedRange (20.0f, 1.0f), 0.3f, "s");
    }

    // 2. FM matrix, modulator in the outer loop
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            addFloatParam (fmAmountParamId (a, b),
                           juce::String::charToString ((juce::juce_wchar) ('A' + a)) + " > "
                               + juce::String::charToString ((juce::juce_wchar) ('A' + b)),
                           centred (0.0f, 1.0f, 0.25f), 0.0f);

    // 3. Operator outputs
    for (int op = 0; op < 4; ++op)
        addUnitParam (operatorOutParamId (op),
                      "Op " + juce::String::charToString ((juce::juce_wchar) ('A' + op)) + " Out", op == 0 ? 1.0f : 0.0f);

    // 4. Noise, filter and amplitude
    addBoolParam ("noise_on", "Noise On", false);
    addUnitParam ("noise_level", "Noise Level", 0.3f);
    addUnitParam ("noise_color", "Noise Color", 0.5f);
    addBoolParam ("flt_on", "Filter On", false);
    addChoiceParam ("flt_type", "Filter Type", filterTypeChoices(), 1);
    addFloatParam ("flt_cutoff", "Cutoff", centred (20.0f, 20000.0f, 1000.0f), 8000.0f, "Hz");
    addUnitParam ("flt_res", "Resonance", 0.15f);
    addUnitParam ("flt_drive", "Filter Drive", 0.0f);
    addUnitParam ("flt_key", "Key Track", 0.0f);
    addUnitParam ("flt_mix", "Filter Mix", 1.0f);
    addFloatParam ("amp_att", "Amp Attack", makeSkewedRange (20.0f, 0.5f), 0.002f, "s");
    addFloatParam ("amp_dec", "Amp Decay", makeSkewedRange (20.0f, 1.0f), 1.0f, "s");
    addUnitParam ("amp_sus", "Amp Sustain", 1.0f);
    addFloatParam ("amp_rel", "Amp Release", makeSkewedRange (20.0f, 1.0f), 0.25f, "s");
    addUnitParam ("amp_vel", "Amp Velocity", 0.5f);
    addFloatParam ("amp_level", "Amp Level", Range (0.0f, 2.0f), 0.55f);

    // 5. Modulation envelopes 2 and 3
    for (int n = 2; n <= 3; ++n)
    {
        const auto name = [n] (const char* suffix) { return "Env " + juce::String (n) + " " + suffix; };
        addFloatParam (envParamId (n, "att"), name ("Attack"), makeSkewedRange (20.0f, 0.5f), 0.001f, "s");
        addFloatParam (envParamId (n, "dec"), name ("Decay"), makeSkewedRange (20.0f, 1.0f), 0.6f, "s");
        addUnitParam (envParamId (n, "sus"), name ("Sustain"), 0.0f);
        addFloatParam (envParamId (n, "rel"), name ("Release"), makeSkewedRange (20.0f, 1.0f), 0.3f, "s");
    }

    // 6. LFOs
    for (int lfo = 0; lfo < 4; ++lfo)
    {
        const auto id = [lfo] (const char* suffix) { return lfoParamId (lfo, suffix); };
        const auto name = [lfo] (const char* suffix) { return "LFO " + juce::String (lfo + 1) + " " + suffix; };
        addChoiceParam (id ("shape"), name ("Shape"), lfoShapeChoices(), 0);
        addFloatParam (id ("rate"), name ("Rate"), centred (0.01f, 40.0f, 2.0f), 2.0f, "Hz");
        addBoolParam (id ("sync"), name ("Sync"), false);
        addChoiceParam (id ("div"), name ("Division"), lfoDivisionChoices(), 4);
        addChoiceParam (id ("mode"), name ("Mode"), lfoModeChoices(), 0);
        addUnitParam (id ("phase"), name ("Phase"), 0.0f);
        addUnitParam (id ("smooth"), name ("Smooth"), 0.0f);
        addFloatParam (id ("delay"), name ("Delay"), makeSkewedRange (5.0f, 0.5f), 0.0f, "s");
    }

    // 7. Voice-wide and global, then the macros
    addIntParam ("poly", "Voices", 1, 16, 8);
    addBoolParam ("legato", "Legato", false);
    addFloatParam ("glide", "Glide", makeSkewedRange (2.0f, 0.15f), 0.0f, "s");
    addIntParam ("bend", "Bend Range", 0, 24, 2);
    addIntParam ("uni_count", "Unison", 1, 8, 1);
    addUnitParam ("uni_detune", "Unison Detune", 0.2f);
    addUnitParam ("uni_width", "Unison Width", 0.7f);
    addUnitParam ("drift", "Drift", 0.0f);
    addFloatParam ("transpose", "Transpose", Range (-24.0f, 24.0f, 1.0f), 0.0f, "st");
    addChoiceParam ("quality", "Quality", juce::StringArray { "Normal", "High" }, 1);
    addFloatParam ("master", "Master", Range (-48.0f, 6.0f), 0.0f, "dB");
    for (int m = 0; m < 4; ++m)
        addUnitParam (macroParamId (m), "Macro " + juce::String (m + 1), 0.0f);

    // 8. Arpeggiator
    addBoolParam ("arp_on", "Arp On", false);
    addChoiceParam ("arp_mode", "Arp Mode", juce::StringArray { "Up", "Down", "Up-Down", "Random", "As Played", "Chord" }, 0);
    addChoiceParam ("arp_rate", "Arp Rate", juce::StringArray { "1/4", "1/8 D", "1/8", "1/8 T", "1/16", "1/16 T", "1/32" }, 4);
    addIntParam ("arp_oct", "Arp Octaves", 1, 4, 1);
    addFloatParam ("arp_gate", "Arp Gate", Range (0.05f, 1.0f), 0.6f);
    addUnitParam ("arp_swing", "Arp Swing", 0.0f);
    addBoolParam ("arp_latch", "Arp Latch", false);
    addIntParam ("arp_length", "Arp Steps", 1, 16, 16);

    // 9. Modulation slots
    const juce::StringArray destinations = modDestinationIds();
    for (int slot = 0; slot < 16; ++slot)
    {
        const auto name = [slot] (const char* suffix) { return "Mod " + juce::String (slot + 1) + " " + suffix; };
        addChoiceParam (modSlotParamId (slot, "src"), name ("Source"), modSourceChoices(), 0);
        addChoiceParam (modSlotParamId (slot, "dst"), name ("Destination"), destinations, 0);
        addFloatParam (modSlotParamId (slot, "amt"), name ("Amount"), Range (-1.0f, 1.0f), 0.0f);
    }

    // 10. Effects
    addBoolParam ("drv_on", "Drive On", false);
    addChoiceParam ("drv_mode", "Drive Mode", driveModeChoices(), 0);
    addUnitParam ("drv_amt", "Drive", 0.3f);
    addUnitParam ("drv_tone", "Drive Tone", 0.5f);
    addUnitParam ("drv_mix", "Drive Mix", 1.0f);
    addBoolParam ("crs_on", "Crush On", false);
    addFloatParam ("crs_bits", "Bits", Range (1.0f, 16.0f), 8.0f);
    addUnitParam ("crs_rate", "Downsample", 0.3f);
    addUnitParam ("crs_mix", "Crush Mix", 1.0f);
    addBoolParam ("phs_on", "Phaser On", false);
    addFloatParam ("phs_rate", "Phaser Rate", centred (0.02f, 10.0f, 0.8f), 0.4f, "Hz");
    addUnitParam ("phs_depth", "Phaser Depth", 0.7f);
    addUnitParam ("phs_fb", "Phaser Feedback", 0.4f);
    addUnitParam ("phs_mix", "Phaser Mix", 0.5f);
    addBoolParam ("cho_on", "Chorus On", false);
    addChoiceParam ("cho_mode", "Chorus Mode", chorusModeChoices(), 0);
    addFloatParam ("cho_rate", "Chorus Rate", centred (0.05f, 8.0f, 0.8f), 0.5f, "Hz");
    addUnitParam ("cho_depth", "Chorus Depth", 0.5f);
    addUnitParam ("cho_fb", "Flanger Feedback", 0.5f);
    addUnitParam ("cho_mix", "Chorus Mix", 0.5f);
    addBoolParam ("dly_on", "Delay On", false);
    addBoolParam ("dly_sync", "Delay Sync", true);
    addFloatParam ("dly_time", "Delay Time", centred (1.0f, 2000.0f, 300.0f), 375.0f, "ms");
    addChoiceParam ("dly_div", "Delay Division", delayDivisionChoices(), 7);
    addUnitParam ("dly_fb", "Delay Feedback", 0.4f);
    addBoolParam ("dly_pp", "Ping-Pong", true);
    addUnitParam ("dly_tone", "Delay Tone", 0.5f);
    addUnitParam ("dly_mix", "Delay Mix", 0.25f);
    addBoolParam ("rev_on", "Reverb On", false);
    addUnitParam ("rev_size", "Reverb Size", 0.6f);
    addUnitParam ("rev_decay", "Reverb Decay", 0.5f);
    addUnitParam ("rev_damp", "Reverb Damping", 0.4f);
    addFloatParam ("rev_pre", "Pre-delay", Range (0.0f, 250.0f), 10.0f, "ms");
    addUnitParam ("rev_mix", "Reverb Mix", 0.25f);
    addBoolParam ("tape_on", "Tape On", false);
    addUnitParam ("tape_wow", "Wow", 0.3f);
    addUnitParam ("tape_flutter", "Flutter", 0.2f);
    addUnitParam ("tape_age", "Age", 0.3f);
    addUnitParam ("tape_hiss", "Hiss", 0.15f);
    addBoolParam ("cmp_on", "Comp On", false);
    addUnitParam ("cmp_amt", "Comp Amount", 0.4f);
    addUnitParam ("cmp_mix", "Comp Mix", 1.0f);

    return layout;
}
