#pragma once

#include <juce_core/juce_core.h>
#include <complex>
#include <memory>
#include <vector>

namespace ostra
{
// An immutable, band-limited wavetable: F frames of one 2048-sample cycle, each
// stored at eleven mip levels. Level L holds harmonics 1 .. min(1024 >> L, 1023).
// Once built a table never changes, so readers share it without a lock.
class Wavetable
{
public:
    static constexpr int frameSize = 2048;
    static constexpr int frameStride = frameSize + 1; // one guard sample equal to sample 0
    static constexpr int numLevels = 11;
    static constexpr int maxFrames = 256;

    int frameCount = 1;
    juce::String name;
    // Level-major, then frame, then sample: ((L * F) + f) * 2049 + s.
    std::vector<float> data;

    const float* frame (int level, int f) const noexcept
    {
        return data.data() + ((size_t) (level * frameCount + f)) * frameStride;
    }

    // Interpolated lookup: level 0..10, position 0..1 across the frames, phase 0..1.
    float getSample (int level, float position, float phase) const noexcept;

    // Every frame of level 0 without its guard sample, frame after frame.
    std::vector<float> getFrames() const;
};
} // namespace ostra

using WavetableBank = std::vector<std::shared_ptr<ostra::Wavetable>>;

std::shared_ptr<ostra::Wavetable> makeWavetable (const std::vector<std::vector<std::complex<float>>>& spectra,
                                                 const juce::String& name, bool normaliseEachFrame);
std::shared_ptr<ostra::Wavetable> makeWavetableFromHarmonics (const std::vector<std::vector<float>>& amplitudes,
                                                              const juce::String& name, bool randomPhases,
                                                              juce::int64 seed);
std::shared_ptr<ostra::Wavetable> makeWavetableFromFrames (const std::vector<float>& samples, int frameCount,
                                                           const juce::String& name);
std::shared_ptr<ostra::Wavetable> createWavetableFromAudioFile (const juce::File& file, juce::String& error);

const WavetableBank& getFactoryWavetables();
std::shared_ptr<ostra::Wavetable> getFactoryWavetable (int index);

juce::String encodeCustomTableData (const std::vector<float>& samples);
std::vector<float> decodeCustomTableData (const juce::String& text);
