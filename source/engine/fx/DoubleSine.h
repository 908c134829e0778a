#pragma once

#include <cstdint>

namespace ostra
{
// Two doubles in one SSE2 register (GCC's vector extension, as Float4).
typedef double Double2 __attribute__ ((vector_size (16)));
typedef int64_t Int64x2 __attribute__ ((vector_size (16)));

// Sine of two doubles at once, for the effects' LFOs, which take several sines every
// sample. Within a double ulp or two of std::sin for |x| below 1e6, so the value
// rounded to float is std::sin's (or sinf's, given a float argument widened to double)
// except where the exact sine lies a hair from a float rounding boundary: a float ulp
// at most.
inline Double2 sineOf (Double2 x) noexcept
{
    // x = n pi + r with |r| <= pi/2, and sin x = (-1)^n sin r. Adding 1.5 x 2^52 rounds
    // to an integer and leaves n's lowest bit as the sum's. Pi is taken in three parts,
    // the first two of 33 bits, so n times each is exact and r keeps its precision even
    // where it is tiny.
    const Double2 shifted = x * 0.3183098861837907 + 6755399441055744.0;
    const Double2 n = shifted - 6755399441055744.0;
    const Double2 r = ((x - n * 3.1415926534682512) - n * 1.2154201012607932e-10) - n * 4.044532497591901e-21;
    const Int64x2 oddSign = (Int64x2) shifted << 63;

    // Taylor series to r^21: the next term is below 2e-18 at pi/2.
    const Double2 z = r * r;
    Double2 p = z * (1.0 / 51090942171709440000.0) - 1.0 / 121645100408832000.0;
    p = p * z + 1.0 / 355687428096000.0;
    p = p * z - 1.0 / 1307674368000.0;
    p = p * z + 1.0 / 6227020800.0;
    p = p * z - 1.0 / 39916800.0;
    p = p * z + 1.0 / 362880.0;
    p = p * z - 1.0 / 5040.0;
    p = p * z + 1.0 / 120.0;
    p = p * z - 1.0 / 6.0;
    return (Double2) ((Int64x2) (r + r * (z * p)) ^ oddSign);
}
} // namespace ostra
