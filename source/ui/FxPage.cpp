/*
 * Lays out the effects page as a 4 × 2 grid of sections, each with a panel, a title, an on/off
 * switch, an optional mode box and a grid of knobs placed by `effectKnobBounds`. Section 4 (delay)
 * also gets a SYNC and PING-PONG strip with a division box. `updateDelaySync` greys out either the
 * time knob or the division box to match SYNC. It runs once at construction and then from the
 * registry's refreshers on every editor timer tick. The constructor finds the time knob by its
 * parameter id in `registry.knobs`. `paint` adds arrows between neighbouring sections.
 */
#include "FxPage.h"

#include "ModKnob.h"
#include "Palette.h"
#include "RawValue.h"
#include "StyleColours.h"
#include "engine/params/ChoiceLists.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    // Two rows of four panels, each 306 x 352 in a 316 x 360 cell.
    constexpr int columnStep = 316, rowStep = 360, sectionsPerRow = 4;
    // The knob grid is 290 wide and 308 tall, minus dy, with rows at most 130 high.
    constexpr int gridWidth = 290, maxRowHeight = 130, gridHeight = 308;

    juce::Point<int> sectionOrigin (int section)
    {
        // Section 5, for example, is in row 1, column 1, at (316, 360).
        return { (section % sectionsPerRow) * columnStep, (section / sectionsPerRow) * rowStep };
    }

    constexpr float greyedKnobAlpha = 0.35f, greyedBoxAlpha = 0.4f;
}

juce::Rectangle<int> effectKnobBounds (int section, int knobCount, int knob, int dy)
{
    const auto origin = sectionOrigin (section);
    // Example with 5 knobs, knob 4: 3 columns of 96, 2 rows of min(130, 154) = 130; knob 4 is row
    // 1, column 1. Its short row holds 2, so it shifts by (290 − 192) / 2 = 49, giving x = origin
    // + 26 + 49 + 96.
    const int columns = knobCount > 4 ? 3 : 2;
    const int cellWidth = gridWidth / columns;
    const int rows = (knobCount + columns - 1) / columns;
    const int rowHeight = juce::jmin (maxRowHeight, (gridHeight - dy) / juce::jmax (rows, 1));
    const int row = knob / columns, column = knob % columns;
    const int inRow = juce::jmin (knobCount - row * columns, columns);
    const int x = origin.x + 26 + (gridWidth - cellWidth * inRow) / 2 + cellWidth * column;
    const int y = origin.y + 44 + dy + rowHeight * row;
    return { x, y, cellWidth - 12, rowHeight - 8 };
}

FxPage::FxPage (EditorModel& p, RefreshRegistry& r) : Page (p, r)
{
    // An empty list for the sections that have no mode box.
    const juce::StringArray noMode;
    addEffectSection (0, "DRIVE", "drv_on", styleAdjustedColour (juce::Colour (0xFFFF5C5C)), "drv_mode", driveModeChoices(),
                      { { "drv_amt", "DRIVE" }, { "drv_tone", "TONE" }, { "drv_mix", "MIX" } }, 0);
    addEffectSection (1, "CRUSH", "crs_on", palette::accent5, {}, noMode,
                      { { "crs_bits", "BITS" }, { "crs_rate", "DOWNSAMPLE" }, { "crs_mix", "MIX" } }, 0);
    addEffectSection (2, "PHASER", "phs_on", palette::accent4, {}, noMode,
                      { { "phs_rate", "RATE" }, { "phs_depth", "DEPTH" }, { "phs_fb", "FEEDBACK" }, { "phs_mix", "MIX" } }, 0);
    addEffectSection (3, "CHORUS", "cho_on", palette::accent, "cho_mode", chorusModeChoices(),
                      { { "cho_rate", "RATE" }, { "cho_depth", "DEPTH" }, { "cho_fb", "FLANGE FB" }, { "cho_mix", "MIX" } }, 0);
    // The delay's knobs sit lower to leave room for its sync strip.
    addEffectSection (4, "DELAY", "dly_on", palette::accent3, {}, noMode,
                      { { "dly_time", "TIME" }, { "dly_fb", "FEEDBACK" }, { "dly_tone", "TONE" }, { "dly_mix", "MIX" } }, 30);

    // The strip sits at y 398, between the delay's title and its knobs, which dy = 30 pushes down
    // to y 434.
    syncToggle = addToggle ("dly_sync", "SYNC", palette::accent3, { 22, 398, 64, 22 });
    addToggle ("dly_pp", "PING-PONG", palette::accent3, { 92, 398, 96, 22 });
    divisionBox = addChoice ("dly_div", delayDivisionChoices(), { 196, 398, 112, 22 });

    addEffectSection (5, "REVERB", "rev_on", palette::accent2, {}, noMode,
                      { { "rev_size", "SIZE" }, { "rev_decay", "DECAY" }, { "rev_damp", "DAMP" }, { "rev_pre", "PRE-DELAY" },
                        { "rev_mix", "MIX" } }, 0);
    addEffectSection (6, "TAPE", "tape_on", styleAdjustedColour (juce::Colour (0xFFD9A066)), {}, noMode,
                      { { "tape_wow", "WOW" }, { "tape_flutter", "FLUTTER" }, { "tape_age", "AGE" }, { "tape_hiss", "HISS" } }, 0);
    addEffectSection (7, "COMP", "cmp_on", palette::text, {}, noMode, { { "cmp_amt", "AMOUNT" }, { "cmp_mix", "MIX" } }, 0);

    // The registry holds knobs by pointer, so the time knob is found by parameter id; if none
    // matches, timeKnob stays null and updateDelaySync skips it.
    for (auto* knob : registry.knobs)
        if (knob->paramId == "dly_time")
            timeKnob = knob;

    // The editor's timer calls each refresher on every tick, so a SYNC change from a preset or the
    // host is also picked up.
    registry.refreshers.add ([this] { updateDelaySync(); });
    // Right from the start, not only from the first tick.
    updateDelaySync();
}

FxPage::~FxPage() = default;

void FxPage::addEffectSection (int section, const juce::String& title, const juce::String& onId, juce::Colour colour,
                               const juce::String& modeId, const juce::StringArray& modeItems,
                               std::initializer_list<KnobSpec> knobs, int dy)
{
    const auto origin = sectionOrigin (section);
    // The panel is inset 12, 4 in its cell; the title gets the 1-based section number, e.g. "5
    // DELAY".
    addSection ({ origin.x + 12, origin.y + 4, 306, 352 }, juce::String (section + 1) + "  " + title, colour, 34);
    // The switch has no label; it sits in front of the title.
    addToggle (onId, {}, colour, { origin.x + 20, origin.y + 9, 20, 18 });

    // The mode box is added only when a mode parameter id is given.
    if (modeId.isNotEmpty())
        addChoice (modeId, modeItems, { origin.x + 192, origin.y + 8, 118, 20 });

    const int count = (int) knobs.size();
    int k = 0;
    // k++ numbers the knobs in list order for the grid placement.
    for (const auto& spec : knobs)
        addKnob (spec.paramId, spec.label, colour, effectKnobBounds (section, count, k++, dy));
}

void FxPage::paint (juce::Graphics& g)
{
    Page::paint (g);

    // Arrows in the gaps between neighbours, in signal order; none from the end of the
    // top row to the start of the bottom one.
    g.setColour (palette::faint);
    // Skips 3, the end of the top row, and 7, the last section.
    for (int i : { 0, 1, 2, 4, 5, 6 })
    {
        const auto origin = sectionOrigin (i);
        // Each panel ends at x 318 of its cell and the next begins at 328, so the arrow fills x
        // 320 to 326. y = 180 is the panel's vertical middle (4 + 352 / 2).
        const float x = (float) origin.x + 318.0f, y = (float) origin.y + 180.0f;
        juce::Path arrow;
        arrow.addTriangle (x + 2.0f, y - 5.0f, x + 2.0f, y + 5.0f, x + 8.0f, y);
        g.fillPath (arrow);
    }
}

void FxPage::updateDelaySync()
{
    const bool sync = loadRawValue (processor.getParameterState().getRawParameterValue ("dly_sync")) > 0.5f;

    // The knob's enabled state equal to sync means it disagrees, for example enabled while SYNC is
    // on.
    if (timeKnob != nullptr && timeKnob->isEnabled() == sync)
    {
        timeKnob->setEnabled (! sync);
        timeKnob->setAlpha (sync ? greyedKnobAlpha : 1.0f);
    }

    if (divisionBox != nullptr && divisionBox->isEnabled() != sync)
    {
        divisionBox->setEnabled (sync);
        divisionBox->setAlpha (sync ? 1.0f : greyedBoxAlpha);
    }
}
}
