#include "Seams.h"

namespace ostra::ui
{
namespace
{
    // The message boxes shown and not yet closed.
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>>& openBoxes()
    {
        static juce::Array<juce::Component::SafePointer<juce::AlertWindow>> boxes;
        return boxes;
    }

    // JUCE's own asynchronous box draws in the default look whatever it is associated
    // with, so the box is made here, in the look of the component it belongs to.
    void showMessageBox (const Notice& notice, juce::Component* associatedComponent)
    {
        auto& look = associatedComponent != nullptr ? associatedComponent->getLookAndFeel()
                                                    : juce::LookAndFeel::getDefaultLookAndFeel();
        auto box = std::make_unique<juce::AlertWindow> (notice.title, juce::String(), notice.icon, associatedComponent);
        // The look comes first, so the text is laid out in its font.
        box->setLookAndFeel (&look);
        box->setMessage (notice.text);
        box->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));

        openBoxes().removeIf ([] (const auto& open) { return open == nullptr; });
        openBoxes().add (box.get());
        // Deleted by JUCE when dismissed, or by closeNoticesDrawnWith.
        box.release()->enterModalState (true, nullptr, true);
    }

    void openWithDesktop (DesktopRequest request, const juce::File& file)
    {
        if (request == DesktopRequest::revealFile)
            file.revealToUser();
        else
            file.startAsProcess();
    }

    Notifier& currentNotifier()
    {
        static Notifier notifier = showMessageBox;
        return notifier;
    }

    Opener& currentOpener()
    {
        static Opener opener = openWithDesktop;
        return opener;
    }

    template <typename Function, typename Fallback>
    Function replaceFunction (Function& current, Function replacement, Fallback fallback)
    {
        auto previous = std::move (current);
        current = replacement ? std::move (replacement) : Function (fallback);
        return previous;
    }
}

void notifyUser (const Notice& notice, juce::Component* associatedComponent)
{
    currentNotifier() (notice, associatedComponent);
}

Notifier replaceNotifier (Notifier notifier)
{
    return replaceFunction (currentNotifier(), std::move (notifier), showMessageBox);
}

void openOnDesktop (DesktopRequest request, const juce::File& file)
{
    currentOpener() (request, file);
}

void closeNoticesDrawnWith (const juce::LookAndFeel& look)
{
    auto& boxes = openBoxes();
    for (int i = boxes.size(); --i >= 0;)
    {
        auto* box = boxes.getReference (i).getComponent();
        if (box == nullptr || &box->getLookAndFeel() == &look)
        {
            boxes.remove (i);
            // JUCE's modal manager lets go of a box deleted under it.
            delete box;
        }
    }
}

Opener replaceOpener (Opener opener)
{
    return replaceFunction (currentOpener(), std::move (opener), openWithDesktop);
}
}
