// zel_wav_pitch <file.wav> [skip seconds]: prints the RMS level and the frequency of the strongest
// spectral peak (50 Hz .. 5 kHz) of the first channel of a PCM or float WAV file, after skipping
// the given seconds (default 1).
#include "support/Measure.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
uint32_t u32 (const unsigned char* p)
{
    // The top byte is widened to unsigned first, since shifting a promoted int of 0x80 or more by
    // 24 would run into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t u16 (const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::ifstream in (argv[1], std::ios::binary);
    const std::vector<unsigned char> d ((std::istreambuf_iterator<char> (in)), {});
    if (d.size() < 12 || std::memcmp (d.data(), "RIFF", 4) != 0 || std::memcmp (d.data() + 8, "WAVE", 4) != 0)
    {
        std::fprintf (stderr, "not a WAV file\n");
        return 1;
    }
    int format = 0, channels = 0, bits = 0;
    double rate = 0;
    const unsigned char* samples = nullptr;
    size_t bytes = 0;
    // Each chunk is a four-byte id, a four-byte size and a body; the first starts at 12, after the
    // RIFF header.
    for (size_t pos = 12; pos + 8 <= d.size();)
    {
        const uint32_t size = u32 (&d[pos + 4]);
        const unsigned char* body = &d[pos + 8];
        if (std::memcmp (&d[pos], "fmt ", 4) == 0)
        {
            format = u16 (body);
            channels = u16 (body + 2);
            rate = u32 (body + 4);
            bits = u16 (body + 14);
            // 0xfffe marks the extensible layout, which keeps the real format code in the first
            // two bytes of its sub-format field at offset 24.
            if (format == 0xfffe && size >= 26)
                format = u16 (body + 24);
        }
        else if (std::memcmp (&d[pos], "data", 4) == 0)
        {
            samples = body;
            // A declared size larger than the file is cut to the bytes that remain.
            bytes = std::min<size_t> (size, d.size() - pos - 8);
        }
        // Chunk bodies are padded to even length, so a size of 5 advances by 14.
        pos += 8 + size + (size & 1);
    }
    if (samples == nullptr || channels == 0 || bits == 0 || rate <= 0)
    {
        std::fprintf (stderr, "no audio data\n");
        return 1;
    }
    const size_t frame = (size_t)channels * (size_t)bits / 8, frames = bytes / frame;
    std::vector<float> x (frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const unsigned char* s = samples + i * frame;
        // Float goes first because 32-bit integers share its width. The 24-bit case fills the top
        // three bytes and shifts back down, which extends the sign: ff ff ff becomes -1.
        if (format == 3 && bits == 32)
            std::memcpy (&x[i], s, 4);
        else if (bits == 16)
            x[i] = (float)(int16_t)u16 (s) / 32768.0f;
        else if (bits == 24)
            x[i] = (float)((int32_t)((s[0] << 8) | (s[1] << 16) | ((uint32_t)s[2] << 24)) >> 8) / 8388608.0f;
        else if (bits == 32)
            x[i] = (float)(int32_t)u32 (s) / 2147483648.0f;
    }
    const size_t skip = std::min (frames, (size_t)((argc > 2 ? std::atof (argv[2]) : 1.0) * rate));
    const float* tail = x.data() + skip;
    const size_t n = frames - skip;
    // The first 2^k samples after the skip.
    size_t size = 1;
    // With 5000 samples left, size stops at 4096; the RMS still covers all 5000.
    while (size * 2 <= n)
        size *= 2;
    const double hz = n >= 1024 ? zeltest::peakFrequency (tail, size, rate) : 0.0;
    std::printf ("rms=%.6f hz=%.3f frames=%zu rate=%.0f\n", zeltest::rms (tail, n), hz, n, rate);
    return 0;
}
