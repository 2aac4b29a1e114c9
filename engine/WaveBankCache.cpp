// The wave cache file "wavecache.dat" (all integers 32-bit little-endian):
//   0      "wvca"
//   4      size of everything after this field: N * 32768 + 46096
//   8      version (0; any value is accepted)
//   12     number of waves, 60
//   16     number of notes, 192
//   20     size of the sample data in bytes, N * 32768
//   24     11520 int32 table offsets, wave-major, counted in floats
//   46104  the sample buffer: N tables of 8192 float32
// The writer writes a temporary file beside the cache and renames it over the old one, so a
// reader never sees a half-written cache and a failed save leaves the old file as it was.
#include "engine/EnginePaths.h"
#include "engine/WaveBank.h"
#include "engine/WaveBankParallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the cache file is little-endian");

namespace
{
constexpr char magic[4] = {'w', 'v', 'c', 'a'};
constexpr int32_t offsetCount = WaveBank::numWaves * WaveBank::numNotes; // 11520
constexpr uint32_t headerTail = 16 + offsetCount * 4;                    // 46096
constexpr uint32_t bytesPerTable = WaveBank::tableSize * sizeof (float); // 32768

constexpr size_t headerBytes = 24 + offsetCount * 4; // 46104: where the samples start
constexpr size_t readSlice = 65536;                  // floats (256 KiB) per read
constexpr unsigned loadThreads = 4;                  // a few readers copy from the page cache at once

/** True when no sample is inf or NaN (a bit test, kept out of line so that it vectorises). */
__attribute__ ((noinline)) bool allFinite (const float* data, size_t count) noexcept
{
    int bad = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, data + i, sizeof bits);
        bad |= (int32_t)(bits & 0x7fffffffu) > 0x7f7fffff;
    }
    return bad == 0;
}

/** Reads count floats that follow the header into out, in parallel slices that each thread
    checks while they are still in its cache; finite is false when a sample is inf or NaN (such a
    table would reach the output unclamped). Returns false when the file ends early. */
bool readSamples (FILE* f, float* out, size_t count, bool& finite)
{
    const int fd = ::fileno (f);
    const size_t slices = (count + readSlice - 1) / readSlice;
    std::atomic<bool> complete{true}, allSamplesFinite{true};
    wavebank::parallelFor ((int)slices, loadThreads,
                           [&] (int slice)
                           {
                               const size_t first = (size_t)slice * readSlice;
                               const size_t length = std::min (readSlice, count - first) * sizeof (float);
                               auto* target = reinterpret_cast<char*> (out + first);
                               off_t at = (off_t)(headerBytes + first * sizeof (float));
                               for (size_t got = 0; got < length;)
                               {
                                   const ssize_t r =
                                       ::pread (fd, target + got, length - got, at + (off_t)got);
                                   if (r < 0 && errno == EINTR)
                                       continue;
                                   if (r <= 0)
                                   {
                                       complete.store (false, std::memory_order_relaxed);
                                       return;
                                   }
                                   got += (size_t)r;
                               }
                               if (!allFinite (out + first, length / sizeof (float)))
                                   allSamplesFinite.store (false, std::memory_order_relaxed);
                           });
    finite = allSamplesFinite.load();
    return complete.load();
}

struct FileCloser
{
    void operator() (FILE* f) const noexcept { std::fclose (f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

/** The cache path: <application data>/ZEL/wavecache.dat; folder receives <application data>/ZEL. */
bool cachePath (char* path, char* folder)
{
    if (getAppDataPath (path, "ZEL") == 0)
        return false;
    if (folder != nullptr)
        std::strcpy (folder, path);
    return appendPathComponent (path, "wavecache.dat") != 0;
}

bool failLoad (const char* reason)
{
    std::printf ("ZelCore::loadWave()- Unabled to load wave cache: %s\n", reason);
    return false;
}

bool failSave (const char* reason)
{
    std::printf ("ZelCore::saveWaveCache() - %s\n", reason);
    return false;
}

bool readU32 (FILE* f, uint32_t& value)
{
    return std::fread (&value, sizeof value, 1, f) == 1;
}

bool writeU32 (FILE* f, uint32_t value)
{
    return std::fwrite (&value, sizeof value, 1, f) == 1;
}
} // namespace

bool WaveBank::loadWave()
{
    const int32_t n = tableCount;
    if (n == 0 || sampleBuffer == nullptr || wavePointers == nullptr)
        return failLoad ("# of total waveforms is 0.");

    char path[maxPathLength];
    if (!cachePath (path, nullptr))
        return failLoad ("path not found.");
    File file (openFileUtf8 (path, "rb"));
    if (file == nullptr)
        return failLoad ("Failed to open file.");
    FILE* f = file.get();
    // Unbuffered: the header costs a few small reads, and the stream never reads ahead of the
    // samples, which are read by position below.
    std::setvbuf (f, nullptr, _IONBF, 0);

    char header[4];
    if (std::fread (header, 1, 4, f) != 4)
        return failLoad ("Failed to read header.");
    if (std::memcmp (header, magic, 4) != 0)
        return failLoad ("The file is not wave cache.");

    uint32_t value = 0;
    if (!readU32 (f, value))
        return failLoad ("Failed to read size.");
    if (value != (uint32_t)n * bytesPerTable + headerTail)
        return failLoad ("size is not valid");
    if (!readU32 (f, value))
        return failLoad ("Failed to read version.");
    if (!readU32 (f, value))
        return failLoad ("Failed to read # of waveforms.");
    if (value != (uint32_t)numWaves)
        return failLoad ("# of waveform mismatch.");
    if (!readU32 (f, value))
        return failLoad ("Failed to read # of notes.");
    if (value != (uint32_t)numNotes)
        return failLoad ("# of notes mismatch.");
    if (!readU32 (f, value))
        return failLoad ("Failed to read size of waveform data.");
    if (value != (uint32_t)n * bytesPerTable)
        return failLoad ("wave buffer size mismatch.");

    int32_t offsets[offsetCount];
    if (std::fread (offsets, sizeof (int32_t), offsetCount, f) != (size_t)offsetCount)
        return failLoad ("Failed to read offset.");
    // Every offset must address a whole table inside the buffer, so no pointer leaves it.
    const int64_t lastTable = (int64_t)n * tableSize - tableSize;
    for (int32_t offset : offsets)
        if (offset < 0 || offset > lastTable)
            return failLoad ("offset out of range.");

    bool samplesFinite = true;
    if (!readSamples (f, sampleBuffer, (size_t)n * tableSize, samplesFinite))
        return failLoad ("Failed to read wave data.");
    if (!samplesFinite)
        return failLoad ("wave data is not finite.");

    for (int32_t i = 0; i < offsetCount; ++i)
        wavePointers[i] = sampleBuffer + offsets[i];
    return true;
}

bool WaveBank::saveWaveCache()
{
    char path[maxPathLength], folder[maxPathLength], temp[maxPathLength];
    if (!cachePath (path, folder))
        return failSave ("Failed to obtain path.");
    if (formatText (temp, sizeof temp, "%s.XXXXXX", path) < 0)
        return failSave ("Failed to obtain path.");
    createDirectories (folder);

    const int fd = ::mkstemp (temp);
    FILE* raw = fd >= 0 ? ::fdopen (fd, "wb") : nullptr;
    if (raw == nullptr)
    {
        if (fd >= 0)
        {
            ::close (fd);
            ::unlink (temp);
        }
        return failSave ("Failed to open file");
    }
    ::fchmod (fd, 0644);
    File file (raw);
    FILE* f = file.get();
    auto fail = [&] (const char* reason)
    {
        file.reset();
        ::unlink (temp);
        return failSave (reason);
    };

    const uint32_t n = (uint32_t)tableCount;
    if (std::fwrite (magic, 1, 4, f) != 4)
        return fail ("Failed to write header.");
    if (!writeU32 (f, n * bytesPerTable + headerTail))
        return fail ("Failed to write size.");
    if (!writeU32 (f, 0))
        return fail ("Failed to write version.");
    if (!writeU32 (f, numWaves))
        return fail ("Failed to write # of waveforms.");
    if (!writeU32 (f, numNotes))
        return fail ("Failed to write # of notes.");
    if (!writeU32 (f, n * bytesPerTable))
        return fail ("Failed to write size of waveform buffer.");

    int32_t offsets[offsetCount];
    for (int32_t i = 0; i < offsetCount; ++i)
        offsets[i] = (int32_t)(wavePointers[i] - sampleBuffer);
    if (std::fwrite (offsets, sizeof (int32_t), offsetCount, f) != (size_t)offsetCount)
        return fail ("Failed to write offset.");
    const size_t samples = (size_t)n * tableSize;
    if (std::fwrite (sampleBuffer, sizeof (float), samples, f) != samples)
        return fail ("Failed to write wave data.");
    // On the disk before the rename: after a crash the name holds the old file or a whole new one.
    if (std::fflush (f) != 0 || ::fdatasync (fd) != 0)
        return fail ("Failed to write wave data.");
    if (std::fclose (file.release()) != 0)
    {
        ::unlink (temp);
        return failSave ("Failed to close file.");
    }
    if (std::rename (temp, path) != 0)
    {
        ::unlink (temp);
        return failSave ("Failed to replace file.");
    }
    return true;
}
