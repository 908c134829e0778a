#include "RealFft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ostra
{
namespace
{
constexpr int minOrder = 2, maxOrder = 15;
using Complex = std::complex<float>;
}

// Read-only twiddles and the bit-reversal permutation of one size, built once per
// process in double precision and shared by every transform of that size.
struct RealFft::Tables
{
    explicit Tables (int order)
    {
        const int m = 1 << (order - 1), n = 2 * m;
        bits = order - 1;
        constexpr double twoPi = 6.283185307179586476925286766559;

        reversed.resize ((size_t) m);
        for (int i = 0; i < m; ++i)
        {
            uint32_t r = 0;
            for (int b = 0; b < bits; ++b)
                r |= (uint32_t) ((i >> b) & 1) << (bits - 1 - b);
            reversed[(size_t) i] = r;
        }

        auto fill = [] (std::vector<float>& c, std::vector<float>& s, int count, double step)
        {
            c.resize ((size_t) count);
            s.resize ((size_t) count);
            for (int k = 0; k < count; ++k)
            {
                c[(size_t) k] = (float) std::cos (step * k);
                s[(size_t) k] = (float) std::sin (step * k);
            }
        };
        fill (halfCos, halfSin, m, twoPi / n);   // e^(+i 2 pi k / n), k < m: separates the packed halves
        fill (circleCos, circleSin, m, twoPi / m); // e^(+i 2 pi j / m): shifts a narrow spectrum's sub-transforms

        // The stage of half-span h (a power of two below m) reads entries h .. 2h - 1:
        // the angles 2 pi j / (2h), j < h.
        stageCos.resize ((size_t) m);
        stageSin.resize ((size_t) m);
        for (int h = 1; h < m; h *= 2)
            for (int j = 0; j < h; ++j)
            {
                const double a = twoPi * j / (2 * h);
                stageCos[(size_t) (h + j)] = (float) std::cos (a);
                stageSin[(size_t) (h + j)] = (float) std::sin (a);
            }
    }

    int bits = 0;
    std::vector<uint32_t> reversed;
    std::vector<float> halfCos, halfSin, circleCos, circleSin, stageCos, stageSin;
};

namespace
{
const RealFft::Tables& tablesFor (int order)
{
    static std::array<std::once_flag, maxOrder + 1> once;
    static std::array<std::unique_ptr<RealFft::Tables>, maxOrder + 1> tables;
    std::call_once (once[(size_t) order], [order] { tables[(size_t) order] = std::make_unique<RealFft::Tables> (order); });
    return *tables[(size_t) order];
}

int clampedOrder (int order) noexcept { return std::clamp (order, minOrder, maxOrder); }
} // namespace

RealFft::RealFft (int order)
    : n (1 << clampedOrder (order)), m (n / 2), tables (tablesFor (clampedOrder (order))),
      re ((size_t) m), im ((size_t) m),
      aboveRe ((size_t) m / 2 + 1), aboveIm ((size_t) m / 2 + 1), belowRe ((size_t) m / 2 + 1), belowIm ((size_t) m / 2 + 1)
{
}

namespace
{
// One stage's butterflies on one block: p + q and (p - q) turned by w_j, j < h.
// The restrict parameters tell the compiler the halves never overlap, so it
// vectorises the loop without run-time checks.
template <bool inverseDirection>
inline void butterflies (float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                         const float* __restrict wc, const float* __restrict ws, int h) noexcept
{
    for (int j = 0; j < h; ++j)
    {
        const float pr = ar[j], pi = ai[j], qr = br[j], qi = bi[j];
        ar[j] = pr + qr;
        ai[j] = pi + qi;
        const float dr = pr - qr, di = pi - qi;
        if constexpr (inverseDirection)
        {
            br[j] = dr * wc[j] - di * ws[j];
            bi[j] = di * wc[j] + dr * ws[j];
        }
        else
        {
            br[j] = dr * wc[j] + di * ws[j];
            bi[j] = di * wc[j] - dr * ws[j];
        }
    }
}
} // namespace

// Decimation-in-frequency stages from half-span halfSpan down to 1 over the whole
// array: each block of 2 x halfSpan complex values becomes its own transform, in
// bit-reversed order. The forward direction turns by e^(-i a), the inverse by e^(+i a).
template <bool inverseDirection>
void RealFft::runStages (int halfSpan) noexcept
{
    float* const xr = re.data();
    float* const xi = im.data();
    int h = halfSpan;

    auto stage = [&] (int span)
    {
        const float* wc = tables.stageCos.data() + span;
        const float* ws = tables.stageSin.data() + span;
        for (int b = 0; b < m; b += 2 * span)
            butterflies<inverseDirection> (xr + b, xi + b, xr + b + span, xi + b + span, wc, ws, span);
    };
    for (; h >= 16; h /= 2)
        stage (h);
    // Short blocks get loops of a fixed length, which the compiler unrolls into vectors.
    if (h == 8)
    {
        stage (8);
        h = 4;
    }
    if (h == 4)
    {
        stage (4);
        h = 2;
    }

    if (h == 2)
    {
        // The last two stages at once: their twiddles are 1 and a quarter turn.
        for (int b = 0; b < m; b += 4)
        {
            float* r = xr + b;
            float* i = xi + b;
            const float s0r = r[0] + r[2], s0i = i[0] + i[2], d0r = r[0] - r[2], d0i = i[0] - i[2];
            const float s1r = r[1] + r[3], s1i = i[1] + i[3], d1r = r[1] - r[3], d1i = i[1] - i[3];
            const float tr = inverseDirection ? -d1i : d1i; // d1 turned by the quarter turn
            const float ti = inverseDirection ? d1r : -d1r;
            r[0] = s0r + s1r; i[0] = s0i + s1i;
            r[1] = s0r - s1r; i[1] = s0i - s1i;
            r[2] = d0r + tr;  i[2] = d0i + ti;
            r[3] = d0r - tr;  i[3] = d0i - ti;
        }
    }
    else if (h == 1)
    {
        for (int b = 0; b < m; b += 2)
        {
            const float pr = xr[b], pi = xi[b], qr = xr[b + 1], qi = xi[b + 1];
            xr[b] = pr + qr; xi[b] = pi + qi;
            xr[b + 1] = pr - qr; xi[b + 1] = pi - qi;
        }
    }
}

void RealFft::writeSamples (float* samples) const noexcept
{
    // Complex value i of the half-size transform holds real samples 2i and 2i + 1.
    const uint32_t* order = tables.reversed.data();
    for (int i = 0; i < m; ++i)
    {
        samples[2 * i] = re[order[i]];
        samples[2 * i + 1] = im[order[i]];
    }
}

void RealFft::forward (const float* samples, Complex* bins, int count)
{
    // Even samples in the real part, odd ones in the imaginary part; the two halves
    // separate again through the conjugate symmetry of real sequences.
    for (int i = 0; i < m; ++i)
    {
        re[(size_t) i] = samples[2 * i];
        im[(size_t) i] = samples[2 * i + 1];
    }
    runStages<false> (m / 2);

    const uint32_t* order = tables.reversed.data();
    count = std::clamp (count, 0, m);
    for (int k = 0; k < count; ++k)
    {
        // z = bin k, y = bin m - k of the packed transform: the even samples' spectrum is
        // (z + conj y) / 2, the odd ones' (z - conj y) / 2i, turned by e^(-i 2 pi k / n).
        const uint32_t a = order[k], b = order[(m - k) & (m - 1)];
        const float zr = re[a], zi = im[a], yr = re[b], yi = im[b];
        const float er = 0.5f * (zr + yr), ei = 0.5f * (zi - yi);
        const float or_ = 0.5f * (zi + yi), oi = -0.5f * (zr - yr);
        const float c = tables.halfCos[(size_t) k], s = tables.halfSin[(size_t) k];
        bins[k] = Complex (er + or_ * c + oi * s, ei + oi * c - or_ * s);
    }
}

void RealFft::inverse (const Complex* bins, int highest, float gain, float* samples)
{
    const int top = std::clamp (highest, 0, m - 1);
    if (top == 0)
    {
        std::fill (samples, samples + n, 0.0f);
        return;
    }

    // Packing for the half-size transform: bin k and the mirror of bin m - k share
    // complex bin k, z = (x + conj y) + i (x - conj y) e^(+i 2 pi k / n) with y = bin m - k,
    // times 1/2 and the inverse's scale 1/m. (Complex products are written out: they run
    // for every bin of every level.)
    const float scale = gain * 0.5f / (float) m;
    const float* rc = tables.halfCos.data();
    const float* rs = tables.halfSin.data();
    auto pack = [scale] (float xr, float xi, float yr, float yi, float c, float s, float& zr, float& zi)
    {
        const float er = xr + yr, ei = xi - yi; // x + conj y
        const float dr = xr - yr, di = xi + yi; // x - conj y
        const float tr = dr * c - di * s, ti = dr * s + di * c;
        zr = scale * (er - ti);
        zi = scale * (ei + tr);
    };

    // The packed spectrum occupies complex bins -top .. top (cyclically). Its inverse
    // at every R-th output, R = m / p, is a p-point transform of that band once the band
    // is turned for the output's offset; p = 2 x top suffices because bins +top and
    // -top then coincide and turn alike.
    int p = 2;
    while (p < 2 * top)
        p *= 2;

    if (p >= m)
    {
        re[0] = im[0] = 0.0f;
        for (int k = 1; k < m; ++k)
        {
            const Complex x = k <= top ? bins[k] : Complex();
            const Complex y = m - k <= top ? bins[m - k] : Complex();
            pack (x.real(), x.imag(), y.real(), y.imag(), rc[k], rs[k], re[(size_t) k], im[(size_t) k]);
        }
        runStages<true> (m / 2);
        writeSamples (samples);
        return;
    }

    // Bin g alone gives packed bin g; its mirror alone gives packed bin m - g.
    float* upRe = aboveRe.data();
    float* upIm = aboveIm.data();
    float* downRe = belowRe.data();
    float* downIm = belowIm.data();
    for (int g = 1; g <= top; ++g)
    {
        const float xr = bins[g].real(), xi = bins[g].imag();
        pack (xr, xi, 0.0f, 0.0f, rc[g], rs[g], upRe[g], upIm[g]);
        pack (0.0f, 0.0f, xr, xi, rc[m - g], rs[m - g], downRe[g], downIm[g]);
    }

    std::fill (re.begin(), re.end(), 0.0f);
    std::fill (im.begin(), im.end(), 0.0f);
    int pBits = 0;
    while ((1 << pBits) < p)
        ++pBits;
    const int blocks = m / p;
    const float* cc = tables.circleCos.data();
    const float* cs = tables.circleSin.data();
    for (int b = 0; b < blocks; ++b)
    {
        // Block b holds the outputs whose index is r modulo R, r = b bit-reversed;
        // packed bin +g turns by e^(+i 2 pi g r / m), bin -g by its conjugate.
        const int r = (int) (tables.reversed[(size_t) b] >> pBits);
        float* br = re.data() + b * p;
        float* bi = im.data() + b * p;
        for (int g = 1; g <= top; ++g)
        {
            const int t = (g * r) & (m - 1);
            const float c = cc[t], s = cs[t];
            br[g] += upRe[g] * c - upIm[g] * s;
            bi[g] += upRe[g] * s + upIm[g] * c;
            br[p - g] += downRe[g] * c + downIm[g] * s;
            bi[p - g] += downIm[g] * c - downRe[g] * s;
        }
    }
    runStages<true> (p / 2);
    writeSamples (samples);
}
} // namespace ostra
