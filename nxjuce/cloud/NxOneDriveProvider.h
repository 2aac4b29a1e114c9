#pragma once
// The provider over the signed-in user's OneDrive (Microsoft Graph REST API, version 1.0), with
// OAuth 2.0 bearer tokens from the Microsoft identity platform.
//
// Sign-in: the provider never shows a user interface. It keeps an access token (counted as valid
// for a fixed 3,500,000 ms from the moment it is stored), a refresh token, refreshes through the
// token endpoint, and answers "device flow authentication required" when it holds neither; the
// owner then runs the device-flow sign-in and hands the tokens to setTokens. The tokens are written
// to a protected token file; a sign-out wins over a refresh that is on its way.
//
// Documents are addressed by path below the drive's root; an item is looked up with one Graph
// request, its content is read from the item's pre-authorised download address (https only, no
// Authorization header) and written with one PUT to the path's content address. With a local cache
// provider set, reads answer from the cache first and fetch only a newer copy, and writes go to the
// cache and are uploaded in the background (reported through onSyncStatusChanged).
//
// Threads: public operations on the message thread (runAuthenticated also from the background
// upload worker). Every request and refresh runs on a thread of its own with copies of what it
// needs and a weak reference to the provider; results reach the callbacks on the message thread
// and are dropped when the provider is gone by then. The token fields are guarded by tokenLock.
#include "nxjuce/cloud/NxCachedLoad.h"
#include "nxjuce/cloud/NxCloudEndpoints.h"
#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/NxCloudStorageProvider.h"
#include "nxjuce/cloud/NxSignInTokens.h"
#include "nxjuce/cloud/NxTokenFile.h"
#include "nxjuce/cloud/NxWriteThroughQueue.h"

#include <atomic>

namespace nxjuce
{
/** Where the OneDrive provider keeps its tokens, which addresses it talks to, and its clock. */
struct NxOneDriveOptions
{
    NxCloudEndpoints endpoints;
    juce::File tokenFolder; // empty: <appdata>/KORVANTE/CloudDoc
    std::string keyFile;    // data protection key; empty: its default place
    /** Milliseconds since 1970 (juce::Time::currentTimeMillis; tests move it). */
    std::function<juce::int64()> clock;
    juce::int64 maxDocumentBytes = cloudhttp::maxDocumentBytes;            // a longer download fails
    int uploadTimeLimitMs = NxWriteThroughQueue::defaultUploadTimeLimitMs; // per background upload
};

class NxOneDriveProvider : public NxCloudStorageProvider
{
public:
    using Options = NxOneDriveOptions;

    /** Result of one Graph request: success is a status from 200 to 299; json is the parsed body
        (void when empty or not JSON), or a string with the reason of a local failure (status 0
        without a connection or a thread, 401 when the token could not be refreshed, the reply's
        status when it was longer than cloudhttp::maxJsonReplyBytes). */
    using ResponseCallback = std::function<void (bool success, int statusCode, const juce::var& json)>;

    explicit NxOneDriveProvider (juce::String clientId = {}, Options options = {});
    ~NxOneDriveProvider() override;

    // ---- provider interface ----
    void authenticate (ResultCallback callback) override;
    void signOut() override;
    int getAuthStatus() override;
    juce::String getProviderName() override;
    int getProviderType() override;
    void saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) override;
    bool uploadFileSync (const juce::String& path, const juce::MemoryBlock& data) override;
    void loadFile (const juce::String& path, DataCallback callback) override;
    void listFiles (const juce::String& folderId, ListCallback callback) override;
    void uploadFile (const juce::String& nameOrPath, const juce::MemoryBlock& data,
                     const juce::String& parentFolderId, ResultCallback callback) override;
    void downloadFile (const juce::String& fileId, DataCallback callback) override;
    void deleteFile (const juce::String& fileId, ResultCallback callback) override;
    void createFolderPath (const juce::String& folderName, const juce::String& parentFolderId,
                           ResultCallback callback) override;
    void setLocalCacheProvider (std::shared_ptr<NxCloudStorageProvider> cache) override;
    bool hasLocalCacheProvider() override;

    // ---- tokens and requests ----
    juce::File getTokenFile() const;
    /** Writes the token file from the current tokens; a failed write is not reported. */
    void saveTokens();
    /** Reads the tokens back from the token file; false (and nothing changes) when there is none or
        it cannot be read. Not called by the provider itself. */
    bool loadTokens();
    /** Stores a new token pair (an empty refresh token keeps the one held), counts the access token
        as valid for 3,500,000 ms from now, becomes authenticated and writes the token file.
        Message thread. */
    void setTokens (const juce::String& accessToken, const juce::String& refreshToken);
    /** The tokens of a device-flow sign-in: as above, but valid for the lifetime the service gave
        less 100 s (3,500,000 ms when it gave none). */
    void setTokens (const NxSignInTokens& signInTokens);
    /** An access token is held and the clock is before its expiry. Any thread. */
    bool isTokenValid() const;
    /** The refresh-token grant on a thread of its own; the answer is posted to the message thread. */
    void refreshAccessToken (ResultCallback callback);
    /** One Graph request with the current access token, refreshing it first when it is not valid. */
    void runAuthenticated (const juce::String& url, const juce::String& verb,
                           const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                           ResponseCallback callback);

    // ---- documents by path ----
    /** Metadata of the item at path (its id holds the item's download address); on the message thread. */
    void getFileInfo (const juce::String& path,
                      std::function<void (bool success, const FileInfo& info)> callback);
    /** One PUT of data to the path's content address; the answer is posted to the message thread. */
    void uploadByPath (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback);
    void queueBackgroundUpload (const juce::String& path);

    /** The path as Graph address text: split at "/", components that are empty or blank dropped,
        each escaped (letters, digits and , $ _ - . * ! ' ( ) kept), joined with "/". */
    static juce::String encodePathComponents (const juce::String& path);

    /** A Graph date-time ("2024-05-01T10:00:00Z", with any number of second fractions). */
    static juce::Time parseDateTime (const juce::String& text);

    static constexpr juce::int64 tokenLifetimeMs = 3500000;
    static constexpr const char* tokenFileName = "onedrive_tokens.json";

private:
    /** The stored tokens (access, refresh, expiry) and the sign-out count. */
    struct TokenState : NxTokenFile::Tokens
    {
        juce::uint32 epoch = 0; // counts sign-outs: a refresh that straddles one is dropped
    };

    TokenState tokens() const;
    juce::int64 now() const;
    void storeTokens (const juce::String& access, const juce::String& refresh, juce::int64 expiry);
    std::shared_ptr<NxCloudStorageProvider> cache() const;
    juce::String itemUrl (const juce::String& encodedPath) const;
    void runAuthenticated (const juce::String& url, const juce::String& verb,
                           const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                           ResponseCallback callback, bool refreshed);
    static void download (const juce::String& address, juce::int64 maxBytes, DataCallback callback);

    const juce::String clientId;
    const Options options;
    const NxTokenFile tokenFile;

    std::atomic<int> authStatus{notAuthenticated};
    juce::CriticalSection tokenFileLock;     // held while the token file is written or removed
    mutable juce::CriticalSection tokenLock; // guards tokenState (message thread and upload worker)
    TokenState tokenState;

    NxCacheSlot cacheSlot; // the local cache provider (any thread)

    NxWriteThroughQueue uploads; // the background write-through (its worker holds an owner of us)
};
} // namespace nxjuce
