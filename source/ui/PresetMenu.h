#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
class PackStore;
}

// The preset menu: its three banks, item ids and how an id is read back. Building
// and reading are plain functions, so they work without a window.
namespace ostra::ui
{
namespace presetMenuIds
{
    constexpr int firstFactory = 1;       // + factory preset index
    constexpr int saveSound = 4000;
    constexpr int openUserFolder = 4001;
    constexpr int installPack = 4002;
    constexpr int openPackFolder = 4003;
    constexpr int makePack = 4004;
    constexpr int noPacks = 4998;
    constexpr int noUserPresets = 4999;
    constexpr int firstUser = 5000;       // + position in the user list
    constexpr int firstPack = 100000;     // + 1000 x pack + preset
    constexpr int packStride = 1000;
    constexpr int maxListedPacks = 90;    // so that pack ids never overlap
}

// What the menu marks as selected, read from the processor when it opens.
struct PresetSelection
{
    juce::String presetName;
    int bankIndex = -1; // -2 user presets, -1 factory bank, 0.. an installed pack
    int presetIndex = 0;
};

juce::PopupMenu buildPresetMenu (const PresetSelection& selection, const PackStore& packs,
                                 const juce::Array<juce::File>& userPresets);

// What an item id asks for.
struct PresetMenuChoice
{
    enum class Kind { nothing, saveSound, openUserFolder, installPack, openPackFolder, makePack,
                      factoryPreset, packPreset, userPreset };
    Kind kind = Kind::nothing;
    int bank = 0;  // the pack, for packPreset
    int index = 0; // the preset: factory index, pack preset or user list position
};

PresetMenuChoice decodePresetMenuId (int id);
}
