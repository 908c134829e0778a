/*
 * Builds the host's parameter layout in a single pass over the parameter list. Each row's kind
 * selects the JUCE parameter class, and the row supplies that parameter's range, unit, choices and
 * default.
 */
#include "ParameterLayout.h"

namespace ostra
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& p : ostra::parameterList())
    {
        // Every parameter gets version 1 in its id.
        const juce::ParameterID id { p.id, 1 };
        switch (p.row->kind)
        {
            case ostra::ParamKind::real:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, p.name, p.range, p.defaultValue, juce::AudioParameterFloatAttributes().withLabel (p.row->unit)));
                break;
            case ostra::ParamKind::toggle:
                // A default above 0.5 starts the toggle on; for example, 0.6 gives true.
                layout.add (std::make_unique<juce::AudioParameterBool> (id, p.name, p.defaultValue > 0.5f));
                break;
            case ostra::ParamKind::choice:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, p.name, p.row->choices(), (int) p.defaultValue));
                break;
            case ostra::ParamKind::integer:
                // The range bounds and the default are cast to int, which truncates toward zero;
                // for example, 7.9 becomes 7.
                layout.add (std::make_unique<juce::AudioParameterInt> (id, p.name, (int) p.row->range.start,
                                                                        (int) p.row->range.end, (int) p.defaultValue));
                break;
        }
    }
    return layout;
}
} // namespace ostra
