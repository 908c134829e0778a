#include "Seams.h"

namespace ostra::ui
{
namespace
{
    void showMessageBox (const Notice& notice, juce::Component* associatedComponent)
    {
        juce::AlertWindow::showMessageBoxAsync (notice.icon, notice.title, notice.text, {}, associatedComponent);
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

Opener replaceOpener (Opener opener)
{
    return replaceFunction (currentOpener(), std::move (opener), openWithDesktop);
}
}
