#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
// A program or preset load changes the whole patch while the host is not the one
// editing. Its values must not reach the host as edits of its own (a host writing
// automation would record every one of them), so the VST 3 client passes no
// per-parameter notices on while a load runs on this thread. When the outermost load
// is done, one notice is sent at once, on the thread that loaded. The VST 3 client
// does not call the host from it there and then: it copies every value into its edit
// controller on the host's UI thread as the host's call that loaded returns (or
// through the host's run loop, for a preset picked in the editor), and then asks the
// host to read them all again, or, while the host runs blocks, has the processor
// report them with its next block.
class HostPatchNotice
{
public:
    explicit HostPatchNotice (juce::AudioProcessor& owner);

    // Marks one load, for as long as it exists, on the calling thread; loads may
    // nest. The end of the outermost one sends the notice.
    class Load
    {
    public:
        explicit Load (HostPatchNotice& notice);
        ~Load();

        // A load that was refused changed nothing, so there is nothing to tell.
        void refused() noexcept { changed = false; }

    private:
        HostPatchNotice& notice;
        bool changed = true;
        JUCE_DECLARE_NON_COPYABLE (Load)
    };

    // Whether a load is running on the calling thread (read by the VST 3 client).
    static bool isLoading() noexcept;

private:
    void send();

    juce::AudioProcessor& processor;
    bool changedInside = false;
};
} // namespace ostra
