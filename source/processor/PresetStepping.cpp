#include "PresetStepping.h"

#include "OstraProcessor.h"
#include "presets/BankSelection.h"
#include "presets/FactoryPreset.h"
#include "presets/UserPresets.h"

namespace ostra
{
namespace
{
int wrap (int x, int count)
{
    return ((x % count) + count) % count;
}

// Loads the entry `delta` away from position; when it does not load, the next one in
// the same direction, at most once round the list. Nothing loaded leaves the sound.
template <typename Load>
void stepThrough (int count, int position, int delta, Load&& load)
{
    position = wrap (position, count);
    for (int k = 1; k <= count; ++k)
        if (load (wrap (position + k * delta, count)))
            return;
}

bool isListedPack (const PatchState& patch)
{
    return patch.bankIndex >= 0 && patch.bankIndex < patch.packs.size();
}
} // namespace

void keepingPackSelection (OstraProcessor& processor, const std::function<void()>& change)
{
    auto& patch = processor.getPatch();
    auto& packs = patch.packs;
    const bool named = patch.bankIndex == PatchState::namedPack;
    const bool packSelected = isListedPack (patch);
    const auto selectedFile = packSelected ? packs[patch.bankIndex].file : juce::File();

    change();

    if (named)
    {
        selectNamedPack (patch);
        return;
    }
    if (patch.bankIndex < 0)
        return;
    for (int i = 0; i < packs.size(); ++i)
    {
        if (packSelected && packs[i].file == selectedFile)
        {
            patch.bankIndex = i;
            return;
        }
    }
    patch.bankIndex = PatchState::factoryBank;
}

void stepPreset (OstraProcessor& p, int delta)
{
    delta = delta < 0 ? -1 : 1;
    auto& patch = p.getPatch();
    selectNamedPack (patch);

    if (isListedPack (patch))
    {
        const int pack = patch.bankIndex;
        const int count = (int) patch.packs[pack].presets.size();
        if (count > 0)
        {
            // A pack file that changed since it was listed is read once for the step,
            // not once for each of its presets tried; one that no longer holds the
            // pack as listed has nothing to load.
            if (patch.packs.holdsAsListed (pack))
                stepThrough (count, patch.presetIndex, delta, [&p, pack] (int i) { return p.loadPackPreset (pack, i); });
            return;
        }
    }

    if (patch.bankIndex == PatchState::userBank)
    {
        // The folder may have changed since the last load: the position is found by
        // name in the list as it is now.
        const auto list = listUserPresets();
        if (! list.isEmpty())
        {
            const auto name = p.getPresetName();
            int position = patch.presetIndex;
            for (int i = list.size(); --i >= 0;)
            {
                if (list[i].getFileNameWithoutExtension() == name)
                {
                    position = i;
                    break;
                }
            }
            stepThrough (list.size(), position, delta, [&p, &list] (int i) { return p.loadPresetFile (list[i], i); });
            return;
        }
    }

    // The factory bank, an empty user folder, or a pack that is gone. A name that no
    // longer matches (saved under a new name) starts again from an end of the bank.
    const auto& bank = getFactoryBank();
    const int count = (int) bank.size();
    const int index = patch.presetIndex;
    if (patch.bankIndex == PatchState::factoryBank && index >= 0 && index < count && bank[(size_t) index].name == p.getPresetName())
        p.applyFactoryPreset (wrap (index + delta, count));
    else
        p.applyFactoryPreset (delta > 0 ? 0 : count - 1);
}
} // namespace ostra
