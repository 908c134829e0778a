#include "Wavetable.h"

// Not built yet: no factory tables, no import, no text form.
namespace ostra
{
float Wavetable::getSample (int, float, float) const noexcept { return 0.0f; }
std::vector<float> Wavetable::getFrames() const { return {}; }
} // namespace ostra

std::shared_ptr<ostra::Wavetable> makeWavetable (const std::vector<std::vector<std::complex<float>>>&, const juce::String&, bool) { return {}; }
std::shared_ptr<ostra::Wavetable> makeWavetableFromHarmonics (const std::vector<std::vector<float>>&, const juce::String&, bool, juce::int64) { return {}; }
std::shared_ptr<ostra::Wavetable> makeWavetableFromFrames (const std::vector<float>&, int, const juce::String&) { return {}; }

std::shared_ptr<ostra::Wavetable> createWavetableFromAudioFile (const juce::File&, juce::String& error)
{
    error = "Wavetable import is not available yet.";
    return {};
}

const WavetableBank& getFactoryWavetables()
{
    static const WavetableBank bank;
    return bank;
}

std::shared_ptr<ostra::Wavetable> getFactoryWavetable (int) { return {}; }
juce::String encodeCustomTableData (const std::vector<float>&) { return {}; }
std::vector<float> decodeCustomTableData (const juce::String&) { return {}; }
