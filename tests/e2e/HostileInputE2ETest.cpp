// Hostile state bytes and pack folders, handed to the real module through the host
// stand-in. The stand-in runs as a process of its own, so a crash or a hang in the
// module shows as a failed run rather than ending the test binary.
#include "PluginHost.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
const juce::File bundle = juce::File (QUARN_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
const juce::File corpus (QUARN_HOSTILE_CORPUS);
const juce::File fixtures (QUARN_FIXTURES);

struct Run
{
    bool finished = false;
    int exitCode = -1;
    juce::String output;
};

// quarn-host with the given arguments, its home folder (and so its Documents) moved
// to home when given; stopped when it runs longer than a minute.
Run runHost (const juce::StringArray& arguments, const juce::File& home = {})
{
    juce::StringArray command;
    if (home != juce::File())
        command.addArray ({ "/usr/bin/env", "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=" + home.getFullPathName() + "/.config" });
    command.add (QUARN_HOST_BINARY);
    command.addArray (arguments);

    Run run;
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // The output is read as it comes, so a long one cannot fill the pipe and stall
    // the process; the reader ends when the process does, or is killed.
    std::thread reader ([&run, &process] { run.output = process.readAllProcessOutput(); });
    run.finished = process.waitForProcessToFinish (60000);
    if (! run.finished)
        process.kill();
    reader.join();
    run.exitCode = (int) process.getExitCode();
    return run;
}

juce::MemoryBlock stateBlock (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    const juce::File folder = juce::File::createTempFile ("quarn-hostile-home");
};
} // namespace

TEST (HostileInputThroughTheHost, RawStateBytesNeverCrashOrHangTheModule)
{
    juce::StringArray arguments { "setstate", bundle.getFullPathName() };
    int files = 0;
    for (const auto* kind : { "component", "state" })
        for (const auto& file : corpus.getChildFile (kind).findChildFiles (juce::File::findFiles, false))
        {
            arguments.add (file.getFullPathName());
            ++files;
        }
    ASSERT_GT (files, 50) << "the corpus is missing: " << corpus.getFullPathName();

    const auto run = runHost (arguments);
    ASSERT_TRUE (run.finished) << "the module hung:\n" << run.output.getLastCharacters (2000);
    EXPECT_EQ (run.exitCode, 0) << run.output.getLastCharacters (4000);
    juce::StringArray lines;
    lines.addLines (run.output);
    int handled = 0;
    for (const auto& line : lines)
        handled += line.startsWith ("ok ") ? 1 : 0;
    EXPECT_EQ (handled, files) << run.output.getLastCharacters (4000);
}

TEST (HostileInputThroughTheHost, AHostilePackFolderDoesNotStopTheModuleLoadingOrFindingItsPacks)
{
    TemporaryFolder home;
    const auto state = home.folder.getChildFile ("names-a-pack.state");
    const auto block = stateBlock ("<OSTRA><EXTRA preset=\"One\" bank=\"Good\"/></OSTRA>");
    ASSERT_TRUE (state.replaceWithData (block.getData(), block.getSize()));

    for (const auto* folder : { "one-hostile-pack", "odd-entries", "sparse-packs-at-the-cap" })
    {
        SCOPED_TRACE (folder);
        const auto documents = home.folder.getChildFile ("Documents");
        documents.deleteFile();
        ASSERT_TRUE (corpus.getChildFile ("packs").getChildFile (folder).createSymbolicLink (documents, true));

        const auto info = runHost ({ "info", bundle.getFullPathName() }, home.folder);
        ASSERT_TRUE (info.finished);
        EXPECT_EQ (info.exitCode, 0) << info.output;
        EXPECT_TRUE (info.output.contains ("class: Quarn")) << info.output;

        // A state naming a pack keeps it, saved under its name, without waiting on the
        // folder, however much the folder would cost to list.
        const auto restore = runHost ({ "setstate", bundle.getFullPathName(), state.getFullPathName() }, home.folder);
        ASSERT_TRUE (restore.finished);
        EXPECT_EQ (restore.exitCode, 0) << restore.output;
        EXPECT_TRUE (restore.output.contains ("bank Good")) << restore.output;
    }
}

TEST (HostileInputThroughTheHost, AStateSavedByTheReleaseLoadsAndSavesBackByteForByte)
{
    // The block and the VST 3 client's private data after it, as a host kept them.
    juce::MemoryBlock saved;
    ASSERT_TRUE (fixtures.getChildFile ("release-state/four-custom-tables.component").loadFileAsData (saved));

    juce::String error;
    auto loaded = quarnhost::loadPlugin (bundle, 44100.0, 512, error);
    ASSERT_NE (loaded.instance, nullptr) << error;
    quarnhost::setComponentState (*loaded.instance, saved);
    EXPECT_TRUE (quarnhost::getComponentState (*loaded.instance) == saved);
}
