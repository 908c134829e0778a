#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The built module's editor in a real window: the host stand-in opens it on a private
// X display (with a window manager) while a phrase plays, resizes it to its limits and
// past them, closes and reopens it, and writes the window's picture. Everything is
// checked here from the outside: the exit code, the report and the picture.
namespace
{
const juce::File bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

struct Session
{
    int exitCode = -1;
    bool finished = false;
    juce::String output;
};

Session runHostEditor (const juce::File& home, const juce::StringArray& options)
{
    juce::ChildProcess child;
    Session session;
    // A private home: the editor reads the settings file and the processor scans the
    // documents folder, and neither may be the real one.
    juce::StringArray command { "env", "HOME=" + home.getFullPathName(), "bash", QUARN_DISPLAY_SCRIPT,
                                QUARN_HOST_BINARY, "editor", bundle.getFullPathName() };
    command.addArray (options);
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return session;

    session.output = child.readAllProcessOutput();
    session.finished = child.waitForProcessToFinish (120000);
    if (! session.finished)
        child.kill();
    else
        session.exitCode = (int) child.getExitCode();
    return session;
}

TEST (EditorWindow, OpensResizesAndReopensInARealHostWindowWhileNotesPlay)
{
    const auto home = juce::File::createTempFile ("quarn-editor-home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    const auto picture = home.getChildFile ("editor.png");

    const auto session = runHostEditor (home, { "--openings", "5", "--png", picture.getFullPathName() });
    ASSERT_TRUE (session.finished) << "the session hung:\n" << session.output;
    EXPECT_EQ (session.exitCode, 0) << session.output;
    EXPECT_TRUE (session.output.contains ("editor session: ok")) << session.output;

    // Five openings, each at the default size; the limits hold both ways.
    for (int opening = 1; opening <= 5; ++opening)
        EXPECT_TRUE (session.output.contains ("opening " + juce::String (opening) + ": 1152 x 756")) << session.output;
    EXPECT_TRUE (session.output.contains ("resize to 768 x 504: 768 x 504"));
    EXPECT_TRUE (session.output.contains ("resize to 2048 x 1344: 2048 x 1344"));
    EXPECT_TRUE (session.output.contains ("resize to 300 x 200: 768 x 504"));
    EXPECT_TRUE (session.output.contains ("resize to 3000 x 2000: 2048 x 1344"));

    // Reopening does not pile up memory: after the first round (fonts, caches) the
    // process stays within a few megabytes.
    const auto memoryLine = session.output.fromFirstOccurrenceOf ("after each closing (MB): ", false, false)
                                .upToFirstOccurrenceOf ("\n", false, false);
    juce::StringArray megabytes;
    megabytes.addTokens (memoryLine, " ", {});
    megabytes.removeEmptyStrings();
    ASSERT_EQ (megabytes.size(), 5) << session.output;
    EXPECT_LT (megabytes[4].getDoubleValue() - megabytes[1].getDoubleValue(), 8.0) << memoryLine;

    // The picture is the editor as drawn on screen, in the default (Neon) style: the
    // background in the gap between two operator panels of the Synth page, the white
    // keys of the keyboard.
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid()) << session.output;
    EXPECT_EQ (image.getWidth(), 1152);
    EXPECT_EQ (image.getHeight(), 756);
    EXPECT_EQ (image.getPixelAt (290, 236), juce::Colour (0xFF0C0A1C));
    int whiteKeys = 0;
    for (int x = 12; x < 1140; ++x)
        if (image.getPixelAt (x, 745) == juce::Colour (0xFFDCD8F2))
            ++whiteKeys;
    EXPECT_GT (whiteKeys, 400);

    home.deleteRecursively();
}

// How many pixels of the area differ between two pictures.
int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++changed;
    return changed;
}

TEST (EditorWindow, SynthPageViewsMoveWithTheSoundWhileNotesPlay)
{
    const auto home = juce::File::createTempFile ("quarn-editor-home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    const auto first = home.getChildFile ("first.png"), later = home.getChildFile ("later.png");

    // "Choir Of Dust": two slow free-running LFOs sweep the table positions of
    // operators A and B; its long attack and release keep a voice sounding through the
    // phrase. Operator B's sweep stays inside the table (A's sits at the table's start
    // and is held there half the time).
    const auto session = runHostEditor (home, { "--openings", "1", "--program", "32", "--png", first.getFullPathName(),
                                                "--png-later", later.getFullPathName() });
    ASSERT_TRUE (session.finished) << "the session hung:\n" << session.output;
    EXPECT_EQ (session.exitCode, 0) << session.output;
    EXPECT_TRUE (session.output.contains ("program 32: Choir Of Dust")) << session.output;

    const auto a = juce::ImageFileFormat::loadFrom (first), b = juce::ImageFileFormat::loadFrom (later);
    ASSERT_TRUE (a.isValid() && b.isValid()) << session.output;

    // Window pixels are canvas units x 0.9; the Synth page starts 62 units down.
    auto onWindow = [] (juce::Rectangle<int> pageArea)
    {
        return (pageArea.translated (0, 62).toFloat() * 0.9f).getSmallestIntegerContainer();
    };
    const auto wavetableB = onWindow ({ 336, 32, 290, 110 }), lfoEditor = onWindow ({ 492, 600, 200, 108 });
    const auto staticPanel = onWindow ({ 662, 332, 290, 228 }); // the amplitude envelope: nothing there moves

    EXPECT_GT (changedPixels (a, b, wavetableB), 200) << "the live waveform follows the swept position";
    EXPECT_GT (changedPixels (a, b, lfoEditor), 20) << "the phase marker runs";
    EXPECT_EQ (changedPixels (a, b, staticPanel), 0);
    home.deleteRecursively();
}
}
