#pragma once
// Measuring a rendered signal: level, peak and an in-place FFT for spectra.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace zeltest
{
/** Root mean square of x[0, n); 0 for an empty range. */
inline double rms (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return n > 0 ? std::sqrt (sum / static_cast<double> (n)) : 0.0;
}

/** Largest |x[i]| over x[0, n). */
inline double peak (const float* x, size_t n)
{
    double m = 0.0;
    for (size_t i = 0; i < n; ++i)
        m = std::max (m, static_cast<double> (std::abs (x[i])));
    return m;
}

/** In-place radix-2 forward DFT (no window, no scaling); a.size() must be a power of two. */
inline void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) // bit reversal
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> w = std::polar (1.0, -2.0 * std::numbers::pi / static_cast<double> (len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk (1.0);
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}
} // namespace zeltest
