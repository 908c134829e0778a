#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The context menu of a knob: what it lists, how it is built and what its answer
// asks for. Building and reading are plain functions, so they work without a window.
namespace ostra::ui
{
struct KnobMenuRoute
{
    int source = 0;
    float amount = 0.0f;
};

// Everything the menu shows, read from the knob when it opens.
struct KnobMenuContent
{
    juce::String header;
    bool modulatable = false;
    std::vector<KnobMenuRoute> routes; // in the order of the knob's route list
};

// Item ids. Route k of the list has the ids from firstRouteId + routeIdStride * k on:
// + invertAction, + removeAction, and + amountActionOffset + m for the amount m %.
namespace knobMenuIds
{
    constexpr int hint = 1;
    constexpr int resetToDefault = 2;
    constexpr int firstRouteId = 100;
    constexpr int routeIdStride = 1000;
    constexpr int invertAction = 1;
    constexpr int removeAction = 2;
    constexpr int amountActionOffset = 110;
}

juce::PopupMenu buildKnobMenu (const KnobMenuContent& content);

// What a menu answer asks for.
struct KnobMenuAnswer
{
    enum class Kind { nothing, resetToDefault, invertRoute, removeRoute, setRouteAmount };
    Kind kind = Kind::nothing;
    int slot = 0;        // the route's modulation slot
    float amount = 0.0f; // for setRouteAmount
};

// `routes` is the knob's route list copied when the menu opened: ids name a route by
// its place in that list, so a route removed elsewhere in the meantime does not shift
// the others. A dismissed menu (0) or an id that names nothing asks for nothing.
KnobMenuAnswer readKnobMenuResult (int result, const juce::Array<int>& routes);
}
