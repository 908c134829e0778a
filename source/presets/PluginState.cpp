#include "processor/OstraProcessor.h"
#include "FactoryPreset.h"
#include "SafeXml.h"
#include "StateBlock.h"
#include "TextLimits.h"

#include <cfloat>
#include <cmath>
#include <set>

// The state the host stores: the parameter tree plus an "EXTRA" element holding
// what is not a parameter, as JUCE's binary XML block. The same document is the
// body of a user preset file and of each preset in a pack.
//
// A state is outside input: it may come from another version, another machine or
// a damaged project. Everything that can fail or allocate much (parsing, decoding
// and building tables) happens before the first change to the patch, so a refused
// state leaves the patch exactly as it was. Only what the instrument knows is kept:
// one PARAM per parameter, the EXTRA values it reads, names within their bound;
// anything else in a document is dropped and never written into a later save.

namespace
{
const juce::Identifier extraType ("EXTRA");
const juce::Identifier tableType ("TABLE");
const juce::Identifier presetAttr ("preset");
const juce::Identifier bankAttr ("bank");
const juce::Identifier arpStepsAttr ("arp_steps");
const juce::Identifier programAttr ("program");
const juce::Identifier opAttr ("op");
const juce::Identifier nameAttr ("name");
const juce::Identifier framesAttr ("frames");
const juce::Identifier dataAttr ("data");
const juce::Identifier valueAttr ("value");
const juce::Identifier paramType ("PARAM");
const juce::Identifier idAttr ("id");

const juce::String userBankText ("@user");
const juce::String factoryBankText ("@factory");

constexpr int numOperators = 4;
constexpr int numLfos = 4;
constexpr int numMacros = 4;
constexpr int maxMacroNameLength = 14;
constexpr int userBank = -2;
constexpr int factoryBank = -1;

// The magic of JUCE's binary XML block: "VC2!" read as a little-endian int.
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int stateHeaderBytes = 8;

juce::String lfoStepsAttr (int lfo) { return "lfo" + juce::String (lfo + 1) + "_steps"; }
juce::String macroNameAttr (int macro) { return "macro" + juce::String (macro + 1) + "_name"; }

// The first maxTokens pieces of text split at every ",", empty pieces kept; an
// empty text has no pieces. Only the pieces used are made, however long the text.
juce::StringArray leadingTokens (const juce::String& text, int maxTokens)
{
    juce::StringArray tokens;
    if (text.isEmpty())
        return tokens;

    auto start = text.getCharPointer();
    for (auto p = start;; ++p)
    {
        const auto c = *p;
        if (c == ',' || c == 0)
        {
            tokens.add (juce::String (start, p));
            if (c == 0 || tokens.size() >= maxTokens)
                break;
            start = p + 1;
        }
    }
    return tokens;
}

// The C library's atoi reading (leading blanks, a sign, the digits up to the first
// other character, 0 without digits), saturating instead of overflowing.
int readLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    constexpr juce::int64 limit = 1000000000;
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (*p - '0'));

    return (int) (negative ? -value : value);
}

// The plain value the parameter tree would read from this text, or false when it
// is not a finite single-precision number (JUCE would pass NaN through to the
// parameter, and the audio thread turns parameter values into indices).
bool isFiniteParameterText (const juce::var& value)
{
    const double d = value.toString().getDoubleValue();
    return std::isfinite (d) && std::abs (d) <= (double) FLT_MAX;
}

// JUCE's String (double, 4): the fixed four-decimal text the points are saved as.
juce::String joinPoints (const std::atomic<float>* points, int count)
{
    juce::StringArray texts;
    for (int i = 0; i < count; ++i)
        texts.add (juce::String ((double) points[i].load(), 4));
    return texts.joinIntoString (",");
}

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

juce::String bankText (const OstraProcessor& p)
{
    if (p.bankIndex == userBank)
        return userBankText;
    if (p.bankIndex < 0)
        return factoryBankText;
    if (p.bankIndex < p.packs.size())
        return packBankText (p.packs[p.bankIndex].name);
    return p.getBankName(); // "Factory": the pack is gone
}

// Everything an "EXTRA" element asks for, read and built before the patch changes.
struct ExtraState
{
    bool present = false;
    bool hasPreset = false;
    juce::String preset;
    juce::String bank;
    int program = -1;
    juce::StringArray lfoTokens[numLfos];
    bool hasArpSteps = false;
    juce::StringArray arpTokens;
    juce::String macroNames[numMacros];
    std::shared_ptr<ostra::Wavetable> tables[numOperators];
};

// Builds the last usable "TABLE" of each operator (the one a reader applying them in
// order would keep), so any number of elements costs at most four table builds.
void readTables (const juce::ValueTree& extra, std::shared_ptr<ostra::Wavetable> (&tables)[numOperators])
{
    bool done[numOperators] {};
    for (int i = extra.getNumChildren(); --i >= 0;)
    {
        const auto child = extra.getChild (i);
        if (! child.hasType (tableType))
            continue;

        const int op = readLeadingInt (child[opAttr].toString());
        if (op < 0 || op >= numOperators || done[op])
            continue;

        auto samples = decodeCustomTableData (child[dataAttr].toString());
        const int frames = juce::jmin ((int) (samples.size() / ostra::Wavetable::frameSize), ostra::Wavetable::maxFrames);
        if (frames < 1)
            continue;

        samples.resize ((size_t) frames * ostra::Wavetable::frameSize);
        auto table = makeWavetableFromFrames (samples, frames, child[nameAttr].toString().substring (0, maxNameLength));
        table->sourceText = encodeCustomTableData (samples);
        tables[op] = std::move (table);
        done[op] = true;
    }
}

ExtraState readExtra (const juce::ValueTree& extra)
{
    ExtraState s;
    if (! extra.isValid())
        return s;

    s.present = true;
    s.hasPreset = extra.hasProperty (presetAttr);
    s.preset = extra[presetAttr].toString().substring (0, maxNameLength);
    s.bank = extra.hasProperty (bankAttr) ? extra[bankAttr].toString() : factoryBankText;
    if (extra.hasProperty (programAttr))
        s.program = readLeadingInt (extra[programAttr].toString());

    for (int n = 0; n < numLfos; ++n)
        s.lfoTokens[n] = leadingTokens (extra[juce::Identifier (lfoStepsAttr (n))].toString(), OstraProcessor::numLfoPoints);

    s.hasArpSteps = extra.hasProperty (arpStepsAttr);
    s.arpTokens = leadingTokens (extra[arpStepsAttr].toString(), OstraProcessor::numArpSteps);

    for (int n = 0; n < numMacros; ++n)
        s.macroNames[n] = extra[juce::Identifier (macroNameAttr (n))].toString().substring (0, maxMacroNameLength);

    readTables (extra, s.tables);
    return s;
}

void selectBank (OstraProcessor& p, const juce::String& bank)
{
    const auto preset = p.getPresetName();
    p.bankIndex = factoryBank;
    p.presetIndex = 0;

    if (bank == userBankText)
    {
        p.bankIndex = userBank;
        return;
    }

    if (bank == factoryBankText)
    {
        const auto& factory = getFactoryBank();
        for (size_t i = 0; i < factory.size(); ++i)
            if (factory[i].name == preset)
                p.presetIndex = p.currentProgram = (int) i;
        return;
    }

    // The installed packs are listed the first time a state names one.
    p.packs.listIfNeeded();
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

void applyExtra (OstraProcessor& p, ExtraState& s)
{
    if (! s.present)
        return;

    if (s.hasPreset)
        p.setPresetName (s.preset);

    selectBank (p, s.bank);

    // The host's program parameter follows getCurrentProgram: restoring the program
    // the state was saved with keeps a host that re-sends it from applying a
    // factory preset over the patch it has just restored.
    if (s.program >= 0 && s.program < (int) getFactoryBank().size())
        p.currentProgram = s.program;

    for (int n = 0; n < numLfos; ++n)
        for (int i = 0; i < s.lfoTokens[n].size(); ++i)
        {
            double v = s.lfoTokens[n][i].getDoubleValue();
            v = std::isnan (v) ? -1.0 : juce::jlimit (-1.0, 1.0, v);
            p.lfoSteps[n][i].exchange ((float) v);
        }

    if (s.hasArpSteps)
    {
        for (int i = 0; i < s.arpTokens.size(); ++i)
            p.arpSteps[i].exchange (juce::jlimit (0, 2, readLeadingInt (s.arpTokens[i])));
    }
    else
    {
        for (auto& step : p.arpSteps)
            step.exchange (1);
    }

    for (int n = 0; n < numMacros; ++n)
        p.setMacroName (n, s.macroNames[n]);

    for (int op = 0; op < numOperators; ++op)
        p.setCustomTable (op, std::move (s.tables[op]));
}

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}

// The parameter tree a document asks for, holding only what the parameters read: for
// each parameter id, the first PARAM of that id whose value is a finite number (a
// parameter without one keeps its default), with just its id and value. Unknown
// elements, unknown ids, later duplicates and other attributes are left out, so they
// neither cost time now (JUCE removes children one at a time, each removal moving
// all the others) nor travel into every later save.
juce::ValueTree knownParameters (const juce::XmlElement& xml, const juce::Identifier& type,
                                 juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree tree (type);
    std::set<juce::String> seen;
    for (auto* child : xml.getChildIterator())
    {
        if (child->getTagName() != paramType.toString())
            continue;
        const auto id = child->getStringAttribute (idAttr);
        if (parameters.getParameter (id) == nullptr || seen.count (id) != 0)
            continue;
        const bool hasValue = child->hasAttribute (valueAttr.toString());
        if (hasValue && ! isFiniteParameterText (child->getStringAttribute (valueAttr)))
            continue;

        seen.insert (id);
        juce::ValueTree param (paramType);
        param.setProperty (idAttr, id, nullptr);
        if (hasValue)
            param.setProperty (valueAttr, child->getStringAttribute (valueAttr), nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, size_t size)
{
    if (data == nullptr || size <= (size_t) stateHeaderBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return nullptr;

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > 0x7fffffffu)
        return nullptr;

    safexml::Fault fault;
    auto xml = safexml::parse (bytes + stateHeaderBytes, juce::jmin ((size_t) length, size - stateHeaderBytes),
                               safexml::documentLimits, fault);
    // The root is compared ignoring case (hasTagName would assert on a case-only match).
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("OSTRA"))
        return nullptr;
    return xml;
}

void OstraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    try
    {
        auto state = parameters.copyState();
        removeChildrenOfType (state, extraType);

        juce::ValueTree extra (extraType);
        extra.setProperty (presetAttr, getPresetName(), nullptr);
        extra.setProperty (bankAttr, bankText (*this), nullptr);
        for (int n = 0; n < numLfos; ++n)
            extra.setProperty (lfoStepsAttr (n), joinPoints (lfoSteps[n], numLfoPoints), nullptr);

        juce::StringArray steps;
        for (const auto& step : arpSteps)
            steps.add (juce::String (step.load()));
        extra.setProperty (arpStepsAttr, steps.joinIntoString (","), nullptr);

        for (int n = 0; n < numMacros; ++n)
            extra.setProperty (macroNameAttr (n), getMacroName (n), nullptr);
        extra.setProperty (programAttr, currentProgram, nullptr);

        // Only the pointer copies happen under the lock; encoding a full table takes
        // milliseconds, which the audio thread must not spend spinning.
        std::shared_ptr<ostra::Wavetable> tables[numOperators];
        {
            const juce::SpinLock::ScopedLockType lock (tableLock);
            for (int op = 0; op < numOperators; ++op)
                tables[op] = customTables[op];
        }

        for (int op = 0; op < numOperators; ++op)
        {
            if (tables[op] == nullptr)
                continue;
            juce::ValueTree table (tableType);
            table.setProperty (opAttr, op, nullptr);
            table.setProperty (nameAttr, tables[op]->name, nullptr);
            table.setProperty (framesAttr, tables[op]->frameCount, nullptr);
            const auto& source = tables[op]->sourceText;
            table.setProperty (dataAttr, source.isNotEmpty() ? source : encodeCustomTableData (tables[op]->getFrames()), nullptr);
            extra.appendChild (table, nullptr);
        }

        state.appendChild (extra, nullptr);
        destData.reset();
        if (auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    }
    catch (const std::exception&)
    {
        // The host gets no state rather than an exception it cannot handle.
        destData.reset();
    }
}

void OstraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        if (sizeInBytes <= 0)
            return;
        if (auto xml = readStateBlock (data, (size_t) sizeInBytes))
            restoreState (*xml);
    }
    catch (const std::exception&)
    {
        // Memory ran out while reading (or a container refused a size): the state is
        // refused, and nothing escapes into the host.
    }
}

void OstraProcessor::restoreState (const juce::XmlElement& xml)
{
    // Hosts may restore from several threads at once; one restore at a time (the
    // tree itself is replaced under this lock too).
    const juce::ScopedLock lock (stateLock);

    // hasTagName would assert on a case-only mismatch; the tag is accepted in any case.
    const auto type = parameters.state.getType();
    if (! xml.getTagName().equalsIgnoreCase (type.toString()))
        return;

    // The tree keeps the parameter tree's own type, so a lower-case root is saved
    // back as "OSTRA".
    auto tree = knownParameters (xml, type, parameters);

    juce::ValueTree extraTree;
    for (auto* child : xml.getChildIterator())
        if (child->getTagName() == extraType.toString())
        {
            extraTree = juce::ValueTree::fromXml (*child);
            break;
        }
    auto extra = readExtra (extraTree);

    const ReplacingPatch replacing (patchReplacements);
    resetToDefaults();
    applyExtra (*this, extra);
    parameters.replaceState (tree);
}

void OstraProcessor::readExtraState (const juce::ValueTree& extra)
{
    auto s = readExtra (extra);
    applyExtra (*this, s);
}

void OstraProcessor::resetToDefaults()
{
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    // A falling staircase of eight levels, four points each, from 1 down to -1.
    for (auto& shape : lfoSteps)
        for (int j = 0; j < numLfoPoints; ++j)
            shape[j].exchange (1.0f - (float) (j / 4) * 2.0f / 7.0f);

    for (auto& step : arpSteps)
        step.exchange (1);

    for (int n = 0; n < numMacros; ++n)
        setMacroName (n, {});

    // Presets and state loads run often; release replaced tables here too rather
    // than only on the next import.
    purgeRetiredTables();
}
