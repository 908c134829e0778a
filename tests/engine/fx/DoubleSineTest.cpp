// The effects' LFOs take their sines two at a time; a value that strays from the
// library's would move a chorus tap or a reverb line by more than float rounding.
#include "engine/fx/DoubleSine.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;

TEST (DoubleSine, MatchesTheLibrarySineToDoubleRoundingOverManyTurns)
{
    // Every phase the LFOs pass through, several turns either side of zero, with the
    // points where the reduction and the fold change branch.
    double worst = 0.0;
    int floatMismatches = 0;
    constexpr int steps = 200000;
    for (int i = 0; i <= steps; ++i)
    {
        const double x = -40.0 + 80.0 * i / steps + 1.0e-9 * (i % 7);
        for (double v : { x, 1.5707963267948966 * std::round (x), 3.141592653589793 * std::round (x) })
        {
            const double y = ostra::sineOf (ostra::Double2 { v, -v })[0];
            const double mirrored = ostra::sineOf (ostra::Double2 { v, -v })[1];
            worst = std::max (worst, std::abs (y - std::sin (v)));
            EXPECT_EQ (mirrored, -y) << v;
            floatMismatches += (float) y != (float) std::sin (v);
        }
    }
    EXPECT_LT (worst, 1.0e-15);
    EXPECT_EQ (floatMismatches, 0);
    EXPECT_TRUE (std::isnan (ostra::sineOf (ostra::Double2 { std::nan (""), 0.0 })[0]));
}
