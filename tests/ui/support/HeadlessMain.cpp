#include "DialogToolStandIn.h"
#include "PrivateHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The headless editor tests: widgets are driven with synthesised events and painted
// into images. DISPLAY is dropped so that a test that opens a desktop window fails
// here exactly as it would on a machine without a display. File choosers go through
// a stand-in for the desktop's dialog tool, which needs no window.
int main (int argc, char** argv)
{
    uitest::PrivateHome home;
    unsetenv ("DISPLAY");
    uitest::installDialogToolStandIn();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
