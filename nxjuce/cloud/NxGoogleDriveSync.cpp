// The Google Drive provider's cached load, write-through save and background upload.
#include "nxjuce/cloud/NxCachedLoad.h"
#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/NxCloudPath.h"
#include "nxjuce/cloud/NxGoogleDriveProvider.h"

namespace nxjuce
{
void NxGoogleDriveProvider::saveFile (const juce::String& path, const juce::MemoryBlock& content,
                                      ResultCallback callback)
{
    // The local copy keeps the cache provider alive during the call, even if another thread
    // replaces it in the slot.
    if (auto c = cache())
    {
        c->saveFile (path, content,
                     [provider = self(), path, callback] (bool ok, juce::String message)
                     {
                         // Only a path whose local save succeeded is queued, because the upload
                         // reads its bytes back from the cache. The caller hears the local result
                         // alone; a later upload failure does not reach this callback.
                         if (ok)
                             provider->queueBackgroundUpload (path);
                         if (callback)
                             callback (ok, message);
                     });
        return;
    }
    uploadByPath (path, content, std::move (callback));
}

void NxGoogleDriveProvider::uploadByPath (const juce::String& path, const juce::MemoryBlock& content,
                                          ResultCallback callback)
{
    // The whole path goes in as the name, with the literal "path" where a folder id would
    // otherwise stand.
    uploadFile (path, content, "path",
                [callback = std::move (callback)] (bool ok, juce::String message)
                {
                    if (callback)
                        callback (ok, message);
                });
}

void NxGoogleDriveProvider::queueBackgroundUpload (const juce::String& path)
{
    // The owner passed along keeps the provider, and with it the queue, alive while the upload is
    // pending.
    uploads.queue (path, shared_from_this());
}

void NxGoogleDriveProvider::loadFile (const juce::String& path, DataCallback callback)
{
    if (hasLocalCacheProvider())
    {
        // Each step captures this owner, so the load can go on after the caller has let go of the
        // provider.
        auto provider = self();
        NxCachedLoad::Steps steps;
        // Asks for the cache anew at each call, so a provider set during the load is seen.
        steps.currentCache = [provider] { return provider->cache(); };
        steps.fetchInfo = [provider] (const juce::String& p, NxCachedLoad::InfoCallback done)
        { provider->getFileInfo (p, std::move (done)); };
        steps.download = [provider] (const juce::String& p, const FileInfo&, DataCallback done)
        { provider->resolvePathComponent (splitDocumentPath (p), "root", 0, std::move (done), false); };
        NxCachedLoad::start (path, std::move (callback), std::move (steps));
        return;
    }

    const auto components = splitDocumentPath (path);
    if (components.isEmpty())
    {
        if (callback)
            cloudhttp::postToMessageThread ([callback] { callback (false, {}, "Invalid file path"); });
        return;
    }
    // The walk starts at index 0 below "root", the Drive API's alias for the user's top folder;
    // false asks for the content, not just the metadata.
    resolvePathComponent (components, "root", 0, std::move (callback), false);
}
} // namespace nxjuce
