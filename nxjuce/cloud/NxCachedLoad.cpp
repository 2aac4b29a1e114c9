/*
 * Answers a load from the local cache first, then asks the remote side whether a newer copy
 * exists. start() chains three steps through callbacks: cache read, metadata fetch, download. A
 * shared flag carries the outcome of the cache read into the later steps, where it decides whether
 * a failure is reported. The cache provider is looked up again at each stage, because it can be
 * replaced while the remote calls run.
 */
#include "nxjuce/cloud/NxCachedLoad.h"

#include "nxjuce/cloud/NxLocalStorageProvider.h"

#include <atomic>

namespace nxjuce
{
std::optional<juce::File> NxCachedLoad::cachedFile (NxCloudStorageProvider& cache, const juce::String& path)
{
    // An empty result makes start() skip the time comparison and go straight to the download.
    if (auto* local = dynamic_cast<NxLocalStorageProvider*> (&cache))
        return local->getDocumentFile (path);
    return std::nullopt;
}

void NxCachedLoad::start (const juce::String& path, NxCloudStorageProvider::DataCallback callback,
                          Steps steps)
{
    // Held by shared pointer because the callbacks can outlive start(), and atomic because they
    // may answer on different threads.
    auto delivered = std::make_shared<std::atomic<bool>> (false);

    if (auto cache = steps.currentCache ? steps.currentCache() : nullptr)
    {
        cache->loadFile (path,
                         [delivered, callback] (bool ok, juce::MemoryBlock content, juce::String)
                         {
                             // A cache miss is not reported here, since the remote steps may still
                             // deliver the document.
                             if (!ok)
                                 return;
                             delivered->store (true);
                             if (callback)
                                 callback (true, std::move (content), {});
                         });
    }

    if (!steps.fetchInfo)
        return;
    // Copied out because steps is moved into the callback passed to this very call; calling
    // steps.fetchInfo directly would run a function object that has just been moved from.
    auto fetch = steps.fetchInfo;
    fetch (path,
           [path, callback, delivered,
            steps = std::move (steps)] (bool ok, const NxCloudStorageProvider::FileInfo& info)
           {
               if (!ok)
               {
                   if (!delivered->load() && callback)
                       callback (false, {}, notInCacheMessage);
                   return;
               }
               auto cache = steps.currentCache ? steps.currentCache() : nullptr;
               if (cache == nullptr || !steps.download)
                   return;
               // Equal times count as current: a cached file stamped 5000 ms is kept for a remote
               // time of 5000 and downloaded again for 5001.
               if (const auto file = cachedFile (*cache, path);
                   file && file->existsAsFile() &&
                   file->getLastModificationTime().toMilliseconds() >= info.modified.toMilliseconds())
                   return; // the cached copy is current

               steps.download (path, info,
                               [path, callback, delivered, currentCache = steps.currentCache] (
                                   bool downloaded, juce::MemoryBlock content, juce::String message)
                               {
                                   if (downloaded)
                                   {
                                       // The cache is written before the caller is answered,
                                       // because the answer moves content away. The outcome of the
                                       // save is not waited for or reported.
                                       if (auto c = currentCache ? currentCache() : nullptr)
                                           c->saveFile (path, content, {});
                                       if (callback)
                                           callback (true, std::move (content), {});
                                   }
                                   else if (!delivered->load() && callback)
                                   {
                                       callback (false, {}, message);
                                   }
                               });
           });
}
} // namespace nxjuce
