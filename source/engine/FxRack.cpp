#include "FxRack.h"

namespace ostra
{
class FxRack::Impl
{
};

void FxRack::prepare (double, int) { impl = std::make_shared<Impl>(); }
void FxRack::process (juce::AudioBuffer<float>&, const FxSettings&) {}
} // namespace ostra
