/*
 * Builds the preset popup menu from the factory bank, the installed packs and the user's preset
 * files, and reads a chosen item id back into a request. Each item gets an id from a fixed range:
 * factory presets from firstFactory, user presets from firstUser, and pack presets from firstPack,
 * with packStride ids per pack. The menu ticks the current bank and preset using PresetSelection's
 * bankIndex convention, so building and decoding must agree on these ranges.
 */
#include "PresetMenu.h"

#include "presets/FactoryPreset.h"
#include "presets/PackStore.h"

namespace ostra::ui
{
namespace
{
    using namespace presetMenuIds;

    // A pack's description is shown as a header of at most this many characters.
    constexpr int descriptionHeaderLength = 70;

    // The bank is scanned once per category, so a preset whose category is not in
    // factoryCategories gets no item. The id carries the preset's bank index, and the tick
    // compares names.
    juce::PopupMenu factoryMenu (const PresetSelection& selection)
    {
        const auto& bank = getFactoryBank();
        juce::PopupMenu menu;
        for (const auto& category : factoryCategories())
        {
            juce::PopupMenu sub;
            for (size_t i = 0; i < bank.size(); ++i)
                if (bank[i].category == category)
                    sub.addItem (firstFactory + (int) i, bank[i].name, true,
                                 selection.bankIndex == -1 && bank[i].name == selection.presetName);
            menu.addSubMenu (category, sub);
        }
        return menu;
    }

    juce::PopupMenu packMenu (const PackInfo& pack, int p, const PresetSelection& selection)
    {
        juce::PopupMenu menu;
        if (pack.description.isNotEmpty())
            menu.addSectionHeader (pack.description.substring (0, descriptionHeaderLength));

        // Capped at packStride so that a pack's ids never reach the next pack's range. For
        // example, pack 2's preset 5 gets 100000 + 2000 + 5 = 102005.
        const int listed = juce::jmin ((int) pack.presets.size(), packStride);
        for (const auto& category : pack.categories)
        {
            juce::PopupMenu sub;
            for (int i = 0; i < listed; ++i)
                if (pack.presets[(size_t) i].category == category)
                    sub.addItem (firstPack + packStride * p + i, pack.presets[(size_t) i].name, true,
                                 selection.bankIndex == p && selection.presetIndex == i);
            menu.addSubMenu (category, sub);
        }
        return menu;
    }

    juce::PopupMenu packsMenu (const PresetSelection& selection, const PackStore& packs)
    {
        juce::PopupMenu menu;
        // Packs past maxListedPacks are not shown. With 90 packs, the highest id is 100000 + 89000
        // + 999 = 189999.
        for (int p = 0; p < juce::jmin (packs.size(), maxListedPacks); ++p)
        {
            const auto& pack = packs[p];
            auto title = pack.name;
            if (pack.author.isNotEmpty())
                title << "   (" << pack.author << ")";
            menu.addSubMenu (title, packMenu (pack, p, selection), true, nullptr, selection.bankIndex == p);
        }
        if (packs.empty())
            menu.addItem (noPacks, "(no packs installed yet)", false);
        menu.addSeparator();
        menu.addItem (installPack, "Install pack...");
        menu.addItem (openPackFolder, "Open pack folder");
        return menu;
    }

    // The id is the position in userPresets, so the caller must decode it against the same list.
    // The tick matches by file name, because a user selection carries no index.
    juce::PopupMenu userMenu (const PresetSelection& selection, const juce::Array<juce::File>& userPresets)
    {
        juce::PopupMenu menu;
        for (int i = 0; i < userPresets.size(); ++i)
        {
            const auto name = userPresets[i].getFileNameWithoutExtension();
            menu.addItem (firstUser + i, name, true, selection.bankIndex == -2 && name == selection.presetName);
        }
        if (userPresets.isEmpty())
            menu.addItem (noUserPresets, "(none saved yet)", false);
        menu.addSeparator();
        // Disabled when there is nothing to pack.
        menu.addItem (makePack, "Make a pack from my presets...", ! userPresets.isEmpty());
        menu.addItem (openUserFolder, "Open user preset folder");
        return menu;
    }
}

juce::PopupMenu buildPresetMenu (const PresetSelection& selection, const PackStore& packs,
                                 const juce::Array<juce::File>& userPresets)
{
    juce::PopupMenu menu;
    menu.addSubMenu ("Factory", factoryMenu (selection), true, nullptr, selection.bankIndex == -1);
    // Any bankIndex of 0 or more is a pack, so the Packs submenu is ticked.
    menu.addSubMenu ("Packs", packsMenu (selection, packs), true, nullptr, selection.bankIndex >= 0);
    menu.addSubMenu ("User", userMenu (selection, userPresets), true, nullptr, selection.bankIndex == -2);
    menu.addSeparator();
    menu.addItem (saveSound, "Save current sound...");
    return menu;
}

PresetMenuChoice decodePresetMenuId (int id)
{
    using Kind = PresetMenuChoice::Kind;
    // Zero is what a dismissed JUCE popup menu returns; it and negative ids decode as nothing.
    if (id <= 0)
        return {};
    switch (id)
    {
        case saveSound:      return { Kind::saveSound };
        case openUserFolder: return { Kind::openUserFolder };
        case installPack:    return { Kind::installPack };
        case openPackFolder: return { Kind::openPackFolder };
        case makePack:       return { Kind::makePack };
        default:             break;
    }
    // This check must come before the user range, because every pack id also exceeds firstUser.
    // For example, 102005 decodes to pack 2, preset 5.
    if (id >= firstPack)
        return { Kind::packPreset, (id - firstPack) / packStride, (id - firstPack) % packStride };
    if (id >= firstUser)
        return { Kind::userPreset, 0, id - firstUser };
    // Every id from firstFactory up to below firstUser that is not a command lands here. For
    // example, 7 decodes to factory preset 6.
    return { Kind::factoryPreset, 0, id - firstFactory };
}
}
