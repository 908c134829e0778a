#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra::ui
{
// What a key does in the editor. Only plain keys count: any of Shift, Ctrl or Alt
// leaves the key to the host.
enum class EditorKeyAction
{
    none,           // not the editor's: the host gets it
    previousPreset, // left or up arrow
    nextPreset,     // right or down arrow
    closeArpPanel   // Escape while the arp pop-over shows
};

EditorKeyAction editorKeyAction (const juce::KeyPress& key, bool arpPanelShowing);
}
