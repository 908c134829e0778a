// quarn-voicing: measures every factory program the way a sound designer checks a
// bank, and prints one table: the peak of a wide eight-note chord at velocity 100 and
// 127, the loudness of a single note against the bank's median, and the figures
// that show what a few programs are meant to do (bass bite and brightness, a
// pluck's decay, bells that strike and fade, a gate that chops).
//
//   quarn-voicing [--runs N] [--program N]
//
// Voices start from seeded draws: chord peaks are the highest of the takes from seeds
// 1 to N (3); every other figure plays from seed 1.
#include "presets/FactoryPreset.h"
#include "support/ProgramCharacter.h"

#include <cstdio>

using namespace ostra;

namespace
{
juce::String dB (double value) { return juce::String (value, 1) + " dB"; }

juce::String figuresFor (int program, const juce::String& name)
{
    static const juce::StringArray basses { "FM Slap Bass", "Outrun Bass", "Sunset Bass Synth", "Lofi Pluck Bass", "Outrun Arp Bass", "Reese" };
    juce::StringArray parts;
    if (basses.contains (name))
    {
        const auto b = character::bass (program, 1);
        parts.add ("C2 attack >500 Hz " + dB (b.attackAboveDb) + ", centroid " + juce::String ((int) std::lround (b.centroidHz))
                   + " Hz, key-up falls " + dB (b.releaseFallDb) + " in 50 ms");
    }
    if (name == "Lofi Pluck Bass")
    {
        const auto d = character::heldDecay (program, character::c2, 1);
        parts.add ("held C2 " + dB (d.atOneSecondDb) + " at 1 s, " + dB (d.atTwoSecondsDb) + " at 2 s");
    }
    if (name == "Glass Bells")
    {
        const auto b = character::bell (program, 1);
        parts.add ("C4 swell " + dB (b.swellDb) + ", at key-up " + dB (b.beforeKeyUpDb) + ", +0.5 s " + dB (b.halfSecondAfterDb)
                   + ", +1 s " + dB (b.oneSecondAfterDb));
    }
    if (name == "Gated Chord")
    {
        const auto g = character::gate (program, 1);
        parts.add ("triad: " + juce::String (g.onsets) + " onsets, movement " + dB (g.movementDb) + ", +0.3 s after key-up "
                   + dB (g.afterKeyUpDb));
    }
    return parts.joinIntoString ("; ");
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    auto option = [&args] (const char* flag, int fallback)
    {
        const int i = args.indexOf (flag);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].getIntValue() : fallback;
    };
    const int runs = std::max (1, option ("--runs", 3));
    const int only = option ("--program", -1);

    const int count = (int) getFactoryBank().size();
    std::vector<double> loudness ((size_t) count);
    for (int i = 0; i < count; ++i)
        loudness[(size_t) i] = character::singleNoteLoudness (i, 3, 1);
    // Init is the bare sine every patch starts from, not a sound of the bank.
    const double median = sig::percentile (std::vector<double> (loudness.begin() + 1, loudness.end()), 0.5);

    std::printf ("single note: C3 at velocity 100, loudest 400 ms (K-weighted), median of 3 takes; bank median %.1f dB\n", median);
    std::printf ("chord: 36 43 48 55 60 64 67 72 held 2 s, highest peak of %d takes, dBFS\n\n", runs);
    std::printf ("%3s  %-22s %9s %9s %8s  %s\n", "#", "program", "chord 100", "chord 127", "note", "character");
    for (int i = 0; i < count; ++i)
    {
        if (only >= 0 && i != only)
            continue;
        double peaks[2] = { -200.0, -200.0 };
        for (int r = 0; r < runs; ++r)
            for (int v = 0; v < 2; ++v)
                peaks[v] = std::max (peaks[v], character::chordPeakDb (i, v == 0 ? 100 : 127, (uint64_t) r + 1));
        const auto name = getFactoryBank()[(size_t) i].name;
        std::printf ("%3d  %-22s %9.2f %9.2f %+8.1f  %s\n", i, name.toRawUTF8(), peaks[0], peaks[1], loudness[(size_t) i] - median,
                     figuresFor (i, name).toRawUTF8());
        std::fflush (stdout);
    }
    return 0;
}
