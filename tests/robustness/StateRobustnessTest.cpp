// The state as a host stores it: every parameter randomised, saved, restored into a
// fresh instance, saved again.

#include "ProcessorDriver.h"

#include <gtest/gtest.h>

using namespace robust;

// Sixteen seeds give sixteen different randomised patches; each must survive a save, a restore
// into an instance that never saw those values, and a second save.
TEST (StateRobustness, RandomisedPatchRestoresIntoAFreshInstanceAndSavesBackTheSameBytes)
{
    for (uint64_t seed = 1; seed <= 16; ++seed)
    {
        SCOPED_TRACE (seed);
        OstraProcessor original;
        Rng rng (seed);
        // With onGrid set, switches and choices get only values on their step grid, so each saved
        // value is exactly what was sent and can be compared after the restore.
        randomiseAll (original, rng, true);
        const auto state = savedState (original);
        ASSERT_GT (state.getSize(), 0u);

        OstraProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());

        const auto& a = original.getParameters();
        const auto& b = restored.getParameters();
        ASSERT_EQ (a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_NEAR (b[i]->getValue(), a[i]->getValue(), 1.0e-6f) << b[i]->getName (64);

        // Byte equality of the two memory blocks: the restore must lose nothing and a save must
        // not depend on anything but the parameter values.
        EXPECT_TRUE (savedState (restored) == state) << "saving the restored instance gives other bytes";
    }
}

TEST (StateRobustness, RestoringAStateWhilePlayingKeepsTheOutputClean)
{
    // A host restoring a project between blocks while notes sound (same thread).
    OstraProcessor source;
    Rng rng (21);
    randomiseAll (source, rng, true);
    const auto state = savedState (source);

    OstraProcessor p;
    ProcessorDriver d (p, 23);
    d.prepare (44100.0, 256);
    // Saved after prepare and before any block, so this is the initial patch to switch back to.
    const auto initial = savedState (p);
    for (int i = 0; i < 60; ++i)
    {
        // i = 5, 25, 45 restore the randomised state and i = 15, 35, 55 the initial one, so each
        // direction happens three times with notes sounding.
        if (i % 10 == 5)
        {
            const auto& s = (i / 10) % 2 == 0 ? state : initial;
            p.setStateInformation (s.getData(), (int) s.getSize());
        }
        d.block (256);
    }
    d.releaseAll();
    // The randomised patch is in play, so only the looser bound applies.
    EXPECT_CLEAN_OUTPUT (d.check, anyPatchBound);
    EXPECT_EQ (d.allocations, 0u);
}
