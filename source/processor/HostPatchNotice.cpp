#include "HostPatchNotice.h"

#include <utility>

namespace ostra
{
namespace
{
// Per thread, as a load runs entirely on the thread that started it, while the
// host's audio thread may be setting parameters of its own at the same time.
thread_local int loadDepth = 0;
} // namespace

HostPatchNotice::HostPatchNotice (juce::AudioProcessor& owner) : processor (owner) {}

HostPatchNotice::Load::Load (HostPatchNotice& n) : notice (n) { ++loadDepth; }

HostPatchNotice::Load::~Load()
{
    // A nested load that changed the patch counts even when the outer one was refused.
    notice.changedInside = notice.changedInside || changed;
    if (--loadDepth == 0 && std::exchange (notice.changedInside, false))
        notice.send();
}

bool HostPatchNotice::isLoading() noexcept { return loadDepth > 0; }

void HostPatchNotice::send()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}
} // namespace ostra
