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
//
// "wavecache.sum" beside it guards the content (24 bytes, little-endian):
//   0      "wvcs"
//   4      version, 1
//   8      size of the cache file in bytes (uint64)
//   16     checksum of the offsets and the samples (uint64, see cacheChecksum)
// The loading threads compute the checksum while they read (beside the finite check, on data
// still in their caches); a cache whose checksum differs, or that has no checksum file (a cache
// written before the file existed, or one whose checksum file was lost), is not trusted: the bank
// is rebuilt and both files are written again. The checksum file is written after the cache, so a
// crash between the two leaves a mismatch, never a wrong cache taken for a good one.
#include "engine/EnginePaths.h"
#include "engine/WaveBank.h"
#include "engine/WaveBankParallel.h"
#include "engine/WaveBankStorage.h"
#include "platform/AtomicFile.h"
#include "platform/KeptAside.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the cache file is little-endian");

namespace
{
constexpr char magic[4] = {'w', 'v', 'c', 'a'};
constexpr int32_t offsetCount = WaveBank::numWaves * WaveBank::numNotes; // 11520
constexpr uint32_t headerTail = 16 + offsetCount * 4;                    // 46096
constexpr uint32_t bytesPerTable = WaveBank::tableSize * sizeof (float); // 32768

constexpr size_t headerBytes = 24 + offsetCount * 4; // 46104: where the samples start
static_assert (headerBytes == wavebank::cacheHeaderBytes, "the bank's region is laid out as the file");
constexpr size_t readSlice = 65536;                  // floats (256 KiB) per read
constexpr unsigned loadThreads = 4;                  // a few readers copy from the page cache at once

constexpr char sumMagic[4] = {'w', 'v', 'c', 's'};
constexpr uint32_t sumVersion = 1;
constexpr size_t sumBytes = 24;

/** Checksum of count 32-bit words: eight interleaved Fletcher lanes (each a running sum and a
    sum of running sums, so order inside a lane counts), folded into 64 bits. With checkFinite it
    also tells whether every word, read as a float, is finite (a table holding inf or NaN would
    reach the output unclamped). Kept out of line so that it vectorises. */
template <bool checkFinite>
__attribute__ ((noinline)) uint64_t laneChecksum (const void* data, size_t count, bool* finite) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Lanes 0-3 and 4-7 in two SSE2 registers each (the baseline of every x86-64 build).
    __m128i a0 = _mm_setzero_si128(), a1 = a0, b0 = a0, b1 = a0, bad = a0;
    const __m128i magnitude = _mm_set1_epi32 (0x7fffffff), largest = _mm_set1_epi32 (0x7f7fffff);
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m128i x0 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes + 4 * i));
        const __m128i x1 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes + 4 * i + 16));
        if constexpr (checkFinite)
            bad = _mm_or_si128 (bad, _mm_or_si128 (_mm_cmpgt_epi32 (_mm_and_si128 (x0, magnitude), largest),
                                                   _mm_cmpgt_epi32 (_mm_and_si128 (x1, magnitude), largest)));
        a0 = _mm_add_epi32 (a0, x0);
        a1 = _mm_add_epi32 (a1, x1);
        b0 = _mm_add_epi32 (b0, a0);
        b1 = _mm_add_epi32 (b1, a1);
    }
    uint32_t a[8], b[8], flags[4];
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (a), a0);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (a + 4), a1);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (b), b0);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (b + 4), b1);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (flags), bad);
    bool allFinite = (flags[0] | flags[1] | flags[2] | flags[3]) == 0;
    const size_t tail = count - i; // fewer than 8 words left
    for (size_t l = 0; l < tail && l < 8; ++l)
    {
        uint32_t word;
        std::memcpy (&word, bytes + 4 * (i + l), sizeof word);
        if constexpr (checkFinite)
            allFinite = allFinite && (word & 0x7fffffffu) <= 0x7f7fffffu;
        a[l] += word;
        b[l] += a[l];
    }
    if (finite != nullptr)
        *finite = allFinite;
    uint64_t h = 0x9e3779b97f4a7c15ull ^ count;
    for (int l = 0; l < 8; ++l)
    {
        h = (h ^ a[l]) * 0x100000001b3ull;
        h = (h ^ b[l]) * 0x100000001b3ull;
    }
    return h;
}

/** The cache's checksum from the offsets' checksum and the per-slice checksums in order. */
uint64_t combineChecksums (uint64_t offsets, const std::vector<uint64_t>& slices) noexcept
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h] (uint64_t v)
    {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    mix (offsets);
    for (uint64_t slice : slices)
        mix (slice);
    mix (slices.size());
    return h;
}

/** Sums count samples in parallel slices, each while it is still in its thread's cache:
    slice(first, length) gives the slice's floats, or nullptr when they cannot be had. sums
    receives one checksum per slice; with checkFinite, finite is false when a sample is inf or NaN
    (else it stays true). Returns false when a slice could not be had. */
template <bool checkFinite, typename Slice>
bool sumSlices (size_t count, bool& finite, std::vector<uint64_t>& sums, Slice slice)
{
    const size_t slices = (count + readSlice - 1) / readSlice;
    sums.assign (slices, 0);
    std::atomic<bool> complete{true}, allSamplesFinite{true};
    wavebank::parallelFor ((int)slices, loadThreads,
                           [&] (int index)
                           {
                               const size_t first = (size_t)index * readSlice;
                               const size_t length = std::min (readSlice, count - first);
                               const float* data = slice (first, length);
                               if (data == nullptr)
                               {
                                   complete.store (false, std::memory_order_relaxed);
                                   return;
                               }
                               bool sliceFinite = true;
                               sums[(size_t)index] =
                                   laneChecksum<checkFinite> (data, length, checkFinite ? &sliceFinite : nullptr);
                               if (!sliceFinite)
                                   allSamplesFinite.store (false, std::memory_order_relaxed);
                           });
    finite = allSamplesFinite.load();
    return complete.load();
}

/** Reads count floats that follow the header into out (see sumSlices). Returns false when the
    file ends early. */
bool readSamples (FILE* f, float* out, size_t count, bool& finite, std::vector<uint64_t>& sums)
{
    const int fd = ::fileno (f);
    return sumSlices<true> (count, finite, sums,
                      [&] (size_t first, size_t length) -> const float*
                      {
                          auto* target = reinterpret_cast<char*> (out + first);
                          const size_t bytes = length * sizeof (float);
                          const off_t at = (off_t)(headerBytes + first * sizeof (float));
                          for (size_t got = 0; got < bytes;)
                          {
                              const ssize_t r = ::pread (fd, target + got, bytes - got, at + (off_t)got);
                              if (r < 0 && errno == EINTR)
                                  continue;
                              if (r <= 0)
                                  return nullptr;
                              got += (size_t)r;
                          }
                          return out + first;
                      });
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

/** The checksum file's path: <application data>/ZEL/wavecache.sum. */
bool sumPath (char* path)
{
    return getAppDataPath (path, "ZEL") != 0 && appendPathComponent (path, "wavecache.sum") != 0;
}

/** Whether the cache or checksum name path may be read and replaced. A folder standing at it is
    kept aside like a damaged file; a FIFO, device or socket at it (or a link to one, or to a
    folder) is no file of ours: it is left alone and reported once, and the tables are used from
    memory without being saved. */
bool cacheNameUsable (const char* path)
{
    const auto found = platform::examinePath (path);
    if (found.kind == platform::PathStanding::Kind::folder)
    {
        const auto kept = platform::moveAside (juce::File (juce::String::fromUTF8 (path)));
        char text[2 * maxPathLength + 160];
        if (kept != juce::File())
        {
            if (formatText (text, sizeof text,
                            "A folder stood at the wave cache's name %s. It has been kept as %s.", path,
                            kept.getFullPathName().toRawUTF8()) >= 0)
                reportFileProblem (text);
            return true;
        }
        if (formatText (text, sizeof text,
                        "A folder stands at the wave cache's name %s and could not be moved aside. The wave "
                        "tables are built in memory and not saved.",
                        path) >= 0)
            reportFileProblem (text);
        return false;
    }
    if (found.kind != platform::PathStanding::Kind::other)
        return true;
    char text[2 * maxPathLength + 160];
    if (formatText (text, sizeof text,
                    "The wave cache's name %s is taken by %s, not a regular file. It is left as it is; the "
                    "wave tables are built in memory and not saved.",
                    path, found.what.c_str()) >= 0)
        reportFileProblem (text);
    return false;
}

uint64_t le64 (const unsigned char* p) noexcept
{
    uint64_t v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

/** The checksum the file beside the cache holds for a cache of fileSize bytes; false when there
    is no such file, or it is not one, or it was written for a cache of another size. */
bool readStoredChecksum (uint64_t fileSize, uint64_t& checksum)
{
    char path[maxPathLength];
    if (!sumPath (path))
        return false;
    File file (openFileUtf8 (path, "rb"));
    if (file == nullptr)
        return false;
    unsigned char bytes[sumBytes + 1];
    if (std::fread (bytes, 1, sizeof bytes, file.get()) != sumBytes) // exactly 24 bytes
        return false;
    uint32_t version;
    std::memcpy (&version, bytes + 4, sizeof version);
    if (std::memcmp (bytes, sumMagic, 4) != 0 || version != sumVersion || le64 (bytes + 8) != fileSize)
        return false;
    checksum = le64 (bytes + 16);
    return true;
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

bool WaveBank::loadWave (bool shareOnly)
{
    using namespace wavebank;
    // Sharing a bank built here: only the cache's own pages may replace it, and nothing is said.
    auto failLoad = [shareOnly] (const char* reason) { return shareOnly ? false : ::failLoad (reason); };
    auto setWaveStatusText = [shareOnly] (const char* text)
    {
        if (!shareOnly)
            ::setWaveStatusText (text);
    };
    const int32_t n = tableCount;
    if (n == 0 || sampleBuffer == nullptr || wavePointers == nullptr)
        return failLoad ("# of total waveforms is 0.");

    char path[maxPathLength], sum[maxPathLength];
    if (!cachePath (path, nullptr) || !sumPath (sum))
        return failLoad ("path not found.");
    const bool cacheUsable = cacheNameUsable (path), sumUsable = cacheNameUsable (sum); // both told
    if (!cacheUsable || !sumUsable)
        return failLoad ("a file that is not ours stands at the cache's name.");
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

    // The file's own pages when they can be guarded against change (WaveBankStorage.h), checked
    // where they lie; otherwise a private copy, checked as it is read.
    const size_t count = (size_t)n * tableSize;
    const uint64_t fileBytes = (uint64_t)headerBytes + (uint64_t)n * bytesPerTable;
    MappedCache mapped = MappedCache::map (::fileno (f), (size_t)fileBytes);
    bool samplesFinite = true;
    std::vector<uint64_t> sliceSums;
    if (mapped)
        sumSlices<true> (count, samplesFinite, sliceSums,
                   [&] (size_t first, size_t) { return mapped.samples() + first; });
    else if (shareOnly)
        return false;
    else if (!readSamples (f, sampleBuffer, count, samplesFinite, sliceSums))
        return failLoad ("Failed to read wave data.");
    if (!samplesFinite)
        return failLoad ("wave data is not finite.");

    const uint64_t checksum =
        combineChecksums (laneChecksum<false> (offsets, offsetCount, nullptr), sliceSums);
    uint64_t stored = 0;
    if (!readStoredChecksum (fileBytes, stored))
    {
        setWaveStatusText ("Wave cache not verified: rebuilding...");
        return failLoad ("checksum file missing or not valid.");
    }
    if (stored != checksum)
    {
        setWaveStatusText ("Wave cache damaged: rebuilding...");
        return failLoad ("checksum mismatch.");
    }

    if (mapped && !mapped.adopt())
    {
        if (shareOnly)
            return false;
        // The verified pages, copied while the lease still holds them.
        std::memcpy (sampleBuffer, mapped.samples(), count * sizeof (float));
    }
    for (int32_t i = 0; i < offsetCount; ++i)
        wavePointers[i] = sampleBuffer + offsets[i];
    return true;
}

bool WaveBank::saveWaveCache()
{
    char path[maxPathLength], folder[maxPathLength], sum[maxPathLength];
    if (!cachePath (path, folder) || !sumPath (sum))
        return failSave ("Failed to obtain path.");
    createDirectories (folder);
    // Neither name is replaced while what stands there is not ours (reported by the load).
    const bool cacheUsable = cacheNameUsable (path), sumUsable = cacheNameUsable (sum);
    if (!cacheUsable || !sumUsable)
        return failSave ("a file that is not ours stands at the cache's name.");

    std::string tempName; // the atomic writer's name, which the start-up clean-up knows
    const int fd = platform::createTemporaryBeside (path, 0644, tempName);
    const char* temp = tempName.c_str();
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
    return saveWaveChecksum (cacheChecksum());
}

uint64_t WaveBank::cacheChecksum()
{
    int32_t offsets[offsetCount];
    for (int32_t i = 0; i < offsetCount; ++i)
        offsets[i] = (int32_t)(wavePointers[i] - sampleBuffer);
    bool finite = true;
    std::vector<uint64_t> sums;
    sumSlices<false> ((size_t)tableCount * tableSize, finite, sums,
                      [] (size_t first, size_t) -> const float* { return sampleBuffer + first; });
    return combineChecksums (laneChecksum<false> (offsets, offsetCount, nullptr), sums);
}

bool WaveBank::saveWaveChecksum (uint64_t checksum)
{
    char path[maxPathLength];
    if (!sumPath (path))
        return failSave ("Failed to obtain path.");
    unsigned char bytes[sumBytes];
    const uint64_t fileSize = (uint64_t)headerBytes + (uint64_t)tableCount * bytesPerTable;
    std::memcpy (bytes, sumMagic, 4);
    std::memcpy (bytes + 4, &sumVersion, 4);
    std::memcpy (bytes + 8, &fileSize, 8);
    std::memcpy (bytes + 16, &checksum, 8);
    // The cache's writer replaces a link at the cache's name with a file of its own; the checksum
    // goes with it, so it never reaches the file that a link at its own name points at.
    struct stat st
    {
    };
    if (::lstat (path, &st) == 0 && S_ISLNK (st.st_mode))
        ::unlink (path);
    std::string error;
    if (!platform::writeFileAtomically (path,
                                        std::string_view (reinterpret_cast<const char*> (bytes), sumBytes),
                                        &error, platform::AtomicWriteOptions{0644}))
        return failSave (("Failed to write checksum: " + error).c_str());
    return true;
}
