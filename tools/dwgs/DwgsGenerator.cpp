// Generates the DWGS harmonic table that the engine's additive waves are built from, as a C++
// source file holding the table's bytes: 57 waves x 8192 rows of {int32 h, float32 sine amplitude,
// float32 cosine amplitude}, wave-major, little-endian.
//
// Usage: zel_dwgs_gen <output.cpp>
//
// The formula (all in double precision, stored as float):
//   For wave w (0..56) and harmonic h (1..4095) the magnitude before scaling is
//     R(h) = h^-p * (1 + g * exp(-(log2(h / f))^2 / (2 * 0.5^2))) * E(h) * L(h)
//   with
//     p = 1.1 + 0.1 * (w mod 9)            spectral tilt (the T0..T8 families step through it)
//     f = 2 + (7 w mod 23), g = 3          one formant peak, half an octave wide
//     E(h) = 0.2 for even h when w mod 4 = 1, else 1   (odd/even balance, reed-like waves)
//     L(h) = exp(-(h - c) / c) above the cut-off c = 24 + (53 w mod 200), else 1
//   The phase is phi = 2 pi u, u = splitmix64(w * 8192 + h) / 2^64, and the row is
//     sine amplitude = s * R(h) * cos(phi), cosine amplitude = s * R(h) * sin(phi)
//   where s scales the wave so that the magnitudes sum(R) of all its rows (the kept rows below
//   included) come to 0.95. Because a sin + b cos never exceeds sqrt(a^2 + b^2), every table built
//   from any number of rows has a peak below 0.95 plus rounding, at every sample rate.
//   Row 0 (the constant part) is 0, and rows 4096 and above are 0: an 8192-sample table cannot
//   hold them. The harmonic field of row h is h.
//   Kept rows (used verbatim; the formula fills the rest of those waves):
//     wave 0 rows 1-4, wave 1 rows 1-3, wave 2 row 1 (listed in keptRows below).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int waves = 57;
constexpr int rows = 8192;
constexpr int highestRow = 4095;

struct KeptRow
{
    int wave, h;
    float sine, cosine;
};
constexpr KeptRow keptRows[] = {
    {0, 1, 0.0421321f, 0.120249f},   {0, 2, 0.0808796f, 0.0720319f}, {0, 3, 0.0755774f, 0.00275755f},
    {0, 4, 0.114456f, 0.0606377f},   {1, 1, 0.376301f, -0.273796f},  {1, 2, 0.00689963f, -0.00603598f},
    {1, 3, 0.185448f, -0.00420303f}, {2, 1, 0.537937f, 0.202652f},
};

uint64_t splitmix64 (uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

double magnitude (int w, int h)
{
    const double p = 1.1 + 0.1 * (w % 9);
    const double f = 2.0 + (7 * w) % 23;
    const double octaves = std::log2 (h / f);
    double r = std::pow (h, -p) * (1.0 + 3.0 * std::exp (-octaves * octaves / (2.0 * 0.25)));
    if (w % 4 == 1 && h % 2 == 0)
        r *= 0.2;
    const double c = 24.0 + (53 * w) % 200;
    if (h > c)
        r *= std::exp (-(h - c) / c);
    return r;
}

const KeptRow* keptRow (int w, int h)
{
    for (const auto& k : keptRows)
        if (k.wave == w && k.h == h)
            return &k;
    return nullptr;
}

struct Row
{
    int32_t h;
    float sine, cosine;
};

void putLE32 (unsigned char* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = (unsigned char)(v >> (8 * i));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    std::vector<Row> table ((size_t)waves * rows);
    for (int w = 0; w < waves; ++w)
    {
        Row* wave = &table[(size_t)w * rows];
        double keptSum = 0.0, freeSum = 0.0;
        for (int h = 1; h <= highestRow; ++h)
        {
            if (const KeptRow* k = keptRow (w, h))
                keptSum += std::hypot ((double)k->sine, (double)k->cosine);
            else
                freeSum += magnitude (w, h);
        }
        const double scale = (0.95 - keptSum) / freeSum;
        for (int h = 0; h < rows; ++h)
        {
            wave[h] = {h, 0.0f, 0.0f};
            if (h == 0 || h > highestRow)
                continue;
            if (const KeptRow* k = keptRow (w, h))
            {
                wave[h].sine = k->sine;
                wave[h].cosine = k->cosine;
                continue;
            }
            const double r = scale * magnitude (w, h);
            const double phi =
                2.0 * M_PI * ((double)splitmix64 ((uint64_t)w * rows + (uint64_t)h) / 18446744073709551616.0);
            wave[h].sine = (float)(r * std::cos (phi));
            wave[h].cosine = (float)(r * std::sin (phi));
        }
    }

    std::vector<unsigned char> bytes (table.size() * 12);
    for (size_t i = 0; i < table.size(); ++i)
    {
        uint32_t s, c;
        std::memcpy (&s, &table[i].sine, 4);
        std::memcpy (&c, &table[i].cosine, 4);
        putLE32 (&bytes[i * 12], (uint32_t)table[i].h);
        putLE32 (&bytes[i * 12 + 4], s);
        putLE32 (&bytes[i * 12 + 8], c);
    }

    const char* outPath = argv[1];
    const std::string tmpPath = std::string (outPath) + ".tmp";
    FILE* out = std::fopen (tmpPath.c_str(), "wb");
    if (out == nullptr)
    {
        std::perror (tmpPath.c_str());
        return 1;
    }
    std::fprintf (out,
                  "// Generated by tools/dwgs/DwgsGenerator.cpp; do not edit.\n"
                  "#include \"engine/DwgsTable.h\"\n\n"
                  "alignas (16) extern const unsigned char dwgsHarmonicTableData[%zu + 1] =\n",
                  bytes.size());
    for (size_t i = 0; i < bytes.size(); i += 96)
    {
        std::fputc ('"', out);
        for (size_t j = i; j < i + 96 && j < bytes.size(); ++j)
            std::fprintf (out, "\\x%02x", bytes[j]);
        std::fputs ("\"\n", out);
    }
    std::fputs (";\n", out);
    if (std::fclose (out) != 0 || std::rename (tmpPath.c_str(), outPath) != 0)
    {
        std::perror (outPath);
        return 1;
    }
    return 0;
}
