#pragma once
// The cached load of a cloud provider with a local cache: the cached copy answers at once; then the
// remote item's metadata is fetched, and only when the remote copy is newer than the cached file
// (by the cached file's modification time) is it downloaded, written into the cache and handed to
// the caller as a second answer.
//
// Answers: the cached copy on the calling thread inside start(); the others where the steps answer
// (the message thread for the providers). At most two answers, and a failure only when no cached
// copy was delivered.
#include "nxjuce/cloud/NxCloudStorageProvider.h"

#include <optional>

namespace nxjuce
{
/** A provider's local cache provider, replaced and read under a lock of its own. Any thread. */
class NxCacheSlot
{
public:
    std::shared_ptr<NxCloudStorageProvider> get() const
    {
        const juce::ScopedLock sl (lock);
        return provider;
    }

    void set (std::shared_ptr<NxCloudStorageProvider> newProvider)
    {
        const juce::ScopedLock sl (lock);
        provider = std::move (newProvider);
    }

private:
    mutable juce::CriticalSection lock; // guards provider
    std::shared_ptr<NxCloudStorageProvider> provider;
};

struct NxCachedLoad
{
    using InfoCallback = std::function<void (bool success, const NxCloudStorageProvider::FileInfo& info)>;

    struct Steps
    {
        /** The cache provider now (it may be removed while a load runs); null when there is none. */
        std::function<std::shared_ptr<NxCloudStorageProvider>()> currentCache;
        /** Fetches the remote item's metadata for path. */
        std::function<void (const juce::String& path, InfoCallback)> fetchInfo;
        /** Downloads the remote item (info as fetchInfo gave it). */
        std::function<void (const juce::String& path, const NxCloudStorageProvider::FileInfo& info,
                            NxCloudStorageProvider::DataCallback)>
            download;
    };

    /** The cached file of path in cache (a local storage provider); nothing for other caches or a
        refused path. */
    static std::optional<juce::File> cachedFile (NxCloudStorageProvider& cache, const juce::String& path);

    static void start (const juce::String& path, NxCloudStorageProvider::DataCallback callback, Steps steps);

    static constexpr const char* notInCacheMessage = "File not in cache and could not check cloud.";
};
} // namespace nxjuce
