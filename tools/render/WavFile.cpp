/*
 * Builds the 44-byte header and the sample data in memory, byte by byte in little-endian order,
 * then writes both in one go. The byte order of the machine therefore does not matter.
 */
#include "WavFile.h"

#include <cstdio>
#include <cstring>

namespace zelrender
{
namespace
{
// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void put32 (std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (static_cast<uint8_t> (v >> (8 * i)));
}

void put16 (std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back (static_cast<uint8_t> (v));
    out.push_back (static_cast<uint8_t> (v >> 8));
}

// The tag must have at least four characters, as exactly four are copied and no terminator.
void putTag (std::vector<uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}
} // namespace

bool writeWavFloatStereo (const std::string& path, const std::vector<float>& interleaved, uint32_t sampleRate)
{
    const uint64_t dataBytes = static_cast<uint64_t> (interleaved.size()) * 4;
    // The sizes in the header are 32-bit, and the RIFF size is the data plus 36 bytes, so the
    // margin of 64 keeps both from wrapping.
    if (dataBytes > 0xffffffffull - 64)
        return false;

    std::vector<uint8_t> header;
    putTag (header, "RIFF");
    put32 (header, static_cast<uint32_t> (4 + 8 + 16 + 8 + dataBytes));
    putTag (header, "WAVE");
    putTag (header, "fmt ");
    put32 (header, 16);
    put16 (header, 3); // IEEE float
    put16 (header, 2);
    put32 (header, sampleRate);
    // Bytes per second: two channels of 4 bytes make 8 per frame, so 44100 Hz gives 352800.
    put32 (header, sampleRate * 8);
    put16 (header, 8);
    put16 (header, 32);
    putTag (header, "data");
    put32 (header, static_cast<uint32_t> (dataBytes));

    std::vector<uint8_t> body (static_cast<size_t> (dataBytes));
    for (size_t i = 0; i < interleaved.size(); ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, &interleaved[i], 4);
        for (int b = 0; b < 4; ++b)
            body[i * 4 + static_cast<size_t> (b)] = static_cast<uint8_t> (bits >> (8 * b));
    }

    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite (header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite (body.data(), 1, body.size(), f) == body.size();
    // The file is closed even after a failed write, and a failed close counts as an error because
    // buffered data may be written only then.
    ok = (std::fclose (f) == 0) && ok;
    if (!ok)
        std::remove (path.c_str());
    return ok;
}
} // namespace zelrender
