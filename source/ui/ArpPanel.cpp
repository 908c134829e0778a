/*
 * Builds the arpeggiator pop-over from the Page helpers, placing every control at fixed canvas
 * coordinates. Step values are the integers 0 rest, 1 note and 2 accent, and both buttons write
 * them straight into the processor's atomic arp steps. The step lane registers its own refresher
 * with the registry, so the editor's periodic refresh redraws it whenever it is visible.
 */
#include "ArpPanel.h"

#include "Palette.h"
#include "StepLane.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    // The step codes held in the processor's arp steps; applyFactoryPreset clamps preset steps to
    // this same 0..2 range.
    constexpr int rest = 0, note = 1, accent = 2;
    // About 20 % rests and 15 % accents off the beats.
    constexpr float restBelow = 0.2f, accentBelow = 0.35f;

    // Hands the new button to the page, which keeps ownership, and returns a non-owning pointer
    // for wiring up its click.
    juce::TextButton* makeButton (Page& page, const juce::String& text, const juce::String& tooltip,
                                  juce::Rectangle<int> bounds)
    {
        auto* button = page.own (std::make_unique<juce::TextButton> (text), bounds);
        button->setTooltip (tooltip);
        return button;
    }
}

// The thresholds are cumulative: r below 0.2 gives a rest, 0.2 up to 0.35 an accent, anything
// higher a note. Example: step 6 with r = 0.3 gives an accent.
int randomStepValue (int step, float r)
{
    // Beat steps return before r is tested, so step 8 is an accent for every draw, though a draw
    // is still consumed for it.
    if (step % 4 == 0)
        return accent;
    if (r < restBelow)
        return rest;
    if (r < accentBelow)
        return accent;
    return note;
}

ArpPanel::ArpPanel (EditorModel& p, RefreshRegistry& r) : Page (p, r)
{
    addSection ({ 0, 0, 600, 224 }, "ARPEGGIATOR", palette::accent, 32);

    addToggle ("arp_on", {}, palette::accent, { 8, 5, 20, 18 })->setTooltip ("Arp on/off");

    addCaption ({ 150, 4, 44, 20 }, "MODE", palette::textDim, 10.0f, juce::Justification::centredRight);
    addChoice ("arp_mode", choicesOf ("arp_mode"), { 198, 4, 104, 20 });
    addCaption ({ 306, 4, 40, 20 }, "RATE", palette::textDim, 10.0f, juce::Justification::centredRight);
    addChoice ("arp_rate", choicesOf ("arp_rate"), { 350, 4, 78, 20 });

    addToggle ("arp_latch", "LATCH", palette::accent, { 438, 4, 64, 20 })
        ->setTooltip ("Keep playing after you let go. Play a new chord to replace it.");

    // CLOSE only calls onClose, so hiding the panel is up to whoever sets that callback; with none
    // set, the click does nothing.
    closeButton = own (std::make_unique<juce::TextButton> ("CLOSE"), { 512, 4, 80, 20 });
    closeButton->onClick = [this]
    {
        if (onClose)
            onClose();
    };

    // Four parameter ids with their labels, laid out 72 units apart at x = 10, 82, 154 and 226.
    const std::pair<const char*, const char*> knobs[] { { "arp_oct", "OCTAVES" }, { "arp_gate", "GATE" },
                                                         { "arp_swing", "SWING" }, { "arp_length", "STEPS" } };
    for (int i = 0; i < 4; ++i)
        addKnob (knobs[i].first, knobs[i].second, palette::accent, { 10 + 72 * i, 32, 70, 72 });

    resetButton = makeButton (*this, "RESET STEPS", "Set every step back to a plain note", { 312, 44, 110, 22 });
    resetButton->onClick = [this] { resetSteps(); };
    randomButton = makeButton (*this, "RANDOM STEPS", "Scatter some rests and accents", { 312, 72, 110, 22 });
    randomButton->onClick = [this] { randomiseSteps(); };

    addCaption ({ 432, 36, 160, 66 },
                "Held notes play through the steps below: a rest skips, an accent plays louder. "
                "LATCH keeps the pattern going after you let go.",
                palette::textDim, 9.5f, juce::Justification::centredLeft);

    lane = own (std::make_unique<StepLane> (processor), { 8, 112, 584, 80 });
    // The lane gets its own refresher, which captures the pointer by value and skips the redraw
    // while the lane is hidden.
    registry.refreshers.add ([laneToRefresh = lane]
                             {
                                 if (laneToRefresh->isVisible())
                                     laneToRefresh->refresh();
                             });

    addCaption ({ 8, 196, 584, 22 }, "CLICK A STEP: NOTE > ACCENT > REST.  DRAG TO PAINT, RIGHT-CLICK FOR A REST.",
                palette::faint, 9.5f, juce::Justification::centredLeft);
}

ArpPanel::~ArpPanel() = default;

void ArpPanel::resetSteps()
{
    // Uses the same atomic exchange that applyFactoryPreset uses, so every step is written as one
    // whole store.
    for (int i = 0; i < ostra::numArpSteps; ++i)
        processor.arpStep (i).exchange (note);
}

void ArpPanel::randomiseSteps()
{
    // One generator per thread, seeded by JUCE on its first use.
    thread_local juce::Random random;
    // Each step passes its own index, so steps 0, 4, 8 and so on become accents whatever the draw.
    for (int i = 0; i < ostra::numArpSteps; ++i)
        processor.arpStep (i).exchange (randomStepValue (i, random.nextFloat()));
}
}
