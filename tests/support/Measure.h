#pragma once
// Measuring a rendered signal: level, peak, an in-place FFT for spectra and the frequency of a tone.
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

/** The frequency of the strongest spectral peak between 50 Hz and 5 kHz of the last 2^k <= n
    samples of x (Hann window, parabolic interpolation of the log magnitude); n at least 1024. */
inline double peakFrequency (const float* x, size_t n, double rate)
{
    size_t size = 1;
    while (size * 2 <= n)
        size *= 2;
    std::vector<std::complex<double>> a (size);
    for (size_t i = 0; i < size; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * static_cast<double> (i) /
                                               static_cast<double> (size));
        a[i] = w * x[n - size + i];
    }
    fft (a);
    const double binHz = rate / static_cast<double> (size);
    const auto lo = static_cast<size_t> (50.0 / binHz) + 1;
    const auto hi = std::min (static_cast<size_t> (5000.0 / binHz), size / 2 - 1);
    size_t best = lo;
    for (size_t k = lo; k <= hi; ++k)
        if (std::abs (a[k]) > std::abs (a[best]))
            best = k;
    const double l = std::log (std::abs (a[best - 1]) + 1e-30), c = std::log (std::abs (a[best]) + 1e-30),
                 r = std::log (std::abs (a[best + 1]) + 1e-30);
    return (static_cast<double> (best) + 0.5 * (l - r) / (l - 2.0 * c + r)) * binHz;
}
} // namespace zeltest
