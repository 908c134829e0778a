#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
// A program or preset load changes the whole patch while the host is not the one
// editing. Its values must not reach the host as edits of its own (a host writing
// automation would record every one of them), so the VST 3 client passes no
// per-parameter notices on while a load runs on this thread. When the load is done,
// one notice is posted to the message thread; there the client copies every value
// into its edit controller and asks the host to read them all again. Posting it,
// rather than sending it at once, keeps it outside the host call that chose a
// program, which is where a program change usually runs.
class HostPatchNotice : private juce::AsyncUpdater
{
public:
    explicit HostPatchNotice (juce::AudioProcessor& owner);
    ~HostPatchNotice() override;

    // Marks one load, for as long as it exists, on the calling thread; loads may
    // nest. Its end posts the notice.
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

    // Drops a notice not yet delivered (a new instance has nothing to tell a host
    // that has not read it yet).
    void discardPending();

    // Whether a load is running on the calling thread (read by the VST 3 client).
    static bool isLoading() noexcept;

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
};
} // namespace ostra
