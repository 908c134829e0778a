#include "SliderAttachment.h"

#include <cmath>

namespace ostra::ui
{
std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    attachSlider (juce::AudioProcessorValueTreeState& parameters, const juce::String& paramId, juce::Slider& slider)
{
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, paramId, slider);
    auto* param = parameters.getParameter (paramId);
    if (param == nullptr)
        return attachment;

    // The range the attachment gave the slider (the parameter's, moved to the slider's
    // bounds), made again with the one change in its snapping. The slider owns the
    // range, so the pointer to it lives as long as the range does.
    auto own = param->getNormalisableRange();
    auto within = [own] (double start, double end) mutable
    {
        own.start = (float) start;
        own.end = (float) end;
        return own;
    };
    juce::NormalisableRange<double> guarded (
        own.start, own.end,
        [within] (double start, double end, double proportion) mutable
        { return (double) within (start, end).convertFrom0to1 ((float) proportion); },
        [within] (double start, double end, double value) mutable
        { return (double) within (start, end).convertTo0to1 ((float) value); },
        [within, target = &slider] (double start, double end, double value) mutable
        {
            if (! std::isfinite (value))
                value = target->getValue();
            if (! std::isfinite (value))
                value = start;
            return (double) within (start, end).snapToLegalValue ((float) value);
        });
    guarded.interval = own.interval;
    guarded.skew = own.skew;
    guarded.symmetricSkew = own.symmetricSkew;
    slider.setNormalisableRange (guarded);

    // The parameter may have held NaN already when the attachment was made.
    slider.setValue (slider.getValue(), juce::dontSendNotification);
    return attachment;
}
}
