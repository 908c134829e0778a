/*
 * Maps a key press to an editor action, testing modifiers first so Shift, Ctrl or Alt combinations
 * go to the host.
 */
#include "EditorKeys.h"

namespace ostra::ui
{
EditorKeyAction editorKeyAction (const juce::KeyPress& key, bool arpPanelShowing)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return EditorKeyAction::none;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        return EditorKeyAction::nextPreset;
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        return EditorKeyAction::previousPreset;
    // Escape while the panel is hidden returns none and is left to the host.
    if (code == juce::KeyPress::escapeKey && arpPanelShowing)
        return EditorKeyAction::closeArpPanel;
    return EditorKeyAction::none;
}
}
