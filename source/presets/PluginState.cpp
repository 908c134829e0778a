#include "PluginState.h"

#include "BankSelection.h"
#include "FactoryPreset.h"
#include "LeadingInt.h"
#include "SafeXml.h"
#include "StateBlock.h"
#include "TextLimits.h"

#include <cfloat>
#include <cmath>
#include <set>

namespace ostra
{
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
using ostra::maxMacroNameLength;
using ostra::numArpSteps;
using ostra::numLfoPoints;
using ostra::numLfos;
using ostra::numMacros;
using ostra::numOperators;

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
        auto table = makeWavetableFromFrames (samples, frames, cutToBytes (child[nameAttr].toString(), maxNameLength));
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
    s.preset = cutToBytes (extra[presetAttr].toString(), maxNameLength);
    s.bank = extra.hasProperty (bankAttr) ? extra[bankAttr].toString() : factoryBankText();
    if (extra.hasProperty (programAttr))
        s.program = readLeadingInt (extra[programAttr].toString());

    for (int n = 0; n < numLfos; ++n)
        s.lfoTokens[n] = leadingTokens (extra[juce::Identifier (lfoStepsAttr (n))].toString(), numLfoPoints);

    s.hasArpSteps = extra.hasProperty (arpStepsAttr);
    s.arpTokens = leadingTokens (extra[arpStepsAttr].toString(), numArpSteps);

    for (int n = 0; n < numMacros; ++n)
        s.macroNames[n] = extra[juce::Identifier (macroNameAttr (n))].toString().substring (0, maxMacroNameLength);

    readTables (extra, s.tables);
    return s;
}

void applyExtra (PatchState& p, ExtraState& s)
{
    if (! s.present)
        return;

    if (s.hasPreset)
        p.setPresetName (s.preset);

    selectBankFromText (p, s.bank);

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

// A parameter holds a value that is no number only when something outside the
// instrument put it there (JUCE passes a host's NaN on unchecked). A saved state never
// carries one: such a value is saved as the parameter's default, which is also what a
// reader makes of it.
void replaceNonFiniteValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto param : state)
    {
        if (! param.hasType (paramType) || std::isfinite ((double) param[valueAttr]))
            continue;
        if (auto* p = parameters.getParameter (param[idAttr].toString()))
            param.setProperty (valueAttr, p->convertFrom0to1 (p->getDefaultValue()), nullptr);
    }
}

// The parameter tree a document asks for, holding only what the parameters read: for
// each parameter id, the first PARAM of that id whose value is a finite number (a
// parameter without one keeps its default), with just its id and value. Unknown
// elements, unknown ids, later duplicates and other attributes are left out, so they
// neither cost time now (JUCE removes children one at a time, each removal moving
// all the others) nor travel into every later save.
juce::ValueTree knownParameters (const juce::XmlElement& xml, const juce::Identifier& type,
                                 const juce::AudioProcessorValueTreeState& parameters)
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

std::unique_ptr<juce::XmlElement> createStateXml (PatchState& patch)
{
    const juce::ScopedLock lock (patch.stateLock);
    try
    {
        auto state = patch.parameters.copyState();
        removeChildrenOfType (state, extraType);
        replaceNonFiniteValues (state, patch.parameters);

        juce::ValueTree extra (extraType);
        extra.setProperty (presetAttr, patch.getPresetName(), nullptr);
        extra.setProperty (bankAttr, bankText (patch), nullptr);
        for (int n = 0; n < numLfos; ++n)
            extra.setProperty (lfoStepsAttr (n), joinPoints (patch.lfoSteps[n], numLfoPoints), nullptr);

        juce::StringArray steps;
        for (const auto& step : patch.arpSteps)
            steps.add (juce::String (step.load()));
        extra.setProperty (arpStepsAttr, steps.joinIntoString (","), nullptr);

        for (int n = 0; n < numMacros; ++n)
            extra.setProperty (macroNameAttr (n), patch.getMacroName (n), nullptr);
        extra.setProperty (programAttr, patch.currentProgram, nullptr);

        // Only the pointer copies happen under the lock: encoding a full table takes
        // milliseconds, which the audio thread must not spend spinning.
        std::shared_ptr<ostra::Wavetable> tables[numOperators];
        {
            const juce::SpinLock::ScopedLockType tableLock (patch.tableLock);
            for (int op = 0; op < numOperators; ++op)
                tables[op] = patch.customTables[op];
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
        return state.createXml();
    }
    catch (const std::exception&)
    {
        // The caller gets no state rather than an exception it cannot handle.
        return nullptr;
    }
}

bool isStateDocument (const PatchState& patch, const juce::XmlElement& xml)
{
    // hasTagName would assert on a case-only mismatch; the tag is accepted in any case.
    return xml.getTagName().equalsIgnoreCase (patch.parameters.state.getType().toString());
}

void restoreStateXml (PatchState& patch, const juce::XmlElement& xml)
{
    // Hosts may restore from several threads at once; one restore at a time (the
    // tree itself is replaced under this lock too).
    const juce::ScopedLock lock (patch.stateLock);

    if (! isStateDocument (patch, xml))
        return;

    // The tree keeps the parameter tree's own type, so a lower-case root is saved
    // back as "OSTRA".
    auto tree = knownParameters (xml, patch.parameters.state.getType(), patch.parameters);

    juce::ValueTree extraTree;
    for (auto* child : xml.getChildIterator())
        if (child->getTagName() == extraType.toString())
        {
            extraTree = juce::ValueTree::fromXml (*child);
            break;
        }
    auto extra = readExtra (extraTree);

    patch.resetToDefaults();
    applyExtra (patch, extra);
    patch.parameters.replaceState (tree);
}
} // namespace ostra
