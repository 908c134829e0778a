/*
 * Builds a knob's context menu and reads its answer. The menu shows a header, a hint when there is
 * nothing to route, one submenu per route with fixed amounts plus Invert and Remove, and Reset to
 * default. Each route's item ids lie in their own block of 1000, so `readKnobMenuResult` splits
 * the id back into the route's place and an action. It maps the place to a slot through the route
 * list copied when the menu opened.
 */
#include "KnobMenu.h"

#include "engine/params/ChoiceLists.h"

namespace ostra::ui
{
namespace
{
    // The amounts offered for every route, in per cent, in menu order.
    constexpr int amountSteps[] { 100, 50, 25, 10, -10, -25, -50, -100 };
    // Answers from here on set an amount (-100 % is the lowest offered).
    constexpr int lowestAmountAction = knobMenuIds::amountActionOffset - 100;

    // 50 gives "+50%" and -10 gives "-10%"; 0 is never offered.
    juce::String percentText (int percent)
    {
        return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
    }
}

juce::PopupMenu buildKnobMenu (const KnobMenuContent& content)
{
    using namespace knobMenuIds;
    juce::PopupMenu menu;
    menu.addSectionHeader (content.header);

    if (! content.modulatable)
        menu.addItem (hint, "This control can't be modulated", false);
    else if (content.routes.empty())
        menu.addItem (hint, "No modulation. Drag a source (LFO, ENV, MACRO...) onto this knob.", false);

    const auto& sourceNames = modSourceChoices();
    for (size_t k = 0; k < content.routes.size(); ++k)
    {
        const auto& route = content.routes[k];
        // Route 1 gets base 1100: Invert is 1101, Remove 1102, and +50 % is 1100 + 50 + 110 =
        // 1260.
        const int base = firstRouteId + routeIdStride * (int) k;
        const float percent = route.amount * 100.0f;

        juce::PopupMenu sub;
        for (int m : amountSteps)
            sub.addItem (base + m + amountActionOffset, percentText (m), true, std::abs (percent - (float) m) < 0.5f);
        sub.addSeparator();
        sub.addItem (base + invertAction, "Invert");
        sub.addItem (base + removeAction, "Remove");

        // A source index outside the name list gives an empty name.
        const auto name = juce::isPositiveAndBelow (route.source, sourceNames.size()) ? sourceNames[route.source] : juce::String();
        menu.addSubMenu (name + "   " + juce::String (juce::roundToInt (percent)) + "%", sub, true);
    }

    menu.addSeparator();
    menu.addItem (resetToDefault, "Reset to default");
    return menu;
}

KnobMenuAnswer readKnobMenuResult (int result, const juce::Array<int>& routes)
{
    using namespace knobMenuIds;
    using Kind = KnobMenuAnswer::Kind;
    if (result == resetToDefault)
        return { Kind::resetToDefault };
    // 0 (dismissed), the disabled hint and any id below 100 ask for nothing.
    if (result < firstRouteId)
        return {};

    // For 1260: 1160 / 1000 gives route 1, and 1160 % 1000 gives action 160, an amount of (160 −
    // 110) / 100 = 0.5.
    const int k = (result - firstRouteId) / routeIdStride;
    if (k >= routes.size())
        return {};

    const int slot = routes.getUnchecked (k);
    const int action = (result - firstRouteId) % routeIdStride;
    if (action == invertAction)
        return { Kind::invertRoute, slot };
    if (action == removeAction)
        return { Kind::removeRoute, slot };
    // Action 10 is -100 %; actions 3 to 9 match nothing and fall through.
    if (action >= lowestAmountAction)
        return { Kind::setRouteAmount, slot, (float) (action - amountActionOffset) / 100.0f };
    return {};
}
}
