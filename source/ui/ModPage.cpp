/*
 * Builds the modulation matrix page: sixteen rows in two columns of eight, each with a source
 * choice, a bipolar amount slider, a destination choice and a clear button, all bound to that
 * slot's parameters. A refresher added to the registry recolours each amount slider to match its
 * slot's current source. amountColours caches the colour each slider last got, so a slider
 * repaints only when its source changes.
 */
#include "ModPage.h"

#include "ModSlots.h"
#include "OstraLook.h"
#include "Palette.h"
#include "SliderAttachment.h"
#include "StyleColours.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterIds.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    constexpr int maxDestinationNameLength = 40;
    constexpr int amountHoverTimeoutMs = 1200;
    constexpr int slotsPerColumn = 8, columnStep = 624, rowStep = 68;
}

juce::StringArray modDestinationNames (EditorModel& processor)
{
    // One name per destination index, kept in step with modDestinationIds: index 0 is the empty
    // destination, shown as "-", and a destination with no parameter falls back to its raw id
    // rather than dropping out of the list.
    juce::StringArray names;
    const auto& ids = modDestinationIds();
    for (int i = 0; i < ids.size(); ++i)
    {
        if (i == 0)
            names.add ("-");
        else if (auto* param = processor.getParameterState().getParameter (ids[i]))
            names.add (param->getName (maxDestinationNameLength));
        else
            names.add (ids[i]);
    }
    return names;
}

ModPage::ModPage (EditorModel& p, RefreshRegistry& r) : Page (p, r)
{
    static_assert (numModSlots == 16, "the page lays out sixteen rows");

    addSection ({ 12, 4, 1256, 712 }, "MODULATION MATRIX", palette::accent, 10);
    addCaption ({ 24, 30, 1230, 40 },
                "Drag any source chip (ENV 2, LFO 1, MACRO 1, VELOCITY...) onto a knob to modulate it. Alt-drag a "
                "modulated knob to set the amount, or right-click it for options. Every link also shows up here.",
                palette::textDim, 12.0f, juce::Justification::centredLeft);

    const auto destinationNames = modDestinationNames (processor);

    for (int slot = 0; slot < numModSlots; ++slot)
    {
        // Column from slot / 8, row from slot % 8: slot 11 lands in column 1 (x0 = 624), row 3 (y0
        // = 204).
        const int x0 = (slot / slotsPerColumn) * columnStep, y0 = (slot % slotsPerColumn) * rowStep;

        addCaption ({ x0 + 24, y0 + 92, 28, 30 }, juce::String (slot + 1), palette::textDim, 13.0f,
                    juce::Justification::centred);

        sourceBoxes[(size_t) slot] = addChoice (modSlotParamId (slot, "src"), modSourceChoices(), { x0 + 56, y0 + 96, 120, 24 });
        sourceBoxes[(size_t) slot]->setTooltip ("Source");

        auto* amount = own (std::make_unique<juce::Slider>(), { x0 + 184, y0 + 96, 190, 24 });
        amount->getProperties().set (bipolarProperty, true);
        amount->setColour (juce::Slider::trackColourId, palette::accent);
        // Seeds the cache with the colour just set, so the first refresh repaints only sliders
        // whose source colour differs.
        amountColours[(size_t) slot] = palette::accent;
        amount->setPopupDisplayEnabled (true, true, nullptr, amountHoverTimeoutMs);
        // The attachments are held on the page and dropped in the destructor.
        sliderAttachments.push_back (attachSlider (processor.getParameterState(), modSlotParamId (slot, "amt"), *amount));
        amountSliders[(size_t) slot] = amount;

        addCaption ({ x0 + 184, y0 + 122, 190, 14 }, "AMOUNT", palette::faint, 9.0f, juce::Justification::centred);

        destinationBoxes[(size_t) slot] = addChoice (modSlotParamId (slot, "dst"), destinationNames, { x0 + 382, y0 + 96, 210, 24 });
        destinationBoxes[(size_t) slot]->setTooltip ("Destination");

        auto* clear = own (std::make_unique<juce::TextButton> ("X"), { x0 + 600, y0 + 96, 28, 24 });
        clear->setTooltip ("Clear this slot");
        clear->onClick = [this, slot] { clearSlot (slot); };
        clearButtons[(size_t) slot] = clear;
    }

    // Runs on every refresh pass through the registry.
    registry.refreshers.add ([this] { updateAmountColours(); });
}

ModPage::~ModPage()
{
    // The attachments are released first, while the sliders they are bound to still exist.
    sliderAttachments.clear();
}

void ModPage::clearSlot (int slot)
{
    // Source 0, destination 0 and amount 0 leave the slot empty.
    processor.setModSlot (slot, 0, 0, 0.0f);
}

void ModPage::updateAmountColours()
{
    for (int slot = 0; slot < numModSlots; ++slot)
    {
        auto* slider = amountSliders[(size_t) slot];
        const auto colour = modSourceColour (processor.getModSource (slot));
        // Only a slider whose source colour changed is recoloured and repainted.
        if (slider != nullptr && amountColours[(size_t) slot] != colour)
        {
            amountColours[(size_t) slot] = colour;
            slider->setColour (juce::Slider::trackColourId, colour);
            slider->repaint();
        }
    }
}
}
