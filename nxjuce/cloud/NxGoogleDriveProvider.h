#pragma once
// The provider over version 3 of the Google Drive API.
//
// Sign-in: the provider never shows a user interface. It keeps an access token, a refresh token and
// the token's end of validity, refreshes through the OAuth 2.0 token endpoint, and answers "device
// flow authentication required" when it holds no usable tokens; the owner then runs the device-flow
// sign-in and hands its tokens to setTokens. The tokens are written to a protected token file;
// loadTokens reads them back at start. A sign-out wins over a refresh that is on its way: the
// refresh's tokens are dropped and the token file is not written again.
//
// Threads: every request, refresh and download runs on a thread of its own; results reach the
// callbacks on the message thread. Each piece of asynchronous work holds an owner of the provider
// until its result has been delivered, so results arrive even when every other owner let go.
// The token fields are guarded by tokenLock; they are copied under it before use.
//
// Addresses come from the endpoints record; every request carries "Authorization: Bearer <token>"
// and never follows a redirect.
#include "nxjuce/cloud/NxCachedLoad.h"
#include "nxjuce/cloud/NxCloudEndpoints.h"
#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/NxCloudStorageProvider.h"
#include "nxjuce/cloud/NxSignInTokens.h"
#include "nxjuce/cloud/NxTokenFile.h"
#include "nxjuce/cloud/NxWriteThroughQueue.h"

namespace nxjuce
{
/** Where the Google Drive provider keeps its tokens and which addresses it talks to. */
struct NxGoogleDriveOptions
{
    NxCloudEndpoints endpoints;
    juce::File tokenFolder; // empty: <appdata>/KORVANTE/CloudDoc
    std::string keyFile;    // data protection key; empty: its default place
    int maxListPages = 50;  // a listing follows at most this many pages
    juce::int64 maxDocumentBytes = cloudhttp::maxDocumentBytes;            // a longer download fails
    int uploadTimeLimitMs = NxWriteThroughQueue::defaultUploadTimeLimitMs; // per background upload
    /** Tests: runs on the writing thread just before each write of the token file. */
    std::function<void()> beforeTokenFileWrite;
};

class NxGoogleDriveProvider : public NxCloudStorageProvider
{
public:
    using Options = NxGoogleDriveOptions;

    NxGoogleDriveProvider (juce::String clientId, juce::String clientSecret, Options options = {});
    ~NxGoogleDriveProvider() override;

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
    /** Writes the token file from the current tokens; failures are silent. */
    void saveTokens();
    /** Takes the tokens of a device-flow sign-in: stores them (an empty refresh token keeps the one
        held) with their end of validity (the lifetime less 100 s; a lifetime of one hour when the
        service named none), becomes authenticated and writes the token file. Any thread. */
    void setTokens (const NxSignInTokens& signInTokens);
    /** Reads the tokens back from the token file (at start); false when there is none or it cannot be
        read, and then nothing changes. */
    bool loadTokens();
    /** Takes the text of a token response (a refresh, or the device-flow sign-in): stores the tokens
        and the expiry (expires_in - 100 s), sets the auth status, writes the token file; an
        "invalid_grant" error signs out. Calls the callback synchronously. */
    void handleTokenResponse (const juce::String& responseText, ResultCallback callback);
    /** Access token not empty and the current time before its end of validity. */
    bool isTokenValid() const;
    /** Refresh-token grant on a thread of its own; the result is posted to the message thread. */
    void refreshAccessToken (std::function<void (bool success)> callback);

    /** Asynchronous authorised request; refreshes once first when the token is not valid. The
        callback gets (true, body) whenever a response arrived, whatever its status, or (false,
        reason) on the message thread: no connection, no valid token, no thread for the request,
        or a reply longer than cloudhttp::maxJsonReplyBytes. */
    void runAuthenticated (const juce::String& url, const juce::String& method,
                           const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                           ResultCallback callback);
    void runAuthenticated (const juce::String& url, const juce::String& method,
                           const juce::StringPairArray& headers, const juce::String& body,
                           ResultCallback callback);
    /** Synchronous authorised request on the calling thread, no refresh: the parsed JSON answer and the
        status (401 without a valid token, 0 without a connection). */
    juce::var sendRequest (const juce::String& url, const juce::String& method,
                           const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                           int& statusCode);

    // ---- remote steps ----
    using FolderCallback = std::function<void (bool success, juce::String folderId, juce::String message)>;
    void findOrCreateFolderPath (const juce::StringArray& folderNames, const juce::String& parentId,
                                 int index, FolderCallback callback);
    void uploadToFolder (const juce::String& name, const juce::MemoryBlock& data,
                         const juce::String& parentId, ResultCallback callback);
    void uploadNewFile (const juce::String& name, const juce::MemoryBlock& data, const juce::String& parentId,
                        ResultCallback callback);
    void updateFileContent (const juce::String& fileId, const juce::MemoryBlock& data,
                            ResultCallback callback);

    // ---- path walks ----
    void resolvePathComponent (const juce::StringArray& components, const juce::String& parentId, int index,
                               DataCallback callback, bool metadataOnly);
    void getFileInfo (const juce::String& path,
                      std::function<void (bool success, const FileInfo& info)> callback);

    // ---- write-through ----
    void uploadByPath (const juce::String& path, const juce::MemoryBlock& content, ResultCallback callback);
    void queueBackgroundUpload (const juce::String& path);

    static constexpr const char* folderMimeType = "application/vnd.google-apps.folder";
    static constexpr const char* tokenFileName = "google_drive_tokens.json";

private:
    /** A response as the internal continuations see it: whether one arrived, its status and body. */
    using StatusCallback = std::function<void (bool opened, int status, juce::String text)>;

    /** The stored tokens (access, refresh, expiry) and what the token file does not hold. */
    struct TokenState : NxTokenFile::Tokens
    {
        juce::String clientId, clientSecret;
        juce::uint32 epoch = 0;
    };

    std::shared_ptr<NxGoogleDriveProvider> self();
    TokenState tokens() const;
    /** Writes the token file unless a sign-out came after the tokens of that epoch were stored. */
    void saveTokensOf (juce::uint32 epoch);
    void setAuthStatus (int status);
    void handleTokenResponse (const juce::String& responseText, bool statusOk, juce::uint32 epoch,
                              const ResultCallback& callback);
    void request (const juce::String& url, const juce::String& method, const juce::StringPairArray& headers,
                  const juce::MemoryBlock& body, StatusCallback callback);
    void startRequestWorker (const juce::String& url, const juce::String& method,
                             const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                             StatusCallback callback);
    void startDownload (const juce::String& address, DataCallback callback);
    void listPage (const juce::String& folderId, const juce::String& pageToken, juce::Array<FileInfo> soFar,
                   int pagesLeft, ListCallback callback);
    juce::String driveUrl (const juce::String& pathAndQuery) const;
    juce::String searchUrl (const juce::String& expression, const juce::String& fields) const;
    std::shared_ptr<NxCloudStorageProvider> cache() const;
    juce::String findIdSync (const juce::String& parentId, const juce::String& name, bool folder, bool& ok);

    static FileInfo fileInfoFromJson (const juce::var& item);
    /** The multipart body of a new file (metadata with "parents" only when parentId is not empty)
        and, in contentType, its "multipart/related; boundary=..." header value. */
    static juce::MemoryBlock multipartBody (const juce::String& name, const juce::String& parentId,
                                            const juce::MemoryBlock& data, juce::String& contentType);
    static juce::String fileLookupExpression (const juce::String& parentId, const juce::String& name,
                                              bool folder);

    const Options options;
    const NxTokenFile tokenFile;

    juce::CriticalSection tokenFileLock;     // held while the token file is written or removed
    mutable juce::CriticalSection tokenLock; // guards the token state and authStatus (any thread)
    TokenState state;
    int authStatus = notAuthenticated;

    NxCacheSlot cacheSlot; // the local cache provider (any thread)

    NxWriteThroughQueue uploads; // the background write-through (its worker holds an owner of us)
};
} // namespace nxjuce
