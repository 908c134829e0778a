#pragma once

#include "UiTestKit.h"
#include "ui/ModKnob.h"
#include "ui/RefreshRegistry.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ostra;

namespace uitest
{
// One page (or the pop-over) on a real processor, shown on a canvas of its size, with
// a registry of its own standing in for the editor's: `tick` runs the refreshers as
// the editor's timer would.
template <typename PageType>
struct PageFixture : ::testing::Test
{
    std::unique_ptr<OstraProcessor> processor = makeProcessor();
    Canvas canvas;
    RefreshRegistry registry;
    std::unique_ptr<PageType> page;

    void makePage (int width, int height)
    {
        page = std::make_unique<PageType> (*processor, registry);
        canvas.setSize (width, height);
        page->setBounds (0, 0, width, height);
        canvas.addAndMakeVisible (*page);
    }

    void TearDown() override
    {
        // As the editor does: the registry points into the page, so it goes first.
        registry.knobs.clear();
        registry.refreshers.clear();
        page.reset();
    }

    void tick()
    {
        for (auto& refresh : registry.refreshers)
            refresh();
    }

    // The registered knob bound to the parameter, or null.
    ostra::ui::ModKnob* knob (const juce::String& paramId)
    {
        for (auto* k : registry.knobs)
            if (k->paramId == paramId)
                return k;
        return nullptr;
    }
};
}
