#include "OstraEditor.h"
#include "processor/EditorModel.h"

juce::AudioProcessorEditor* createOstraEditor (ostra::EditorModel& model)
{
    return new OstraEditor (model);
}
