#include "PrivateHome.h"
#include "RealInput.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// The editor tests that need a real window. They run on a private X display
// (scripts/with-display.sh, which ctest uses) and drive it with real pointer events.
int main (int argc, char** argv)
{
    uitest::PrivateHome home;
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "These tests need an X display: run them through scripts/with-display.sh\n");
        return 1;
    }
    uitest::internWindowManagerAtoms();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
