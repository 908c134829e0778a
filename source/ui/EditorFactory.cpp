/*
 * Returns a new editor for the model; the caller owns the raw pointer.
 */
#include "OstraEditor.h"
#include "processor/EditorModel.h"

namespace ostra
{
juce::AudioProcessorEditor* createOstraEditor (EditorModel& model)
{
    return new ui::OstraEditor (model);
}
} // namespace ostra
