#include "FuzzTarget.h"

#include "presets/HostStateFooter.h"
#include "presets/PackStore.h"
#include "presets/StrictUtf8.h"
#include "presets/TextLimits.h"
#include "processor/OstraProcessor.h"

#include <juce_events/juce_events.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace ostra;

// One input is, by its first byte: 'T' the text form of a custom table, 'P' the
// contents of a user preset file, 'K' the contents of a pack file, 'C' the bytes a
// VST 3 host hands to the component (a state block and the client's footer), and
// anything else a plug-in state block as a host hands it back. All come from
// outside: the readers must survive anything and leave only finite, in-range values
// behind.

#define FUZZ_CHECK(condition)                                                            \
    do                                                                                   \
    {                                                                                    \
        if (! (condition))                                                               \
        {                                                                                \
            std::fprintf (stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

namespace
{
constexpr size_t maxTableSamples = (size_t) ostra::Wavetable::maxFrames * ostra::Wavetable::frameSize;

// One processor serves every input (building one per input would dominate the
// run). It is never destroyed: JUCE's shutdown must not run from static destructors.
OstraProcessor& processor()
{
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new OstraProcessor();
    juce::ignoreUnused (juceInit);
    return *instance;
}

void checkTable (const ostra::Wavetable& table)
{
    FUZZ_CHECK (table.frameCount >= 1 && table.frameCount <= ostra::Wavetable::maxFrames);
    FUZZ_CHECK (table.data.size()
                == (size_t) table.frameCount * ostra::Wavetable::numLevels * ostra::Wavetable::frameStride);
    // Level 0 peaks at 1 at most. The higher levels are that cycle with harmonics
    // dropped, and a truncated Fourier series of a signal bounded by 1 stays within
    // the Lebesgue constant of its order (below 4 for 1,023 harmonics).
    const size_t levelZero = (size_t) table.frameCount * ostra::Wavetable::frameStride;
    for (size_t i = 0; i < table.data.size(); ++i)
    {
        const float s = table.data[i];
        FUZZ_CHECK (std::isfinite (s) && std::abs (s) <= (i < levelZero ? 1.0001f : 4.0f));
    }
}

void checkPatch (OstraProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        const float v = param->getValue();
        FUZZ_CHECK (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            FUZZ_CHECK (std::isfinite (p.getParameterState().getRawParameterValue (ranged->paramID)->load()));
    }

    for (const auto& shape : p.getPatch().lfoSteps)
        for (const auto& point : shape)
        {
            const float v = point.load();
            FUZZ_CHECK (std::isfinite (v) && v >= -1.0f && v <= 1.0f);
        }

    for (const auto& step : p.getPatch().arpSteps)
        FUZZ_CHECK (step.load() >= 0 && step.load() <= 2);

    for (int n = 0; n < 4; ++n)
        FUZZ_CHECK (p.getMacroName (n).length() <= 14);
    FUZZ_CHECK (p.getPatch().macroNames.size() == 4);

    for (int op = 0; op < 4; ++op)
    {
        std::shared_ptr<ostra::Wavetable> table;
        {
            const juce::SpinLock::ScopedLockType lock (p.getPatch().tableLock);
            table = p.getPatch().customTables[op];
        }
        if (table != nullptr)
            checkTable (*table);
    }

    // Nothing but this function holds a replaced table, so none may be waiting.
    FUZZ_CHECK (p.getPatch().retiredTables.empty());
    FUZZ_CHECK (p.getPatch().bankIndex >= PatchState::namedPack && p.getPatch().bankIndex < (int) p.getPatch().packs.packs.size());
    FUZZ_CHECK (p.getPatch().bankIndex != PatchState::namedPack || p.getBankName().getNumBytesAsUTF8() <= (size_t) maxNameLength + 1);
    FUZZ_CHECK (p.getPatch().currentProgram >= 0 && p.getPatch().currentProgram < p.getNumPrograms());
}

void fuzzTableText (const uint8_t* data, size_t size)
{
    // JUCE strings must hold valid UTF-8; the text is made from the checked range.
    if (! utf8::isValid (reinterpret_cast<const char*> (data), size))
        return;
    const auto text = utf8::toString (reinterpret_cast<const char*> (data), size);
    const auto samples = decodeCustomTableData (text);
    FUZZ_CHECK (samples.size() <= maxTableSamples);
    // Samples are 16-bit values over 32767; -32768 (never written) reads just below -1.
    for (float s : samples)
        FUZZ_CHECK (std::isfinite (s) && std::abs (s) <= 32768.0f / 32767.0f);

    if (samples.size() >= (size_t) ostra::Wavetable::frameSize)
    {
        const int frames = (int) (samples.size() / ostra::Wavetable::frameSize);
        if (auto table = makeWavetableFromFrames (samples, frames, "fuzz"))
            checkTable (*table);
    }
}

// Whatever the patch is now saves to a block that reads back to the same bytes.
void checkRoundTrip (OstraProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    FUZZ_CHECK (saved.getSize() > 9);
    FUZZ_CHECK (std::memcmp (saved.getData(), "VC2!", 4) == 0);

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    checkPatch (p);
    juce::MemoryBlock again;
    p.getStateInformation (again);
    FUZZ_CHECK (again == saved);
}

// Presets and packs are read from files; each input is written to one of this
// process's own.
juce::File inputFile (const char* extension, const uint8_t* data, size_t size)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quarn-fuzz-" + juce::String ((int) ::getpid()) + extension);
    file.replaceWithData (data, size);
    return file;
}

void fuzzPreset (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.loadPresetFile (inputFile (".quarnpreset", data, size));
    checkPatch (p);
    checkRoundTrip (p);
}

void fuzzPack (const uint8_t* data, size_t size)
{
    auto& p = processor();
    PackInfo pack;
    juce::String error;
    if (! readPack (inputFile (".quarnpack", data, size), pack, &error))
    {
        FUZZ_CHECK (error.isNotEmpty());
        return;
    }
    FUZZ_CHECK (! pack.presets.empty() && (int) pack.presets.size() <= maxPackPresets);
    FUZZ_CHECK (pack.location.presets.size() == pack.presets.size());
    for (int i = 0; i < juce::jmin (3, (int) pack.presets.size()); ++i)
        if (const auto xml = readPackPreset (pack, i))
            p.restoreState (*xml);
    checkPatch (p);
    checkRoundTrip (p);
}

void fuzzComponent (const uint8_t* data, size_t size)
{
    const auto parts = hoststate::splitFooter (data, size);
    FUZZ_CHECK (parts.pluginBytes <= size);
    if (parts.privateBytes > 0)
    {
        const auto* begin = static_cast<const uint8_t*> (parts.privateData);
        FUZZ_CHECK (begin >= data && begin + parts.privateBytes <= data + size);
        hoststate::readBypass (parts.privateData, parts.privateBytes);
    }
    auto& p = processor();
    p.setStateInformation (data, (int) parts.pluginBytes);
    checkPatch (p);
}

void fuzzState (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) size);
    checkPatch (p);

    checkRoundTrip (p);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    switch (size > 0 ? data[0] : 0)
    {
        case 'T': fuzzTableText (data + 1, size - 1); break;
        case 'P': fuzzPreset (data + 1, size - 1); break;
        case 'K': fuzzPack (data + 1, size - 1); break;
        case 'C': fuzzComponent (data + 1, size - 1); break;
        default: fuzzState (data, size); break;
    }
    return 0;
}
