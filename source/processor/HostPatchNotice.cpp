#include "HostPatchNotice.h"

namespace ostra
{
namespace
{
// Per thread, as a load runs entirely on the thread that started it, while the
// host's audio thread may be setting parameters of its own at the same time.
thread_local int loadDepth = 0;
} // namespace

HostPatchNotice::HostPatchNotice (juce::AudioProcessor& owner) : processor (owner) {}

HostPatchNotice::~HostPatchNotice() { cancelPendingUpdate(); }

HostPatchNotice::Load::Load (HostPatchNotice& n) : notice (n) { ++loadDepth; }

HostPatchNotice::Load::~Load()
{
    --loadDepth;
    if (changed)
        notice.triggerAsyncUpdate();
}

void HostPatchNotice::discardPending() { cancelPendingUpdate(); }

bool HostPatchNotice::isLoading() noexcept { return loadDepth > 0; }

void HostPatchNotice::handleAsyncUpdate()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}
} // namespace ostra
