#include "nxjuce/cloud/NxOneDriveProvider.h"

#include "nxjuce/cloud/NxCachedLoad.h"
#include "nxjuce/cloud/NxCloudHttp.h"
#include "platform/SafeJson.h"

#include <juce_events/juce_events.h>

namespace nxjuce
{
namespace
{
// offline_access asks the service for a refresh token as well; without one the sign-in could not
// be renewed once the access token runs out.
const char* const refreshScope = "files.ReadWrite offline_access";
const char* const networkError = "Network error: Stream creation failed.";
const char* const emptyPathMessage = "File path cannot be empty.";
// The same text as NxLocalStorageProvider::invalidPathMessage, so a refused path reads alike with
// either provider.
const char* const invalidPathMessage = "Invalid file path";
// loadFile without a cache gives this for every failed lookup, so a lost connection or a failed
// token refresh reads the same as a missing item.
const char* const notFoundMessage = "File not found or metadata request failed.";
const char* const downloadFailedMessage = "Failed to download file content.";

// Escapes a value for the form body of the token request. A "&", "=" or "+" inside a refresh token
// would otherwise end the field or be read as a space.
juce::String parameterEscaped (const juce::String& value)
{
    return juce::URL::addEscapeChars (value, true);
}

/** A component that would climb out of the drive's root (or stand for itself): the address
    would be normalised to another Graph resource. */
bool hasDotComponent (const juce::String& path)
{
    // Whole components are compared, so "a/../b" is caught while "a..b/c" and "notes.txt" pass.
    for (const auto& component : juce::StringArray::fromTokens (path, "/", ""))
        if (component == ".." || component == ".")
            return true;
    return false;
}

// Runs step later on the message thread, even when called from that thread. A callback that goes
// through here therefore never runs inside the call that started the operation, and the caller can
// finish its own state first.
void post (std::function<void()> step)
{
    juce::MessageManager::callAsync (std::move (step));
}
} // namespace

// The member order matters: options is filled by moving opts, so tokenFile and uploads read from
// options and not from the emptied parameter. uploads is declared last, so what its functions
// reach through this exists before it and outlives it. The first function reads the document from
// the cache when it is run, not when the upload was queued, and looks up whichever cache is set at
// that time.
NxOneDriveProvider::NxOneDriveProvider (juce::String id, Options opts)
    : clientId (std::move (id)), options (std::move (opts)),
      tokenFile (tokenFileName, options.tokenFolder, options.keyFile),
      uploads ([this] (const juce::String& path) { return NxWriteThroughQueue::readFrom (cache(), path); },
               [this] (const juce::String& path, const juce::MemoryBlock& data, ResultCallback done)
               { uploadByPath (path, data, std::move (done)); },
               NxWriteThroughQueue::reportTo (*this), options.uploadTimeLimitMs)
{
}

NxOneDriveProvider::~NxOneDriveProvider()
{
    // Must come before any member is destroyed: the queue's functions use cacheSlot, options and
    // the token state through a plain this pointer.
    uploads.stop();
}

// ---- status and names ----

int NxOneDriveProvider::getAuthStatus()
{
    return authStatus.load();
}

juce::String NxOneDriveProvider::getProviderName()
{
    return "OneDrive";
}

int NxOneDriveProvider::getProviderType()
{
    return oneDrive;
}

// ---- tokens ----

juce::int64 NxOneDriveProvider::now() const
{
    // The clock is optional, and calling an empty std::function would throw, so it is tested
    // first.
    return options.clock ? options.clock() : juce::Time::currentTimeMillis();
}

// Returns a copy taken under the lock, so access token, refresh token, expiry and epoch belong
// together. Code that needs two of them should use one copy and not call this twice, since a
// sign-out may fall in between.
NxOneDriveProvider::TokenState NxOneDriveProvider::tokens() const
{
    const juce::ScopedLock sl (tokenLock);
    return tokenState;
}

juce::File NxOneDriveProvider::getTokenFile() const
{
    return tokenFile.getFile();
}

void NxOneDriveProvider::saveTokens()
{
    // Where both locks are needed, tokenFileLock is taken first and tokenLock second, here as in
    // storeTokens and signOut. Taking them the other way round could deadlock two threads.
    const juce::ScopedLock fl (tokenFileLock);
    tokenFile.save (tokens());
}

bool NxOneDriveProvider::loadTokens()
{
    const auto stored = tokenFile.load();
    if (!stored)
        return false;
    {
        const juce::ScopedLock sl (tokenLock);
        tokenState.setStored (*stored);
    }
    // Stored tokens may have expired since they were written. The status is then notAuthenticated
    // although a refresh token may be held; authenticate or the next runAuthenticated can still
    // renew the access token with it.
    authStatus = isTokenValid() ? authenticated : notAuthenticated;
    return true;
}

void NxOneDriveProvider::setTokens (const juce::String& access, const juce::String& refresh)
{
    storeTokens (access, refresh, now() + tokenLifetimeMs);
}

// The lifetime is used only when it is above zero. With 3600 s, less the 100 s margin, the token
// counts as valid for 3500 s, the same 3,500,000 ms that a missing lifetime gives.
void NxOneDriveProvider::setTokens (const NxSignInTokens& signIn)
{
    const auto t = now();
    storeTokens (signIn.accessToken, signIn.refreshToken,
                 signIn.expiresInSeconds > 0
                     ? NxSignInTokens::expiryAfter (t, (double)signIn.expiresInSeconds)
                     : t + tokenLifetimeMs);
}

void NxOneDriveProvider::storeTokens (const juce::String& access, const juce::String& refresh,
                                      juce::int64 expiry)
{
    // The file is written under its lock, so a sign-out from another thread either comes first
    // (and the tokens are stored again, as asked) or removes the file after it was written.
    const juce::ScopedLock fl (tokenFileLock);
    {
        // tokenLock covers only the change in memory and is released before the file is written,
        // so a thread that asks for the tokens does not wait for the disk.
        const juce::ScopedLock sl (tokenLock);
        tokenState.accessToken = access;
        // A refresh answer may come without a new refresh token. Overwriting the held one with an
        // empty string would make the next renewal impossible.
        if (refresh.isNotEmpty())
            tokenState.refreshToken = refresh;
        tokenState.tokenExpiry = expiry;
    }
    authStatus = authenticated;
    tokenFile.save (tokens());
}

bool NxOneDriveProvider::isTokenValid() const
{
    const auto t = tokens();
    // The comparison is strict: at the very millisecond of expiry the token is already invalid.
    // The answer rests on the local clock alone; the service is not asked.
    return t.accessToken.isNotEmpty() && now() < t.tokenExpiry;
}

// Signs out locally and sends no request. The fields are cleared before the file is removed, both
// under tokenFileLock, so a saveTokens that was waiting for the lock writes the cleared state and
// not the old tokens.
void NxOneDriveProvider::signOut()
{
    const juce::ScopedLock fl (tokenFileLock);
    {
        const juce::ScopedLock sl (tokenLock);
        tokenState.accessToken.clear();
        tokenState.refreshToken.clear();
        tokenState.tokenExpiry = 0;
        // Raised in the same locked step that clears the tokens, so no copy from tokens() can pair
        // the old refresh token with the new count. refreshAccessToken relies on this.
        ++tokenState.epoch;
    }
    authStatus = notAuthenticated;
    if (tokenFile.getFile().exists())
        tokenFile.remove();
}

// Tries three cases in order: a valid access token answers at once, a held refresh token is
// exchanged, and with neither the answer is a failure that tells the owner to run the device flow.
// Without a callback the status is still updated.
void NxOneDriveProvider::authenticate (ResultCallback callback)
{
    if (isTokenValid())
    {
        authStatus = authenticated;
        if (callback)
            post ([callback] { callback (true, "Already authenticated"); });
        return;
    }

    if (tokens().refreshToken.isNotEmpty())
    {
        // Only this path shows authenticating. A refresh started by runAuthenticated leaves the
        // status alone until setTokens turns it to authenticated, and a failed one does not change
        // it.
        authStatus = authenticating;
        // The callback owns the provider, so it stays alive until the refresh has answered and the
        // status is settled.
        auto self = std::static_pointer_cast<NxOneDriveProvider> (shared_from_this());
        refreshAccessToken (
            [self, callback] (bool ok, juce::String message)
            {
                post (
                    [self, callback, ok, message]
                    {
                        self->authStatus = ok ? authenticated : notAuthenticated;
                        if (callback)
                            callback (ok, ok ? juce::String ("Refreshed token successfully") : message);
                    });
            });
        return;
    }

    authStatus = notAuthenticated;
    if (callback)
        post ([callback] { callback (false, "device flow authentication required"); });
}

void NxOneDriveProvider::refreshAccessToken (ResultCallback callback)
{
    const auto t = tokens();
    if (t.refreshToken.isEmpty())
    {
        if (callback)
            post ([callback] { callback (false, "No refresh token available."); });
        return;
    }

    std::weak_ptr<NxCloudStorageProvider> weak = shared_from_this();
    const auto url =
        NxCloudEndpoints::trimmed (options.endpoints.microsoftLoginBase) + "/consumers/oauth2/v2.0/token";
    const auto body = "client_id=" + parameterEscaped (clientId) +
                      "&scope=" + parameterEscaped (refreshScope) +
                      "&refresh_token=" + parameterEscaped (t.refreshToken) + "&grant_type=refresh_token";
    const auto epoch = t.epoch;

    cloudhttp::launchTaskOrPost (
        [weak, callback, url, body, epoch]
        {
            cloudhttp::Response response;
            {
                // The provider lives while the exchange runs; it may end here when it was the last owner.
                auto provider = weak.lock();
                if (provider == nullptr)
                    return;

                cloudhttp::Request request;
                request.url = url;
                request.method = "POST";
                request.headers.set ("Content-Type", "application/x-www-form-urlencoded");
                request.body = cloudhttp::utf8Bytes (body);
                request.parametersInPostData = true;
                request.connectTimeoutMs = 30000;
                response = cloudhttp::perform (request);
            }

            if (!response.opened || response.tooLarge)
            {
                if (callback)
                    post ([callback, tooLarge = response.tooLarge]
                          { callback (false, tooLarge ? cloudhttp::replyTooLargeMessage : networkError); });
                return;
            }

            const auto text = response.text();
            const auto json = parseOutsideJson (text).value;
            auto* object = json.getDynamicObject();
            if (response.isSuccess() && object != nullptr && object->hasProperty ("access_token"))
            {
                const auto access = json["access_token"].toString();
                const auto refresh = json["refresh_token"].toString();
                post (
                    [weak, callback, access, refresh, epoch]
                    {
                        auto provider = std::static_pointer_cast<NxOneDriveProvider> (weak.lock());
                        if (provider == nullptr)
                            return;
                        // A sign-out while the refresh ran stays a sign-out.
                        if (provider->tokens().epoch != epoch)
                        {
                            if (callback)
                                callback (false, "Signed out while the token was refreshed.");
                            return;
                        }
                        provider->setTokens (access, refresh);
                        if (callback)
                            callback (true, {});
                    });
                return;
            }

            if (callback)
            {
                const auto message =
                    "Refresh token failed. Status: " + juce::String (response.status) + ", Response: " + text;
                post ([callback, message] { callback (false, message); });
            }
        },
        [callback]
        {
            if (callback)
                callback (false, cloudhttp::threadStartFailedMessage);
        });
}

void NxOneDriveProvider::runAuthenticated (const juce::String& url, const juce::String& verb,
                                           const juce::StringPairArray& headers,
                                           const juce::MemoryBlock& body, ResponseCallback callback)
{
    runAuthenticated (url, verb, headers, body, std::move (callback), false);
}

void NxOneDriveProvider::runAuthenticated (const juce::String& url, const juce::String& verb,
                                           const juce::StringPairArray& headers,
                                           const juce::MemoryBlock& body, ResponseCallback callback,
                                           bool refreshed)
{
    if (!isTokenValid())
    {
        if (refreshed) // refreshed and still not valid (the clock moved on): give up
        {
            if (callback)
                post ([callback] { callback (false, 401, juce::var ("Authentication required.")); });
            return;
        }
        auto self = std::static_pointer_cast<NxOneDriveProvider> (shared_from_this());
        refreshAccessToken (
            [self, url, verb, headers, body, callback] (bool ok, juce::String message)
            {
                if (ok)
                    self->runAuthenticated (url, verb, headers, body, callback, true);
                else if (callback)
                    post ([callback, message] { callback (false, 401, juce::var (message)); });
            });
        return;
    }

    std::weak_ptr<NxCloudStorageProvider> weak = shared_from_this();
    cloudhttp::Request request;
    request.url = url;
    request.method = verb;
    request.headers = headers;
    cloudhttp::setHeader (request.headers, "Authorization", "Bearer " + tokens().accessToken);
    request.setBody (body);
    request.parametersInPostData = cloudhttp::verbCarriesBody (verb);
    request.connectTimeoutMs = 30000;

    // sendRequest: the exchange on a thread of its own, with copies only.
    cloudhttp::launchTaskOrPost (
        [weak, callback, request]
        {
            cloudhttp::Response response;
            {
                auto provider = weak.lock();
                if (provider == nullptr)
                    return;
                response = cloudhttp::perform (request);
            }

            if (!response.opened)
            {
                post (
                    [weak, callback]
                    {
                        if (weak.lock() != nullptr && callback)
                            callback (false, 0, juce::var (networkError));
                    });
                return;
            }

            const auto text = response.text();
            const auto json = response.tooLarge   ? juce::var (cloudhttp::replyTooLargeMessage)
                              : text.isNotEmpty() ? parseOutsideJson (text).value
                                                  : juce::var();
            const int status = response.status;
            const bool success = response.isSuccess();
            post (
                [weak, callback, success, status, json]
                {
                    if (weak.lock() != nullptr && callback)
                        callback (success, status, json);
                });
        },
        [weak, callback]
        {
            if (weak.lock() != nullptr && callback)
                callback (false, 0, juce::var (cloudhttp::threadStartFailedMessage));
        });
}

// ---- unsupported operations ----

void NxOneDriveProvider::listFiles (const juce::String&, ListCallback callback)
{
    // This operation and the four below only report notImplementedMessage. They still answer
    // through post, so a caller sees the same timing as with the operations that do work.
    if (callback)
        post ([callback] { callback (false, {}, notImplementedMessage); });
}

void NxOneDriveProvider::uploadFile (const juce::String&, const juce::MemoryBlock&, const juce::String&,
                                     ResultCallback callback)
{
    if (callback)
        post ([callback] { callback (false, notImplementedMessage); });
}

void NxOneDriveProvider::downloadFile (const juce::String&, DataCallback callback)
{
    if (callback)
        post ([callback] { callback (false, {}, notImplementedMessage); });
}

void NxOneDriveProvider::deleteFile (const juce::String&, ResultCallback callback)
{
    if (callback)
        post ([callback] { callback (false, notImplementedMessage); });
}

void NxOneDriveProvider::createFolderPath (const juce::String&, const juce::String&, ResultCallback callback)
{
    if (callback)
        post ([callback] { callback (false, notImplementedMessage); });
}

// ---- documents by path ----

juce::String NxOneDriveProvider::encodePathComponents (const juce::String& path)
{
    juce::StringArray encoded;
    // The trim is only a test; the component itself is added with its spaces. "/Docs//  /a.txt"
    // becomes "Docs/a.txt". Dot components are not removed here, which is why callers also ask
    // hasDotComponent.
    for (const auto& component : juce::StringArray::fromTokens (path, "/", ""))
        if (component.trim().isNotEmpty())
            encoded.add (cloudhttp::escapeValue (component));
    return encoded.joinIntoString ("/");
}

juce::Time NxOneDriveProvider::parseDateTime (const juce::String& text)
{
    // The framework reads exactly three fraction digits or none; the service may send up to seven.
    auto normalised = text.trim();
    const int dot = normalised.indexOfChar ('.');
    // Cuts or pads the fraction to three digits. In "2024-05-01T10:00:00.1234567Z" the dot is at
    // 19 and end stops at 27, on the "Z"; "1234567" is cut to "123" and the result ends in
    // "00.123Z". A fraction of "5" is padded to "5000" and cut to "500". Text without a dot goes
    // through unchanged.
    if (dot > 0)
    {
        int end = dot + 1;
        while (end < normalised.length() && juce::CharacterFunctions::isDigit (normalised[end]))
            ++end;
        auto fraction = normalised.substring (dot + 1, end);
        fraction = (fraction + "000").substring (0, 3);
        normalised = normalised.substring (0, dot + 1) + fraction + normalised.substring (end);
    }
    return juce::Time::fromISO8601 (normalised);
}

juce::String NxOneDriveProvider::itemUrl (const juce::String& encodedPath) const
{
    // The colon after root switches Graph to addressing by path. "Docs/a.txt" gives an address
    // ending in "root:/Docs/a.txt"; the uploads append ":/content", whose colon closes the path
    // again. The argument must already be encoded.
    return NxCloudEndpoints::trimmed (options.endpoints.graphBase) + "/v1.0/me/drive/root:/" + encodedPath;
}

std::shared_ptr<NxCloudStorageProvider> NxOneDriveProvider::cache() const
{
    return cacheSlot.get();
}

void NxOneDriveProvider::setLocalCacheProvider (std::shared_ptr<NxCloudStorageProvider> newCache)
{
    // Affects the next loadFile or saveFile. A null cache sends both back to direct transfers.
    cacheSlot.set (std::move (newCache));
}

bool NxOneDriveProvider::hasLocalCacheProvider()
{
    return cache() != nullptr;
}

// Looks up the item and turns the JSON into a FileInfo. The path is not checked here; loadFile
// refuses dot components before it calls. Any failure, including a reply that is not an object,
// gives false with a default FileInfo and no reason.
void NxOneDriveProvider::getFileInfo (const juce::String& path,
                                      std::function<void (bool success, const FileInfo& info)> callback)
{
    runAuthenticated (itemUrl (encodePathComponents (path)), "GET", {}, {},
                      [callback] (bool success, int, const juce::var& json)
                      {
                          if (!callback)
                              return;
                          if (!success || !json.isObject())
                          {
                              callback (false, FileInfo());
                              return;
                          }
                          FileInfo info;
                          info.name = json["name"].toString();
                          // When the reply carries no download address the id stays empty, and
                          // download then answers with a failure without opening a connection.
                          info.id = json["@microsoft.graph.downloadUrl"].toString();
                          info.modified = parseDateTime (json["lastModifiedDateTime"].toString());
                          // A size outside what a file can hold reads as 0 (never an undefined cast).
                          const double size = json.hasProperty ("size") ? (double)json["size"] : 0.0;
                          // The upper bound lies just below the largest 64-bit value, about
                          // 9.22e18. A NaN fails both comparisons and so also becomes 0.
                          info.size = size >= 0.0 && size < 9.0e18 ? static_cast<juce::int64> (size) : 0;
                          info.isFolder = json.hasProperty ("folder");
                          callback (true, info);
                      });
}

// Static, and holds no reference to the provider: a download that has begun runs to its end and
// answers even if the provider has gone in the meantime. Hence the size limit is passed in by
// value.
void NxOneDriveProvider::download (const juce::String& address, juce::int64 maxBytes, DataCallback callback)
{
    cloudhttp::launchTaskOrPost (
        [address, maxBytes, callback]
        {
            // The address comes from the service: only https: (or loopback http:) is opened, never
            // a local file, and only a 2xx answer counts as the document's content.
            bool ok = false;
            juce::MemoryBlock content;
            if (address.isNotEmpty() && cloudhttp::isAllowedAddress (address))
            {
                cloudhttp::Request request;
                request.url = address;
                request.connectTimeoutMs = 30000;
                request.maxReplyBytes = maxBytes;
                auto response = cloudhttp::perform (request);
                ok = response.isSuccess();
                // The body is taken over only on success, so an error page from the server can
                // never be passed on as a document.
                if (ok)
                    content = std::move (response.body);
            }
            if (callback)
                post (
                    [callback, ok, content]
                    {
                        if (ok)
                            callback (true, content, {});
                        else
                            callback (false, {}, downloadFailedMessage);
                    });
        },
        [callback]
        {
            if (callback)
                callback (false, {}, cloudhttp::threadStartFailedMessage);
        });
}

// With a cache the work is handed to NxCachedLoad, which gets the provider's operations as steps;
// without one it is a lookup followed by a download. The steps and the lookup callback own the
// provider, so it lives while they are still needed.
void NxOneDriveProvider::loadFile (const juce::String& path, DataCallback callback)
{
    auto self = std::static_pointer_cast<NxOneDriveProvider> (shared_from_this());

    if (hasLocalCacheProvider())
    {
        NxCachedLoad::Steps steps;
        // Asks for the cache each time it is called, so a cache replaced during the load is
        // noticed.
        steps.currentCache = [self] { return self->cache(); };
        steps.fetchInfo = [self] (const juce::String& p, NxCachedLoad::InfoCallback done)
        {
            // A refused path is answered like a failed lookup, and through post, so NxCachedLoad
            // sees one kind of failure with the same timing.
            if (hasDotComponent (p))
                post ([done] { done (false, FileInfo()); });
            else
                self->getFileInfo (p, std::move (done));
        };
        steps.download = [maxBytes = options.maxDocumentBytes] (const juce::String&, const FileInfo& info,
                                                                DataCallback done)
        { download (info.id, maxBytes, std::move (done)); };
        NxCachedLoad::start (path, std::move (callback), std::move (steps));
        return;
    }

    if (encodePathComponents (path).isEmpty() || hasDotComponent (path))
    {
        const juce::String message = hasDotComponent (path) ? invalidPathMessage : emptyPathMessage;
        if (callback)
            post ([callback, message] { callback (false, {}, message); });
        return;
    }

    getFileInfo (path,
                 [self, callback] (bool ok, const FileInfo& info)
                 {
                     if (!ok)
                     {
                         if (callback)
                             post ([callback] { callback (false, {}, notFoundMessage); });
                         return;
                     }
                     download (info.id, self->options.maxDocumentBytes, callback);
                 });
}

// With a cache, success means that the cache holds the document; the upload follows in the
// background and its result does not reach this callback. If the cache refuses the save, nothing
// is queued. Without a cache the callback reports the upload itself.
void NxOneDriveProvider::saveFile (const juce::String& path, const juce::MemoryBlock& data,
                                   ResultCallback callback)
{
    // The cache is fetched once and held in c, so replacing it from another thread cannot leave a
    // null pointer between the test and the call.
    if (auto c = cache())
    {
        c->saveFile (path, data,
                     [provider = std::static_pointer_cast<NxOneDriveProvider> (shared_from_this()), path,
                      callback] (bool ok, juce::String message)
                     {
                         // Held by value: a cache that answers later must find all of it still there.
                         if (ok)
                             provider->queueBackgroundUpload (path);
                         if (callback)
                             callback (ok, message);
                     });
        return;
    }
    uploadByPath (path, data, std::move (callback));
}

void NxOneDriveProvider::queueBackgroundUpload (const juce::String& path)
{
    // The owner passed along keeps the provider alive for the upload worker. Only the path is
    // queued; the bytes are read from the cache later.
    uploads.queue (path, shared_from_this());
}

// The last step of a direct save and of each background upload. The path is checked here again,
// whatever the cache accepted, and a bad one is answered without a request.
void NxOneDriveProvider::uploadByPath (const juce::String& path, const juce::MemoryBlock& data,
                                       ResultCallback callback)
{
    const auto encoded = encodePathComponents (path);
    if (encoded.isEmpty() || hasDotComponent (path))
    {
        const juce::String message = encoded.isEmpty() ? emptyPathMessage : invalidPathMessage;
        if (callback)
            post ([callback, message] { callback (false, message); });
        return;
    }

    juce::StringPairArray headers;
    headers.set ("Content-Type", "application/octet-stream");
    runAuthenticated (itemUrl (encoded) + ":/content", "PUT", headers, data,
                      [callback, path] (bool success, int status, const juce::var& json)
                      {
                          if (!callback)
                              return;
                          if (success)
                          {
                              post ([callback] { callback (true, "Upload successful"); });
                              return;
                          }
                          // Local failures take this form too: without a connection the status
                          // reads 0 and the response is the quoted network error text.
                          const auto message = "Upload failed for file: " + path +
                                               ". Status: " + juce::String (status) +
                                               ", Response: " + juce::JSON::toString (json);
                          post ([callback, message] { callback (false, message); });
                      });
}

// Uploads on the calling thread and blocks until the exchange ends. It cannot refresh, because a
// refresh finishes on the message thread, which may be the one blocked here; an expired token
// therefore returns false at once. A bad path, a lost connection and a status outside 200 to 299
// also give false, with no reason.
bool NxOneDriveProvider::uploadFileSync (const juce::String& path, const juce::MemoryBlock& data)
{
    const auto encoded = encodePathComponents (path);
    if (encoded.isEmpty() || hasDotComponent (path) || !isTokenValid())
        return false;

    cloudhttp::Request request;
    request.url = itemUrl (encoded) + ":/content";
    request.method = "PUT";
    request.headers.set ("Content-Type", "application/octet-stream");
    request.headers.set ("Authorization", "Bearer " + tokens().accessToken);
    request.setBody (data);
    request.parametersInPostData = true;
    // Half the connect timeout of the other requests, since the caller is waiting.
    request.connectTimeoutMs = 15000;
    return cloudhttp::perform (request).isSuccess();
}
} // namespace nxjuce
