// The cache file: its bytes, the round trip, every reader failure with its exact line, and the
// writer's failures (no folder, full disk), in this process's private home.
#include "WaveBankTestUtil.h"
#include "engine/EnginePaths.h"
#include "platform/BoundedFile.h"
#include "support/BoundedRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
using wavetest::cachePathOfThisProcess;
using Bytes = std::vector<unsigned char>;

// The samples start here: 24 bytes of fixed fields, then 60 * 192 = 11520 offsets of 4 bytes, so
// 24 + 46080 = 46104.
constexpr size_t headerBytes = 46104;

// Reads four bytes, lowest first, whatever the host's byte order. The casts come before the shifts
// because a byte of 128 or more shifted by 24 would overflow an int. There is no range check: at +
// 3 must lie inside b.
uint32_t le32 (const Bytes& b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The inverse of le32, writing over four bytes that must already exist; it never grows the vector.
void put32 (Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t)i] = (unsigned char)(v >> (8 * i));
}

// Returns fewer than count bytes when the file is shorter, and none when it cannot be opened, so
// callers check the size before they index into the result.
Bytes readPrefix (const std::string& path, size_t count)
{
    Bytes b (count);
    FILE* f = std::fopen (path.c_str(), "rb");
    if (f == nullptr)
        return {};
    b.resize (std::fread (b.data(), 1, count, f));
    std::fclose (f);
    return b;
}

/** Overwrites size bytes of the file from offset on, in place; false when it cannot. */
bool overwrite (const std::string& path, long offset, const void* data, size_t size)
{
    // "r+b" neither creates nor truncates the file, so the bytes around the patch stay and a
    // missing file is an error.
    FILE* f = std::fopen (path.c_str(), "r+b");
    if (f == nullptr)
        return false;
    const bool written = std::fseek (f, offset, SEEK_SET) == 0 && std::fwrite (data, 1, size, f) == size;
    // Buffered bytes may reach the disk only at the close, so a failing fclose counts as a failed
    // write too.
    return (std::fclose (f) == 0) && written;
}

/** FNV-1a of the file's bytes from offset on. */
uint64_t fileHash (const std::string& path, size_t offset = 0)
{
    // Each chunk continues from the hash of the one before, so the result does not depend on the
    // buffer size. A file that cannot be opened returns this start value unchanged.
    uint64_t h = 1469598103934665603ull;
    if (FILE* f = std::fopen (path.c_str(), "rb"))
    {
        std::vector<unsigned char> buffer (1 << 20);
        if (std::fseek (f, (long)offset, SEEK_SET) == 0)
            for (size_t n; (n = std::fread (buffer.data(), 1, buffer.size(), f)) > 0;)
                h = wavetest::hashBytes (buffer.data(), n, h);
        std::fclose (f);
    }
    return h;
}

// Names only, without types or sizes, sorted because readdir promises no order. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> folderEntries (const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir (folder.c_str()))
    {
        while (dirent* e = ::readdir (d))
            if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                names.push_back (e->d_name);
        ::closedir (d);
    }
    std::sort (names.begin(), names.end());
    return names;
}

// XDG_CONFIG_HOME must be set when this is called, as a std::string cannot be made from a null
// pointer.
std::string sumPath()
{
    return std::string (std::getenv ("XDG_CONFIG_HOME")) + "/ZEL/wavecache.sum";
}

// The whole line the loader prints, newline included. Tests compare it with all captured output,
// so an extra message fails them as surely as a missing one, and the text must match character for
// character.
std::string loadLine (const char* reason)
{
    return std::string ("ZelCore::loadWave()- Unabled to load wave cache: ") + reason + "\n";
}

// The saver's counterpart of loadLine. Joined after a loadLine, it also checks that the load
// reported before the save.
std::string saveLine (const char* reason)
{
    return std::string ("ZelCore::saveWaveCache() - ") + reason + "\n";
}

/** Header and offsets of a valid file for the current bank layout. */
Bytes validHeader()
{
    // tableCount must already be set by allocateWaveTables, as both size fields are derived from
    // it.
    const uint32_t n = (uint32_t)WaveBank::tableCount;
    Bytes b (headerBytes, 0);
    std::memcpy (b.data(), "wvca", 4);
    // The size field leaves out the first 8 bytes, the magic and the field itself: 46104 - 8 =
    // 46096. With 6137 tables it holds 201143312 for a file of 201143320 bytes.
    put32 (b, 4, n * 32768 + 46096);
    put32 (b, 8, 0);
    put32 (b, 12, 60);
    put32 (b, 16, 192);
    put32 (b, 20, n * 32768);
    // Offsets count floats, not bytes: a table is 8192 floats or 32768 bytes. Entry 193 gets 1 *
    // 8192, so all 60 waves share the first 192 tables, which is enough for the range check.
    for (size_t i = 0; i < 11520; ++i)
        put32 (b, 24 + 4 * i, (uint32_t)((i % 192) * 8192));
    return b;
}

TEST (WaveBankCache, RoundTripIsBitIdenticalAndTheFileHasTheDocumentedLayout)
{
    const std::string path = cachePathOfThisProcess();
    uint64_t built = 0;
    {
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        EXPECT_EQ (out.finish(), loadLine ("Failed to open file.")); // first start: no cache yet
        ASSERT_TRUE (WaveBank::isReady());
        EXPECT_STREQ (WaveBank::waveStatusText, "Saving to cache...");
        built = wavetest::bankHash();
        // Built in memory; once the cache is written, the bank is its pages.
        EXPECT_EQ (wavetest::backingFile (WaveBank::sampleBuffer), path);

        struct stat st
        {
        };
        ASSERT_EQ (::stat (path.c_str(), &st), 0);
        EXPECT_EQ (st.st_size, 201143320);
        const Bytes head = readPrefix (path, headerBytes);
        ASSERT_EQ (head.size(), headerBytes);
        EXPECT_EQ (std::string (head.begin(), head.begin() + 4), "wvca");
        EXPECT_EQ (le32 (head, 4), 6137u * 32768u + 46096u);
        EXPECT_EQ (le32 (head, 8), 0u);
        EXPECT_EQ (le32 (head, 12), 60u);
        EXPECT_EQ (le32 (head, 16), 192u);
        EXPECT_EQ (le32 (head, 20), 6137u * 32768u);
        for (int i = 0; i < 11520; ++i)
            ASSERT_EQ ((int64_t)(int32_t)le32 (head, 24 + 4 * (size_t)i),
                       WaveBank::wavePointers[i] - WaveBank::sampleBuffer)
                << i;
        // The samples follow as raw little-endian floats.
        const uint64_t samplesInFile = fileHash (path, headerBytes);
        EXPECT_EQ (samplesInFile, wavetest::hashBytes (WaveBank::sampleBuffer, WaveBank::bufferBytes()));
        // Written through temporary files: nothing else is left in the folder. The checksum file
        // names the cache's size and the checksum of the bank in memory.
        EXPECT_EQ (folderEntries (std::string (std::getenv ("XDG_CONFIG_HOME")) + "/ZEL"),
                   (std::vector<std::string>{"wavecache.dat", "wavecache.sum"}));
        const Bytes sum = wavetest::readFile (sumPath());
        ASSERT_EQ (sum.size(), 24u);
        EXPECT_EQ (std::string (sum.begin(), sum.begin() + 4), "wvcs");
        EXPECT_EQ (le32 (sum, 4), 1u);
        EXPECT_EQ ((uint64_t)le32 (sum, 8) | (uint64_t)le32 (sum, 12) << 32, 201143320u);
        EXPECT_EQ ((uint64_t)le32 (sum, 16) | (uint64_t)le32 (sum, 20) << 32, WaveBank::cacheChecksum());
    }
    ASSERT_EQ (WaveBank::sampleBuffer, nullptr);

    {
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        EXPECT_EQ (out.finish(), "");
        EXPECT_STREQ (WaveBank::waveStatusText, "");
        EXPECT_EQ (wavetest::bankHash(), built);
        EXPECT_EQ (wavetest::backingFile (WaveBank::sampleBuffer), path);
    }

    // Any version is accepted.
    {
        const unsigned char seven[4] = {7, 0, 0, 0};
        ASSERT_TRUE (overwrite (path, 8, seven, 4));
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        EXPECT_EQ (out.finish(), "");
        EXPECT_EQ (wavetest::bankHash(), built);
    }
}

TEST (WaveBankCache, EveryBadFileFailsWithItsReasonAndNoPointerIsSet)
{
    const std::string path = cachePathOfThisProcess();
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_EQ (out.finish(), loadLine ("# of total waveforms is 0."));
    }
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    const uint32_t n = (uint32_t)WaveBank::tableCount;

    WaveBank::computeHarmonicCounts (48000.0); // another rate, another C
    const uint32_t otherN = 59u * (uint32_t)WaveBank::distinctCount + 1u;
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_NE (otherN, n);

    const Bytes good = validHeader();
    auto cut = [&] (size_t length) { return Bytes (good.begin(), good.begin() + (long)length); };
    auto with = [&] (size_t at, uint32_t v, size_t length = headerBytes)
    {
        Bytes b = good;
        put32 (b, at, v);
        b.resize (length);
        return b;
    };
    Bytes truncatedData = good;
    truncatedData.resize (headerBytes + 32768 * 3 + 5, 0);

    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "Failed to read header."},
        {"three bytes", cut (3), "Failed to read header."},
        {"wrong magic", Bytes{'w', 'v', 'c', 'b', 0, 0, 0, 0}, "The file is not wave cache."},
        {"magic only", cut (4), "Failed to read size."},
        {"size of another rate", with (4, otherN * 32768 + 46096), "size is not valid"},
        {"size short", cut (6), "Failed to read size."},
        {"no version", cut (8), "Failed to read version."},
        {"no wave count", cut (12), "Failed to read # of waveforms."},
        {"59 waves", with (12, 59), "# of waveform mismatch."},
        {"no note count", cut (16), "Failed to read # of notes."},
        {"191 notes", with (16, 191), "# of notes mismatch."},
        {"no data size", cut (20), "Failed to read size of waveform data."},
        {"data size off", with (20, n * 32768 - 4), "wave buffer size mismatch."},
        {"offsets truncated", cut (24 + 4 * 11519), "Failed to read offset."},
        {"negative offset", with (24 + 4 * 700, 0xffffe000u), "offset out of range."},
        {"offset past the last table", with (24 + 4 * 11519, n * 8192 - 8191), "offset out of range."},
        {"huge offset", with (24, 0x7fffffffu), "offset out of range."},
        {"data truncated", truncatedData, "Failed to read wave data."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (wavetest::writeFile (path, c.bytes));
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_EQ (out.finish(), loadLine (c.reason));
    }

    // No file at all (a folder or a node in its place: see ANameTakenBy... below).
    std::remove (path.c_str());
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_EQ (out.finish(), loadLine ("Failed to open file."));
    }

    // A failed load never points a wave anywhere.
    for (int i = 0; i < WaveBank::numWaves * WaveBank::numNotes; ++i)
        ASSERT_EQ (WaveBank::wavePointers[i], nullptr) << i;

    // A whole file whose samples hold a NaN is refused.
    Bytes full = good;
    full.resize (headerBytes + (size_t)n * 32768, 0);
    put32 (full, headerBytes + 4 * 12345, 0x7fc00000u);
    ASSERT_TRUE (wavetest::writeFile (path, full));
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_EQ (out.finish(), loadLine ("wave data is not finite."));
    }
    // The same file with the NaN removed and the last table's offset is whole, but without its
    // checksum file it is not trusted; with the checksum of its content it loads.
    put32 (full, headerBytes + 4 * 12345, 0);
    put32 (full, 24, n * 8192 - 8192);
    ASSERT_TRUE (wavetest::writeFile (path, full));
    std::remove (sumPath().c_str());
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_EQ (out.finish(), loadLine ("checksum file missing or not valid."));
        EXPECT_STREQ (WaveBank::waveStatusText, "Wave cache not verified: rebuilding...");
    }
    // The bank as the file holds it, to write its checksum.
    for (int i = 0; i < WaveBank::numWaves * WaveBank::numNotes; ++i)
        WaveBank::wavePointers[i] = WaveBank::sampleBuffer + (int32_t)le32 (full, 24 + 4 * (size_t)i);
    ASSERT_TRUE (WaveBank::saveWaveChecksum (WaveBank::cacheChecksum()));
    std::fill (WaveBank::wavePointers, WaveBank::wavePointers + WaveBank::numWaves * WaveBank::numNotes,
               nullptr);
    EXPECT_TRUE (WaveBank::loadWave());
    EXPECT_EQ (WaveBank::wavePointers[0], WaveBank::sampleBuffer + (n - 1) * 8192);

    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
}

TEST (WaveBankCache, PathsThatCannotBeFoundOrDoNotFitFail)
{
    // Counts and tables are needed even here: without them the load would stop at its check for 0
    // waveforms and never look for a path.
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    // Copied into strings because the pointers getenv returns may no longer be valid once the
    // variables are changed.
    const std::string saved = std::getenv ("XDG_CONFIG_HOME");
    const std::string home = std::getenv ("HOME");

    // A folder whose cache path would need more than 260 characters.
    const std::string longFolder = saved + "/" + std::string (260, 'x');
    ::setenv ("XDG_CONFIG_HOME", longFolder.c_str(), 1);
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_FALSE (WaveBank::saveWaveCache());
        // One capture spans both calls, so the two lines must come in this order with nothing
        // between them.
        EXPECT_EQ (out.finish(), loadLine ("path not found.") + saveLine ("Failed to obtain path."));
    }
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("HOME");
    {
        zeltest::StdoutCapture out;
        EXPECT_FALSE (WaveBank::loadWave());
        EXPECT_FALSE (WaveBank::saveWaveCache());
        EXPECT_EQ (out.finish(), loadLine ("path not found.") + saveLine ("Failed to obtain path."));
    }
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
}

TEST (WaveBankCache, WithoutAWritableFolderTheBankIsStillBuiltAndUsed)
{
    // CI runs as root: a folder below a regular file can be neither read nor created.
    const std::string blocker = std::string (std::getenv ("HOME")) + "/blocker";
    // With a regular file as a parent, creating the folder fails even for root, whom permission
    // bits would not stop.
    ASSERT_TRUE (wavetest::writeFile (blocker, {'x'}));
    const std::string saved = std::getenv ("XDG_CONFIG_HOME");
    ::setenv ("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    {
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        // The load fails, the bank is built, and then the save fails. Neither failure may keep the
        // bank from becoming ready.
        EXPECT_EQ (out.finish(), loadLine ("Failed to open file.") + saveLine ("Failed to open file"));
        ASSERT_TRUE (WaveBank::isReady());
        EXPECT_EQ (WaveBank::table (2, 0)[2048], 1.0f);
        // MIDI note 69 is 440 Hz, and 22050 / 440 = 50.1, so at 44100 Hz harmonic 50 is the last
        // one below half the sample rate. It must be present and harmonic 51 absent, which shows a
        // properly band-limited table and not just a filled buffer.
        const auto mag = wavetest::spectrum (WaveBank::table (0, 69));
        EXPECT_GT (mag[50], 1e-3);
        EXPECT_LT (mag[51], 1e-5);
    }
    ::setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// A cache damaged on the disk with values that are still finite (so the finite check cannot see
// it) fails its checksum: it is discarded, the bank is rebuilt and both files are written again.
// A cache without its checksum file (written before there was one) is rebuilt the same way.
TEST (WaveBankCache, ADamagedButFiniteCacheOrOneWithoutChecksumIsRebuilt)
{
    const std::string path = cachePathOfThisProcess();
    uint64_t built = 0, fileBefore = 0;
    {
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        // What this load prints depends on whether the home already holds a valid cache, so the
        // text is dropped; only the bank and the file it leaves matter.
        out.finish();
        ASSERT_TRUE (WaveBank::isReady());
        built = wavetest::bankHash();
        fileBefore = fileHash (path);
    }
    struct Damage
    {
        const char* name;
        // These return void because the ASSERT macros need it. A failed ASSERT leaves only the
        // lambda; the test goes on to the load.
        std::function<void()> apply;
        const char* reason;
    };
    const Damage damages[] = {
        {"one sample changed",
         [&]
         {
             const float quarter = 0.25f;
             // Samples are addressed in floats after the header: 46104 + 4 * 7654321 = byte
             // 30663388.
             ASSERT_TRUE (overwrite (path, (long)(headerBytes + 4 * 7654321), &quarter, 4));
         },
         "checksum mismatch."},
        {"two tables' offsets swapped",
         [&]
         {
             Bytes head = readPrefix (path, headerBytes);
             const uint32_t a = le32 (head, 24 + 4 * 100), b = le32 (head, 24 + 4 * 5000);
             // Both offsets stay in range after the swap, so the range check passes and only the
             // checksum can notice. Equal offsets would make the swap change nothing.
             ASSERT_NE (a, b);
             ASSERT_TRUE (overwrite (path, 24 + 4 * 100, &b, 4));
             ASSERT_TRUE (overwrite (path, 24 + 4 * 5000, &a, 4));
         },
         "checksum mismatch."},
        {"no checksum file", [&] { std::remove (sumPath().c_str()); }, "checksum file missing or not valid."},
    };
    // The cases run on the same pair of files, so each one relies on the rebuild before it having
    // restored both.
    for (const Damage& d : damages)
    {
        SCOPED_TRACE (d.name);
        d.apply();
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        // Only the refusal is printed: the save after the rebuild succeeds, and a successful save
        // is silent.
        EXPECT_EQ (out.finish(), loadLine (d.reason));
        ASSERT_TRUE (WaveBank::isReady());
        EXPECT_EQ (wavetest::bankHash(), built) << "rebuilt, not taken from the damaged file";
        EXPECT_EQ (fileHash (path), fileBefore) << "the cache is written again";
        EXPECT_EQ (wavetest::readFile (sumPath()).size(), 24u);
    }
    // The rebuilt pair loads as it is.
    wavetest::EngineWithBank engine;
    zeltest::StdoutCapture out;
    engine.load();
    EXPECT_EQ (out.finish(), "");
    EXPECT_EQ (wavetest::bankHash(), built);
}

// The tests' homes link the shared cache and its checksum file; a save there replaces the links
// with files of its own (as the cache's own rename does) and never writes into the shared files.
TEST (WaveBankCache, ASaveReplacesALinkedChecksumFileInsteadOfWritingThroughIt)
{
    // Builds the bank without an engine: counts first, then the tables, then the waves. This
    // leaves the save to the test, which can put the link in place before it.
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    WaveBank::generateBasicWaves();
    WaveBank::generateDwgsWaves();
    const std::string shared = std::string (std::getenv ("XDG_CONFIG_HOME")) + "/shared.sum";
    ASSERT_TRUE (wavetest::writeFile (shared, {'k', 'e', 'e', 'p'}));
    ::mkdir ((std::string (std::getenv ("XDG_CONFIG_HOME")) + "/ZEL").c_str(), 0755);
    // symlink fails if the name is already taken, for example by the checksum file of an earlier
    // save.
    std::remove (sumPath().c_str());
    ASSERT_EQ (::symlink (shared.c_str(), sumPath().c_str()), 0);
    ASSERT_TRUE (WaveBank::saveWaveCache());
    EXPECT_EQ (wavetest::readFile (shared), (Bytes{'k', 'e', 'e', 'p'}));
    struct stat st
    {
    };
    // lstat looks at the entry itself. stat would follow a link to its target and report a regular
    // file even if the link were still there.
    ASSERT_EQ (::lstat (sumPath().c_str(), &st), 0);
    EXPECT_TRUE (S_ISREG (st.st_mode));
    EXPECT_EQ (st.st_size, 24);
    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
}

TEST (WaveBankCache, AFailedWriteLeavesTheOldCacheAsItWas)
{
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    WaveBank::generateBasicWaves();
    WaveBank::generateDwgsWaves();
    ASSERT_TRUE (WaveBank::saveWaveCache());
    const std::string path = cachePathOfThisProcess();
    const uint64_t before = fileHash (path);

    // A full disk: writes beyond 1 MB fail.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit (RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
    bool saved;
    std::string line;
    {
        zeltest::StdoutCapture out;
        saved = WaveBank::saveWaveCache();
        line = out.finish();
    }
    ::setrlimit (RLIMIT_FSIZE, &old);
    EXPECT_FALSE (saved);
    EXPECT_EQ (line, saveLine ("Failed to write wave data."));
    EXPECT_EQ (fileHash (path), before);
    EXPECT_EQ (folderEntries (std::string (std::getenv ("XDG_CONFIG_HOME")) + "/ZEL"),
               (std::vector<std::string>{"wavecache.dat", "wavecache.sum"}));

    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
}

// What stands at the cache's or the checksum's name decides what happens to it: a folder stands
// in the place of a file of ours and is kept aside (told once), after which the cache is written; a
// FIFO, a socket or a link to a device is no file of ours: it is never opened (a FIFO would hold
// the loading thread in its open for good), renamed over or removed, the user is told once, and
// the tables built in memory are used without being saved.
TEST (WaveBankCache, ANameTakenByAFolderIsKeptAsideOneTakenByAFifoSocketOrDeviceIsLeftAlone)
{
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    WaveBank::generateBasicWaves();
    WaveBank::generateDwgsWaves();
    const std::string folder = std::string (std::getenv ("XDG_CONFIG_HOME")) + "/ZEL";
    const std::string cache = cachePathOfThisProcess();
    std::vector<std::string> told;
    static std::vector<std::string>* sink = nullptr;
    sink = &told;
    setFileProblemReporter ([] (const char* text) { sink->push_back (text); });

    enum class Kind
    {
        folder,
        fifo,
        socket,
        linkToDevice
    };
    const struct
    {
        const char* name;
        Kind kind;
        const char* what;
    } kinds[] = {{"folder", Kind::folder, "folder"},
                 {"FIFO", Kind::fifo, "a FIFO (named pipe)"},
                 {"socket", Kind::socket, "a socket"},
                 {"link to /dev/null", Kind::linkToDevice, "a link to a character device"}};
    for (const bool atChecksum : {false, true})
        for (const auto& k : kinds)
        {
            SCOPED_TRACE (std::string (k.name) +
                          (atChecksum ? " at the checksum's name" : " at the cache's name"));
            for (const auto& name : folderEntries (folder))
                std::filesystem::remove_all (folder + "/" + name); // the framework lists no socket
            ::mkdir (folder.c_str(), 0755);
            const std::string taken = atChecksum ? sumPath() : cache;
            std::unique_ptr<zeltest::FifoWithRescue> fifo;
            switch (k.kind)
            {
            case Kind::folder:
                ASSERT_EQ (::mkdir (taken.c_str(), 0755), 0);
                break;
            case Kind::fifo:
                fifo = std::make_unique<zeltest::FifoWithRescue> (taken);
                ASSERT_TRUE (fifo->ok());
                break;
            case Kind::socket:
                ASSERT_TRUE (zeltest::makeSocketFile (taken));
                break;
            case Kind::linkToDevice:
                ASSERT_EQ (::symlink ("/dev/null", taken.c_str()), 0);
                break;
            }
            struct stat before
            {
            };
            ASSERT_EQ (::lstat (taken.c_str(), &before), 0);
            told.clear();
            bool loaded, saved;
            {
                zeltest::StdoutCapture out;
                loaded = WaveBank::loadWave();
                saved = WaveBank::saveWaveCache();
                out.finish();
            }
            EXPECT_FALSE (loaded);
            ASSERT_EQ (told.size(), 1u) << "told once";
            EXPECT_NE (told[0].find (taken), std::string::npos) << told[0];
            EXPECT_NE (told[0].find (k.what), std::string::npos) << told[0];
            if (fifo != nullptr)
            {
                EXPECT_FALSE (fifo->rescued()) << "the load waited for the FIFO";
            }
            const auto entries = folderEntries (folder);
            if (k.kind == Kind::folder)
            {
                EXPECT_TRUE (saved) << "the folder went aside, the cache was written";
                const std::string keptPrefix =
                    (atChecksum ? "wavecache.sum" : "wavecache.dat") + std::string (".unreadable-");
                EXPECT_EQ (entries.size(), 3u);
                EXPECT_EQ (std::count_if (entries.begin(), entries.end(),
                                          [&] (const std::string& e)
                                          { return e.rfind (keptPrefix, 0) == 0; }),
                           1);
                EXPECT_TRUE (platform::isRegularFile (cache) && platform::isRegularFile (sumPath()));
                continue;
            }
            EXPECT_FALSE (saved);
            struct stat after
            {
            };
            ASSERT_EQ (::lstat (taken.c_str(), &after), 0) << "still there";
            EXPECT_EQ (after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            EXPECT_EQ (after.st_ino, before.st_ino);
            EXPECT_EQ (entries, (std::vector<std::string>{atChecksum ? "wavecache.sum" : "wavecache.dat"}))
                << "nothing written beside it, no temporary file left";
        }
    struct stat null
    {
    };
    ASSERT_EQ (::stat ("/dev/null", &null), 0);
    EXPECT_TRUE (S_ISCHR (null.st_mode));
    setFileProblemReporter (nullptr);
    for (const auto& name : folderEntries (folder))
        std::filesystem::remove_all (folder + "/" + name); // the framework lists no socket
    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
}

// Splitting the work among threads must not change a single bit, or the caches of machines with
// different thread counts would differ.
TEST (WaveBankBuild, ManyThreadsBuildTheSameBitsAsOne)
{
    WaveBank::computeHarmonicCounts (44100.0);
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    uint64_t hashes[3];
    const unsigned threads[3] = {1, 3, 0};
    for (int i = 0; i < 3; ++i)
    {
        // Bytes of 0xff read as NaN floats. A sample that one run misses then changes its hash
        // instead of keeping the right value from the run before.
        std::memset (WaveBank::sampleBuffer, 0xff, WaveBank::bufferBytes()); // no stale sample survives
        WaveBank::generateBasicWaves (threads[i]);
        WaveBank::generateDwgsWaves (threads[i]);
        hashes[i] = wavetest::bankHash();
    }
    // The run with one thread is the reference for both others.
    EXPECT_EQ (hashes[1], hashes[0]);
    EXPECT_EQ (hashes[2], hashes[0]);
    // The text left at the end must name the last wave, even though the last run was not limited
    // to one thread.
    EXPECT_STREQ (WaveBank::waveStatusText, "Generating DWGS 56 ...");
    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
}
} // namespace
