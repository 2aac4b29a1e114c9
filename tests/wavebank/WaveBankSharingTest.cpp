// The bank shared through the cache file's pages: a warm bank is the file mapped; another program
// that truncates or rewrites the file while an engine renders from it neither crashes the process
// (SIGBUS) nor changes a sample of the sound; a file that cannot be guarded so is copied into
// private memory. Each case works on its own copy of the run's cache, in this process's home.
#include "WaveBankTestUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using wavetest::cachePathOfThisProcess;
constexpr off_t headerBytes = 46104;

/** The run's cache and its checksum, copied into this home as files of its own. */
void copySharedCache()
{
    namespace fs = std::filesystem;
    const char* shared = std::getenv ("ZEL_SHARED_CACHE");
    ASSERT_NE (shared, nullptr);
    const fs::path target = cachePathOfThisProcess();
    fs::create_directories (target.parent_path());
    for (const char* name : {"wavecache.dat", "wavecache.sum"})
    {
        fs::remove (target.parent_path() / name); // a link would be written through
        fs::copy_file (fs::path (shared).parent_path() / name, target.parent_path() / name);
    }
}

off_t fileSize (const std::string& path)
{
    struct stat st
    {
    };
    return ::stat (path.c_str(), &st) == 0 ? st.st_size : -1;
}

/** Plays a held note that walks over the keyboard (so the render reads tables all over the bank)
    in blocks of 256, until more() says stop; returns the left channel. */
std::vector<float> play (ZelCore& engine, const std::function<bool (int)>& more)
{
    std::vector<float> left, right (256), block (256);
    float* outputs[2] = {block.data(), right.data()};
    engine.processController (engine.getBreathCC(), 127, 0);
    for (int b = 0; more (b); ++b)
    {
        if (b % 8 == 0)
            engine.processMidiMessage (0x90, 24 + (b / 8) % 80, 100, 0);
        engine.renderBlock (nullptr, outputs, 256);
        left.insert (left.end(), block.begin(), block.end());
    }
    return left;
}

std::unique_ptr<ZelCore> patchedEngine()
{
    auto e = std::make_unique<ZelCore>();
    e->resetAll();
    e->setParameter (3, 10.0f);   // OSC 1 saw
    e->setParameter (4, 10.0f);   // OSC 1 second wave
    e->setParameter (130, 20.0f); // OSC 1 second wave: an additive one
    e->setSampleRate (44100.0);
    e->reset();
    return e;
}

TEST (WaveBankSharing, AChangeToTheMappedCacheNeitherCrashesNorChangesTheSound)
{
    const std::string path = cachePathOfThisProcess();
    auto writeAt = [] (int fd, off_t at, size_t bytes, unsigned char value)
    {
        const std::vector<unsigned char> junk (bytes, value);
        return ::pwrite (fd, junk.data(), bytes, at) == (ssize_t)bytes;
    };
    struct Change
    {
        const char* name;
        std::function<void()> apply;
        off_t sizeAfter;
    };
    const Change changes[] = {
        {"truncated by name", [&] { ASSERT_EQ (::truncate (path.c_str(), 0), 0); }, 0},
        {"truncated through a descriptor",
         [&]
         {
             const int fd = ::open (path.c_str(), O_WRONLY);
             ASSERT_GE (fd, 0);
             EXPECT_EQ (::ftruncate (fd, headerBytes + 32768), 0);
             ::close (fd);
         },
         headerBytes + 32768},
        {"rewritten in place",
         [&]
         {
             const int fd = ::open (path.c_str(), O_RDWR);
             ASSERT_GE (fd, 0);
             for (off_t at = headerBytes; at + (1 << 20) <= 201143320; at += 8 << 20)
                 EXPECT_TRUE (writeAt (fd, at, 1 << 20, 0x7f)); // NaN wherever it lands
             ::close (fd);
         },
         201143320},
        {"opened to be truncated and written anew",
         [&]
         {
             const int fd = ::open (path.c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE (fd, 0);
             EXPECT_TRUE (writeAt (fd, 0, 1 << 20, 0x40));
             ::close (fd);
         },
         1 << 20},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE (change.name);
        copySharedCache();
        wavetest::EngineWithBank keeper; // holds the bank while the engines below come and go
        keeper.load();
        ASSERT_TRUE (WaveBank::isReady());
        ASSERT_EQ (wavetest::backingFile (WaveBank::sampleBuffer), path) << "the warm bank is the cache's pages";
        const uint64_t before = WaveBank::cacheChecksum();

        // The render runs on, block after block, while the change is made (the change waits for
        // the bank to leave the file), and a while longer after it.
        auto engine = patchedEngine();
        std::atomic<int> blocks{0};
        std::atomic<bool> changed{false};
        int lastBlock = 0;
        std::vector<float> heard;
        std::thread audio (
            [&]
            {
                heard = play (*engine,
                              [&] (int b)
                              {
                                  blocks.store (b, std::memory_order_release);
                                  if (changed.load (std::memory_order_acquire) && lastBlock == 0)
                                      lastBlock = b + 200;
                                  return b < 200000 && (lastBlock == 0 || b < lastBlock);
                              });
            });
        while (blocks.load (std::memory_order_acquire) < 20)
            std::this_thread::yield();
        change.apply();
        changed.store (true, std::memory_order_release);
        audio.join();
        ASSERT_LT (heard.size(), 200000u * 256u) << "the render never saw the change end";

        EXPECT_EQ (fileSize (path), change.sizeAfter) << "the file was changed";
        EXPECT_EQ (wavetest::backingFile (WaveBank::sampleBuffer), "") << "the bank moved to private memory";
        EXPECT_EQ (WaveBank::cacheChecksum(), before) << "with the same content";
        // The same notes from a fresh engine, which reads the bank only after the change.
        auto reference = patchedEngine();
        const size_t count = heard.size() / 256;
        const std::vector<float> expected = play (*reference, [&] (int b) { return (size_t)b < count; });
        ASSERT_EQ (heard.size(), expected.size());
        EXPECT_TRUE (heard == expected) << "the sound did not change while the bank left the file";
        EXPECT_GT (zeltest::rms (heard.data() + heard.size() / 2, heard.size() / 2), 0.01);
    }
}

TEST (WaveBankSharing, ACacheThatCannotBeGuardedIsCopiedIntoPrivateMemory)
{
    const std::string path = cachePathOfThisProcess();
    struct Case
    {
        const char* name;
        std::function<int()> prepare; // returns a descriptor to keep open while the bank loads, or -1
    };
    const Case cases[] = {
        {"owned by another user",
         [&]
         {
             EXPECT_EQ (::chown (path.c_str(), 65534, 65534), 0);
             return -1;
         }},
        {"open for writing elsewhere", [&] { return ::open (path.c_str(), O_RDWR); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        copySharedCache();
        const uint64_t stored = [&]
        {
            const auto sum = wavetest::readFile (path.substr (0, path.size() - 3) + "sum");
            uint64_t v = 0;
            std::memcpy (&v, sum.data() + 16, sizeof v);
            return v;
        }();
        const int writer = c.prepare();
        wavetest::EngineWithBank engine;
        zeltest::StdoutCapture out;
        engine.load();
        EXPECT_EQ (out.finish(), "");
        ASSERT_TRUE (WaveBank::isReady());
        EXPECT_EQ (wavetest::backingFile (WaveBank::sampleBuffer), "");
        EXPECT_EQ (WaveBank::cacheChecksum(), stored);
        if (writer >= 0)
        {
            // What the writer then does to the file leaves the private copy alone.
            const std::vector<unsigned char> junk (1 << 20, 0x7f);
            EXPECT_EQ (::pwrite (writer, junk.data(), junk.size(), headerBytes), (ssize_t)junk.size());
            EXPECT_EQ (::ftruncate (writer, 0), 0);
            ::close (writer);
            EXPECT_EQ (WaveBank::cacheChecksum(), stored);
        }
    }
}
} // namespace
