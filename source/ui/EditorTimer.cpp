#include "OstraEditor.h"

#include "BankLabel.h"
#include "Content.h"
#include "LevelReadout.h"
#include "TopBar.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{

namespace
{
// A level change smaller than this is not worth a repaint of the readout.
constexpr float levelTolerance = 0.001f;
}

void OstraEditor::timerCallback()
{
    if (topBar == nullptr)
        return;

    // Knobs of a hidden page keep their last picture until it shows again.
    for (auto* knob : registry.knobs)
        if (isOnShowingPage (*knob))
            knob->refresh();

    topBar->masterKnob->refresh();

    for (auto& refresh : registry.refreshers)
        refresh();

    const auto name = processor.getPresetName();
    if (name != topBar->nameButton.getButtonText())
        topBar->nameButton.setButtonText (name);

    const auto bank = bankLabelText (processor);
    if (bank != topBar->bankLabel.getText())
        topBar->bankLabel.setText (bank, juce::dontSendNotification);

    refreshReadout();
}

void OstraEditor::refreshReadout()
{
    const float level = processor.getPeakLevel();
    const int voices = processor.getActiveVoiceCount();
    if (std::abs (level - shownLevel) > levelTolerance || voices != shownVoices)
    {
        shownLevel = level;
        shownVoices = voices;
        canvas->repaint (readoutArea);
    }
}
} // namespace ostra::ui
