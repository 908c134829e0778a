// quarn-editor-bench: what the editor costs. Prints the time of one full repaint of
// the window at its opening size (1152 x 756) for each page, the timer's own work per
// second while nothing changes, and, when a display is there (run it through
// scripts/with-display.sh), the CPU the open window takes per second while nothing
// changes together with the number of repaints in that time (which should be 0).
// First it opens the editor once and prints what that took, with the settings file
// given as `--settings FILE` in place of the usual one when there is one.
#include "Clocks.h"
#include "processor/OstraProcessor.h"
#include "support/PaintCounter.h"
#include "support/PrivateHome.h"
#include "ui/OstraEditor.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace ostra;
using namespace ostra::ui;

using ostra::bench::cpuSeconds;
using ostra::bench::wallSeconds;

namespace
{
// User and kernel CPU of the whole process so far.
std::pair<double, double> userAndSystemSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return { seconds (usage.ru_utime), seconds (usage.ru_stime) };
}

void setPlain (OstraProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.getParameterState().getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A patch with something on every page: routes on the knobs, effects on, a chord
// sounding so the meter and the voice count show. Then the audio stops, so from here
// on nothing changes.
std::unique_ptr<OstraProcessor> makeBusyProcessor()
{
    auto p = std::make_unique<OstraProcessor>();
    p->setPlayConfigDetails (0, 2, 44100.0, 512);
    p->prepareToPlay (44100.0, 512);
    p->applyFactoryPreset (13);
    p->setModSlot (0, 4, modDestinationIndex ("flt_cutoff"), 0.45f);
    p->setModSlot (1, 5, modDestinationIndex ("cho_depth"), -0.7f);
    p->setModSlot (2, 13, modDestinationIndex ("dly_mix"), 0.6f);
    for (auto id : { "drv_on", "cho_on", "dly_on", "rev_on", "cmp_on" })
        setPlain (*p, id, 1.0f);

    juce::MidiBuffer midi;
    for (int key : { 57, 60, 64, 69 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 20; ++b)
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        midi.clear();
    }
    return p;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

// One opening of the editor, which reads the settings file: its time, and how far it
// raised the process's peak memory.
void reportOpening (OstraProcessor& processor, const juce::File& settings)
{
    if (settings != juce::File())
    {
        // The file stands at the settings file's place, as a link.
        const auto place = ostra::ui::settingsFileLocation();
        place.getParentDirectory().createDirectory();
        place.deleteFile();
        settings.createSymbolicLink (place, true);
    }
    const double peakBefore = peakResidentMegabytes();
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    {
        OstraEditor editor (processor);
    }
    const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    std::printf ("\nOpening the editor%s%s: %.1f ms (%.1f ms of CPU), peak memory +%.1f MB, style %d\n",
                 settings != juce::File() ? " with the settings file " : "", settings.getFullPathName().toRawUTF8(),
                 wall * 1000.0, cpu * 1000.0, peakResidentMegabytes() - peakBefore, ostra::ui::colourStyle);
    ostra::ui::settingsFileLocation().deleteFile();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void reportFullRepaints (OstraEditor& editor)
{
    const struct { const char* name; int page; bool popOver; } views[] {
        { "Synth page", 0, false }, { "Mod page", 1, false }, { "Fx page", 2, false },
        { "Fx page with the arp pop-over", 2, true },
    };
    std::printf ("\nOne full repaint of the window at %d x %d (software renderer, median of 40):\n",
                 editor.getWidth(), editor.getHeight());
    for (const auto& view : views)
    {
        editor.showPage (view.page);
        editor.setArpPanelVisible (view.popOver);
        editor.timerCallback();

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        std::vector<double> times;
        for (int i = 0; i < 45; ++i)
        {
            juce::Graphics g (image);
            const double t0 = wallSeconds();
            editor.paintEntireComponent (g, true);
            if (i >= 5) // the first paints fill the glyph caches
                times.push_back (wallSeconds() - t0);
        }
        std::printf ("  %-32s %7.2f ms\n", view.name, median (times) * 1000.0);
    }
    editor.setArpPanelVisible (false);
}

void reportTimerWork (OstraEditor& editor)
{
    // Ticks with nothing changing: every knob of the shown page and every refresher
    // reads its values and finds nothing to repaint.
    constexpr int ticks = 3000;
    constexpr double ticksPerSecond = 1000.0 / OstraEditor::timerIntervalMs;
    std::printf ("\nThe timer's own work while nothing changes (%d ticks):\n", ticks);
    for (int page : { 0, 1, 2 })
    {
        editor.showPage (page);
        editor.timerCallback();
        const double t0 = cpuSeconds();
        for (int i = 0; i < ticks; ++i)
            editor.timerCallback();
        const double perTick = (cpuSeconds() - t0) / ticks;
        std::printf ("  page %d: %6.2f us per tick, %6.1f us of CPU per second\n", page, perTick * 1.0e6,
                     perTick * ticksPerSecond * 1.0e6);
    }
}

void reportIdleWindow (OstraEditor& editor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::printf ("\nNo display: run through scripts/with-display.sh for the open window's idle figures.\n");
        return;
    }

    editor.showPage (0); // the page the editor opens on, and the one that polls the most
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    uitest::PaintCounter counter (editor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500); // mapped, painted, settled

    // The loop a host runs: it sleeps until an event or a timer is due (the polling
    // loop used for settling would cost more than the editor does). It ends the
    // process's message loop for good, so this comes last.
    constexpr int seconds = 5;
    counter.paints = 0;
    juce::Timer::callAfterDelay (seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    const auto split0 = userAndSystemSeconds();
    juce::MessageManager::getInstance()->runDispatchLoop();
    const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    const auto split1 = userAndSystemSeconds();

    std::printf ("\nThe open window while nothing changes (%d s, Synth page, message loop and timer running):\n", seconds);
    std::printf ("  CPU of the whole process: %.2f ms per second (%.3f %% of one core)\n", cpu / wall * 1000.0,
                 cpu / wall * 100.0);
    std::printf ("  of which in the kernel (timer wake-ups, the message loop's poll): %.2f ms per second\n",
                 (split1.second - split0.second) / wall * 1000.0);
    std::printf ("  repaints: %d\n", counter.paints);
    editor.removeChildComponent (&counter);
    editor.removeFromDesktop();
}
}

int main (int argc, char** argv)
{
    // The settings file and the documents folder are read: never the real ones.
    uitest::PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::printf ("quarn-editor-bench: the editor in the Neon style, one thread\n");

    auto processor = makeBusyProcessor();
    juce::File settings;
    if (argc > 2 && juce::String (argv[1]) == "--settings")
        settings = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    reportOpening (*processor, settings);
    {
        OstraEditor editor (*processor);
        editor.stopTimer(); // ticks are driven by hand below, and by the window's own timer
        reportFullRepaints (editor);
        reportTimerWork (editor);
        editor.startTimer (OstraEditor::timerIntervalMs);
        reportIdleWindow (editor);
    }
    return 0;
}
