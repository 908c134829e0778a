#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace ostra::ui
{
// Where the editor keeps the dialog it has open. The slot owns the dialog, not the
// dialog's callback: when the window closes, the editor closes the slot before
// anything else goes, so no dialog stays on screen to call into a freed editor or
// page, and none outlives the look-and-feel it draws with. Dialogs are modal without
// a modal loop: opening returns at once, and the result arrives later through the
// message loop. Message thread only.
class DialogSlot
{
public:
    // What a dialog's button does: runs with the button's result code and the dialog
    // (so its fields can be read); the dialog is deleted after it returns.
    using ResultHandler = std::function<void (int result, juce::AlertWindow& dialog)>;

    explicit DialogSlot (juce::LookAndFeel& look);
    ~DialogSlot();

    // A dialog in the slot's look-and-feel, to be filled and then opened here. The look
    // is set before anything is added, since fields and buttons take their fonts and
    // sizes from it as they are made.
    std::unique_ptr<juce::AlertWindow> make (const juce::String& title, const juce::String& message,
                                             juce::Component* associatedComponent) const;

    // Shows the dialog modally, with the keyboard in its first text field, and keeps
    // it; a dialog already open here is closed first. The handler runs only while the dialog is still in
    // this slot: a dialog closed or replaced in the meantime reports nothing, though
    // JUCE still delivers a late result for it.
    void open (std::unique_ptr<juce::AlertWindow> dialog, ResultHandler onResult);

    // Deletes the open dialog, if any, without running its handler.
    void close();

    juce::AlertWindow* get() const noexcept { return dialog.get(); }

private:
    juce::LookAndFeel& look;
    std::unique_ptr<juce::AlertWindow> dialog;

    JUCE_DECLARE_NON_COPYABLE (DialogSlot)
};
}
