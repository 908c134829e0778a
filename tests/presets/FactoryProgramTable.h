/*
 * Holds hand-written expectations for the factory bank: one Program row per bank slot in bank
 * order, plus ArpRow rows for the arpeggiated programs. FactoryProgramTest checks programs by
 * index, so row i must describe program i. It splits the text fields into words and checks each
 * word against the processor's parameters once that program is applied. arpPrograms is matched to
 * the bank by name, so its order is free. The words are parsed, not compared whole, so they must
 * be spelled exactly as the wavetable and filter choice names and the effect and voice words the
 * test looks for.
 */
#pragma once

// The factory programs as the product sheet lists them: what each program switches
// on and names, in program order. Tests compare the bank against this by hand-
// written data, never against the bank itself.
namespace factorytable
{
// Field order matches the brace initialisers below, so inserting a field shifts every row's
// values.
struct Program
{
    // Compared with the processor's preset name after the program is applied, so spelling and case
    // must match exactly.
    const char* name;
    const char* category;
    int algorithm;          // -1 none
    // Split on commas, and it must give exactly four entries or the row's checks stop. A named
    // entry expects that operator on, with opX_table set to the name's index in
    // wavetableChoices(). "-" expects the operator off with table 0.
    const char* operators;  // table names of A..D, "-" for an operator left off
    // When non-empty, the test expects flt_on set and flt_type equal to this name's index in
    // filterTypeChoices(). When empty, only flt_on is checked, so the type and cutoff go
    // unchecked.
    const char* filter;     // filter type name, "" when the filter stays off
    // Expected plain flt_cutoff, allowed within 0.1 percent: 2200 passes between 2197.8 and
    // 2202.2. Rows without a filter hold 0, which is never read.
    float cutoff;
    // Each of the eight words expects its effect switch on, and every word left out expects that
    // switch off. A misspelt word therefore fails as an effect that is on but not listed.
    const char* effects;    // effect words: drive crusher phaser chorus delay reverb tape compressor
    // "mono" expects poly 1, otherwise poly 8. "unisonN" expects uni_count N (unison5 gives 5),
    // and no unison word expects 1. legato, noise and arp each expect their switch on exactly when
    // the word is present.
    const char* voice;      // words: mono legato unisonN noise arp
    // Count of the sixteen mod slots whose source, destination or amount is non-zero.
    int routes;
    // Compared with macro names 1 to 4 in turn. Macros past the listed names expect an empty name,
    // so "" expects all four empty.
    const char* macros;     // macro names from macro 1 on, comma separated
};

// Row index is the program number: 59 rows, from Init at 0 to Fold Wobble at 58, the count and
// names the host test expects.
inline const Program programs[] = {
    { "Init", "Init", -1, "Sine,-,-,-", "", 0, "", "", 0, "" },
    { "Tine Piano", "80s FM", 1, "Sine,Sine,Sine,Sine", "", 0, "chorus reverb", "", 4, "FM" },
    { "Glass Bells", "80s FM", 1, "Sine,Sine,Sine,Sine", "", 0, "delay reverb", "", 2, "FM,Space" },
    { "FM Slap Bass", "80s FM", -1, "Sine,Sine,Sine,-", "", 0, "compressor", "mono", 2, "FM" },
    { "Brass Stab 84", "80s FM", -1, "Sine,Sine,-,-", "", 0, "chorus reverb", "unison2", 3, "FM" },
    { "Marimba Hit", "80s FM", 1, "Sine,Sine,Sine,Sine", "", 0, "delay reverb", "", 0, "" },
    { "E.Grand 80", "80s FM", -1, "Sine,Sine,Sine,Sine", "", 0, "chorus reverb", "", 0, "" },
    { "Night Drive Pad", "Synthwave", -1, "Classic,Classic,-,-", "LP 24", 1600, "chorus delay reverb", "unison5", 4, "Filter" },
    { "Synthwave Lead", "Synthwave", -1, "Classic,Classic,-,-", "LP 24", 4200, "chorus delay reverb", "mono legato unison3", 3, "Filter" },
    { "Arp Pluck", "Synthwave", -1, "Pulse,Classic,-,-", "LP 24", 380, "delay reverb", "unison2", 4, "Filter,Echo" },
    { "Velvet Strings", "Synthwave", -1, "Pulse,Classic,-,-", "LP 12", 3200, "chorus reverb", "", 2, "Filter" },
    { "Outrun Bass", "Synthwave", -1, "Classic,Sine,-,-", "LP 24", 260, "compressor", "mono", 2, "Filter" },
    { "Gated Chord", "Synthwave", -1, "Classic,-,-,-", "HP 12", 220, "delay reverb compressor", "unison6 noise", 0, "" },
    { "Neon Skyline", "Synthwave", -1, "Classic,Classic,Sine,-", "LP 24", 2200, "chorus delay reverb", "unison5", 5, "Bright,Space" },
    { "Chrome Brass Wall", "Synthwave", -1, "Sine,Sine,Classic,-", "LP 12", 3500, "chorus reverb", "unison4", 4, "Bite,Width" },
    { "Twilight Poly", "Synthwave", -1, "Pulse,Classic,-,-", "LP 24", 700, "chorus delay reverb", "unison3", 4, "Filter,Reso" },
    { "Highway Strings", "Synthwave", -1, "Pulse,Classic,Classic,-", "LP 12", 3800, "phaser chorus reverb", "unison3", 4, "Darken,Swirl" },
    { "Sunset Bass Synth", "Synthwave", -1, "Classic,Pulse,Sine,-", "LP 24", 300, "drive compressor", "mono unison2", 3, "Filter,Growl" },
    { "Retro Choir Stack", "Synthwave", -1, "Vowel,Classic,Vowel,-", "", 0, "chorus reverb", "unison5", 3, "Vowel,Space" },
    { "Cassette Keys", "Lofi", 1, "Sine,Sine,Sine,Sine", "LP 12", 3800, "crusher reverb tape", "", 3, "Tape,FM" },
    { "Sunday Tines", "Lofi", 1, "Sine,Sine,Sine,Sine", "LP 12", 2600, "phaser reverb tape", "", 2, "Tape" },
    { "Dusty Organ", "Lofi", -1, "Organ,Sine,-,-", "LP 12", 4500, "crusher reverb tape", "", 3, "Morph,Crush" },
    { "8-Bit Diary", "Lofi", -1, "Chip,-,-,-", "", 0, "crusher delay tape", "", 3, "Crush" },
    { "Broken Music Box", "Lofi", 1, "Sine,Sine,Chip,Sine", "", 0, "crusher reverb tape", "", 1, "Tape" },
    { "Vinyl Sunset Keys", "Lofi", 1, "Sine,Sine,Organ,Sine", "LP 12", 3000, "crusher chorus reverb tape", "", 3, "Tape,Muffle" },
    { "Warped VHS Piano", "Lofi", -1, "Sine,Sine,Sine,Sine", "LP 12", 3200, "phaser reverb tape", "", 3, "Warp,Bark" },
    { "Tape Choir Pad", "Lofi", -1, "Vowel,Harmonic,-,-", "LP 12", 2000, "reverb tape", "unison3", 4, "Tape,Open" },
    { "Lofi Pluck Bass", "Lofi", -1, "Pulse,Sine,-,-", "LP 24", 350, "crusher tape compressor", "mono", 3, "Filter,Crush" },
    { "Rainy Window Pad", "Lofi", -1, "Classic,Classic,-,-", "LP 12", 1300, "reverb tape", "unison4 noise", 3, "Rain,Open" },
    { "Faded Slide", "Faded", -1, "Classic,Classic,-,-", "LP 12", 1500, "chorus reverb tape", "unison3", 3, "Filter,Tape" },
    { "Summer Film", "Faded", 1, "Sine,Sine,Vowel,Sine", "LP 12", 2200, "chorus reverb tape", "", 4, "Tape" },
    { "Slide Film Lead", "Faded", -1, "Classic,Sine,-,-", "LP 12", 2400, "delay reverb tape", "mono legato", 3, "" },
    { "Choir Of Dust", "Faded", -1, "Vowel,Vowel,-,-", "HP 24", 160, "reverb tape", "unison4", 3, "Tape" },
    { "Signal From 1979", "Faded", 2, "Sine,Sine,Sine,Noise", "Band", 1200, "delay reverb tape", "", 2, "Tape" },
    { "Golden Hour Haze", "Faded", -1, "Classic,Sine,Vowel,Sine", "LP 12", 1800, "chorus reverb tape", "unison4", 5, "Haze,Open" },
    { "Old Footage Strings", "Faded", -1, "Pulse,Classic,-,-", "LP 12", 1800, "chorus reverb tape", "unison3", 3, "Age,Open" },
    { "Distant Transmission", "Faded", 1, "Sine,Sine,Sine,Sine", "", 0, "delay reverb tape", "", 3, "Echo,Clang" },
    { "Pastoral Drift", "Faded", -1, "Organ,Harmonic,-,-", "LP 12", 2600, "chorus reverb tape", "", 3, "Stops,Wobble" },
    { "Instant Film Pad", "Faded", -1, "FM Sweep,Classic,Sine,-", "LP 12", 2200, "reverb tape", "unison5", 3, "Morph,Space" },
    { "Midnight Chase", "Arp", -1, "Classic,Pulse,-,-", "LP 24", 500, "delay reverb", "unison2 arp", 4, "Filter,Echo" },
    { "Laser Grid", "Arp", -1, "Pulse,Classic,-,-", "LP 24", 800, "delay reverb", "arp", 3, "Filter" },
    { "Berlin Sequence", "Arp", -1, "Classic,Classic,-,-", "LP 24", 280, "delay reverb", "mono arp", 4, "Filter,Reso" },
    { "Bedroom Arp", "Arp", 1, "Sine,Sine,Chip,Sine", "", 0, "crusher reverb tape", "arp", 2, "Tape,Crush" },
    { "Watercolour Arp", "Arp", 1, "Sine,Sine,Vowel,Sine", "", 0, "delay reverb tape", "arp", 2, "Wash,Wobble" },
    { "Glitch Cascade", "Arp", -1, "Digital,Sine,-,-", "", 0, "crusher delay reverb", "arp", 4, "Crush,Echo" },
    { "House Chord Stabs", "Arp", -1, "Organ,Classic,-,-", "LP 12", 2600, "delay reverb compressor", "arp", 2, "Bright,Echo" },
    { "Outrun Arp Bass", "Arp", -1, "Classic,Sine,-,-", "LP 24", 320, "compressor", "mono unison2 arp", 2, "Filter" },
    { "Supersaw", "Dance", -1, "Classic,-,-,-", "LP 12", 9000, "delay reverb", "unison8", 2, "Darken,Detune" },
    { "Reese", "Dance", -1, "Classic,Classic,-,-", "LP 24", 700, "drive phaser", "mono unison2", 2, "Filter" },
    { "Hoover", "Dance", -1, "Classic,Classic,-,-", "", 0, "chorus reverb", "mono unison7", 3, "Detune" },
    { "House Organ", "Dance", -1, "Organ,Sine,-,-", "", 0, "reverb compressor", "", 2, "Morph" },
    { "Rubber Sync", "Dance", -1, "Classic,-,-,-", "LP 12", 6000, "drive delay", "mono legato unison2", 3, "Warp" },
    { "Stab Bell Club", "Dance", 1, "Sine,Sine,Classic,Sine", "", 0, "delay reverb compressor", "unison2", 0, "" },
    { "Acid Bend", "Avant", -1, "Classic,-,-,-", "LP 24", 320, "drive delay", "mono legato", 5, "Filter,Reso" },
    { "Prepared Metal", "Avant", 1, "Metal,Sine,Sine,Sine", "", 0, "reverb", "", 3, "FM" },
    { "Drill Glitch", "Avant", -1, "Digital,Sine,-,-", "Comb -", 400, "crusher delay", "", 4, "Crush" },
    { "Ring Swarm", "Avant", 8, "Sine,Sine,Sine,Sine", "Notch", 1500, "phaser reverb", "", 4, "FM" },
    { "Comb Ghosts", "Avant", -1, "Noise,Sine,-,-", "Comb +", 220, "reverb tape", "", 3, "Reso" },
    { "Fold Wobble", "Avant", -1, "Sine,Sine,-,-", "", 0, "compressor", "mono", 2, "Warp" },
};

// Arp settings for one arpeggiated program. Its row is tied to a program only through name.
struct ArpRow
{
    // Must equal a bank program name, or the arp test stops at its ASSERT_GE for this row.
    const char* name;
    // Compared as integers with the truncated plain values of arp_mode, arp_rate and arp_oct.
    int mode, rate, octaves;
    // Plain arp_gate and arp_swing. Both are below 1, so the tolerance is the 1e-3 floor.
    float gate, swing;
    // Digit k becomes the expected arpSteps[k] through lane[k] - '0', so a non-empty lane needs
    // all sixteen digits.
    const char* lane; // sixteen digits, "" for the reset lane of all notes
};

// One row for each program whose voice words include arp, eight in all, listed in the programs'
// bank order.
inline const ArpRow arpPrograms[] = {
    { "Midnight Chase", 2, 4, 2, 0.45f, 0, "2111211121112111" },
    { "Laser Grid", 0, 4, 3, 0.3f, 0, "" },
    { "Berlin Sequence", 0, 4, 2, 0.55f, 0, "2110121121011211" },
    { "Bedroom Arp", 0, 2, 2, 0.5f, 0.45f, "" },
    { "Watercolour Arp", 2, 3, 2, 0.7f, 0, "" },
    { "Glitch Cascade", 3, 6, 3, 0.35f, 0, "1120121101211021" },
    { "House Chord Stabs", 5, 2, 1, 0.4f, 0, "1001001001010010" },
    { "Outrun Arp Bass", 0, 4, 1, 0.7f, 0, "1121112111211211" },
};
} // namespace factorytable
