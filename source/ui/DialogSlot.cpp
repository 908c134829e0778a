#include "DialogSlot.h"

namespace ostra::ui
{
DialogSlot::DialogSlot (juce::LookAndFeel& lookAndFeel) : look (lookAndFeel) {}

DialogSlot::~DialogSlot()
{
    close();
}

std::unique_ptr<juce::AlertWindow> DialogSlot::make (const juce::String& title, const juce::String& message,
                                                     juce::Component* associatedComponent) const
{
    auto made = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon,
                                                     associatedComponent);
    made->setLookAndFeel (&look);
    // Set after the look, so the message is laid out in the look's font.
    made->setMessage (message);
    return made;
}

void DialogSlot::open (std::unique_ptr<juce::AlertWindow> newDialog, ResultHandler onResult)
{
    close();
    if (newDialog == nullptr)
        return;

    dialog = std::move (newDialog);

    // The keyboard goes to the top field: JUCE's own order puts the buttons first, and
    // a name dialog that needs a click before it takes a name is no help. The order
    // also holds when the window only gets the keyboard later from the desktop.
    for (auto* child : dialog->getChildren())
    {
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            child->setExplicitFocusOrder (1);
        else if (dynamic_cast<juce::Button*> (child) != nullptr)
            child->setExplicitFocusOrder (2);
    }

    // JUCE calls back after the dialog is gone too (with result 0, once the window
    // has closed and deleted it): the pointer tells whether there is anything left
    // to answer. While the dialog lives, so does this slot, which owns it.
    juce::Component::SafePointer<juce::AlertWindow> shown (dialog.get());
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, shown, handler = std::move (onResult)] (int result)
                                 {
                                     if (shown == nullptr)
                                         return;
                                     if (handler)
                                         handler (result, *shown);
                                     // The handler may have opened another dialog here.
                                     if (shown != nullptr && dialog.get() == shown.getComponent())
                                         close();
                                 }),
                             false);
}

void DialogSlot::close()
{
    if (dialog == nullptr)
        return;

    // Leave the modal state first, so JUCE lets the rest of the window take input
    // again at once; then delete the dialog, which takes its look-and-feel reference
    // with it.
    auto closing = std::move (dialog);
    if (closing->isCurrentlyModal (false))
        closing->exitModalState (0);
    closing.reset();
}
}
