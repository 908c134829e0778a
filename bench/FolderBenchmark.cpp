// quarn-folder-bench: what the user's folders cost. Points the Documents folder at
// DOCUMENTS (for instance a folder that scripts/make-hostile-corpus.py writes under
// packs/ or preset-folder/) and prints wall-clock time, CPU time and the heap held at
// the peak of one of:
//
//     quarn-folder-bench state DOCUMENTS [BANK]   a host's setState of a small state
//                                                  naming the pack BANK ("Good")
//     quarn-folder-bench list DOCUMENTS           listing the packs, then again, and
//                                                  the user presets, then again
//     quarn-folder-bench menu DOCUMENTS           what opening the preset menu reads
//                                                  and builds (packs and user presets)
//     quarn-folder-bench step DOCUMENTS           one step to the next user preset
//                                                  from the first, as the ">" arrow does
//
// Each run is a process of its own, so nothing is cached from an earlier one.
#include "Clocks.h"
#include "hostile/HeapPeak.h"
#include "presets/PresetFolders.h"
#include "presets/UserPresets.h"
#include "processor/OstraProcessor.h"
#include "support/PrivateHome.h"
#include "ui/OstraEditor.h"
#include "ui/PresetMenu.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace ostra;
using namespace ostra::ui;

using ostra::bench::cpuSeconds;
using ostra::bench::wallSeconds;

namespace
{
void measure (const char* what, const std::function<juce::String()>& work)
{
    heappeak::start();
    const double wall = wallSeconds(), cpu = cpuSeconds();
    const auto result = work();
    const double cpuTaken = cpuSeconds() - cpu, wallTaken = wallSeconds() - wall;
    std::printf ("%-34s %9.3f s wall %9.3f s CPU %9.1f MB heap peak  %s\n", what, wallTaken, cpuTaken,
                 (double) heappeak::peak() / (1 << 20), result.toRawUTF8());
}

juce::MemoryBlock stateNaming (const juce::String& bank)
{
    juce::XmlElement root ("OSTRA");
    auto* extra = root.createNewChildElement ("EXTRA");
    extra->setAttribute ("preset", "p");
    extra->setAttribute ("bank", bank);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

juce::String savedBank (OstraProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const auto* extra = xml != nullptr ? xml->getChildByName ("EXTRA") : nullptr;
    return extra != nullptr ? extra->getStringAttribute ("bank") : juce::String ("(no state)");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: quarn-folder-bench state|list|menu|step DOCUMENTS [BANK]\n");
        return 2;
    }
    uitest::PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::String mode (argv[1]);
    const auto documents = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    presetfolders::setDocumentsOverride (documents);
    std::printf ("%s\n", documents.getFullPathName().toRawUTF8());

    OstraProcessor p;
    if (mode == "state")
    {
        const auto block = stateNaming (argc > 3 ? argv[3] : "Good");
        std::printf ("a state of %d bytes\n", (int) block.getSize());
        measure ("setState naming a pack", [&]
                 {
                     p.setStateInformation (block.getData(), (int) block.getSize());
                     return "saves bank " + savedBank (p);
                 });
    }
    else if (mode == "list")
    {
        for (const auto* what : { "first listing of the packs", "second listing of the packs" })
            measure (what, [&]
                     {
                         p.getPatch().packs.rescan();
                         return juce::String (p.getPatch().packs.size()) + " packs";
                     });
        for (const auto* what : { "first listing of the user presets", "second listing of the user presets" })
            measure (what, [] { return juce::String (listUserPresets().size()) + " presets"; });
    }
    else if (mode == "menu")
    {
        measure ("opening the preset menu", [&]
                 {
                     p.getPatch().packs.rescan();
                     const auto menu = ostra::ui::buildPresetMenu ({ p.getPresetName(), p.getPatch().bankIndex, p.getPatch().presetIndex },
                                                                   p.getPatch().packs, listUserPresets());
                     int items = 0;
                     const std::function<void (const juce::PopupMenu&)> count = [&] (const juce::PopupMenu& m)
                     {
                         for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                         {
                             ++items;
                             if (it.getItem().subMenu != nullptr)
                                 count (*it.getItem().subMenu);
                         }
                     };
                     count (menu);
                     return juce::String (p.getPatch().packs.size()) + " packs, " + juce::String (items) + " items";
                 });
    }
    else if (mode == "step")
    {
        const auto list = listUserPresets();
        if (list.isEmpty() || ! p.loadPresetFile (list[0]))
        {
            std::fprintf (stderr, "no user preset loads first\n");
            return 1;
        }
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto* ostra = dynamic_cast<OstraEditor*> (editor.get());
        measure ("one step from the first preset", [&]
                 {
                     ostra->stepPreset (1);
                     return "now at " + p.getPresetName();
                 });
    }
    else
    {
        std::fprintf (stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    return 0;
}
