/*
 * Builds the synth page once, in the constructor, from the Page helpers at fixed pixel positions:
 * four operator columns, the FM matrix, filter and noise, amp envelope, voice, envelopes 2 and 3,
 * LFOs and macros. Nothing here polls; each readout, view and macro chip that changes registers a
 * closure in registry.refreshers. The four LFOs share one set of bounds, and selectLfoTab shows
 * one group at a time. The wavetable chooser and the rename dialog finish later, through a
 * SafePointer and the dialog slot, so a page destroyed meanwhile is not touched.
 */
#include "SynthPage.h"

#include "DialogSlot.h"
#include "EditorFont.h"
#include "EnvView.h"
#include "FilterView.h"
#include "LfoEditor.h"
#include "ModKnob.h"
#include "Palette.h"
#include "RawValue.h"
#include "Seams.h"
#include "SourceChip.h"
#include "StyleColours.h"
#include "WavetableView.h"
#include "engine/params/ParameterIds.h"
#include "processor/EditorModel.h"
#include "processor/FmAlgorithms.h"

namespace ostra::ui
{
namespace
{
    // Operators sit side by side in columns of this width.
    constexpr int operatorColumn = 316;
    // Detune up to half a cent either way rounds to nothing: the readout leaves it out.
    constexpr float shownDetuneCents = 0.5f;

    // 0 gives A and 3 gives D; used in captions, tooltips and dialog titles.
    juce::String letter (int op)
    {
        return juce::String::charToString ((juce::juce_wchar) ('A' + op));
    }

    // Trims the typed text, so " Bass " is stored as "Bass". An all-blank entry becomes empty,
    // which macroCaption shows as MACRO n.
    void nameMacro (EditorModel& model, int macro, const juce::String& typedText)
    {
        model.setMacroName (macro, typedText.trim());
    }
}

SynthPage::SynthPage (EditorModel& p, RefreshRegistry& r, DialogSlot& d) : Page (p, r), dialogs (d)
{
    for (int op = 0; op < numOperators; ++op)
        buildOperator (op);
    buildFmMatrix();
    buildFilterAndNoise();
    buildAmpEnvelope();
    buildVoice();
    buildEnvelope (2);
    buildEnvelope (3);
    buildLfos();
    buildMacros();
}

SynthPage::~SynthPage() = default;

void SynthPage::buildOperator (int op)
{
    // Column origin: operator 3 starts at 948, and its section spans x + 12 to x + 318.
    const int x = operatorColumn * op;
    const auto colour = operatorColour (op);
    const auto id = [op] (const char* suffix) { return operatorParamId (op, suffix); };

    addSection ({ x + 12, 4, 306, 318 }, "OP " + letter (op), colour, 32);
    addToggle (id ("on"), {}, colour, { x + 20, 9, 20, 18 })->setTooltip ("Operator on/off");
    addChoice (id ("table"), wavetableChoices(), { x + 88, 8, 156, 20 })->setTooltip ("Wavetable. Sine is the classic FM operator.");

    auto* loadButton = own (std::make_unique<juce::TextButton> ("LOAD"), { x + 250, 8, 60, 20 });
    loadButton->setTooltip ("Load your own wavetable or sample (WAV, AIFF, FLAC)");
    // Only opens the chooser; the load itself happens later, in the chooser's callback.
    loadButton->onClick = [this, op] { chooseWavetableFile (op); };

    auto* view = own (std::make_unique<WavetableView> (processor, op), { x + 20, 32, 290, 110 });
    wavetableViews[(size_t) op] = view;
    // The view is refreshed only through this registry closure.
    registry.refreshers.add ([view] { view->refresh(); });

    addChoice (id ("warpmode"), warpModeChoices(), { x + 20, 146, 96, 20 })
        ->setTooltip ("Warp mode, shapes the waveform. Amount is the WARP knob.");

    auto* readout = own (std::make_unique<juce::Label>(), { x + 162, 146, 148, 20 });
    readout->setFont (makeFont (12.0f, juce::Font::bold));
    readout->setColour (juce::Label::textColourId, colour);
    readout->setJustificationType (juce::Justification::centredRight);
    ratioReadouts[(size_t) op] = readout;
    // The raw coarse, fine and detune values are looked up once here, so each readout refresh
    // reads them without a search by id.
    ratioValues[(size_t) op] = { processor.getParameterState().getRawParameterValue (id ("coarse")),
                                 processor.getParameterState().getRawParameterValue (id ("fine")),
                                 processor.getParameterState().getRawParameterValue (id ("detune")) };
    registry.refreshers.add ([this, op] { updateRatioReadout (op); });

    const char* rowOne[][2] { { "pos", "POS" }, { "warp", "WARP" }, { "coarse", "RATIO" }, { "fine", "FINE" }, { "detune", "DETUNE" } };
    // Five 58-wide knobs fill x + 20 to x + 310.
    for (int k = 0; k < 5; ++k)
        addKnob (id (rowOne[k][0]), rowOne[k][1], colour, { x + 20 + 58 * k, 170, 58, 68 });

    // The operator's own envelope in a paler shade of its colour.
    const auto envelopeColour = colour.withMultipliedSaturation (0.6f);
    const char* rowTwo[][2] { { "level", "LEVEL" }, { "vel", "VEL" }, { "att", "ATT" }, { "dec", "DEC" }, { "sus", "SUS" }, { "rel", "REL" } };
    for (int j = 0; j < 6; ++j)
    {
        // Six knobs over 290 units: a step of 48.3, truncated per knob.
        const int offset = (int) (48.3 * j);
        // At j = 4 the offset is 193.2, truncated to 193, so the sixth knob ends at 289, inside
        // the 290-wide view above. Level and velocity keep the operator's colour; the four
        // envelope knobs take the paler one.
        addKnob (id (rowTwo[j][0]), rowTwo[j][1], j < 2 ? colour : envelopeColour, { x + 20 + offset, 244, 48, 66 });
    }
}

void SynthPage::buildFmMatrix()
{
    addSection ({ 12, 332, 330, 228 }, "FM MATRIX", palette::accent2, 10);

    algorithmBox = own (std::make_unique<juce::ComboBox>(), { 130, 336, 204, 20 });
    algorithmBox->addItemList (fmAlgorithmNames(), 1);
    algorithmBox->setTextWhenNothingSelected ("ALGORITHM...");
    algorithmBox->setTooltip ("Load a classic routing. Sets the matrix and outputs, keeps everything else.");
    algorithmBox->onChange = [this]
    {
        // The prompt reports index -1, so it applies nothing. The reset below sends no
        // notification, so it does not re-enter this handler.
        const int index = algorithmBox->getSelectedItemIndex();
        if (index >= 0)
            processor.applyFmAlgorithm (index);
        // Back to the prompt, so the same routing can be chosen again at once.
        algorithmBox->setSelectedId (0, juce::dontSendNotification);
    };

    addCaption ({ 18, 362, 46, 14 }, "FROM", palette::textDim, 9.5f, juce::Justification::centred);
    for (int k = 0; k < numOperators; ++k)
        addCaption ({ 70 + 66 * k, 362, 60, 14 }, "TO " + letter (k), operatorColour (k), 10.5f, juce::Justification::centred);

    // A 4 by 4 grid, each row 36 pixels below the last. Rows are the modulating operator and
    // columns the modulated one. The diagonal is each operator's feedback and is drawn in the text
    // colour.
    for (int from = 0; from < numOperators; ++from)
    {
        addCaption ({ 20, 376 + 36 * from, 40, 36 }, letter (from), operatorColour (from), 15.0f, juce::Justification::centred);
        for (int to = 0; to < numOperators; ++to)
        {
            const bool feedback = from == to;
            auto* knob = addKnob (fmAmountParamId (from, to), {}, feedback ? palette::text : operatorColour (from),
                                  { 80 + 66 * to, 376 + 36 * from, 40, 36 });
            knob->slider.setTooltip (feedback ? "Op " + letter (from) + " feedback"
                                              : "How much " + letter (from) + " modulates " + letter (to));
        }
    }

    addCaption ({ 16, 520, 48, 36 }, "OUT", palette::text, 11.0f, juce::Justification::centred);
    // The output row sits under the matrix, in the same columns.
    for (int k = 0; k < numOperators; ++k)
        addKnob (operatorOutParamId (k), {}, operatorColour (k), { 80 + 66 * k, 520, 40, 36 })
            ->slider.setTooltip ("Op " + letter (k) + " output level");
}

void SynthPage::buildFilterAndNoise()
{
    addSection ({ 352, 332, 300, 228 }, "FILTER", palette::accent, 32);
    addToggle ("flt_on", {}, palette::accent, { 360, 337, 20, 18 });
    addChoice ("flt_type", filterTypeChoices(), { 538, 336, 106, 20 });

    const char* knobs[][2] { { "flt_cutoff", "CUTOFF" }, { "flt_res", "RES" }, { "flt_drive", "DRIVE" }, { "flt_key", "KEY" }, { "flt_mix", "MIX" } };
    for (int k = 0; k < 5; ++k)
        addKnob (knobs[k][0], knobs[k][1], palette::accent, { 358 + 58 * k, 362, 58, 70 });

    // The response view redraws only when its registered refresher runs.
    auto* response = own (std::make_unique<FilterView> (processor), { 488, 442, 156, 110 });
    registry.refreshers.add ([response] { response->refresh(); });

    addToggle ("noise_on", "NOISE", palette::accent3, { 362, 444, 116, 20 });
    addKnob ("noise_level", "LEVEL", palette::accent3, { 358, 472, 62, 78 });
    addKnob ("noise_color", "COLOR", palette::accent3, { 420, 472, 62, 78 });
}

void SynthPage::buildAmpEnvelope()
{
    addSection ({ 662, 332, 290, 228 }, "AMP", palette::accent5, 10);

    const char* knobs[][2] { { "amp_att", "ATT" }, { "amp_dec", "DEC" }, { "amp_sus", "SUS" }, { "amp_rel", "REL" } };
    for (int k = 0; k < 4; ++k)
        addKnob (knobs[k][0], knobs[k][1], palette::accent5, { 670 + 69 * k, 362, 69, 72 });
    addKnob ("amp_vel", "VEL", palette::accent5, { 670, 446, 64, 74 });
    addKnob ("amp_level", "LEVEL", palette::accent5, { 734, 446, 64, 74 });

    auto* shape = own (std::make_unique<EnvView> (processor, "amp_att", "amp_dec", "amp_sus", "amp_rel", palette::accent5),
                       { 806, 444, 138, 80 });
    registry.refreshers.add ([shape] { shape->refresh(); });

    // Chips for dragging the amp envelope and velocity onto knobs.
    addSourceChip (ModSource::ampEnv, "AMP ENV", { 806, 530, 138, 22 });
    addSourceChip (ModSource::velocity, "VELOCITY", { 670, 530, 128, 22 });
}

void SynthPage::buildVoice()
{
    addSection ({ 962, 332, 306, 228 }, "VOICE", palette::accent4, 10);
    addToggle ("legato", "LEGATO", palette::accent4, { 1182, 336, 78, 20 })
        ->setTooltip ("Mono mode only: glide between held notes without retriggering");

    const char* rows[][4][2] { { { "poly", "VOICES" }, { "glide", "GLIDE" }, { "bend", "BEND" }, { "transpose", "OCT/SEMI" } },
                               { { "uni_count", "UNISON" }, { "uni_detune", "DETUNE" }, { "uni_width", "WIDTH" }, { "drift", "DRIFT" } } };
    // Two rows of four knobs, 73 wide and 90 apart.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k)
            addKnob (rows[row][k][0], rows[row][k][1], palette::accent4, { 970 + 73 * k, 362 + 90 * row, 73, 78 });

    addCaption ({ 970, 534, 290, 18 }, "VOICES 1 = MONO.  DRIFT = ANALOG WANDER", palette::faint, 9.5f,
                juce::Justification::centred);
}

void SynthPage::buildEnvelope (int number)
{
    // Number 2 sits at the left; any other number is laid out and wired as envelope 3.
    const int x = number == 2 ? 12 : 248;
    const int source = number == 2 ? ModSource::env2 : ModSource::env3;
    const auto colour = modSourceColour (source);
    const auto id = [number] (const char* suffix) { return envParamId (number, suffix); };

    addSection ({ x, 570, 230, 146 }, {}, colour, 10);
    addSourceChip (source, "ENV " + juce::String (number), { x + 8, 575, 76, 20 });

    const char* knobs[][2] { { "att", "ATT" }, { "dec", "DEC" }, { "sus", "SUS" }, { "rel", "REL" } };
    for (int k = 0; k < 4; ++k)
        addKnob (id (knobs[k][0]), knobs[k][1], colour, { x + 6 + 54 * k, 598, 54, 64 });

    auto* shape = own (std::make_unique<EnvView> (processor, id ("att"), id ("dec"), id ("sus"), id ("rel"), colour),
                       { x + 92, 666, 130, 44 });
    registry.refreshers.add ([shape] { shape->refresh(); });

    addCaption ({ x + 8, 666, 80, 44 }, "DRAG THE\nCHIP ONTO\nA KNOB", palette::faint, 9.0f, juce::Justification::centredLeft);
}

void SynthPage::buildLfos()
{
    addSection ({ 484, 570, 480, 146 }, {}, palette::accent, 10);

    // Only the chips get places of their own, one per LFO in a row 66 apart. Every other control
    // of each LFO takes the same bounds and goes into that LFO's group, so the group can be shown
    // or hidden as one.
    for (int u = 0; u < numLfos; ++u)
    {
        const int source = ModSource::lfo1 + u;
        const auto colour = modSourceColour (source);
        const auto id = [u] (const char* suffix) { return lfoParamId (u, suffix); };
        auto& group = lfoGroups[(size_t) u];

        auto* chip = addSourceChip (source, "LFO " + juce::String (u + 1), { 492 + 66 * u, 575, 62, 20 });
        // Clicking an LFO's chip brings its controls into view.
        chip->onClick = [this, u] { selectLfoTab (u); };
        lfoChips[(size_t) u] = chip;

        auto* shapeEditor = own (std::make_unique<LfoEditor> (processor, u), { 492, 600, 200, 108 });
        lfoEditors[(size_t) u] = shapeEditor;
        registry.refreshers.add ([shapeEditor] { shapeEditor->refresh(); });
        group.add (shapeEditor);

        group.add (addChoice (id ("shape"), lfoShapeChoices(), { 762, 575, 96, 20 }));
        group.add (addChoice (id ("mode"), lfoModeChoices(), { 864, 575, 92, 20 }));

        const char* knobs[][2] { { "rate", "RATE" }, { "phase", "PHASE" }, { "smooth", "SMOOTH" }, { "delay", "DELAY" } };
        for (int k = 0; k < 4; ++k)
            group.add (addKnob (id (knobs[k][0]), knobs[k][1], colour, { 698 + 64 * k, 600, 64, 72 }));

        group.add (addToggle (id ("sync"), "SYNC", colour, { 702, 682, 60, 22 }));
        group.add (addChoice (id ("div"), lfoDivisionChoices(), { 768, 682, 90, 22 }));
    }

    addCaption ({ 862, 682, 96, 22 }, "MODE: RETRIG /\nFREE / ONE-SHOT", palette::faint, 8.5f, juce::Justification::centredLeft);
    // Without this, all four groups would be visible at once, stacked on the same spot; LFO 1 is
    // shown first.
    selectLfoTab (0);
}

void SynthPage::buildMacros()
{
    addSection ({ 970, 570, 298, 146 }, "MACROS", palette::accent3, 10);
    addCaption ({ 1060, 575, 200, 18 }, "HOVER TO SEE WHAT EACH ONE MOVES", palette::faint, 8.5f, juce::Justification::centredRight);

    for (int u = 0; u < numMacros; ++u)
    {
        const int source = ModSource::macro1 + u;
        const auto n = juce::String (u + 1);

        auto* knob = addKnob (macroParamId (u), {}, modSourceColour (source), { 978 + 72 * u, 594, 66, 50 });
        knob->hoverSource = source;
        knob->slider.setTooltip ("Macro " + n + ": turns every knob its chip is dragged onto. Hover to see them light up.");

        auto* chip = addSourceChip (source, "MACRO " + n, { 976 + 72 * u, 646, 70, 20 });
        // updateMacroChip, registered just below, reads nameSource and copies a changed caption
        // into the chip.
        chip->nameSource = [this, u] { return macroCaption (u); };
        chip->onRightClick = [this, u] { showMacroRenameDialog (u); };
        chip->setTooltip ("Drag onto any knob to control it with Macro " + n + ". Right-click to rename.");
        macroChips[(size_t) u] = chip;

        registry.refreshers.add ([this, u] { updateMacroChip (u); });
    }

    // These sources get chips but no controls of their own on this page.
    addSourceChip (ModSource::note, "NOTE", { 976, 682, 56, 22 });
    addSourceChip (ModSource::modWheel, "WHEEL", { 1034, 682, 64, 22 });
    addSourceChip (ModSource::aftertouch, "AFTERTOUCH", { 1100, 682, 90, 22 });
    addSourceChip (ModSource::random, "RANDOM", { 1192, 682, 70, 22 });
}

void SynthPage::selectLfoTab (int lfo)
{
    // An index outside 0..numLfos - 1 leaves every group hidden and every chip inactive; an empty
    // chip slot is skipped.
    for (int i = 0; i < numLfos; ++i)
    {
        const bool shown = i == lfo;
        if (auto* chip = lfoChips[(size_t) i])
        {
            chip->active = shown;
            chip->repaint();
        }
        for (auto* control : lfoGroups[(size_t) i])
            control->setVisible (shown);
    }
}

void SynthPage::chooseWavetableFile (int op)
{
    auto startFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Falls back to an empty File when the documents folder is not a directory.
    if (! startFolder.isDirectory())
        startFolder = juce::File();
    // The chooser is held in a member so it outlives this call while its dialog is open; choosing
    // again replaces it.
    chooser = std::make_unique<juce::FileChooser> ("Load a wavetable or sample for operator " + letter (op), startFolder,
                                                   "*.wav;*.aif;*.aiff;*.flac");
    juce::Component::SafePointer<SynthPage> page (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [page, op] (const juce::FileChooser& chosen)
                          {
                              // The SafePointer is null if the page was destroyed before the pick,
                              // and the result is then dropped. A cancelled dialog yields a result
                              // that is no file, which the load below ignores.
                              if (page != nullptr)
                                  page->loadWavetableForOperator (op, chosen.getResult());
                          });
}

void SynthPage::loadWavetableForOperator (int op, const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    // An empty string means the load worked. Any other text is the reason, shown to the user as a
    // warning with this page as its component.
    const auto error = processor.loadWavetableFile (op, file, nullptr);
    if (error.isNotEmpty())
        notifyUser ({ juce::MessageBoxIconType::WarningIcon, "Couldn't load wavetable", error }, this);
}

void SynthPage::showMacroRenameDialog (int macro)
{
    // The dialog sits over the editor and names the macro through the processor, never
    // through this page: a change of colour style rebuilds the pages while the dialog
    // stays open. The editor's dialog slot closes it before the editor itself goes.
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    // Uses the page as parent when no editor encloses it.
    auto dialog = dialogs.make ("Macro " + juce::String (macro + 1), "Name this macro:",
                                editor != nullptr ? static_cast<juce::Component*> (editor) : this);
    dialog->addTextEditor ("name", processor.getMacroName (macro), {});
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto& model = processor;
    // The callback captures only the model and the index, never the page. Result 1 comes from OK
    // or Return and 0 from Cancel or Escape; only 1 renames.
    dialogs.open (std::move (dialog),
                  [&model, macro] (int result, juce::AlertWindow& shown)
                  {
                      if (result == 1)
                          nameMacro (model, macro, shown.getTextEditorContents ("name"));
                  });
}

void SynthPage::renameMacro (int macro, const juce::String& typedText)
{
    // Goes through the same trimming path as the dialog.
    nameMacro (processor, macro, typedText);
}

juce::String SynthPage::ratioReadoutText (int op) const
{
    const auto& values = ratioValues[(size_t) juce::jlimit (0, numOperators - 1, op)];
    const float coarse = loadRawValue (values.coarse), fine = loadRawValue (values.fine), detune = loadRawValue (values.detune);

    // Coarse below 0.5 counts as 0.5. For example, coarse 2 and fine 0.5 give a ratio of 3, shown
    // with three decimals as 3.000 after the prefix character; a ratio of 12 gets two decimals,
    // 12.00.
    const float ratio = (fine + 1.0f) * juce::jmax (0.5f, coarse);
    auto text = juce::String::charToString ((juce::juce_wchar) 0x00D7) + juce::String ((double) ratio, ratio < 10.0f ? 3 : 2);
    // Detune is rounded to whole cents and signed: 3.4 appends "  +3ct", and -0.4 appends nothing.
    if (std::abs (detune) > shownDetuneCents)
        text << "  " << (detune > 0.0f ? "+" : "") << juce::roundToInt (detune) << "ct";
    return text;
}

juce::String SynthPage::macroCaption (int macro) const
{
    const auto name = processor.getMacroName (macro);
    // An empty name shows as MACRO and the 1-based number; any other name is shown upper-cased.
    return name.isNotEmpty() ? name.toUpperCase() : "MACRO " + juce::String (macro + 1);
}

void SynthPage::updateRatioReadout (int op)
{
    auto* readout = ratioReadouts[(size_t) op];
    auto text = ratioReadoutText (op);
    // Compares first, so an unchanged readout is not set again on each refresh.
    if (readout->getText() != text)
        readout->setText (text, juce::dontSendNotification);
}

void SynthPage::updateMacroChip (int macro)
{
    auto* chip = macroChips[(size_t) macro];
    auto caption = chip->nameSource();
    // Stores and repaints only when the caption changed.
    if (caption != chip->name)
    {
        chip->name = caption;
        chip->repaint();
    }
}
}
