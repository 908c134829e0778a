#pragma once

#include "Page.h"
#include "engine/params/ModIndices.h"
#include "engine/voice/Voice.h"

#include <array>
#include <atomic>
#include <memory>

namespace ostra::ui
{
class DialogSlot;
class LfoEditor;
class SourceChip;
class WavetableView;

// The page of everything that shapes the sound short of effects and modulation
// slots: the four operators with their wavetable views, the FM matrix with its
// algorithm box, the filter and noise, the amplitude envelope, voice and unison,
// envelopes 2 and 3, the four LFOs (one shown at a time, picked by its chip), the
// macros and the chips of every modulation source. Laid out once, in the
// constructor; the editor's timer keeps its views and readouts current through the
// refreshers it registers. Message thread only.
class SynthPage : public Page
{
public:
    static constexpr int numOperators = Voice::numOperators;
    static constexpr int numLfos = ModSource::lfo4 - ModSource::lfo1 + 1;
    static constexpr int numMacros = ModSource::macro4 - ModSource::macro1 + 1;

    // Dialogs (a macro's name) open in the editor's slot.
    SynthPage (EditorModel& processor, RefreshRegistry& registry, DialogSlot& dialogs);
    ~SynthPage() override;

    // Shows the controls of one LFO (0..3) and marks its chip; any other value hides
    // them all.
    void selectLfoTab (int lfo);

    // Opens the file chooser for operator op's wavetable; its result goes to
    // loadWavetableForOperator.
    void chooseWavetableFile (int op);

    // Imports the file as operator op's custom wavetable. Anything but an existing
    // file (a cancelled chooser, a folder) does nothing; a file the reader refuses
    // leaves the operator as it was and tells the user why.
    void loadWavetableForOperator (int op, const juce::File& file);

    // Opens the dialog that names macro 0..3; OK goes to renameMacro.
    void showMacroRenameDialog (int macro);

    // Names macro 0..3 with the typed text, trimmed; a blank text clears the name.
    void renameMacro (int macro, const juce::String& typedText);

    // "×" and the operator's frequency ratio, then its detune in cents when there is any.
    juce::String ratioReadoutText (int op) const;

    // The macro's name in capitals, or "MACRO n" while it has none.
    juce::String macroCaption (int macro) const;

    DialogSlot& dialogs;
    std::unique_ptr<juce::FileChooser> chooser;
    std::array<SourceChip*, numLfos> lfoChips {};
    std::array<juce::Array<juce::Component*>, numLfos> lfoGroups;

    // Made here and kept by Page; named for the refreshers and the tests.
    std::array<WavetableView*, numOperators> wavetableViews {};
    std::array<juce::Label*, numOperators> ratioReadouts {};
    std::array<LfoEditor*, numLfos> lfoEditors {};
    std::array<SourceChip*, numMacros> macroChips {};
    juce::ComboBox* algorithmBox = nullptr;

private:
    void buildOperator (int op);
    void buildFmMatrix();
    void buildFilterAndNoise();
    void buildAmpEnvelope();
    void buildVoice();
    void buildEnvelope (int number);
    void buildLfos();
    void buildMacros();

    void updateRatioReadout (int op);
    void updateMacroChip (int macro);

    // The ratio's parameters of each operator, bound once: the readout reads them on
    // every tick.
    struct RatioValues
    {
        const std::atomic<float>* coarse = nullptr;
        const std::atomic<float>* fine = nullptr;
        const std::atomic<float>* detune = nullptr;
    };
    std::array<RatioValues, numOperators> ratioValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthPage)
};
}
