#pragma once
// The DWGS harmonic table: 57 additive waves x 8192 rows of {int32 harmonic, float32 sine
// amplitude, float32 cosine amplitude}, wave-major, little-endian, 12 bytes per row.
// The data are generated at build time by tools/dwgs (see the formula there) and linked in.
#include <cstdint>
#include <cstring>

struct DwgsHarmonic
{
    int32_t harmonic;
    float sineAmplitude;
    float cosineAmplitude;
};
static_assert (sizeof (DwgsHarmonic) == 12);

constexpr int dwgsWaveCount = 57;
constexpr int dwgsRowsPerWave = 8192;
constexpr size_t dwgsTableBytes = (size_t)dwgsWaveCount * dwgsRowsPerWave * sizeof (DwgsHarmonic);

/** The raw table (dwgsTableBytes bytes; generated source). */
extern const unsigned char dwgsHarmonicTableData[];

/** Row `h` of additive wave `wave`. */
inline DwgsHarmonic dwgsHarmonic (int wave, int h) noexcept
{
    DwgsHarmonic row;
    std::memcpy (&row, dwgsHarmonicTableData + ((size_t)wave * dwgsRowsPerWave + (size_t)h) * sizeof row,
                 sizeof row);
    return row;
}
