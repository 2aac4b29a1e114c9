#pragma once
// The abstract document store of the cloud layer. A provider stores opaque byte blocks under
// slash-separated paths below its own root, lists and manipulates remote items by id, signs in and
// out and, with a local cache provider, writes through that cache and uploads in the background.
//
// Conventions every provider keeps:
// - A provider is always owned by a std::shared_ptr (asynchronous work takes a reference to it
//   through shared_from_this).
// - No operation but uploadFileSync blocks. Cloud providers answer on the message thread through
//   juce::MessageManager::callAsync, after the operation has returned; the local provider (and the
//   cache's answers of a cloud provider's saveFile and first loadFile answer) call back on the
//   calling thread before returning.
// - An empty callback is never called. Each callback is called at most once per call, except that
//   a cloud provider's loadFile with a cache may answer a second time with a newer copy.
// - An unsupported operation answers (false, empty, "Not implemented").
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace nxjuce
{
class NxCloudStorageProvider : public std::enable_shared_from_this<NxCloudStorageProvider>
{
public:
    /** One remote item as a listing reports it. */
    struct FileInfo
    {
        juce::String name;
        juce::String id;
        juce::String mimeType;
        juce::Time modified;
        juce::int64 size = 0;
        bool isFolder = false;
    };

    enum SyncStatus
    {
        idle = 0,     // the write-through has nothing more to upload
        syncing = 1,  // "Uploading " + path
        synced = 2,   // "Synced: " + path
        syncError = 3 // "Sync Error: " + reason
    };

    enum AuthStatus
    {
        notAuthenticated = 0,
        authenticating = 1,
        authenticated = 2,
        authenticationError = 3
    };

    enum ProviderType
    {
        local = 0,
        googleDrive = 2,
        oneDrive = 3
    };

    using ResultCallback = std::function<void (bool success, juce::String message)>;
    using DataCallback = std::function<void (bool success, juce::MemoryBlock data, juce::String message)>;
    using ListCallback =
        std::function<void (bool success, juce::Array<FileInfo> files, juce::String message)>;
    using SyncStatusCallback = std::function<void (SyncStatus status, const juce::String& message)>;

    static constexpr const char* notImplementedMessage = "Not implemented";

    virtual ~NxCloudStorageProvider() = default;

    virtual void authenticate (ResultCallback callback) = 0;
    virtual void signOut() = 0;
    virtual int getAuthStatus() = 0;
    virtual juce::String getProviderName() = 0;
    virtual int getProviderType() = 0;
    virtual void saveFile (const juce::String& path, const juce::MemoryBlock& data,
                           ResultCallback callback) = 0;

    /** Uploads and blocks the calling thread until the service has answered. Providers without a
        remote side answer false. */
    virtual bool uploadFileSync (const juce::String& path, const juce::MemoryBlock& data);

    virtual void loadFile (const juce::String& path, DataCallback callback) = 0;
    virtual void listFiles (const juce::String& folderId, ListCallback callback) = 0;
    virtual void uploadFile (const juce::String& nameOrPath, const juce::MemoryBlock& data,
                             const juce::String& parentFolderId, ResultCallback callback) = 0;
    virtual void downloadFile (const juce::String& fileId, DataCallback callback) = 0;
    virtual void deleteFile (const juce::String& fileId, ResultCallback callback) = 0;
    virtual void createFolderPath (const juce::String& folderName, const juce::String& parentFolderId,
                                   ResultCallback callback) = 0;

    /** Keeps the given provider as the write-through cache; an empty pointer removes it. Providers
        that cannot use a cache ignore it. */
    virtual void setLocalCacheProvider (std::shared_ptr<NxCloudStorageProvider> cache);
    virtual bool hasLocalCacheProvider();

    /** Sync reports of the background write-through. Called on the upload worker thread (syncing,
        idle, an unreadable cache) and on the message thread (synced, a failed upload). Set it before
        the first operation and leave it alone afterwards. */
    SyncStatusCallback onSyncStatusChanged;
};
} // namespace nxjuce
