#include "support/UiTestKit.h"
#include "ui/ModKnob.h"
#include "ui/OstraEditor.h"
#include "ui/SettingsFile.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <map>

using namespace ostra;
using namespace ostra::ui;

namespace
{
std::vector<juce::Slider*> slidersIn (juce::Component& root)
{
    std::vector<juce::Slider*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            found.push_back (slider);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return found;
}
} // namespace

// A host that goes around the VST 3 client's guard can leave a value that is no
// number in any parameter, and any number at all in a switch (JUCE keeps a switch's
// value as given). The editor open on such a patch goes on: its sliders hold numbers,
// so the message loop settles, and every page and the arp pop-over paint.
TEST (EditorAtValuesThatAreNoNumbers, SlidersHoldNumbersTheLoopSettlesAndEveryPagePaints)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float value : { nan, inf, -inf, 1.0e30f, -1.0e30f })
    {
        SCOPED_TRACE (value);
        writeColourStyleSetting (0);
        auto processor = uitest::makeProcessor();
        OstraEditor editor (*processor);
        editor.setArpPanelVisible (true);
        std::map<juce::Slider*, double> before;
        for (auto* slider : slidersIn (editor))
            before[slider] = slider->getValue();
        ASSERT_GT (before.size(), 50u);

        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (value);

        // Checked before any message runs: a slider given NaN keeps the loop busy for
        // ever. A knob whose parameter now holds NaN stays where it stood.
        for (auto* slider : slidersIn (editor))
        {
            ASSERT_TRUE (std::isfinite (slider->getValue())) << slider->getParentComponent()->getName();
            auto* knob = dynamic_cast<ModKnob*> (slider->getParentComponent());
            if (knob != nullptr && std::isnan (processor->getParameterState().getParameter (knob->paramId)->getValue()))
            {
                EXPECT_EQ (slider->getValue(), before[slider]) << knob->paramId;
            }
        }

        uitest::renderBlock (*processor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        for (int page = 0; page < 3; ++page)
        {
            editor.showPage (page);
            editor.timerCallback();
            // Painted, and not in one colour.
            const auto image = uitest::paintToImage (editor);
            const int inCornerColour = uitest::countNear (image, image.getBounds(), image.getPixelAt (0, 0), 0);
            EXPECT_GT (image.getWidth() * image.getHeight() - inCornerColour, 10000) << "page " << page;
        }
    }
}
