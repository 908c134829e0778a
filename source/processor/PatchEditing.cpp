#include "OstraProcessor.h"

#include <cmath>

namespace ostra
{
namespace
{
using ostra::customTableChoice;
using ostra::numModSlots;
using ostra::numOperators;

// A self-link is weaker: feedback of an operator onto itself gets harsh quickly.
constexpr float selfLinkAmount = 0.25f;
constexpr float linkAmount = 0.3f;
// Several carriers share the output at 0.7 each so the sum stays near unity.
constexpr float soleOutputLevel = 1.0f;
constexpr float sharedOutputLevel = 0.7f;

bool isOperator (int op) { return op >= 0 && op < numOperators; }
} // namespace

void OstraProcessor::setParameterPlain (const juce::String& id, float plainValue)
{
    auto* param = parameters.getParameter (id);
    if (param == nullptr || ! std::isfinite (plainValue))
        return;

    const auto& range = param->getNormalisableRange();
    param->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

void OstraProcessor::applyFmAlgorithm (int index)
{
    const auto& algorithm = fmAlgorithmTable()[(size_t) juce::jlimit (0, numFmAlgorithms - 1, index)];
    bool used[numOperators] {};

    for (int from = 0; from < numOperators; ++from)
        for (int to = 0; to < numOperators; ++to)
            setParameterPlain (fmAmountParamId (from, to), 0.0f);

    for (const auto& link : algorithm.links)
    {
        setParameterPlain (fmAmountParamId (link.from, link.to), link.from == link.to ? selfLinkAmount : linkAmount);
        used[link.from] = used[link.to] = true;
    }

    for (int op = 0; op < numOperators; ++op)
        setParameterPlain (operatorOutParamId (op), 0.0f);

    const float level = algorithm.outputs.size() == 1 ? soleOutputLevel : sharedOutputLevel;
    for (int op : algorithm.outputs)
    {
        setParameterPlain (operatorOutParamId (op), level);
        used[op] = true;
    }

    for (int op = 0; op < numOperators; ++op)
        setParameterPlain (operatorParamId (op, "on"), used[op] ? 1.0f : 0.0f);
}

void OstraProcessor::setModSlot (int slot, int source, int destination, float amount)
{
    if (slot < 0 || slot >= numModSlots)
        return;

    setParameterPlain (modSlotParamId (slot, "src"), (float) source);
    setParameterPlain (modSlotParamId (slot, "dst"), (float) destination);
    setParameterPlain (modSlotParamId (slot, "amt"), amount);
}

int OstraProcessor::getModSource (int slot) const
{
    if (slot < 0 || slot >= numModSlots)
        return 0;
    // Through the cached atomics: the editor's timer asks for every slot of every
    // knob on each tick, and composing the ids was most of that tick's cost. Read by
    // the audio thread's rules, so a damaged value is never a wild index or a NaN.
    return indexValue (raw.slots[slot].source);
}

int OstraProcessor::getModDestination (int slot) const
{
    if (slot < 0 || slot >= numModSlots)
        return 0;
    return indexValue (raw.slots[slot].destination);
}

float OstraProcessor::getModAmount (int slot) const
{
    if (slot < 0 || slot >= numModSlots)
        return 0.0f;
    return rawValue (raw.slots[slot].amount);
}

juce::String OstraProcessor::loadWavetableFile (int op, const juce::File& file, juce::String* notice)
{
    if (! isOperator (op))
        return "There is no such operator.";

    juce::String error;
    auto table = createWavetableFromAudioFile (file, error, notice);
    if (table == nullptr)
        return error.isNotEmpty() ? error : juce::String ("That file could not be read.");

    patch.setCustomTable (op, std::move (table));
    setParameterPlain (operatorParamId (op, "table"), (float) customTableChoice);
    setParameterPlain (operatorParamId (op, "on"), 1.0f);
    return {};
}
} // namespace ostra
