// Feeds every input of the hostile corpus (scripts/make-hostile-corpus.py) to the
// instrument the way a host or a user would hand it over, and checks that each one
// ends in a refusal or a bounded result: quickly, within a bound on memory (held at
// the peak or asked for in one block), and with the patch untouched after a refusal.
//
//     quarn_hostile_corpus CORPUS_DIR [PATH_FILTER]
//
// Prints one line per input (outcome, CPU time, heap peak) and exits non-zero when
// any input breaks a rule. A watchdog ends the process when one input hangs.

#include "HeapPeak.h"

#include "presets/HostStateFooter.h"
#include "presets/PackStore.h"
#include "presets/PresetFolders.h"
#include "presets/StateBlock.h"
#include "presets/TextLimits.h"
#include "presets/UserPresets.h"
#include "processor/OstraProcessor.h"
#include "processor/ParameterLayout.h"
#include "processor/PresetStepping.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"

#include <juce_events/juce_events.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace ostra;

namespace
{
// Every input must end within this much CPU time (all threads of the process; the
// table builder uses several). A sanitizer build runs several times slower than a
// release build; the bound holds for both.
constexpr double maxCpuSeconds = 1.0;
// A stuck input is stopped after this long on the wall clock, whatever the load.
constexpr int watchdogSeconds = 60;
// Memory held at the peak, or asked for in one block, beyond what was held before the
// input. An audio file is refused or imported within a fixed bound whatever its size
// (an import takes at most 2,097,152 frames of it), and a folder made to cost time or
// memory (sparse files, links) is listed, named in a state or stepped through within
// the same bound. Anything else may use a multiple
// of its size plus a fixed allowance for the instrument's own working memory (a custom
// table of 256 frames alone is 23 MB; states and presets may carry four), up to a
// ceiling; its size is the bytes it stores, not the length it claims (a sparse file
// of gigabytes buys nothing).
constexpr size_t fixedMemoryBound = 100u << 20;
constexpr double memoryPerInputByte = 24.0;
constexpr size_t fixedMemoryAllowance = 128u << 20;
constexpr size_t memoryCeiling = (size_t) 1 << 30;

double cpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

class Watchdog
{
public:
    Watchdog() : thread ([this] { run(); }) {}

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void arm (const juce::String& what)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        current = what;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds (watchdogSeconds);
        armed = true;
        wake.notify_all();
    }

    void disarm()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        armed = false;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopping)
        {
            if (! armed)
            {
                wake.wait (lock);
                continue;
            }
            if (wake.wait_until (lock, deadline) == std::cv_status::timeout && armed
                && std::chrono::steady_clock::now() >= deadline)
            {
                std::fprintf (stderr, "HANG: %s did not finish within %d s\n", current.toRawUTF8(), watchdogSeconds);
                std::fflush (stderr);
                std::_Exit (3);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    juce::String current;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false, stopping = false;
    std::thread thread;
};

juce::MemoryBlock saved (OstraProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A patch that differs from the defaults everywhere a state reaches, so a refusal
// that still resets something shows.
void editBaseline (OstraProcessor& p)
{
    p.applyFmAlgorithm (3);
    p.setParameterPlain ("drift", 0.42f);
    p.setParameterPlain ("flt_on", 1.0f);
    p.setPresetName ("Baseline");
    p.setMacroName (1, "Base");
    p.getPatch().lfoSteps[0][3].store (0.125f);
    p.getPatch().arpSteps[2].store (2);
    std::vector<float> frames (2048);
    for (int i = 0; i < 2048; ++i)
        frames[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * i / 2048.0);
    p.setCustomTable (2, makeWavetableFromFrames (frames, 1, "Base table"));
    p.getPatch().bankIndex = -2;
}

struct Outcome
{
    bool accepted = false;
    juce::String note;   // an error or notice text, for the log
    juce::String fault;  // a broken rule; empty when the input was handled well
};

// A value in a saved state that is not a finite number, named for the log; empty when
// there is none. A reader would drop such a value, and the patch with it.
juce::String nonFiniteValueIn (const juce::XmlElement& state)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (! std::isfinite (param->getDoubleAttribute ("value")))
            return "a saved value is no number: " + param->getStringAttribute ("id") + " = "
                   + param->getStringAttribute ("value");
    return {};
}

// What a state may hold once the instrument has read it: every parameter once, in
// PARAM elements of an id and a value (JUCE leaves out the value of a parameter
// that was already at its default when a state without it was read), then one
// EXTRA with at most four tables, and no name beyond its bound.
juce::String checkSavedState (OstraProcessor& p)
{
    const auto block = saved (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return "the saved state does not read back";
    int params = 0, extras = 0;
    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName() == "PARAM")
        {
            ++params;
            for (int a = 0; a < child->getNumAttributes(); ++a)
                if (child->getAttributeName (a) != "id" && child->getAttributeName (a) != "value")
                    return "a saved PARAM carries another attribute: " + child->getAttributeName (a);
        }
        else if (child->getTagName() == "EXTRA")
        {
            ++extras;
            if (child->getNumChildElements() > 4)
                return "more than four tables saved";
            if (child->getStringAttribute ("preset").getNumBytesAsUTF8() > (size_t) maxNameLength)
                return "the preset name is saved beyond its bound";
        }
        else
            return "an unknown element is saved: " + child->getTagName();
    }
    if (params != numParameters || extras != 1)
        return "the saved state holds " + juce::String (params) + " parameters and " + juce::String (extras) + " EXTRA";
    if (xml->getNumAttributes() != 0)
        return "the saved root carries attributes";
    if (const auto problem = nonFiniteValueIn (*xml); problem.isNotEmpty())
        return problem;

    // Whatever was accepted saves to a block that reads back to the same bytes.
    p.setStateInformation (block.getData(), (int) block.getSize());
    if (saved (p) != block)
        return "the accepted state does not save back to the same bytes";
    return {};
}

Outcome applyState (OstraProcessor& p, const juce::MemoryBlock& bytes, bool component)
{
    Outcome o;
    const void* data = bytes.getData();
    auto size = bytes.getSize();
    if (component)
    {
        // What the VST 3 client hands on to the processor once its footer is off.
        const auto parts = hoststate::splitFooter (data, size);
        size = parts.pluginBytes;
    }
    o.accepted = readStateBlock (data, size) != nullptr;
    p.setStateInformation (data, (int) size);
    return o;
}

Outcome loadPreset (OstraProcessor& p, const juce::File& file)
{
    Outcome o;
    o.accepted = p.loadPresetFile (file);
    return o;
}

Outcome installAndLoadPack (OstraProcessor& p, const juce::File& file, const juce::File& documents)
{
    Outcome o;
    documents.getChildFile ("Quarn").deleteRecursively();
    o.note = p.getPatch().packs.installPack (file, nullptr);
    o.accepted = o.note.isEmpty();
    if (! o.accepted)
    {
        if (packsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 0)
            o.fault = "a refused pack left a file in the pack folder";
        return o;
    }
    if (p.getPatch().packs.size() != 1)
    {
        o.fault = "an installed pack is not listed";
        return o;
    }
    const int last = (int) p.getPatch().packs[0].presets.size() - 1;
    p.loadPackPreset (0, 0);
    p.loadPackPreset (0, last);
    return o;
}

Outcome listPackFolder (const juce::File& documents)
{
    Outcome o;
    presetfolders::setDocumentsOverride (documents);
    // The module must come up whatever the folder holds; the list is read when needed.
    OstraProcessor q;
    q.getPatch().packs.rescan();
    o.accepted = true;
    o.note = "listed=" + juce::String (q.getPatch().packs.size());
    if (! q.getPatch().packs.empty())
        q.loadPackPreset (0, 0);
    return o;
}

// A Documents folder whose user preset folders hold the files: every listed preset is
// loaded in turn, as stepping through the user bank does.
Outcome listPresetFolder (OstraProcessor& p, const juce::File& documents)
{
    Outcome o;
    presetfolders::setDocumentsOverride (documents);
    const auto listed = listUserPresets();
    o.accepted = true;
    o.note = "listed=" + juce::String (listed.size());
    for (const auto& file : listed)
        if (! p.loadPresetFile (file))
            o.fault = "a listed preset does not load: " + file.getFileName();
    return o;
}

// Lists the packs of a folder, loads the first, and has a host restore a state naming
// it into a fresh instance: the restore reads no folder, and the pack is found when
// the list is first needed.
Outcome listCostlyPackFolder (const juce::File& documents, const juce::String& expect)
{
    Outcome o;
    o.accepted = true;
    presetfolders::setDocumentsOverride (documents);
    juce::String firstPack;
    {
        OstraProcessor q;
        q.getPatch().packs.rescan();
        o.note = "listed=" + juce::String (q.getPatch().packs.size());
        if (! q.getPatch().packs.empty())
        {
            firstPack = q.getPatch().packs[0].name;
            q.loadPackPreset (0, 0);
        }
    }
    if (o.note != expect)
        o.fault = o.note + ", expected " + expect;
    else if (firstPack.isNotEmpty())
    {
        OstraProcessor q;
        juce::XmlElement state ("OSTRA");
        auto* extra = state.createNewChildElement ("EXTRA");
        extra->setAttribute ("preset", "p");
        extra->setAttribute ("bank", firstPack);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        q.setStateInformation (block.getData(), (int) block.getSize());
        if (q.getPatch().packs.listed)
            o.fault = "a host's restore listed the packs";
        keepingPackSelection (q, [&q] { q.getPatch().packs.rescan(); });
        if (q.getBankName() != firstPack)
            o.fault = "the pack a state named is not selected once listed";
    }
    return o;
}

// Loads the first user preset, then takes one step forwards as the ">" arrow does.
Outcome stepCostlyPresetFolder (const juce::File& documents, const juce::String& expect)
{
    Outcome o;
    o.accepted = true;
    presetfolders::setDocumentsOverride (documents);
    OstraProcessor q;
    const auto list = listUserPresets();
    if (list.isEmpty() || ! q.loadPresetFile (list[0]))
        o.fault = "the first user preset does not load";
    else
    {
        stepPreset (q, 1);
        o.note = "stepped=" + q.getPresetName();
        if (o.note != expect)
            o.fault = o.note + ", expected " + expect;
    }
    return o;
}

Outcome importTable (OstraProcessor& p, const juce::File& file)
{
    Outcome o;
    juce::String notice;
    o.note = p.loadWavetableFile (0, file, &notice);
    o.accepted = o.note.isEmpty();
    if (o.accepted && notice.isNotEmpty())
        o.note = "notice: " + notice;
    return o;
}

// The settings file as the editor reads it when it opens: whatever stands at its path,
// the editor opens in the style read (clamped to the four there are) or the default.
Outcome readSettings (const juce::File& file)
{
    Outcome o;
    ostra::ui::setColourStyle (ostra::ui::readColourStyleSetting (file));
    o.accepted = true;
    o.note = "style=" + juce::String (ostra::ui::colourStyle);
    return o;
}

// The bytes an input stores: a regular file's blocks on disk, never more than its
// length, summed over a folder's files.
juce::int64 storedBytes (const juce::File& file)
{
    if (file.isDirectory())
    {
        juce::int64 total = 0;
        for (const auto& f : file.findChildFiles (juce::File::findFiles, true))
            total += storedBytes (f);
        return total;
    }
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return 0;
    return std::min ((juce::int64) info.st_size, (juce::int64) info.st_blocks * 512);
}

size_t memoryBound (const juce::String& kind, const juce::File& input)
{
    if (kind == "audio" || kind == "pack-folder" || kind == "preset-folder")
        return fixedMemoryBound;
    return std::min (memoryCeiling, (size_t) ((double) storedBytes (input) * memoryPerInputByte) + fixedMemoryAllowance);
}

juce::String megabytes (size_t bytes)
{
    return juce::String ((double) bytes / (1 << 20), 1) + " MB";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: quarn_hostile_corpus CORPUS_DIR [PATH_FILTER]\n");
        return 2;
    }
    // The memory rule holds for every input; a build that cannot watch the heap
    // cannot run the corpus.
    if (! heappeak::start())
    {
        std::fprintf (stderr, "this build cannot watch the heap, so no input's memory can be checked\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::String filter = argc > 2 ? argv[2] : "";
    juce::StringArray lines;
    corpus.getChildFile ("manifest.tsv").readLines (lines);
    lines.removeEmptyStrings();
    if (lines.isEmpty())
    {
        std::fprintf (stderr, "no manifest in %s\n", corpus.getFullPathName().toRawUTF8());
        return 2;
    }

    const auto documents = juce::File::createTempFile ("quarn-hostile-documents");
    documents.createDirectory();
    presetfolders::setDocumentsOverride (documents);

    int failures = 0, count = 0;
    {
        Watchdog watchdog;
        OstraProcessor p;
        editBaseline (p);
        const auto baseline = saved (p);

        for (const auto& line : lines)
        {
            juce::StringArray fields;
            fields.addTokens (line, "\t", {});
            if (fields.size() != 3 || (filter.isNotEmpty() && ! fields[1].contains (filter)))
                continue;
            const auto kind = fields[0], expect = fields[2];
            const auto file = corpus.getChildFile (fields[1]);

            presetfolders::setDocumentsOverride (documents);
            p.setStateInformation (baseline.getData(), (int) baseline.getSize());
            p.getPatch().bankIndex = -2;
            if (saved (p) != baseline)
            {
                std::fprintf (stderr, "cannot restore the baseline before %s\n", fields[1].toRawUTF8());
                return 1;
            }

            juce::MemoryBlock bytes;
            if ((kind == "state" || kind == "component") && ! file.loadFileAsData (bytes))
            {
                std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }

            watchdog.arm (fields[1]);
            heappeak::start();
            const double cpuStart = cpuSeconds();
            Outcome o;
            if (kind == "state" || kind == "component")
                o = applyState (p, bytes, kind == "component");
            else if (kind == "preset")
                o = loadPreset (p, file);
            else if (kind == "pack")
                o = installAndLoadPack (p, file, documents);
            else if (kind == "packs")
                o = listPackFolder (file);
            else if (kind == "presets")
                o = listPresetFolder (p, file);
            else if (kind == "pack-folder")
                o = listCostlyPackFolder (file, expect);
            else if (kind == "preset-folder")
                o = stepCostlyPresetFolder (file, expect);
            else if (kind == "audio")
                o = importTable (p, file);
            else if (kind == "settings")
                o = readSettings (file);
            else
                o.fault = "unknown kind " + kind;
            const double cpu = cpuSeconds() - cpuStart;
            const size_t peak = heappeak::peak(), request = heappeak::largestRequest();
            watchdog.disarm();
            ++count;

            const bool patchKept = saved (p) == baseline;
            const bool refusal = ! o.accepted || (kind == "audio" && o.note.isNotEmpty() && ! o.note.startsWith ("notice"));
            juce::StringArray faults;
            if (o.fault.isNotEmpty())
                faults.add (o.fault);
            if (expect == "refuse" && ! refusal)
                faults.add ("accepted, but should be refused");
            if ((expect == "accept" || expect == "notice") && refusal)
                faults.add ("refused (" + o.note + "), but should be accepted");
            if (expect == "notice" && ! o.note.startsWith ("notice"))
                faults.add ("imported without a word that only its start was used");
            if (expect.startsWith ("listed=") && o.note != expect)
                faults.add (o.note + ", expected " + expect);
            if (expect.startsWith ("style=") && o.note != expect)
                faults.add (o.note + ", expected " + expect);
            if (refusal && kind != "packs" && ! patchKept)
                faults.add ("the patch changed although the input was refused");
            if (! refusal && kind != "packs" && kind != "pack" && kind != "audio")
            {
                const auto problem = checkSavedState (p);
                if (problem.isNotEmpty())
                    faults.add (problem);
            }
            if (cpu > maxCpuSeconds)
                faults.add ("took " + juce::String (cpu, 2) + " s of CPU time");
            const auto bound = memoryBound (kind, file);
            if (peak > bound)
                faults.add ("held " + megabytes (peak) + " at its peak, more than " + megabytes (bound));
            if (request > bound)
                faults.add ("asked for " + megabytes (request) + " in one block, more than " + megabytes (bound));

            std::printf ("%-4s %-9s %-62s %-7s %-7s %7.1f ms %8.1f MB  %s\n", faults.isEmpty() ? "ok" : "FAIL",
                         kind.toRawUTF8(), fields[1].toRawUTF8(), expect.toRawUTF8(), refusal ? "refused" : "taken",
                         cpu * 1000.0, (double) peak / (1 << 20), o.note.substring (0, 80).toRawUTF8());
            for (const auto& f : faults)
                std::printf ("     -> %s\n", f.toRawUTF8());
            std::fflush (stdout);
            failures += faults.isEmpty() ? 0 : 1;
        }
    }

    presetfolders::setDocumentsOverride ({});
    documents.deleteRecursively();
    std::printf ("%d inputs, %d broke a rule\n", count, failures);
    return failures == 0 && count > 0 ? 0 : 1;
}
