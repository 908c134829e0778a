/*
 * Works in one of two modes chosen by its arguments. With exactly "--write-seeds <folder>" it
 * builds one processor, edits it, and writes a set of seed files into that folder. Otherwise each
 * argument names a file, or a folder searched recursively, and every file's bytes go to
 * LLVMFuzzerTestOneInput in sorted order. Each seed starts with the byte the fuzz entry dispatches
 * on ('P', 'K', 'C', 'T'), except the plain state blocks, which take its default branch. The exit
 * status is 1 when seeding fails, a file cannot be read, or nothing ran.
 */
#include "FuzzTarget.h"

#include "presets/PackStore.h"
#include "processor/OstraProcessor.h"

#include <juce_events/juce_events.h>
#include <cmath>
#include <cstdio>

using namespace ostra;

// Feeds every kept input (files, or folders of them) to the fuzz entry, so the
// inputs that once found a fault run in every build with the normal compiler.
// With --write-seeds it writes the starting corpus: states as the plug-in saves them.

namespace
{
// Builds base64 text of frames × 2048 native-order 16-bit samples. Each frame is a sine with
// `harmonic` cycles per 2048 samples, and its amplitude falls by 0.3 per frame, because i / 2048
// is the integer frame index. For example, tableText (2, 3) gives 4096 samples: frame 0 peaks at
// 32767 and frame 1 at about 0.7 of that. The result encodes 8192 bytes.
juce::String tableText (int frames, int harmonic)
{
    juce::MemoryBlock bytes;
    for (int i = 0; i < frames * 2048; ++i)
    {
        const double x = std::sin (juce::MathConstants<double>::twoPi * harmonic * (i % 2048) / 2048.0) * (1.0 - 0.3 * (i / 2048));
        const auto s = (juce::int16) std::lrint (x * 32767.0);
        bytes.append (&s, 2);
    }
    return bytes.toBase64Encoding();
}

// Replaces any file of that name in the folder; the result reports whether the write succeeded.
bool write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data)
{
    return folder.getChildFile (name).replaceWithData (data.getData(), data.getSize());
}

// Returns 0 once every seed is written, or 1 if the saved block cannot be read back as XML or the
// pack cannot be written. The initialiser is declared before the processor, so the language
// destroys the processor first, while JUCE is still up.
int writeSeeds (const juce::File& folder)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    folder.createDirectory();
    OstraProcessor p;

    // The untouched state comes first, so one seed covers a freshly built instance.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    write (folder, "default-state", block);

    // Each edit reaches a different part of the saved state: parameters, FM algorithm, mod slots,
    // a name with XML special characters, macro names (one long), LFO and arp steps, and the bank
    // index.
    p.setParameterPlain ("flt_on", 1.0f);
    p.setParameterPlain ("flt_cutoff", 1200.0f);
    p.applyFmAlgorithm (7);
    p.setModSlot (0, 4, 45, 0.5f);
    p.setModSlot (1, 13, 1, -0.25f);
    p.setPresetName ("Edited <&\"> patch");
    p.setMacroName (0, "Brightness");
    p.setMacroName (3, "Very long macro name");
    for (int i = 0; i < ostra::numLfoPoints; ++i)
        p.getPatch().lfoSteps[1][i].store (std::sin ((float) i));
    for (int i = 0; i < ostra::numArpSteps; ++i)
        p.getPatch().arpSteps[i].store (i % 3);
    p.getPatch().bankIndex = -2;
    p.getStateInformation (block);
    write (folder, "edited-state", block);

    // The same document with custom tables, written by hand so the seed does not
    // depend on the table builder: two good ones, a later one replacing an earlier
    // one, an operator out of range and data too short for a frame.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return 1;
    // Without an EXTRA element no tables are added, and the edited state is written unchanged.
    if (auto* extra = xml->getChildByName ("EXTRA"))
    {
        const auto addTable = [extra] (int op, const juce::String& name, const juce::String& data)
        {
            auto* table = extra->createNewChildElement ("TABLE");
            table->setAttribute ("op", op);
            table->setAttribute ("name", name);
            table->setAttribute ("frames", 1);
            table->setAttribute ("data", data);
        };
        addTable (1, "First", tableText (1, 1));
        addTable (1, "Second", tableText (2, 3));
        addTable (3, "Third", tableText (1, 5));
        addTable (4, "Nowhere", tableText (1, 2));
        addTable (2, "Short", juce::String ("2000.") + juce::String::repeatedString ("A", 2667));
    }
    // From here on, block and xml both hold the tables, so the preset, pack and component seeds
    // below all carry them.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    write (folder, "state-with-tables", block);

    // A preset file, a pack of two presets and a component state with the VST 3
    // client's footer, each behind its kind's first byte.
    const auto withKind = [] (char kind, const void* bytes, size_t size)
    {
        // A one-byte block holding the kind, followed by the payload.
        juce::MemoryBlock data (&kind, 1);
        data.append (bytes, size);
        return data;
    };
    // The preset seed is the XML as text, not the binary block.
    const auto presetText = xml->toString();
    write (folder, "preset-file", withKind ('P', presetText.toRawUTF8(), presetText.getNumBytesAsUTF8()));

    // writePack writes to a file, so the pack is built in a temporary file, read back into memory
    // and deleted.
    const auto packFile = juce::File::createTempFile (".quarnpack");
    std::vector<PackPresetEntry> entries;
    // Each entry owns its own XML, so the first copies xml and the second parses block again.
    entries.push_back ({ "Edited", "Leads", std::make_unique<juce::XmlElement> (*xml) });
    entries.push_back ({ "Plain", "Pads", juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()) });
    if (! writePack (packFile, "Seed Pack", "Quarn", "1", "Two presets", { "Leads", "Pads" }, std::move (entries)))
        return 1;
    juce::MemoryBlock pack;
    packFile.loadFileAsData (pack);
    packFile.deleteFile();
    write (folder, "pack-file", withKind ('K', pack.getData(), pack.getSize()));

    // The layout is the state block, a zero int64, the private data, that data's length as an
    // int64, and then the 15-byte marker with no terminator.
    juce::MemoryOutputStream component;
    component.write (block.getData(), block.getSize());
    component.writeInt64 (0);
    const char privateData[] = "JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x01\x02\x00";
    // sizeof counts the literal's final NUL, so the minus one drops it while keeping the embedded
    // zero bytes.
    component.write (privateData, sizeof (privateData) - 1);
    component.writeInt64 ((juce::int64) sizeof (privateData) - 1);
    component.write ("JUCEPrivateData", 15);
    write (folder, "component-state", withKind ('C', component.getData(), component.getDataSize()));

    // Table text is written as-is; the 'T' is prepended here rather than through withKind.
    const auto text = "T" + tableText (1, 2);
    write (folder, "table-text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    const juce::String tiny ("T2.A..");
    write (folder, "table-text-one-sample", juce::MemoryBlock (tiny.toRawUTF8(), tiny.getNumBytesAsUTF8()));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Every path, for seeding or running, is resolved against the working directory.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (argc == 3 && juce::String (argv[1]) == "--write-seeds")
        return writeSeeds (cwd.getChildFile (argv[2]));

    int count = 0;
    for (int i = 1; i < argc; ++i)
    {
        const auto path = cwd.getChildFile (argv[i]);
        juce::Array<juce::File> files;
        // A folder is searched recursively; a path that is neither a folder nor a file adds
        // nothing and is passed over silently.
        if (path.isDirectory())
            files = path.findChildFiles (juce::File::findFiles, true);
        else if (path.existsAsFile())
            files.add (path);
        // Sorting fixes the order, so runs over the same inputs replay identically.
        files.sort();

        for (const auto& file : files)
        {
            juce::MemoryBlock data;
            // One unreadable file ends the whole run with status 1.
            if (! file.loadFileAsData (data))
            {
                std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            // The entry always returns 0; a failed check aborts the process, so reaching the next
            // line means the input passed.
            LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (data.getData()), data.getSize());
            ++count;
        }
    }

    std::printf ("%d inputs ran without a fault\n", count);
    // Zero inputs counts as failure, so a wrong path cannot pass unnoticed.
    return count > 0 ? 0 : 1;
}
