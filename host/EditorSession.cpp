#include "EditorSession.h"

#include "PluginHost.h"
#include "ScreenGrab.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <iostream>

namespace quarnhost
{
namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// The sizes a host asks for and what the editor must end up at: its limits, and past
// them (held at the limits, with the window's shape kept).
struct ResizeCase
{
    int width, height;
    int expectedWidth, expectedHeight;
};
constexpr ResizeCase resizeCases[] {
    { 768, 504, 768, 504 },
    { 2048, 1344, 2048, 1344 },
    { 300, 200, 768, 504 },
    { 3000, 2000, 2048, 1344 },
    { 1152, 756, 1152, 756 },
};

// Plays the demo phrase over and over on its own thread, paced like a sound card, as
// a DAW's audio thread would while the window is open.
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : juce::Thread ("audio"), plugin (p)
    {
        plugin.setPlayHead (&playHead);
        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
    }

    ~AudioThread() override
    {
        stopThread (2000);
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
    }

    void run() override
    {
        const auto phrase = demoPhrase (playHead.bpm);
        const double phraseSeconds = phrase.getEndTime() + 0.5;
        juce::AudioBuffer<float> buffer (juce::jmax (1, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double t = 0.0;
        int next = 0;
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            midi.clear();
            const double blockSeconds = blockSize / sampleRate;
            while (next < phrase.getNumEvents() && phrase.getEventPointer (next)->message.getTimeStamp() < t + blockSeconds)
            {
                const auto& message = phrase.getEventPointer (next)->message;
                midi.addEvent (message, juce::jlimit (0, blockSize - 1, (int) ((message.getTimeStamp() - t) * sampleRate)));
                ++next;
            }

            buffer.clear();
            plugin.processBlock (buffer, midi);
            playHead.advance (blockSize);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFinite.store (true);
            blocks.fetch_add (1);

            t += blockSeconds;
            if (t >= phraseSeconds)
            {
                t = 0.0;
                next = 0;
            }

            due += blockSeconds * 1000.0;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    juce::AudioPluginInstance& plugin;
    TransportPlayHead playHead;
};

void runMessageLoop (double seconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
}

// Runs every message queued so far. JUCE's X embedding of the plug-in's view answers a
// resize of the view's window with an asynchronous call holding a plain pointer to
// itself; a call still queued when the view is deleted runs on freed memory. So the
// host runs the queue (up to a second) before deleting a view, and deletes it while
// its window is still open, so that closing the window sends it nothing more.
void runQueuedMessages()
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { done->store (true); });
    for (int waited = 0; ! done->load() && waited < 1000; waited += 5)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// A DAW's plug-in window: the editor is its content and the window follows its size.
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Quarn", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}
};

// Runs the message loop until the editor and its window on screen agree on the size
// and keep it for a few turns, or for ten seconds at most. The window manager answers
// each resize in its own time, and on a busy machine its answer to an earlier size can
// still be on the way; JUCE then sets the window, and with it the editor, back to that.
void settleAt (juce::DocumentWindow& window, const juce::Component& editor, int width, int height)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    for (int agreeing = 0; agreeing < 3 && juce::Time::getMillisecondCounter() < deadline;)
    {
        runMessageLoop (0.05);
        auto* peer = window.getPeer();
        const bool agree = editor.getWidth() == width && editor.getHeight() == height && peer != nullptr
                        && peer->getBounds().getWidth() == width && peer->getBounds().getHeight() == height;
        agreeing = agree ? agreeing + 1 : 0;
    }
}

bool check (bool condition, const juce::String& failure, int& failures)
{
    if (! condition)
    {
        std::cout << "FAILED: " << failure << "\n";
        ++failures;
    }
    return condition;
}

bool writePicture (juce::AudioProcessorEditor& editor, const juce::File& file, int& failures)
{
    juce::String error;
    const auto scale = editor.getDesktopScaleFactor();
    const auto picture = grabScreenArea ((editor.getScreenBounds().toFloat() * scale).toNearestInt(), error);
    if (! check (picture.isValid(), error, failures))
        return false;

    const int colours = distinctColours (picture);
    check (colours > 50, "the window's picture is blank (" + juce::String (colours) + " colours)", failures);

    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    if (! check (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out),
                 "cannot write " + file.getFullPathName(), failures))
        return false;
    std::cout << "picture: " << file.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight()
              << ", " << colours << " colours)\n";
    return true;
}
}

int runEditorSession (const juce::File& bundle, const EditorSessionOptions& options)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "No display: run this through scripts/with-display.sh\n";
        return 1;
    }

    juce::String error;
    auto loaded = loadPlugin (bundle, sampleRate, blockSize, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }
    auto& plugin = *loaded.instance;
    if (! plugin.hasEditor())
    {
        std::cerr << "The plug-in has no editor.\n";
        return 1;
    }

    if (options.program >= 0)
    {
        plugin.setCurrentProgram (options.program);
        std::cout << "program " << options.program << ": " << plugin.getProgramName (options.program) << "\n";
    }

    int failures = 0;
    juce::Array<double> memory;
    {
        AudioThread audio (plugin);
        audio.startThread (juce::Thread::Priority::highest);

        for (int opening = 1; opening <= options.openings; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
            if (! check (editor != nullptr, "no editor on opening " + juce::String (opening), failures))
                break;

            {
                HostWindow window (*editor);
                runMessageLoop (options.secondsOpen);

                std::cout << "opening " << opening << ": " << editor->getWidth() << " x " << editor->getHeight() << "\n";
                check (editor->getWidth() == 1152 && editor->getHeight() == 756, "the editor did not open at 1152 x 756", failures);
                check (window.isShowing(), "the window is not on screen", failures);

                if (opening == 1 && options.picture != juce::File())
                    writePicture (*editor, options.picture, failures);
                if (opening == 1 && options.laterPicture != juce::File())
                {
                    // The same window a moment on: what moves with the sound shows as a difference.
                    runMessageLoop (0.5);
                    writePicture (*editor, options.laterPicture, failures);
                }

                for (const auto& r : resizeCases)
                {
                    editor->setSize (r.width, r.height);
                    settleAt (window, *editor, r.expectedWidth, r.expectedHeight);
                    const bool held = editor->getWidth() == r.expectedWidth && editor->getHeight() == r.expectedHeight;
                    if (opening == 1 || ! held)
                        std::cout << "  resize to " << r.width << " x " << r.height << ": " << editor->getWidth() << " x "
                                  << editor->getHeight() << "\n";
                    check (held, "expected " + juce::String (r.expectedWidth) + " x " + juce::String (r.expectedHeight), failures);
                }

                // The view goes first, as in a DAW, once what the resizes queued has run;
                // the window holds it only weakly.
                runQueuedMessages();
                editor.reset();
            }

            runMessageLoop (0.2);
            memory.add (residentMegabytes());
        }

        std::cout << "audio blocks while open: " << audio.blocks.load() << "\n";
        check (audio.blocks.load() > 0, "the audio thread rendered nothing", failures);
        check (! audio.nonFinite.load(), "the output held non-finite samples", failures);
    }

    juce::String line;
    for (auto mb : memory)
        line << juce::String (mb, 1) << " ";
    std::cout << "resident memory after each closing (MB): " << line << "\n";
    std::cout << (failures == 0 ? "editor session: ok" : "editor session: FAILED") << "\n";
    return failures == 0 ? 0 : 1;
}
}
