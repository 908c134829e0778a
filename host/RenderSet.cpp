// quarn-render-set: renders a fixed set of cases through a built VST 3 bundle, so two
// builds (before and after a change) can be compared sample by sample.
//
//   quarn-render-set render  <bundle> <outdir> [--only text]   one raw file per case
//   quarn-render-set compare <dirA> <dirB> [--tolerance x]     max |a - b| per case
//   quarn-render-set list                                      the case names
//
// The cases: every factory program on a chord at both qualities (arp programs in time
// with a playing host, one with a stopped host), the benchmark's stress patch at both
// qualities, and patches that exercise each feature the tests cover (filters, warps,
// noise, unison, mono playing, LFOs, the modulation matrix, MIDI controllers, every
// effect, drive, master ramp, quality switch, block splitting, odd block sizes, mono
// output, another sample rate, the arpeggiator's modes).
//
// Everything goes through the module's host interface only (parameters by name and by
// text, programs, MIDI, transport), so the same program can drive any version.
#include "PluginHost.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <map>

namespace
{
// A change stated the way a host shows it, so a case depends neither on parameter indices nor on
// normalised ranges.
struct Setting
{
    juce::String name; // the parameter's display name, as a host lists it
    juce::String text; // its value as text, converted by the module itself
};

// time is in seconds. renderCase applies the setting before the first block starting at or after
// time × rate.
struct TimedSetting
{
    double time = 0.0;
    Setting setting;
};

// One render: its output name, the values to set, the MIDI to play and the host conditions to
// imitate.
struct Case
{
    juce::String name;
    int program = -1; // a factory program applied after activation, -1 for none
    std::vector<Setting> settings;
    // Must be in ascending time order, since renderCase walks them with a single index.
    std::vector<TimedSetting> changes;
    juce::MidiMessageSequence midi;
    double seconds = 3.0;
    double rate = 48000.0;
    int preparedBlock = 512; // the block size announced at activation
    int block = 512;         // the block size actually sent
    bool playing = true;
    double bpm = 120.0;
    bool monoOutput = false;
};

//==============================================================================
// MIDI helpers, times in seconds.
void addNote (juce::MidiMessageSequence& seq, int key, double from, double to, int velocity = 100)
{
    // Both events go to channel 1 and are appended unsorted; renderCase sorts a copy before
    // rendering.
    seq.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), from);
    seq.addEvent (juce::MidiMessage::noteOff (1, key), to);
}

void addChord (juce::MidiMessageSequence& seq, std::initializer_list<int> keys, double from, double to, int velocity = 100)
{
    for (int k : keys)
        addNote (seq, k, from, to, velocity);
}

juce::MidiMessageSequence chord (double from = 0.05, double to = 2.0)
{
    juce::MidiMessageSequence seq;
    // Four keys, 60, 64, 67 and 71, all held from from to to.
    addChord (seq, { 60, 64, 67, 71 }, from, to);
    return seq;
}

juce::MidiMessageSequence phrase()
{
    juce::MidiMessageSequence seq;
    // A held three-note chord under three single notes at velocities 120, 60 and 30, so
    // velocity-driven settings see clearly different values.
    addChord (seq, { 48, 55, 64 }, 0.02, 1.6, 90);
    addNote (seq, 72, 0.3, 0.7, 120);
    addNote (seq, 74, 0.7, 1.1, 60);
    addNote (seq, 79, 1.1, 2.2, 30);
    return seq;
}

Setting set (const juce::String& name, const juce::String& text) { return { name, text }; }
// Numbers become text with six decimals and go through the module's own text parsing, like the
// named choices; 0.3 becomes "0.300000".
Setting set (const juce::String& name, double value) { return { name, juce::String (value, 6) }; }

// 0 gives "A" and 3 gives "D".
juce::String letter (int op) { return juce::String::charToString ((juce::juce_wchar) ('A' + op)); }

// A modulation slot: source text, destination id, amount.
void route (Case& c, int slot, const juce::String& source, const juce::String& destination, double amount)
{
    // Slot 3 fills the parameters named "Mod 3 Source", "Mod 3 Destination" and "Mod 3 Amount".
    const auto prefix = "Mod " + juce::String (slot) + " ";
    c.settings.push_back (set (prefix + "Source", source));
    c.settings.push_back (set (prefix + "Destination", destination));
    c.settings.push_back (set (prefix + "Amount", amount));
}

//==============================================================================
std::vector<Case> buildCases (int numPrograms)
{
    // Names become the render file names that compare matches between directories. numPrograms
    // only decides how many program cases come first.
    std::vector<Case> cases;
    const auto add = [&cases] (Case c) { cases.push_back (std::move (c)); };

    // Factory programs on a chord, both qualities; the host plays at 120 BPM, so the
    // arp programs run in time with it.
    for (int p = 0; p < numPrograms; ++p)
        for (const char* quality : { "High", "Normal" })
        {
            Case c;
            // Example: program 7 at High quality is named program-07-high.
            c.name = "program-" + juce::String (p).paddedLeft ('0', 2) + "-" + juce::String (quality).toLowerCase();
            c.program = p;
            c.settings = { set ("Quality", quality) };
            c.midi = chord (0.05, 2.2);
            add (c);
        }

    {
        Case c;
        // Added whatever numPrograms is, with playing false and no Quality setting, unlike the
        // loop's program cases.
        c.name = "program-39-arp-own-clock";
        c.program = 39;
        c.playing = false;
        c.midi = chord (0.1, 2.2);
        add (c);
    }

    // The benchmark's stress patch: four operators in a stack with feedback on D,
    // eight unison sub-voices, filter on, sixteen notes.
    for (const char* quality : { "High", "Normal" })
    {
        Case c;
        c.name = "stress-" + juce::String (quality).toLowerCase();
        for (int op = 0; op < 4; ++op)
        {
            const auto o = "Op " + letter (op) + " ";
            c.settings.push_back (set (o + "On", 1.0));
            c.settings.push_back (set (o + "Table", "Classic"));
            c.settings.push_back (set (o + "Position", 0.3 + 0.1 * op));
            c.settings.push_back (set (o + "Out", op == 0 ? 1.0 : 0.2));
        }
        // Feedback paths set by their display names with values 0.4, 0.3, 0.3 and 0.2.
        for (auto [name, value] : { std::pair { "B > A", 0.4 }, { "C > B", 0.3 }, { "D > C", 0.3 }, { "D > D", 0.2 } })
            c.settings.push_back (set (name, value));
        c.settings.push_back (set ("Op B Warp Mode", "Bend"));
        c.settings.push_back (set ("Unison", "8"));
        c.settings.push_back (set ("Voices", "16"));
        c.settings.push_back (set ("Filter On", "1"));
        c.settings.push_back (set ("Quality", quality));
        // Sixteen keys two semitones apart, 48 up to 78, all held from 0 to 1.5 s.
        for (int k = 0; k < 16; ++k)
            addNote (c.midi, 48 + 2 * k, 0.0, 1.5);
        c.seconds = 2.0;
        add (c);
    }

    {
        Case c;
        c.name = "default-note";
        addNote (c.midi, 69, 0.0, 1.0);
        c.seconds = 1.5;
        add (c);
    }

    // The index names the file: filter-0 uses "LP 12" and filter-7 uses "Comb -".
    const char* filterTypes[] = { "LP 12", "LP 24", "HP 12", "HP 24", "Band", "Notch", "Comb +", "Comb -" };
    for (int t = 0; t < 8; ++t)
    {
        Case c;
        c.name = "filter-" + juce::String (t);
        c.settings = { set ("Op A Table", "Classic"), set ("Filter On", "1"), set ("Filter Type", filterTypes[t]),
                       set ("Cutoff", 1200.0), set ("Resonance", 0.7), set ("Filter Drive", 0.4),
                       set ("Key Track", 0.5), set ("Filter Mix", 0.8) };
        route (c, 1, "LFO 1", "flt_cutoff", 0.3);
        c.midi = phrase();
        add (c);
    }

    // Operator B takes the mode three places further on, wrapping around; warp-5 gives A "Fold"
    // and B "Sync".
    const char* warpModes[] = { "Off", "Sync", "Bend", "PWM", "Mirror", "Fold", "Crush" };
    for (int w = 0; w < 7; ++w)
    {
        Case c;
        c.name = "warp-" + juce::String (w);
        c.settings = { set ("Op A Table", "Classic"), set ("Op A Warp Mode", warpModes[w]), set ("Op A Warp", 0.6),
                       set ("Op A Position", 0.5), set ("Op B On", "1"), set ("Op B Table", "Harmonic"),
                       set ("Op B Warp Mode", warpModes[(w + 3) % 7]), set ("Op B Warp", 0.4), set ("B > A", 0.3),
                       set ("Op B Coarse", 2.0) };
        route (c, 1, "LFO 1", "opA_warp", 0.3);
        route (c, 2, "Env 2", "opA_pos", 0.5);
        c.midi = phrase();
        add (c);
    }

    // The colour shows in the name with one decimal: noise-0.2 and noise-0.8.
    for (double colour : { 0.2, 0.8 })
    {
        Case c;
        c.name = "noise-" + juce::String (colour, 1);
        c.settings = { set ("Noise On", "1"), set ("Noise Level", 0.5), set ("Noise Color", colour) };
        route (c, 1, "Amp Env", "noise_level", -0.3);
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "unison-drift";
        c.settings = { set ("Op A Table", "Vowel"), set ("Unison", "8"), set ("Unison Detune", 0.5),
                       set ("Unison Width", 1.0), set ("Drift", 0.6), set ("Transpose", -5.0) };
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "mono-legato-glide";
        c.settings = { set ("Voices", "1"), set ("Legato", "1"), set ("Glide", 0.2) };
        addNote (c.midi, 60, 0.0, 1.2);
        addNote (c.midi, 67, 0.4, 0.8);
        addNote (c.midi, 64, 0.9, 1.8);
        addNote (c.midi, 72, 1.5, 2.0);
        add (c);
    }

    {
        Case c;
        c.name = "mono-retrigger";
        c.settings = { set ("Voices", "1"), set ("Legato", "0"), set ("Glide", 0.1) };
        addNote (c.midi, 60, 0.0, 1.2);
        addNote (c.midi, 67, 0.4, 0.8);
        addNote (c.midi, 64, 0.9, 1.8);
        add (c);
    }

    {
        Case c;
        c.name = "poly-steal";
        c.settings = { set ("Voices", "2"), set ("Amp Release", 1.0) };
        // Eight notes 0.1 s apart, keys 55 to 76 and velocities 40 to 110, each held 0.6 s against
        // only two voices.
        for (int i = 0; i < 8; ++i)
            addNote (c.midi, 55 + 3 * i, 0.1 * i, 0.1 * i + 0.6, 40 + 10 * i);
        addNote (c.midi, 58, 0.05, 0.3); // again while its voice may still sound
        add (c);
    }

    {
        Case c;
        c.name = "lfo-shapes-modes";
        c.settings = { set ("Op B On", "1"), set ("B > A", 0.2), set ("Op B Out", 0.3),
                       set ("LFO 1 Shape", "Triangle"), set ("LFO 1 Rate", 3.0), set ("LFO 1 Mode", "Free"),
                       set ("LFO 2 Shape", "S&H"), set ("LFO 2 Rate", 7.0), set ("LFO 2 Smooth", 0.4),
                       set ("LFO 3 Shape", "Drift"), set ("LFO 3 Rate", 1.5), set ("LFO 3 Mode", "One-shot"),
                       set ("LFO 3 Delay", 0.3), set ("LFO 4 Shape", "Custom"), set ("LFO 4 Rate", 2.5),
                       set ("LFO 4 Phase", 0.3), set ("LFO 4 Smooth", 0.5) };
        route (c, 1, "LFO 1", "transpose", 0.05);
        route (c, 2, "LFO 2", "opA_level", -0.4);
        route (c, 3, "LFO 3", "fm_BA", 0.5);
        route (c, 4, "LFO 4", "out_B", 0.5);
        route (c, 5, "LFO 1", "lfo2_rate", 0.3);
        route (c, 6, "LFO 4", "uni_detune", 0.5);
        c.midi = phrase();
        add (c);
    }

    // The same LFO setup rendered twice at 133 BPM, differing only in the host's playing flag.
    for (bool playing : { true, false })
    {
        Case c;
        c.name = playing ? "lfo-sync-playing" : "lfo-sync-stopped";
        c.playing = playing;
        c.bpm = 133.0;
        c.settings = { set ("LFO 1 Sync", "1"), set ("LFO 1 Division", "1/8"), set ("LFO 1 Shape", "Square"),
                       set ("LFO 2 Sync", "1"), set ("LFO 2 Division", "1/4 T"), set ("LFO 2 Shape", "S&H"),
                       set ("LFO 2 Mode", "Free") };
        route (c, 1, "LFO 1", "opA_level", -0.5);
        route (c, 2, "LFO 2", "opA_fine", 0.2);
        c.midi = chord();
        add (c);
    }

    {
        Case c;
        c.name = "sources-to-voice";
        c.settings = { set ("Op B On", "1"), set ("Op B Out", 0.4), set ("Env 2 Attack", 0.2), set ("Env 2 Decay", 0.5),
                       set ("Env 3 Sustain", 0.6), set ("Filter On", "1"), set ("Macro 1", 0.7), set ("Op A Velocity", 0.8) };
        route (c, 1, "Env 2", "fm_BA", 0.6);
        route (c, 2, "Env 3", "flt_cutoff", -0.4);
        route (c, 3, "Amp Env", "amp_level", 0.2);
        route (c, 4, "Velocity", "opB_level", 0.5);
        route (c, 5, "Note", "opB_fine", 0.3);
        route (c, 6, "Random", "uni_width", 0.5);
        route (c, 7, "Macro 1", "flt_res", 0.5);
        route (c, 8, "Macro 1", "opA_detune", -0.2);
        c.midi = phrase();
        add (c);
    }

    {
        // Controllers: mod wheel, pitch wheel, both pressures, sustain pedal, an
        // unrelated controller and all notes off, all while notes sound.
        Case c;
        c.name = "midi-controllers";
        c.settings = { set ("Bend Range", "7"), set ("Filter On", "1"), set ("Op A Table", "Classic") };
        route (c, 1, "Mod Wheel", "flt_cutoff", -0.6);
        route (c, 2, "Aftertouch", "opA_pos", 0.8);
        route (c, 3, "Mod Wheel", "cho_mix", 0.5);
        c.settings.push_back (set ("Chorus On", "1"));
        auto& m = c.midi;
        addNote (m, 60, 0.0, 0.6);
        addNote (m, 64, 0.1, 0.5);
        // Twenty-one steps 50 ms apart, from 0.05 s to 1.05 s, each sending four messages 10 ms
        // apart. The pitch wheel rises from 8192 - 8190 = 2 to 8192 + 8190 = 16382.
        for (int i = 0; i <= 20; ++i)
        {
            const double t = 0.05 + 0.05 * i;
            m.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 6), t);
            m.addEvent (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, 8192 + (i - 10) * 819)), t + 0.01);
            m.addEvent (juce::MidiMessage::channelPressureChange (1, i * 5), t + 0.02);
            m.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 127 - i * 5), t + 0.03);
        }
        // Controller 64 is the sustain pedal, pressed at 0.4 s and released at 1.2 s. Controller 7
        // is left unrouted, 123 is all notes off and 120 is all sound off.
        m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0.4);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 7, 20), 0.45);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 1.2);
        addNote (m, 67, 1.3, 2.5);
        addNote (m, 71, 1.4, 2.5);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 1.8);
        addNote (m, 72, 2.0, 2.4);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 120, 0), 2.2);
        add (c);
    }

    // Each effect on its own with every knob away from its default; switched off late
    // so the fade-out and the clear run too.
    struct Effect
    {
        const char* name;
        std::vector<Setting> settings;
        const char* onName;
    };
    // The onName of each entry is appended to its settings and switched off again later by a timed
    // change.
    const Effect effects[] = {
        { "crusher", { set ("Bits", 5.5), set ("Downsample", 0.45), set ("Crush Mix", 0.7) }, "Crush On" },
        { "phaser", { set ("Phaser Rate", 1.3), set ("Phaser Depth", 0.9), set ("Phaser Feedback", 0.8),
                      set ("Phaser Mix", 0.6) }, "Phaser On" },
        { "chorus-1", { set ("Chorus Mode", "Chorus I"), set ("Chorus Rate", 1.1), set ("Chorus Depth", 0.8),
                        set ("Chorus Mix", 0.6) }, "Chorus On" },
        { "chorus-2", { set ("Chorus Mode", "Chorus II"), set ("Chorus Rate", 0.3), set ("Chorus Depth", 0.3) }, "Chorus On" },
        { "chorus-wide", { set ("Chorus Mode", "Wide"), set ("Chorus Depth", 0.7), set ("Chorus Mix", 0.7) }, "Chorus On" },
        { "flanger", { set ("Chorus Mode", "Flanger"), set ("Chorus Rate", 0.2), set ("Flanger Feedback", 0.85),
                       set ("Chorus Depth", 0.6) }, "Chorus On" },
        { "delay-sync", { set ("Delay Division", "1/16 T"), set ("Delay Feedback", 0.7), set ("Delay Tone", 0.2),
                          set ("Delay Mix", 0.5), set ("Ping-Pong", "0") }, "Delay On" },
        { "delay-free", { set ("Delay Sync", "0"), set ("Delay Time", 210.0), set ("Delay Feedback", 1.0),
                          set ("Delay Tone", 0.8), set ("Delay Mix", 0.4) }, "Delay On" },
        { "reverb", { set ("Reverb Size", 0.9), set ("Reverb Decay", 0.8), set ("Reverb Damping", 0.7),
                      set ("Pre-delay", 45.0), set ("Reverb Mix", 0.6) }, "Reverb On" },
        { "tape", { set ("Wow", 0.8), set ("Flutter", 0.7), set ("Age", 0.95), set ("Hiss", 0.6) }, "Tape On" },
        { "compressor", { set ("Comp Amount", 0.85), set ("Comp Mix", 0.8) }, "Comp On" },
    };
    for (const auto& e : effects)
    {
        Case c;
        c.name = juce::String ("fx-") + e.name;
        c.settings = e.settings;
        c.settings.push_back (set (e.onName, "1"));
        // With the default 3 s length, switching off at 2.4 s leaves 0.6 s of render after it.
        c.changes = { { 2.4, set (e.onName, "0") } };
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "fx-all-modulated";
        c.settings = { set ("Crush On", "1"), set ("Phaser On", "1"), set ("Chorus On", "1"), set ("Delay On", "1"),
                       set ("Reverb On", "1"), set ("Tape On", "1"), set ("Comp On", "1"), set ("Macro 2", 0.6),
                       set ("LFO 1 Rate", 0.7), set ("Env 2 Sustain", 0.5) };
        route (c, 1, "LFO 1", "dly_mix", 0.5);
        route (c, 2, "Macro 2", "rev_size", -0.4);
        route (c, 3, "Env 2", "crs_mix", -0.6);
        route (c, 4, "LFO 1", "phs_rate", 0.3);
        route (c, 5, "Macro 2", "tape_wow", 0.3);
        route (c, 6, "Velocity", "cmp_amt", 0.4);
        route (c, 7, "Note", "dly_time", 0.2);
        route (c, 8, "LFO 1", "drv_amt", 0.5);
        c.settings.push_back (set ("Drive On", "1"));
        c.midi = phrase();
        add (c);
    }

    const char* driveModes[] = { "Tube", "Hard", "Fold", "Rectify" };
    for (int d = 0; d < 4; ++d)
        for (const char* quality : { "High", "Normal" })
        {
            Case c;
            c.name = "drive-" + juce::String (d) + "-" + juce::String (quality).toLowerCase();
            c.settings = { set ("Drive On", "1"), set ("Drive Mode", driveModes[d]), set ("Drive", 0.7),
                           set ("Drive Tone", 0.3), set ("Drive Mix", 0.8), set ("Quality", quality) };
            // Drive is switched off at 1.8 s, partway through the 3 s render.
            c.changes = { { 1.8, set ("Drive On", "0") } };
            c.midi = phrase();
            add (c);
        }

    {
        Case c;
        c.name = "master-ramp";
        c.settings = { set ("Master", -48.0) };
        // Starts at -48, then jumps at 0.3, 1.0 and 1.7 s. Each jump lands at the next block
        // boundary, as renderCase applies changes.
        c.changes = { { 0.3, set ("Master", 0.0) }, { 1.0, set ("Master", 4.5) }, { 1.7, set ("Master", -20.0) } };
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "quality-switch";
        c.settings = { set ("Drive On", "1"), set ("Reverb On", "1") };
        // Quality switches to Normal at 0.8 s and back to High at 1.6 s; the extra notes at 1.0
        // and 1.7 s start just after each switch.
        c.changes = { { 0.8, set ("Quality", "Normal") }, { 1.6, set ("Quality", "High") } };
        c.midi = phrase();
        addNote (c.midi, 62, 1.0, 1.4);
        addNote (c.midi, 65, 1.7, 2.5);
        add (c);
    }

    {
        // Blocks longer than the module's own largest piece take its split path (a VST 3
        // host never sends more than it announced, so both are that large).
        Case c;
        c.name = "split-blocks";
        // At 48000 Hz the 3 s render becomes three blocks of 40000 and a last one of 24000.
        c.preparedBlock = c.block = 40000;
        c.settings = { set ("Arp On", "1"), set ("Delay On", "1") };
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "odd-blocks";
        // 144000 samples in blocks of 37 make 3891 full blocks and a final one of 33.
        c.block = 37;
        c.preparedBlock = 37;
        c.settings = { set ("LFO 1 Sync", "1") };
        route (c, 1, "LFO 1", "opA_pos", 0.5);
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "mono-output";
        // renderCase asks for a mono first output bus before rendering; a refusal fails this case.
        c.monoOutput = true;
        c.settings = { set ("Unison", "4"), set ("Unison Width", 1.0), set ("Delay On", "1") };
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "rate-44100";
        // The only case at 44100 Hz. runRender loads its instance at this rate as well.
        c.rate = 44100.0;
        c.settings = { set ("Reverb On", "1"), set ("Tape On", "1"), set ("Filter On", "1") };
        c.midi = phrase();
        add (c);
    }

    const char* arpModes[] = { "Up", "Down", "Up-Down", "Random", "As Played", "Chord" };
    for (int a = 0; a < 6; ++a)
    {
        Case c;
        c.name = "arp-" + juce::String (a);
        c.settings = { set ("Arp On", "1"), set ("Arp Mode", arpModes[a]), set ("Arp Octaves", "2"),
                       set ("Arp Swing", 0.3), set ("Arp Gate", 0.4), set ("Arp Steps", "7"),
                       set ("Arp Rate", a % 2 == 0 ? "1/16" : "1/8 T") };
        // Stops the host for arp-2 and arp-5 only. Even indices use the 1/16 rate and odd ones 1/8
        // T.
        c.playing = a % 3 != 2;
        c.midi = phrase();
        add (c);
    }

    {
        Case c;
        c.name = "arp-latch-toggle";
        c.settings = { set ("Arp On", "1"), set ("Arp Latch", "1"), set ("Arp Rate", "1/8") };
        // Arp goes off at 1.9 s while the second chord is still held, and back on at 2.5 s.
        c.changes = { { 1.9, set ("Arp On", "0") }, { 2.5, set ("Arp On", "1") } };
        addChord (c.midi, { 57, 60, 64 }, 0.1, 0.8);
        addChord (c.midi, { 59, 62 }, 1.2, 2.8);
        add (c);
    }

    {
        Case c;
        c.name = "operators-envelopes";
        c.settings = { set ("Op A Coarse", 0.0), set ("Op A Fine", 0.3), set ("Op A Detune", 12.0),
                       set ("Op A Attack", 0.05), set ("Op A Decay", 0.3), set ("Op A Sustain", 0.4),
                       set ("Op A Release", 0.6), set ("Op B On", "1"), set ("Op B Coarse", 3.0),
                       set ("Op B Velocity", 0.9), set ("Op B Out", 0.5), set ("Op C On", "1"),
                       set ("Op C Table", "Metal"), set ("C > C", 0.3), set ("C > A", 0.2), set ("A > C", 0.2),
                       set ("Op D On", "1"), set ("Op D Table", "Noise"), set ("D > B", 0.1), set ("Amp Attack", 0.1),
                       set ("Amp Velocity", 1.0), set ("Amp Level", 1.2) };
        c.midi = phrase();
        add (c);
    }

    return cases;
}

//==============================================================================
juce::File bundleFrom (const juce::String& path)
{
    // A relative path is taken from the current directory; getChildFile also accepts an absolute
    // path unchanged.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::map<juce::String, juce::AudioProcessorParameter*> parametersByName (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, juce::AudioProcessorParameter*> map;
    // Names are cut to 256 characters. With duplicate names the first parameter wins, because
    // emplace does not overwrite.
    for (auto* p : plugin.getParameters())
        map.emplace (p->getName (256), p);
    return map;
}

// The module turns the text into a normalised value itself, and the change is announced to the
// host as a user edit would be.
bool apply (const std::map<juce::String, juce::AudioProcessorParameter*>& params, const Setting& s, juce::String& error)
{
    const auto it = params.find (s.name);
    if (it == params.end())
    {
        error = "no parameter named \"" + s.name + "\"";
        return false;
    }
    it->second->setValueNotifyingHost (it->second->getValueForText (s.text));
    return true;
}

bool renderCase (juce::AudioPluginInstance& plugin, const Case& c, juce::AudioBuffer<float>& out, juce::String& error)
{
    // The layout is changed before renderSequence prepares the instance. A refused layout fails
    // the case without rendering.
    if (c.monoOutput)
    {
        auto layout = plugin.getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        if (! plugin.setBusesLayout (layout))
        {
            error = "mono output refused";
            return false;
        }
    }

    const auto params = parametersByName (plugin);
    bool ok = true;
    size_t nextChange = 0;
    quarnhost::RenderOptions options;
    options.sampleRate = c.rate;
    options.blockSize = c.block;
    options.preparedBlockSize = c.preparedBlock;
    options.seconds = c.seconds;
    options.program = c.program;
    options.bpm = c.bpm;
    options.playing = c.playing;
    // At block 0 every base setting is applied; ok && makes the first missing name stop the rest
    // and keep its error. Timed changes wait for a block boundary. Example: at 48000 Hz with
    // 512-sample blocks, a change at 1.8 s (sample 86400) goes in before the block at 86528.
    options.beforeBlock = [&] (int start)
    {
        if (start == 0)
            for (const auto& s : c.settings)
                ok = ok && apply (params, s, error);
        while (nextChange < c.changes.size() && c.changes[nextChange].time * c.rate <= start)
            ok = ok && apply (params, c.changes[nextChange++].setting, error);
    };

    // renderSequence needs events in time order, and the MIDI helpers append without sorting.
    auto sequence = c.midi;
    sequence.sort();
    // No play head is passed, so renderSequence builds one from the case's bpm and playing flag.
    out = quarnhost::renderSequence (plugin, sequence, options);
    return ok;
}

// Raw float samples: "QRS1", channels, samples (little-endian int32), then each channel.
bool writeRaw (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    // FileOutputStream appends to an existing file, so an older render is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    stream.write ("QRS1", 4);
    stream.writeInt (audio.getNumChannels());
    stream.writeInt (audio.getNumSamples());
    for (int c = 0; c < audio.getNumChannels(); ++c)
        stream.write (audio.getReadPointer (c), sizeof (float) * (size_t) audio.getNumSamples());
    return ! stream.getStatus().failed();
}

bool readRaw (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::FileInputStream stream (file);
    char magic[4] {};
    if (! stream.openedOk() || stream.read (magic, 4) != 4 || std::memcmp (magic, "QRS1", 4) != 0)
        return false;
    const int channels = stream.readInt(), samples = stream.readInt();
    // Rejects channel counts outside 1 to 64 and sample counts outside 0 to 100000000 before
    // allocating, so a bad header cannot ask for a huge buffer.
    if (channels < 1 || channels > 64 || samples < 0 || samples > 100000000)
        return false;
    audio.setSize (channels, samples);
    for (int c = 0; c < channels; ++c)
    {
        const auto bytes = (int) (sizeof (float) * (size_t) samples);
        if (stream.read (audio.getWritePointer (c), bytes) != bytes)
            return false;
    }
    return true;
}

int runRender (const juce::String& bundlePath, const juce::String& outPath, const juce::String& only)
{
    const auto bundle = bundleFrom (bundlePath);
    const auto outDir = bundleFrom (outPath);
    if (! outDir.createDirectory())
    {
        std::cerr << "cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

    // One instance stays loaded throughout, so the module (and its factory tables) is
    // built once rather than once per case.
    juce::String error;
    // The kept instance supplies the program count for buildCases. Each case then gets a newly
    // made instance at its own rate and prepared block size.
    auto keeper = quarnhost::loadPlugin (bundle, 48000.0, 512, error);
    if (keeper.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    int failures = 0;
    for (const auto& c : buildCases (keeper.instance->getNumPrograms()))
    {
        // --only matches any part of the case name, so "fx-" selects every effect case.
        if (only.isNotEmpty() && ! c.name.contains (only))
            continue;
        auto loaded = quarnhost::loadPlugin (bundle, c.rate, c.preparedBlock, error);
        juce::AudioBuffer<float> audio;
        if (loaded.instance == nullptr || ! renderCase (*loaded.instance, c, audio, error)
            || ! writeRaw (outDir.getChildFile (c.name + ".f32"), audio))
        {
            std::cerr << c.name << ": " << (error.isNotEmpty() ? error : juce::String ("cannot write")) << "\n";
            ++failures;
            continue;
        }
        const auto levels = quarnhost::measure (audio);
        // Peak and non-finite output are only printed; neither counts as a failure.
        std::cout << c.name << "\tpeak " << juce::String (levels.peak, 4) << (levels.finite ? "" : "\tNON-FINITE") << "\n";
    }
    return failures == 0 ? 0 : 1;
}

int runCompare (const juce::String& pathA, const juce::String& pathB, double tolerance)
{
    // Only the files in dirA are compared. Files that exist only in dirB are never looked at, and
    // those missing from dirB count as missing.
    const auto dirA = bundleFrom (pathA), dirB = bundleFrom (pathB);
    auto files = dirA.findChildFiles (juce::File::findFiles, false, "*.f32");
    files.sort();
    if (files.isEmpty())
    {
        std::cerr << "no renders in " << dirA.getFullPathName() << "\n";
        return 1;
    }

    int worse = 0, missing = 0, identical = 0;
    double largest = 0.0;
    for (const auto& fileA : files)
    {
        const auto name = fileA.getFileNameWithoutExtension();
        juce::AudioBuffer<float> a, b;
        if (! readRaw (fileA, a) || ! readRaw (dirB.getChildFile (fileA.getFileName()), b)
            || a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        {
            std::cout << juce::String (name).paddedRight (' ', 32) << "  MISSING OR DIFFERENT SHAPE\n";
            ++missing;
            continue;
        }
        double maxDiff = 0.0, peak = 0.0;
        int firstSample = -1;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const double x = a.getSample (c, i), y = b.getSample (c, i);
                // Non-finite samples match only when equal. NaN against NaN gives an infinite
                // difference, while an infinity against the same infinity gives 0.
                const double d = std::isfinite (x) && std::isfinite (y) ? std::abs (x - y) : (x == y ? 0.0 : INFINITY);
                // Keeps the lowest sample index with any difference, across all channels.
                if (d > 0.0 && (firstSample < 0 || i < firstSample))
                    firstSample = i;
                maxDiff = std::max (maxDiff, d);
                peak = std::max (peak, std::abs (x));
            }
        largest = std::max (largest, maxDiff);
        identical += maxDiff == 0.0 ? 1 : 0;
        // With the default tolerance of 0, any nonzero difference is over tolerance.
        const bool bad = maxDiff > tolerance;
        worse += bad ? 1 : 0;
        std::cout << juce::String (name).paddedRight (' ', 32) << "  max |diff| " << juce::String (maxDiff, 9)
                  << "   peak " << juce::String (peak, 4)
                  << (firstSample >= 0 ? "   first difference at sample " + juce::String (firstSample) : juce::String())
                  << (bad ? "   OVER TOLERANCE" : "") << "\n";
    }
    std::cout << files.size() << " renders: " << identical << " identical, largest difference "
              << juce::String (largest, 9) << ", " << worse << " over tolerance " << tolerance << ", " << missing
              << " missing\n";
    // Fails when any file is over tolerance or missing; identical counts are only reported.
    return worse == 0 && missing == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // Keeps JUCE's message system and GUI support initialised for the whole run, which the hosted
    // plug-in instances rely on.
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    // Returns the argument after flag, or fallback when the flag is absent or is the last
    // argument.
    const auto option = [&args] (const juce::String& flag, const juce::String& fallback)
    {
        const int i = args.indexOf (flag);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };

    if (args.size() >= 1 && args[0] == "list")
    {
        // Builds the list without loading any module, using a fixed program count, so the program
        // case names may not match a given build.
        for (const auto& c : buildCases (59))
            std::cout << c.name << "\n";
        return 0;
    }
    if (args.size() >= 3 && args[0] == "render")
        return runRender (args[1], args[2], option ("--only", {}));
    if (args.size() >= 3 && args[0] == "compare")
        return runCompare (args[1], args[2], option ("--tolerance", "0").getDoubleValue());

    std::cerr << "usage: quarn-render-set render <bundle> <outdir> [--only text]\n"
                 "       quarn-render-set compare <dirA> <dirB> [--tolerance x]\n"
                 "       quarn-render-set list\n";
    // Exit code 2 marks a usage error, apart from the 1 returned for failed renders or
    // comparisons.
    return 2;
}
