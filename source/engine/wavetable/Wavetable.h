#pragma once

#include <juce_core/juce_core.h>
#include <complex>
#include <memory>
#include <vector>

namespace ostra
{
// An immutable, band-limited wavetable: F frames of one 2048-sample cycle, each
// stored at eleven mip levels. Level L holds harmonics 1 .. min(1024 >> L, 1023)
// and nothing else, so a voice picks the level whose top harmonic stays below its
// Nyquist limit. Once built a table never changes, so readers share it without a lock.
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
    // For a table rebuilt from the custom-table text form: that form of the samples it
    // was built from. Saving writes it again rather than encoding level 0, which, being
    // band-limited and normalised anew, can come out a step off and drift with every
    // save and load. Empty for tables built otherwise.
    juce::String sourceText;

    const float* frame (int level, int f) const noexcept
    {
        return data.data() + ((size_t) (level * frameCount + f)) * frameStride;
    }

    // Interpolated lookup: level 0..10, position 0..1 across the frames, phase 0..1.
    // Level and position are clamped to their ranges.
    float getSample (int level, float position, float phase) const noexcept;

    // Every frame of level 0 without its guard sample, frame after frame.
    std::vector<float> getFrames() const;
};

using WavetableBank = std::vector<std::shared_ptr<ostra::Wavetable>>;

// spectra: one vector per frame, entry h the complex amplitude of harmonic h (entry 0
// and entries past the vector's end are ignored).
std::shared_ptr<ostra::Wavetable> makeWavetable (const std::vector<std::vector<std::complex<float>>>& spectra,
                                                 const juce::String& name, bool normaliseEachFrame);
// amplitudes: one vector per frame, entry h the amplitude of harmonic h.
std::shared_ptr<ostra::Wavetable> makeWavetableFromHarmonics (const std::vector<std::vector<float>>& amplitudes,
                                                              const juce::String& name, bool randomPhases,
                                                              juce::int64 seed);
// frameCount x 2048 raw samples (missing ones read as 0); frames keep their relative levels.
std::shared_ptr<ostra::Wavetable> makeWavetableFromFrames (const std::vector<float>& samples, int frameCount,
                                                           const juce::String& name);
// A new table, or an empty pointer with a message for the user in error. A file longer
// than an import takes gives a table of its start and, when notice is given, a word
// about that in *notice.
std::shared_ptr<ostra::Wavetable> createWavetableFromAudioFile (const juce::File& file, juce::String& error,
                                                                juce::String* notice = nullptr);

// The twelve built-in tables in bank order; getFactoryWavetables builds them once per process.
WavetableBank buildFactoryWavetables();
const WavetableBank& getFactoryWavetables();
// The bank's entry at index, clamped into the bank.
std::shared_ptr<ostra::Wavetable> getFactoryWavetable (int index);

// The custom-table text form: 16-bit samples in JUCE's own base-64 form. Decoding is
// the one place that checks such text, whoever hands it over; text that cannot be
// decoded safely gives no samples.
juce::String encodeCustomTableData (const std::vector<float>& samples);
std::vector<float> decodeCustomTableData (const juce::String& text);
} // namespace ostra
