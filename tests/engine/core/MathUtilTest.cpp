// The filters' saturation runs on one float or on four side by side; a lane of four
// must be the one-float result bit for bit, or a channel's sound would depend on how
// it was computed.
#include "engine/core/MathUtil.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace ostra;

TEST (FastTanh, FourLanesMatchTheScalarFormBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float inputs[] = { 0.0f, -0.0f, 1.0e-30f, 0.3f, -0.7f, 0.999999f, 1.0f, -1.0f, 1.000001f, 2.5f,
                             -4.0f, 8.99f, 9.0f, -9.5f, 30.0f, -1.0e6f, inf, -inf, std::nanf ("") };
    for (size_t i = 0; i < std::size (inputs); ++i)
    {
        const ostra::Float4 x = { inputs[i], inputs[(i + 1) % std::size (inputs)], -inputs[i], 0.5f * inputs[i] };
        const ostra::Float4 y = ostra::fastTanh (x);
        for (int lane = 0; lane < 4; ++lane)
        {
            const float scalar = ostra::fastTanh (x[lane]);
            if (std::isnan (scalar))
                EXPECT_TRUE (std::isnan (y[lane])) << "tanh(" << x[lane] << ")";
            else
                EXPECT_EQ (ostra::bitsOf (y[lane]), ostra::bitsOf (scalar)) << "tanh(" << x[lane] << ") lane " << lane;
        }
    }
    // The scalar form is tanh: odd, and within a few ulp of the library's.
    for (float x : { 0.01f, 0.5f, 0.99f, 1.5f, 5.0f, 12.0f })
    {
        EXPECT_NEAR (ostra::fastTanh (x), std::tanh (x), 2.0e-7f * std::tanh (x)) << x;
        EXPECT_EQ (ostra::fastTanh (-x), -ostra::fastTanh (x)) << x;
    }
    EXPECT_TRUE (std::isnan (ostra::fastTanh (std::nanf (""))));
}
