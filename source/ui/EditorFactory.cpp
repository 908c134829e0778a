#include "OstraEditor.h"

juce::AudioProcessorEditor* createOstraEditor (OstraProcessor& processor)
{
    return new OstraEditor (processor);
}
