#include "BankSelection.h"

#include "FactoryPreset.h"
#include "TextLimits.h"

namespace ostra
{
namespace
{
const juce::String userBankText ("@user");

// "@user" and "@factory" stand for the user and factory banks, but a pack may carry
// such a name too. A pack name of one or more "@" followed by "user" or "factory" is
// written with one "@" more, so it never reads back as a bank; other names as they are.
bool looksLikeBankText (const juce::String& name)
{
    int at = 0;
    while (at < name.length() && name[at] == '@')
        ++at;
    const auto rest = name.substring (at);
    return at > 0 && (rest == "user" || rest == "factory");
}

juce::String packBankText (const juce::String& packName)
{
    return looksLikeBankText (packName) ? "@" + packName : packName;
}

juce::String packNameFromBankText (const juce::String& bank)
{
    return looksLikeBankText (bank) ? bank.substring (1) : bank;
}

int findPack (const PackStore& store, const juce::String& name)
{
    for (size_t i = 0; i < store.packs.size(); ++i)
        if (store.packs[i].name == name)
            return (int) i;
    return -1;
}

// Selects the listed pack the bank text names, at its first preset of that name;
// the factory bank at 0 when no pack of that name is listed.
void selectListedPack (PatchState& p, const juce::String& bank, const juce::String& preset)
{
    p.bankIndex = PatchState::factoryBank;
    p.presetIndex = 0;
    const int pack = findPack (p.packs, packNameFromBankText (bank));
    if (pack < 0)
        return;

    p.bankIndex = pack;
    const auto& presets = p.packs.packs[(size_t) pack].presets;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == preset)
        {
            p.presetIndex = (int) i;
            break;
        }
}

juce::String namedPackTextOf (const PatchState& p)
{
    const juce::SpinLock::ScopedLockType lock (p.nameLock);
    return p.namedPackText;
}
} // namespace

juce::String bankText (const PatchState& p)
{
    if (p.bankIndex == PatchState::userBank)
        return userBankText;
    if (p.bankIndex == PatchState::namedPack)
        return namedPackTextOf (p);
    if (p.bankIndex < 0)
        return factoryBankText();
    if (p.bankIndex < p.packs.size())
        return packBankText (p.packs[p.bankIndex].name);
    return bankName (p); // "Factory": the pack is gone
}

void selectBankFromText (PatchState& p, const juce::String& bank)
{
    const auto preset = p.getPresetName();
    p.bankIndex = PatchState::factoryBank;
    p.presetIndex = 0;

    if (bank == userBankText)
    {
        p.bankIndex = PatchState::userBank;
        return;
    }

    if (bank == factoryBankText())
    {
        const auto& factory = getFactoryBank();
        for (size_t i = 0; i < factory.size(); ++i)
            if (factory[i].name == preset)
                p.presetIndex = p.currentProgram = (int) i;
        return;
    }

    if (p.packs.listed)
    {
        selectListedPack (p, bank, preset);
        return;
    }

    // Pack names are cut to their bound when read (and written with at most one "@"
    // more), so a longer text names no pack and is not kept for every later save.
    if ((int) bank.getNumBytesAsUTF8() > maxNameLength + 1)
        return;

    const juce::SpinLock::ScopedLockType lock (p.nameLock);
    p.namedPackText = bank;
    p.namedPackPreset = preset;
    p.bankIndex = PatchState::namedPack;
}

void selectNamedPack (PatchState& p)
{
    if (p.bankIndex != PatchState::namedPack)
        return;

    juce::String bank, preset;
    {
        const juce::SpinLock::ScopedLockType lock (p.nameLock);
        bank = p.namedPackText;
        preset = p.namedPackPreset;
    }
    p.packs.listIfNeeded();
    selectListedPack (p, bank, preset);
}

juce::String bankName (const PatchState& patch)
{
    if (patch.bankIndex == PatchState::userBank)
        return "User";
    if (patch.bankIndex == PatchState::namedPack)
        return packNameFromBankText (namedPackTextOf (patch));
    if (patch.bankIndex >= 0 && patch.bankIndex < patch.packs.size())
        return patch.packs[patch.bankIndex].name;
    return "Factory";
}

bool isPackSelected (const PatchState& patch)
{
    return patch.bankIndex == PatchState::namedPack || (patch.bankIndex >= 0 && patch.bankIndex < patch.packs.size());
}

const juce::String& factoryBankText()
{
    static const juce::String text ("@factory");
    return text;
}
} // namespace ostra
