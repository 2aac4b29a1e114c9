#pragma once
// The memory behind the wave bank's samples. It is laid out as the cache file is (the 46104 bytes
// of header, then the samples), so that the same addresses can be backed either by private pages
// or by the cache file itself, mapped read-only: then the page cache holds one copy of the tables
// for every process of the machine that loads them.
//
// A mapped file must never change under the render: a truncation raises SIGBUS on the first read
// of a page past the new end, a rewrite in place changes the sound. So the file is mapped only
// under a read lease (F_SETLEASE F_RDLCK), which the kernel grants only while nobody has the file
// open for writing, and breaks before anyone opens it for writing or truncates it: the opener waits
// until we give the lease up (or the lease-break time passes). The lease's signal goes to a watcher
// thread of ours that has every signal blocked and reads it through a signalfd, so no handler is
// installed in the host. The watcher copies the pages into private memory, moves that copy over the
// mapping's addresses in one mremap (a thread that reads the bank meanwhile sees the old page or
// the new one, never a hole), and only then gives the lease up. The pointers into the bank never
// change, so the render does not notice.
//
// A file that cannot be guarded so (on a file system whose writers might bypass this kernel, owned
// by another user, open for writing, under a lease-break time too short to copy in) is read into
// private memory as before.
#include <cstddef>
#include <mutex>

namespace wavebank
{
constexpr size_t cacheHeaderBytes = 46104;

/** A private zero-filled region for sampleBytes of samples behind room for a cache header;
    returns where the samples begin, or nullptr. Any earlier region is released first. */
float* allocateStorage (size_t sampleBytes) noexcept;

/** Frees the region; a mapping's lease is given up and the watcher stopped. Only while nothing
    reads the bank. */
void releaseStorage() noexcept;

/** The cache file mapped read-only under a read lease, held while its content is checked. A lease
    break waits until it is adopted or destroyed; destroyed unadopted, it unmaps the file and gives
    the lease up. */
class MappedCache
{
public:
    /** Maps the cache file open read-only at fd, fileBytes long, when it can be guarded (see
        above) and a region of its size exists; otherwise the result is empty. */
    static MappedCache map (int fd, size_t fileBytes) noexcept;

    MappedCache() = default;
    MappedCache (MappedCache&& other) noexcept;
    MappedCache& operator= (MappedCache&&) = delete;
    ~MappedCache();

    explicit operator bool() const noexcept { return bytes != nullptr; }
    /** The samples in the mapping (valid while it lives). */
    const float* samples() const noexcept
    {
        return reinterpret_cast<const float*> (bytes + cacheHeaderBytes);
    }

    /** Puts the mapping in the region's place, at the same addresses, so every pointer into the
        bank stays valid; false when it cannot (the region then stays as it was). */
    bool adopt() noexcept;

private:
    std::unique_lock<std::mutex> lock;
    int fd = -1;
    unsigned char* bytes = nullptr;
    size_t length = 0;
};

} // namespace wavebank
