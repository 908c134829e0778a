/*
 * Tests two pieces of editor plumbing. The first is the rule deciding whether a component is on a
 * showing page, with the nearest enclosing page deciding, alongside the refresh registry's
 * callback list. The second is the pair of replaceable functions behind user notices and desktop
 * requests. The seam test swaps in capturing lambdas and then puts the previous functions back,
 * leaving the defaults installed for other tests.
 */
#include "processor/OstraProcessor.h"
#include "ui/Page.h"
#include "ui/RefreshRegistry.h"
#include "ui/Seams.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
TEST (Page, KnobsAreRefreshedOnlyWhileTheirNearestPageShows)
{
    OstraProcessor processor;
    RefreshRegistry registry;
    juce::Component editor, loose, inner;
    // The pop-over is itself a page nested inside the outer page, and both start hidden because
    // they are added as child components only.
    Page page (processor, registry), popOver (processor, registry);
    editor.addChildComponent (page);
    editor.addAndMakeVisible (loose);
    page.addChildComponent (popOver);
    popOver.addAndMakeVisible (inner);

    EXPECT_TRUE (isOnShowingPage (loose)); // no page above: always
    EXPECT_FALSE (isOnShowingPage (inner));
    popOver.setVisible (true);
    EXPECT_TRUE (isOnShowingPage (inner)); // the nearest page decides
    popOver.setVisible (false);
    page.setVisible (true);
    // The outer page now shows but the pop-over is hidden, and the nearest page wins, so inner
    // counts as not showing.
    EXPECT_FALSE (isOnShowingPage (inner));

    int calls = 0;
    registry.refreshers.add ([&calls] { ++calls; });
    // Running the registry's list calls the single refresher added, exactly once.
    for (auto& refresh : registry.refreshers)
        refresh();
    EXPECT_EQ (calls, 1);
}

TEST (Seams, NoticesAndDesktopRequestsGoThroughReplaceableFunctions)
{
    std::vector<Notice> notices;
    auto previous = replaceNotifier ([&notices] (const Notice& n, juce::Component*) { notices.push_back (n); });
    // The returned function is the one replaced, and it is non-empty, so a default notifier is
    // installed before any replacement.
    EXPECT_TRUE ((bool) previous);
    notifyUser ({ juce::MessageBoxIconType::WarningIcon, "Title", "Text." }, nullptr);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (notices[0].title, "Title");
    EXPECT_EQ (notices[0].text, "Text.");
    // Putting the previous notifier back returns the capturing lambda, which is also non-empty.
    auto mine = replaceNotifier (std::move (previous));
    EXPECT_TRUE ((bool) mine);

    std::vector<std::pair<DesktopRequest, juce::File>> requests;
    auto previousOpener = replaceOpener ([&requests] (DesktopRequest r, const juce::File& f) { requests.push_back ({ r, f }); });
    openOnDesktop (DesktopRequest::revealFile, juce::File ("/tmp/a.quarnpreset"));
    openOnDesktop (DesktopRequest::openFolder, juce::File ("/tmp"));
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].first, DesktopRequest::revealFile);
    EXPECT_EQ (requests[1].second, juce::File ("/tmp"));

    // An empty function puts the default back rather than leaving nothing to call.
    replaceOpener ({});
    // Because the empty function restored a default opener, this replacement hands back a
    // non-empty function while the original opener goes back in place.
    EXPECT_TRUE ((bool) replaceOpener (std::move (previousOpener)));
}
}
