/*
 * Drives the Synth page of a real editor built on a real processor, with no window, and checks its
 * layout, its bindings to parameters and its handling of user actions. The fixture builds the
 * editor in SetUp and keeps a pointer to the first page. It stands in for the editor's timer by
 * calling timerCallback through tick(), so each test decides exactly when views and readouts catch
 * up with the processor. Parameter writes go straight to the processor, and the tests then read
 * either the raw parameter values or what the page shows after a tick. Helpers find knobs by
 * parameter id, find the control under a page point, and write throwaway WAV files into a shared
 * temp folder.
 */
#include "support/UiTestKit.h"
#include "ui/LfoEditor.h"
#include "ui/ModKnob.h"
#include "ui/OstraEditor.h"
#include "ui/SettingsFile.h"
#include "ui/SourceChip.h"
#include "ui/StyleColours.h"
#include "ui/SynthPage.h"
#include "ui/TopBar.h"
#include "ui/WavetableView.h"

#include "engine/wavetable/Wavetable.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace ostra::ui;

namespace
{
// The table index a WAV import selects for an operator, as the import test checks through
// opB_table.
constexpr int customTable = 12;
// A one-character prefix built from a code point; every expected ratio readout text starts with
// it.
const juce::String times = juce::String::charToString ((juce::juce_wchar) 0x00D7);

// The Synth page inside a real editor on a real processor, with no window: the
// timer's work is done by calling it.
struct SynthPageFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    std::unique_ptr<OstraEditor> editor;
    SynthPage* page = nullptr;

    void SetUp() override
    {
        // Set before the editor is constructed, so the rectangles checked below are the ones laid
        // out under colour style 0.
        writeColourStyleSetting (0);
        editor = std::make_unique<OstraEditor> (*processor);
        // A fatal assertion in SetUp stops the test before its body runs, so the bodies use page
        // without a null check.
        page = dynamic_cast<SynthPage*> (editor->pages[0]);
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isVisible());
    }

    // The only thing that runs the registry's refreshers here: values set on the processor show on
    // the page after this call and not before.
    void tick() { editor->timerCallback(); }

    // Reads the plain value rather than the normalised one, e.g. an operator's table index as a
    // float such as 12.0.
    float plain (const juce::String& id) { return processor->getParameterState().getRawParameterValue (id)->load(); }

    ModKnob* knob (const juce::String& paramId)
    {
        // Linear search in registry order; returns the first knob with that id, or null, which
        // callers assert on before use.
        for (auto* k : editor->registry.knobs)
            if (k->paramId == paramId)
                return k;
        return nullptr;
    }

    // The control of that type a click at this page point reaches (the click itself
    // may land on one of its parts, such as a box's label).
    template <typename Type>
    Type* controlAt (juce::Point<int> pagePoint)
    {
        // Walks up from the deepest component at the point and stops at the page, so a point on
        // the page's own background or on a control of another type gives null.
        for (auto* c = page->getComponentAt (pagePoint); c != nullptr && c != page; c = c->getParentComponent())
            if (auto* control = dynamic_cast<Type*> (c))
                return control;
        return nullptr;
    }

    juce::File tempFile (const juce::String& name)
    {
        // All temp files share this folder; createDirectory leaves an existing folder in place, so
        // repeated runs reuse it.
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quarn-synth-page-test");
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    // A mono WAV of a falling saw, 4,096 samples.
    juce::File writeSaw (const juce::String& name)
    {
        std::vector<float> saw (4096);
        // i % 512 restarts the ramp every 512 samples, giving eight cycles, each falling from 0.8
        // at i = 0 to 0.8 * (1 - 2 * 511 / 512) ≈ -0.797 at i = 511.
        for (size_t i = 0; i < saw.size(); ++i)
            saw[i] = 0.8f * (1.0f - 2.0f * (float) (i % 512) / 512.0f);
        auto file = tempFile (name);
        uitest::writeWav (file, saw);
        return file;
    }
};

TEST_F (SynthPageFixture, ControlsSitOnTheirRectangles)
{
    const char* titles[] { "OP A", "OP B", "OP C", "OP D", "FM MATRIX", "FILTER", "AMP", "VOICE", "", "", "", "MACROS" };
    // Twelve sections in page order; entries 8 to 10 have empty titles, and index 10 is the LFO
    // area checked below.
    ASSERT_EQ (page->sections.size(), std::size (titles));
    for (size_t i = 0; i < std::size (titles); ++i)
        EXPECT_EQ (page->sections[i].title, titles[i]) << i;
    EXPECT_EQ (page->sections[3].area, juce::Rectangle<int> (960, 4, 306, 318));
    EXPECT_EQ (page->sections[3].titleX, 32);
    EXPECT_EQ (page->sections[10].area, juce::Rectangle<int> (484, 570, 480, 146)); // the LFOs

    // Knob x positions are written as a column origin plus offsets, e.g. op B's DEC at 316 + 20 +
    // 144 = 480; each knob must be a direct child of the page, not of some inner component.
    const struct { const char* id; juce::Rectangle<int> bounds; const char* label; } knobs[] {
        { "opA_pos", { 20, 170, 58, 68 }, "POS" },            { "opA_coarse", { 136, 170, 58, 68 }, "RATIO" },
        { "opD_detune", { 948 + 20 + 232, 170, 58, 68 }, "DETUNE" },
        { "opB_level", { 316 + 20, 244, 48, 66 }, "LEVEL" }, { "opB_dec", { 316 + 20 + 144, 244, 48, 66 }, "DEC" },
        { "opB_sus", { 316 + 20 + 193, 244, 48, 66 }, "SUS" }, { "opB_rel", { 316 + 20 + 241, 244, 48, 66 }, "REL" },
        { "fm_AA", { 80, 376, 40, 36 }, "" },                 { "fm_BC", { 80 + 132, 412, 40, 36 }, "" },
        { "out_D", { 278, 520, 40, 36 }, "" },                { "flt_mix", { 590, 362, 58, 70 }, "MIX" },
        { "noise_color", { 420, 472, 62, 78 }, "COLOR" },     { "amp_rel", { 877, 362, 69, 72 }, "REL" },
        { "amp_level", { 734, 446, 64, 74 }, "LEVEL" },       { "transpose", { 1189, 362, 73, 78 }, "OCT/SEMI" },
        { "drift", { 1189, 452, 73, 78 }, "DRIFT" },          { "env3_rel", { 248 + 6 + 162, 598, 54, 64 }, "REL" },
        { "lfo4_delay", { 890, 600, 64, 72 }, "DELAY" },      { "macro4", { 1194, 594, 66, 50 }, "" },
    };
    for (const auto& k : knobs)
    {
        auto* found = knob (k.id);
        ASSERT_NE (found, nullptr) << k.id;
        EXPECT_EQ (found->getBounds(), k.bounds) << k.id;
        EXPECT_EQ (found->label, k.label) << k.id;
        EXPECT_EQ (found->getParentComponent(), page) << k.id;
    }
    EXPECT_EQ (knob ("macro3")->hoverSource, 15);
    EXPECT_EQ (knob ("fm_CB")->slider.getTooltip(), "How much C modulates B");
    EXPECT_EQ (knob ("fm_DD")->slider.getTooltip(), "Op D feedback");

    // The operator's own controls: the switch, the table box, LOAD, the view, the warp box.
    auto* table = controlAt<juce::ComboBox> ({ 316 + 100, 18 });
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getNumItems(), wavetableChoices().size());
    // No tick comes before the check, so the box follows opB_table as soon as the parameter
    // changes, not on the timer.
    uitest::setPlain (*processor, "opB_table", 3.0f);
    EXPECT_EQ (table->getSelectedItemIndex(), 3) << "bound to operator B's table";
    // 632 + 280 lies in the third operator column, so this LOAD button is operator C's.
    auto* load = controlAt<juce::TextButton> ({ 632 + 280, 18 });
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (load->getButtonText(), "LOAD");
    EXPECT_EQ (controlAt<WavetableView> ({ 948 + 100, 80 }), page->wavetableViews[3]);
    EXPECT_EQ (page->wavetableViews[3]->getBounds(), juce::Rectangle<int> (968, 32, 290, 110));
    EXPECT_EQ (page->ratioReadouts[1]->getBounds(), juce::Rectangle<int> (316 + 162, 146, 148, 20));
    EXPECT_EQ (page->algorithmBox->getBounds(), juce::Rectangle<int> (130, 336, 204, 20));
}

TEST_F (SynthPageFixture, RegistryHoldsTheViewsInTheOrderTheTimerRunsThem)
{
    // 113 knobs here; refreshers: per operator its view and readout, the filter view,
    // three envelope views, four LFO editors and four macro chips.
    EXPECT_EQ (editor->registry.knobs.size(), 146) << "the whole editor";
    // The page's refreshers named above add up to 4 + 4 + 1 + 3 + 4 + 4 = 20 of these 23.
    EXPECT_EQ (editor->registry.refreshers.size(), 23) << "the whole editor";

    // The first tick brings every view and readout up to date.
    uitest::setPlain (*processor, "opC_coarse", 3.0f);
    // Readouts and views are indexed by operator from 0, so operator C's coarse value shows in
    // readout 2.
    tick();
    EXPECT_EQ (page->ratioReadouts[2]->getText(), times + "3.000");
    for (int op = 0; op < 4; ++op)
        EXPECT_EQ (page->wavetableViews[(size_t) op]->table, processor->getOperatorTable (op)) << op;
    EXPECT_EQ (page->lfoEditors[0]->shownShape, page->lfoEditors[0]->getShape());
    EXPECT_EQ (page->lfoEditors[1]->shownShape, -1) << "hidden LFO editors wait for their tab";
}

TEST_F (SynthPageFixture, RatioReadoutShowsTheRatioAndAnyDetune)
{
    // The cases fix the format: three decimals below 10 and two from 10 up, coarse 0 reading
    // 0.500, and cents appended after two spaces only when the detune rounds away from zero, so
    // ±0.5 shows nothing while 0.51 shows +1ct.
    const struct { float coarse, fine, detune; const char* text; } cases[] {
        { 0.0f, 0.0f, 0.0f, "0.500" },       { 1.0f, 0.0f, 0.0f, "1.000" },     { 9.0f, 0.11f, 0.0f, "9.990" },
        { 10.0f, 0.0f, 0.0f, "10.00" },      { 24.0f, 1.0f, 0.0f, "48.00" },    { 2.0f, 0.0f, 0.5f, "2.000" },
        { 2.0f, 0.0f, -0.5f, "2.000" },      { 2.0f, 0.0f, 0.51f, "2.000  +1ct" }, { 1.0f, 0.0f, -100.0f, "1.000  -100ct" },
        { 2.0f, 0.0f, 7.0f, "2.000  +7ct" }, { 1.0f, 0.0f, -12.0f, "1.000  -12ct" },
    };
    for (const auto& c : cases)
    {
        uitest::setPlain (*processor, "opD_coarse", c.coarse);
        uitest::setPlain (*processor, "opD_fine", c.fine);
        uitest::setPlain (*processor, "opD_detune", c.detune);
        // ratioReadoutText computes the text at once from the parameters; the label itself changes
        // only on the following tick.
        EXPECT_EQ (page->ratioReadoutText (3), times + c.text) << c.coarse << " " << c.fine << " " << c.detune;
        tick();
        EXPECT_EQ (page->ratioReadouts[3]->getText(), times + c.text);
    }
    EXPECT_EQ (page->ratioReadouts[3]->findColour (juce::Label::textColourId), operatorColour (3));
}

TEST_F (SynthPageFixture, AlgorithmBoxAppliesTheRoutingEachTimeAndReturnsToItsPrompt)
{
    auto& box = *page->algorithmBox;
    EXPECT_EQ (box.getNumItems(), fmAlgorithmNames().size());
    EXPECT_EQ (box.getTextWhenNothingSelected(), "ALGORITHM...");
    EXPECT_EQ (box.getSelectedId(), 0);

    // Setting all sixteen matrix amounts to 0.9 and opA_level to 0.123 before each choice shows
    // which values a routing writes and which it leaves alone.
    auto scramble = [&]
    {
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to)
                uitest::setPlain (*processor, fmAmountParamId (from, to), 0.9f);
        uitest::setPlain (*processor, "opA_level", 0.123f);
    };
    auto expectStack = [&] (const char* when)
    {
        // 1: D modulates C, C modulates B, B modulates A; only A is heard.
        EXPECT_NEAR (plain ("fm_DC"), 0.3f, 1.0e-3f) << when;
        EXPECT_NEAR (plain ("fm_BA"), 0.3f, 1.0e-3f) << when;
        EXPECT_EQ (plain ("fm_AB"), 0.0f) << when;
        EXPECT_EQ (plain ("fm_DD"), 0.0f) << when;
        EXPECT_NEAR (plain ("out_A"), 1.0f, 1.0e-3f) << when;
        EXPECT_EQ (plain ("out_B"), 0.0f) << when;
        EXPECT_NEAR (plain ("opA_level"), 0.123f, 1.0e-3f) << "everything else stays";
        EXPECT_EQ (box.getSelectedId(), 0) << when << ": the box shows its prompt";
        EXPECT_TRUE (box.getText().isEmpty()) << when;
    };

    scramble();
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    expectStack ("first choice");
    scramble();
    // Choosing entry 0 a second time still applies the routing: the box has gone back to its
    // prompt (id 0), so picking the entry is again a change and fires.
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    expectStack ("the same entry again");

    // A change that leaves nothing selected applies nothing.
    scramble();
    // fm_AB is zero under the stack routing, so finding it still at the scrambled 0.9 shows that
    // no routing was written.
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_NEAR (plain ("fm_AB"), 0.9f, 1.0e-3f);
}

TEST_F (SynthPageFixture, LfoChipsAreTabsThatShowOneLfoAtATime)
{
    // Every chip stays visible while only the chosen LFO's nine controls show; shown = -1 means no
    // chip is active and every group is hidden.
    auto expectShown = [&] (int shown)
    {
        for (int u = 0; u < 4; ++u)
        {
            EXPECT_EQ (page->lfoChips[(size_t) u]->active, u == shown) << u;
            EXPECT_TRUE (page->lfoChips[(size_t) u]->isVisible()) << "every chip stays";
            EXPECT_EQ (page->lfoGroups[(size_t) u].size(), 9);
            for (auto* control : page->lfoGroups[(size_t) u])
                EXPECT_EQ (control->isVisible(), u == shown) << u;
        }
    };
    expectShown (0);
    EXPECT_TRUE (page->lfoGroups[0].contains (page->lfoEditors[0]));
    EXPECT_TRUE (page->lfoGroups[2].contains (knob ("lfo3_smooth")));

    // A click on "LFO 3": what the page finds there is LFO 3's own controls.
    auto& chip = *page->lfoChips[2];
    // The press carries the left-button modifier and the release none, as a real click would; both
    // go straight to the chip's handlers.
    const juce::Point<float> centre (31.0f, 10.0f);
    chip.mouseDown (uitest::mouseEvent (chip, centre, juce::ModifierKeys::leftButtonModifier, centre));
    chip.mouseUp (uitest::mouseEvent (chip, centre, juce::ModifierKeys(), centre));
    expectShown (2);
    // All four groups share one area, so this hit test finds LFO 3's editor only because
    // getComponentAt skips invisible components.
    EXPECT_EQ (page->getComponentAt (juce::Point<int> (600, 650)), page->lfoEditors[2]);
    auto* rate = controlAt<ModKnob> ({ 730, 630 });
    ASSERT_NE (rate, nullptr);
    EXPECT_EQ (rate->paramId, "lfo3_rate");

    // An index outside 0..3 selects no tab at all rather than being clamped to the nearest one.
    page->selectLfoTab (7);
    expectShown (-1);
    page->selectLfoTab (1);
    expectShown (1);

    // A rebuilt interface shows LFO 1 again.
    editor->changeColourStyle (1);
    // The style change rebuilds the interface, so the page is fetched again from the editor
    // instead of keeping the old pointer.
    page = dynamic_cast<SynthPage*> (editor->pages[0]);
    expectShown (0);
}

TEST_F (SynthPageFixture, ImportingAWavMakesItTheOperatorsTableAndTheViewShowsIt)
{
    uitest::NoticeCapture notices;
    // The operator is switched off first and a tick lets its view show that, so the import's
    // turning it back on can be seen.
    uitest::setPlain (*processor, "opB_on", 0.0f);
    tick();
    const auto wav = writeSaw ("Saw Stack.wav");

    page->loadWavetableForOperator (1, wav);
    EXPECT_EQ ((int) plain ("opB_table"), customTable);
    EXPECT_EQ (plain ("opB_on"), 1.0f);
    EXPECT_TRUE (notices.notices.empty());

    auto& view = *page->wavetableViews[1];
    // The processor holds the new table at once, but the view keeps the one it last drew until a
    // tick refreshes it.
    EXPECT_NE (view.table, processor->getOperatorTable (1)) << "not before the next tick";
    tick();
    EXPECT_EQ (view.table, processor->getOperatorTable (1));
    EXPECT_TRUE (view.labelText().startsWith ("Saw Stack")) << view.labelText();
    const int frames = view.table->frameCount;
    // One outline per frame up to 24, and none for a single-frame table: 32 frames give 24, 12
    // give 12, 1 gives 0.
    EXPECT_EQ (view.framePaths.size(), frames >= 2 ? juce::jmin (frames, 24) : 0);
    wav.deleteFile();
}

TEST_F (SynthPageFixture, AFileTheReaderRefusesIsReportedAndAnythingButAFileIsIgnored)
{
    uitest::NoticeCapture notices;
    juce::MemoryBlock before;
    // The whole state is captured as bytes, along with the operator's table pointer, so a refused
    // import can be shown to change nothing.
    processor->getStateInformation (before);
    const auto table = processor->getOperatorTable (1);

    const auto text = tempFile ("notes.wav");
    text.replaceWithText ("these are not samples\n");
    juce::String readerMessage;
    // The reader is called directly to learn its exact message, which the page must pass through
    // unchanged as the notice text.
    EXPECT_EQ (createWavetableFromAudioFile (text, readerMessage), nullptr);
    ASSERT_TRUE (readerMessage.isNotEmpty());

    page->loadWavetableForOperator (1, text);
    ASSERT_EQ (notices.notices.size(), 1u);
    EXPECT_EQ (notices.notices[0].title, "Couldn't load wavetable");
    EXPECT_EQ (notices.notices[0].text, readerMessage);
    EXPECT_EQ (notices.notices[0].icon, juce::MessageBoxIconType::WarningIcon);

    // A folder, a missing file, a cancelled chooser: nothing at all.
    page->loadWavetableForOperator (1, text.getParentDirectory());
    page->loadWavetableForOperator (1, text.getSiblingFile ("gone.wav"));
    page->loadWavetableForOperator (1, juce::File());
    // Only the refused file produced a notice; the three later calls leave the count at one.
    EXPECT_EQ (notices.notices.size(), 1u);

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ (before, after) << "the patch is as it was";
    EXPECT_EQ (processor->getOperatorTable (1), table);
    text.deleteFile();
}

TEST_F (SynthPageFixture, MacroChipsShowTheNamesAndRenamingTrimsTheTypedText)
{
    // Index 1 is the second macro, so its default caption is "MACRO 2".
    auto& chip = *page->macroChips[1];
    tick();
    EXPECT_EQ (chip.name, "MACRO 2");
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (1048, 646, 70, 20));

    // macroCaption reads the name at once and upper-cases it, while the chip keeps its old name
    // until the tick.
    processor->setMacroName (1, "wobble");
    EXPECT_EQ (page->macroCaption (1), "WOBBLE");
    EXPECT_EQ (chip.name, "MACRO 2") << "not before the next tick";
    tick();
    EXPECT_EQ (chip.name, "WOBBLE");

    // What the rename dialog's OK hands over.
    page->renameMacro (1, "  Sub Drop \t");
    // Leading and trailing spaces and tabs are trimmed before storing; the inner space stays.
    EXPECT_EQ (processor->getMacroName (1), "Sub Drop");
    tick();
    EXPECT_EQ (chip.name, "SUB DROP");
    // Names are cut to fourteen characters: "a name far lon" is the first 14 of the typed text.
    page->renameMacro (1, "a name far longer than fourteen");
    EXPECT_EQ (processor->getMacroName (1), "a name far lon");
    // Text that trims to nothing stores an empty name, and the caption then falls back to "MACRO"
    // and the one-based index.
    page->renameMacro (1, "   ");
    EXPECT_EQ (processor->getMacroName (1), "");
    tick();
    EXPECT_EQ (chip.name, "MACRO 2");
    // The same fallback for a macro never renamed: index 3 reads "MACRO 4".
    EXPECT_EQ (page->macroCaption (3), "MACRO 4");
}
}
