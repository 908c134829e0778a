// quarn-host: a headless stand-in for a DAW. Loads a VST 3 bundle by path and
//   info   <bundle>                       prints what a host sees
//   render <bundle> [options]             plays MIDI (or a demo phrase) into a 24-bit WAV
//   state  <bundle> [--program N]         saves one instance's state, restores it into a second
//   setstate <bundle> <file>...           hands each file's bytes to the module's IComponent::setState
//   editor <bundle> [options]             opens the editor in a window while notes play (needs a display)
#include "EditorSession.h"
#include "PluginHost.h"

#include <iostream>

namespace
{
// words holds argv without the program name: words[0] is the command, words[1] the bundle path,
// and the rest are options or files.
struct Args
{
    juce::StringArray words;

    // Returns the word after the first occurrence of flag. When the flag is absent or is the last
    // word, it returns fallback: for "render b.vst3 --rate", get ("--rate", "44100") gives
    // "44100".
    juce::String get (const juce::String& flag, const juce::String& fallback) const
    {
        const int i = words.indexOf (flag);
        return i >= 0 && i + 1 < words.size() ? words[i + 1] : fallback;
    }
};

// Status 2 marks a usage error, apart from the 1 a failing command returns.
int usage()
{
    std::cerr << "usage: quarn-host info <bundle>\n"
                 "       quarn-host render <bundle> [--midi file.mid] [--out file.wav] [--rate Hz] [--block N]\n"
                 "                         [--seconds S] [--program N] [--bpm B] [--programs N,N,...]\n"
                 "       quarn-host state <bundle> [--program N]\n"
                 "       quarn-host setstate <bundle> <file>...\n"
                 "       quarn-host editor <bundle> [--openings N] [--seconds S] [--program N] [--png file.png]\n"
                 "                         [--png-later file.png]\n";
    return 2;
}

// The rate and block size are fixed because this only describes the plug-in.
int runInfo (const juce::File& bundle)
{
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << quarnhost::describe (*loaded.instance, loaded.description);
    return 0;
}

int runRender (const juce::File& bundle, const Args& args)
{
    quarnhost::RenderOptions options;
    options.sampleRate = args.get ("--rate", "44100").getDoubleValue();
    // jmax keeps the block size at least 1, even for a missing or non-numeric value.
    options.blockSize = juce::jmax (1, args.get ("--block", "512").getIntValue());
    options.seconds = args.get ("--seconds", "8").getDoubleValue();
    options.bpm = args.get ("--bpm", "120").getDoubleValue();
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("--out", "quarn-demo.wav"));

    juce::MidiMessageSequence sequence;
    juce::String error;
    // An empty result means no --midi was given, so the demo phrase at the chosen tempo is played.
    const auto midiPath = args.get ("--midi", {});
    if (midiPath.isNotEmpty())
    {
        if (! quarnhost::readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (midiPath), sequence, error))
        {
            std::cerr << error << "\n";
            return 1;
        }
    }
    else
    {
        sequence = quarnhost::demoPhrase (options.bpm);
    }

    // The plug-in loads only after the MIDI has been read, so a bad MIDI file fails before any
    // loading.
    auto loaded = quarnhost::loadPlugin (bundle, options.sampleRate, options.blockSize, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    // One program, or several rendered one after the other into a single file.
    juce::StringArray programs;
    // --programs overrides --program. "3,5,7" gives three renders in that order. With neither flag
    // the list is just "-1", so there is one pass with program -1.
    programs.addTokens (args.get ("--programs", args.get ("--program", "-1")), ",", {});
    juce::AudioBuffer<float> all;
    for (const auto& p : programs)
    {
        options.program = p.getIntValue();
        auto audio = quarnhost::renderSequence (*loaded.instance, sequence, options);
        const int offset = all.getNumSamples();
        // keepExisting and clearExtraSpace are both true, so earlier renders stay and the new tail
        // starts silent. For example, a second render of 352800 samples is copied in at offset
        // 352800. The channel count follows the latest render.
        all.setSize (audio.getNumChannels(), offset + audio.getNumSamples(), true, true);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            all.copyFrom (c, offset, audio, c, 0, audio.getNumSamples());
        if (options.program >= 0)
            std::cout << "program " << options.program << ": " << loaded.instance->getProgramName (options.program) << "\n";
    }

    // A failed write returns before anything is measured.
    if (! quarnhost::writeWav24 (outFile, all, options.sampleRate))
    {
        std::cerr << "Cannot write " << outFile.getFullPathName() << "\n";
        return 1;
    }

    // Levels cover the whole concatenated buffer. The -200 floor makes a silent render print
    // -200.00 dBFS instead of minus infinity.
    const auto levels = quarnhost::measure (all);
    std::cout << "wrote " << outFile.getFullPathName() << "\n"
              << "length: " << juce::String (all.getNumSamples() / options.sampleRate, 2) << " s at "
              << options.sampleRate << " Hz\n"
              << "peak: " << juce::String (juce::Decibels::gainToDecibels (levels.peak, -200.0f), 2) << " dBFS\n"
              << "rms: " << juce::String (juce::Decibels::gainToDecibels (levels.rms, -200.0f), 2) << " dBFS\n"
              << (levels.finite ? "" : "WARNING: non-finite samples\n");
    // Non-finite samples fail the run even though the file was written.
    return levels.finite ? 0 : 1;
}

int runState (const juce::File& bundle, const Args& args)
{
    juce::String error;
    auto first = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    auto second = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    if (first.instance == nullptr || second.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    // The program is set on the first instance only; the second can reach it only through the
    // restored state.
    const int program = args.get ("--program", "-1").getIntValue();
    if (program >= 0)
        first.instance->setCurrentProgram (program);

    juce::MemoryBlock saved;
    first.instance->getStateInformation (saved);
    second.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock resaved;
    second.instance->getStateInformation (resaved);

    int mismatches = 0;
    const auto& a = first.instance->getParameters();
    const auto& b = second.instance->getParameters();
    // Parameters are compared by index up to the shorter list, on normalised values, with a 1e-6
    // tolerance.
    for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
        if (std::abs (a[i]->getValue() - b[i]->getValue()) > 1.0e-6f)
            ++mismatches;

    std::cout << "state bytes: " << (int) saved.getSize() << "\n"
              << "parameters differing after restore: " << mismatches << "\n"
              << "re-saved state identical: " << (saved == resaved ? "yes" : "no") << "\n";
    // Passing needs both zero differing parameters and a re-saved state identical byte for byte.
    return mismatches == 0 && saved == resaved ? 0 : 1;
}
// Raw bytes from files, each handed to one instance's component as the state a host
// kept for it, as a DAW reopening a project would; after each the instance must still
// save its state and play finite audio. Prints the bank the instance shows after each.
int runSetState (const juce::File& bundle, const Args& args)
{
    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    int failures = 0;
    // Starts at 2 to skip the command and the bundle; no options are parsed here, so every later
    // word is taken as a file.
    for (int i = 2; i < args.words.size(); ++i)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args.words[i]);
        juce::MemoryBlock bytes;
        // An unreadable file counts as a failure, but the remaining files still run.
        if (! file.loadFileAsData (bytes))
        {
            std::cerr << "cannot read " << file.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        // Only the state hand-off is timed, not the bank query or the render.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        quarnhost::setComponentState (*loaded.instance, bytes);
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;

        const auto bank = quarnhost::componentBank (*loaded.instance);
        quarnhost::RenderOptions shortPhrase;
        shortPhrase.seconds = 0.25;
        const auto levels = quarnhost::measure (quarnhost::renderSequence (*loaded.instance, quarnhost::demoPhrase (120.0), shortPhrase));
        // An empty bank name fails the file just as non-finite audio does.
        const bool ok = bank.isNotEmpty() && levels.finite;
        failures += ok ? 0 : 1;
        std::cout << (ok ? "ok  " : "FAIL") << " " << file.getFileName() << " (" << (int) bytes.getSize() << " bytes, "
                  << juce::String (took, 1) << " ms): bank " << bank << (levels.finite ? "" : ", non-finite audio") << "\n";
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // JUCE stays initialised for the whole run, whatever the command.
    juce::ScopedJuceInitialiser_GUI juceInit;
    Args args;
    for (int i = 1; i < argc; ++i)
        args.words.add (argv[i]);
    // Every command needs a bundle, so fewer than two words can only be a usage error.
    if (args.words.size() < 2)
        return usage();

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args.words[1]);
    const auto command = args.words[0];
    if (command == "info")
        return runInfo (bundle);
    if (command == "render")
        return runRender (bundle, args);
    if (command == "state")
        return runState (bundle, args);
    if (command == "setstate")
        return runSetState (bundle, args);
    if (command == "editor")
    {
        quarnhost::EditorSessionOptions options;
        // Clamped to at least one opening and at least 0.1 s open, whatever the arguments say.
        options.openings = juce::jmax (1, args.get ("--openings", "5").getIntValue());
        options.secondsOpen = juce::jmax (0.1, args.get ("--seconds", "1").getDoubleValue());
        options.program = args.get ("--program", "-1").getIntValue();
        const auto png = args.get ("--png", {});
        // A picture is taken only when its path is given.
        if (png.isNotEmpty())
            options.picture = juce::File::getCurrentWorkingDirectory().getChildFile (png);
        const auto later = args.get ("--png-later", {});
        if (later.isNotEmpty())
            options.laterPicture = juce::File::getCurrentWorkingDirectory().getChildFile (later);
        return quarnhost::runEditorSession (bundle, options);
    }
    // An unknown command gets the usage text and status 2.
    return usage();
}
