// The Google Drive provider's state, sign-in, token refresh, token file and authorised requests.
#include "nxjuce/cloud/NxGoogleDriveProvider.h"

#include "nxjuce/cloud/NxCloudHttp.h"
#include "platform/SafeJson.h"

namespace nxjuce
{
namespace
{
// Hands a sign-in result to the message thread; with an empty callback nothing is posted. The
// callback and the message are captured by value because they are used after this call has
// returned.
void postResult (NxCloudStorageProvider::ResultCallback callback, bool ok, juce::String message)
{
    if (callback)
        cloudhttp::postToMessageThread ([callback = std::move (callback), ok, message]
                                        { callback (ok, message); });
}
} // namespace

// Member order matters: options is declared before tokenFile and uploads, so both are built from
// the member after opts has been moved into it. The first function given to uploads asks for
// cache() at each read, so an upload takes its bytes from the cache provider set at that moment,
// not from one seen at construction; the second sends those bytes by path. Both hold a plain this,
// which is why a queued upload also gets an owner of the provider.
NxGoogleDriveProvider::NxGoogleDriveProvider (juce::String clientId, juce::String clientSecret, Options opts)
    : options (std::move (opts)), tokenFile (tokenFileName, options.tokenFolder, options.keyFile),
      uploads ([this] (const juce::String& path) { return NxWriteThroughQueue::readFrom (cache(), path); },
               [this] (const juce::String& path, const juce::MemoryBlock& data, ResultCallback done)
               { uploadByPath (path, data, std::move (done)); },
               NxWriteThroughQueue::reportTo (*this), options.uploadTimeLimitMs)
{
    state.clientId = std::move (clientId);
    state.clientSecret = std::move (clientSecret);
}

NxGoogleDriveProvider::~NxGoogleDriveProvider()
{
    // Stops the queue while the other members still exist, because its functions call back into
    // cache() and uploadByPath().
    uploads.stop();
}

std::shared_ptr<NxGoogleDriveProvider> NxGoogleDriveProvider::self()
{
    // Works only once a std::shared_ptr owns the provider, so it cannot be used in the
    // constructor. Asynchronous lambdas capture the result to keep the provider alive until they
    // have run.
    return std::static_pointer_cast<NxGoogleDriveProvider> (shared_from_this());
}

NxGoogleDriveProvider::TokenState NxGoogleDriveProvider::tokens() const
{
    // Copies the whole record under one lock, so the credentials, tokens and epoch in the copy
    // belong together. Callers then work on the copy without holding tokenLock during network or
    // file work.
    const juce::ScopedLock sl (tokenLock);
    return state;
}

void NxGoogleDriveProvider::setAuthStatus (int status)
{
    const juce::ScopedLock sl (tokenLock);
    authStatus = status;
}

// ---- identity and cache ----

int NxGoogleDriveProvider::getAuthStatus()
{
    const juce::ScopedLock sl (tokenLock);
    return authStatus;
}

juce::String NxGoogleDriveProvider::getProviderName()
{
    return "Google Drive";
}

int NxGoogleDriveProvider::getProviderType()
{
    return googleDrive;
}

void NxGoogleDriveProvider::setLocalCacheProvider (std::shared_ptr<NxCloudStorageProvider> newCache)
{
    cacheSlot.set (std::move (newCache));
}

bool NxGoogleDriveProvider::hasLocalCacheProvider()
{
    return cache() != nullptr;
}

std::shared_ptr<NxCloudStorageProvider> NxGoogleDriveProvider::cache() const
{
    return cacheSlot.get();
}

// ---- sign-in ----

bool NxGoogleDriveProvider::isTokenValid() const
{
    const juce::ScopedLock sl (tokenLock);
    // An expiry of 0, as signOut() leaves it, makes this false. The answer holds only for the
    // moment of the call: once the lock is released, another thread may sign out or store new
    // tokens.
    return state.accessToken.isNotEmpty() && juce::Time::currentTimeMillis() < state.tokenExpiry;
}

// Tries the cheapest way first: missing credentials fail at once, a valid token succeeds without
// network access, and a held refresh token starts a refresh. With neither token usable, the owner
// has to run the device-flow sign-in.
void NxGoogleDriveProvider::authenticate (ResultCallback callback)
{
    const auto t = tokens();
    if (t.clientId.isEmpty() || t.clientSecret.isEmpty())
        return postResult (std::move (callback), false, "Client credentials not set.");

    if (isTokenValid())
    {
        setAuthStatus (authenticated);
        return postResult (std::move (callback), true, "Already authenticated.");
    }

    if (t.refreshToken.isNotEmpty())
    {
        setAuthStatus (authenticating);
        // A failed refresh ends as notAuthenticated here, even where handleTokenResponse() had
        // just set authenticationError. After invalid_grant the epoch has already moved on, and
        // the status is the one signOut() set.
        refreshAccessToken (
            [provider = self(), epoch = t.epoch, callback = std::move (callback)] (bool ok)
            {
                // After a sign-out the status is no longer this refresh's.
                if (provider->tokens().epoch == epoch)
                    provider->setAuthStatus (ok ? authenticated : notAuthenticated);
                postResult (callback, ok,
                            ok ? "Authentication refreshed successfully."
                               : "device flow authentication required");
            });
        return;
    }

    setAuthStatus (notAuthenticated);
    postResult (std::move (callback), false, "device flow authentication required");
}

void NxGoogleDriveProvider::signOut()
{
    // Under the file lock: a token file write that is under way ends first, and one that comes
    // later sees the new epoch and writes nothing.
    const juce::ScopedLock fl (tokenFileLock);
    {
        // Lock order: tokenFileLock first, then tokenLock, as in saveTokensOf(). Taking them the
        // other way round anywhere could deadlock.
        const juce::ScopedLock sl (tokenLock);
        state.accessToken = {};
        state.refreshToken = {};
        state.tokenExpiry = 0;
        ++state.epoch; // a refresh still on its way is dropped when it answers
        authStatus = notAuthenticated;
    }
    tokenFile.remove();
}

void NxGoogleDriveProvider::refreshAccessToken (std::function<void (bool)> callback)
{
    // The copy ties the request to one refresh token and one epoch; the epoch travels with the
    // worker so that the reply can be matched against a later sign-out.
    const auto t = tokens();
    if (t.refreshToken.isEmpty())
    {
        if (callback)
            cloudhttp::postToMessageThread ([callback] { callback (false); });
        return;
    }

    juce::StringPairArray form (false);
    form.set ("client_id", t.clientId);
    form.set ("client_secret", t.clientSecret);
    form.set ("refresh_token", t.refreshToken);
    form.set ("grant_type", "refresh_token");

    cloudhttp::Request req;
    req.url = NxCloudEndpoints::trimmed (options.endpoints.googleOAuthBase) + "/token";
    req.method = "POST";
    req.headers.set ("Content-Type", "application/x-www-form-urlencoded");
    req.body = cloudhttp::utf8Bytes (cloudhttp::formBody (form));
    req.connectTimeoutMs = 30000;

    cloudhttp::launchTaskOrPost (
        [provider = self(), req, epoch = t.epoch, callback]
        {
            const auto response = cloudhttp::perform (req);
            auto post = [&callback] (bool ok)
            {
                if (callback)
                    cloudhttp::postToMessageThread ([callback, ok] { callback (ok); });
            };
            // Without a usable reply the stored tokens and the auth status stay as they were, so a
            // later call can try the same refresh token again.
            if (!response.opened || response.tooLarge)
                return post (false);
            // The callback runs before handleTokenResponse() returns, so post may be captured by
            // reference. A failed HTTP status is passed along instead of ending here, because the
            // body may still name an error such as invalid_grant.
            provider->handleTokenResponse (response.text(), response.isSuccess(), epoch,
                                           [&post] (bool ok, juce::String) { post (ok); });
        },
        [callback]
        {
            if (callback)
                callback (false);
        });
}

// ---- token response and token file ----

juce::File NxGoogleDriveProvider::getTokenFile() const
{
    return tokenFile.getFile();
}

void NxGoogleDriveProvider::saveTokens()
{
    saveTokensOf (tokens().epoch);
}

void NxGoogleDriveProvider::saveTokensOf (juce::uint32 epoch)
{
    // Held across both the epoch check and the write, so signOut() cannot come between them. The
    // tokens are read only after the lock is obtained, so when two threads save, the later write
    // holds the newest state. Example: tokens were stored at epoch 4 and a sign-out raised it to
    // 5; 5 differs from 4, so nothing is written.
    const juce::ScopedLock fl (tokenFileLock);
    if (options.beforeTokenFileWrite)
        options.beforeTokenFileWrite();
    const auto t = tokens();
    if (t.epoch == epoch)
        tokenFile.save (t);
}

void NxGoogleDriveProvider::setTokens (const NxSignInTokens& signIn)
{
    juce::uint32 epoch = 0;
    {
        const juce::ScopedLock sl (tokenLock);
        state.accessToken = signIn.accessToken;
        if (signIn.refreshToken.isNotEmpty())
            state.refreshToken = signIn.refreshToken;
        // Zero and negative lifetimes both count as not given: 0 becomes 3600.0, while 1800 stays
        // 1800.0.
        const double lifetime = signIn.expiresInSeconds > 0 ? (double)signIn.expiresInSeconds : 3600.0;
        state.tokenExpiry = NxSignInTokens::expiryAfter (juce::Time::currentTimeMillis(), lifetime);
        authStatus = signIn.accessToken.isNotEmpty() ? authenticated : notAuthenticated;
        // Read under the same lock that stored the tokens. Read later, it could already be the
        // epoch after a sign-out, and saveTokensOf() would no longer notice that sign-out.
        epoch = state.epoch;
    }
    // Called after tokenLock is released, since saveTokensOf() takes tokenFileLock first.
    saveTokensOf (epoch);
}

bool NxGoogleDriveProvider::loadTokens()
{
    const auto stored = tokenFile.load();
    if (!stored)
        return false;
    const juce::ScopedLock sl (tokenLock);
    // Replaces only the part that the token file holds; the client credentials and the epoch stay.
    // authStatus is not touched either, so authenticate() is still needed to turn a loaded token
    // into the authenticated status.
    state.setStored (*stored);
    return true;
}

void NxGoogleDriveProvider::handleTokenResponse (const juce::String& responseText, ResultCallback callback)
{
    // Treats the text as a successful reply and judges it by its content alone. The epoch is read
    // now, so only a sign-out during the handling itself is noticed.
    handleTokenResponse (responseText, true, tokens().epoch, callback);
}

void NxGoogleDriveProvider::handleTokenResponse (const juce::String& responseText, bool statusOk,
                                                 juce::uint32 epoch, const ResultCallback& callback)
{
    auto report = [&callback] (bool ok, const juce::String& message)
    {
        if (callback)
            callback (ok, message);
    };

    const auto parsed = parseOutsideJson (responseText).value;
    auto* object = parsed.getDynamicObject();

    if (object != nullptr && object->hasProperty ("access_token") && statusOk)
    {
        {
            const juce::ScopedLock sl (tokenLock);
            if (epoch != state.epoch)
                return report (false, "Signed out while the sign-in was on its way.");
            state.accessToken = object->getProperty ("access_token").toString();
            if (object->hasProperty ("refresh_token"))
                state.refreshToken = object->getProperty ("refresh_token").toString();
            if (object->hasProperty ("expires_in"))
                state.tokenExpiry = NxSignInTokens::expiryAfter (juce::Time::currentTimeMillis(),
                                                                 (double)object->getProperty ("expires_in"));
            authStatus = authenticated;
        }
        saveTokensOf (epoch);
        if (tokens().epoch != epoch) // signed out while the file was written: nothing was kept
            return report (false, "Signed out while the sign-in was on its way.");
        return report (true, {});
    }

    if (object != nullptr && object->hasProperty ("error"))
    {
        const auto err = object->getProperty ("error").toString();
        const auto desc = object->getProperty ("error_description").toString();
        {
            const juce::ScopedLock sl (tokenLock);
            if (epoch != state.epoch)
                return report (false, err + ": " + desc);
            authStatus = authenticationError;
        }
        if (err == "invalid_grant")
            signOut();
        return report (false, err + ": " + desc);
    }

    {
        const juce::ScopedLock sl (tokenLock);
        if (epoch == state.epoch)
            authStatus = authenticationError;
    }
    report (false, "Failed to parse token response.");
}

// ---- authorised requests ----

void NxGoogleDriveProvider::runAuthenticated (const juce::String& url, const juce::String& method,
                                              const juce::StringPairArray& headers, const juce::String& body,
                                              ResultCallback callback)
{
    runAuthenticated (url, method, headers, cloudhttp::utf8Bytes (body), std::move (callback));
}

void NxGoogleDriveProvider::runAuthenticated (const juce::String& url, const juce::String& method,
                                              const juce::StringPairArray& headers,
                                              const juce::MemoryBlock& body, ResultCallback callback)
{
    // The wrapper gives request() a callable function even when callback is empty, which matters
    // because the worker calls it unchecked.
    request (url, method, headers, body,
             [callback = std::move (callback)] (bool opened, int, juce::String text)
             {
                 if (callback)
                     callback (opened, text);
             });
}

// The common form of runAuthenticated that also hands on the status. The callback runs on the
// message thread; it is always called (the public form drops the result when its own is empty).
void NxGoogleDriveProvider::request (const juce::String& url, const juce::String& method,
                                     const juce::StringPairArray& headers, const juce::MemoryBlock& body,
                                     StatusCallback callback)
{
    // Only the locally stored expiry decides whether to refresh. A 401 from the server is handed
    // on like any other reply, with no second attempt.
    if (isTokenValid())
        return startRequestWorker (url, method, headers, body, std::move (callback));

    refreshAccessToken (
        [provider = self(), url, method, headers, body, callback = std::move (callback)] (bool ok)
        {
            // Checked again because a successful refresh does not prove a valid token: a reply
            // without expires_in leaves the earlier expiry in place, and a sign-out may have come
            // in between.
            if (ok && provider->isTokenValid())
                return provider->startRequestWorker (url, method, headers, body, callback);
            cloudhttp::postToMessageThread ([callback] { callback (false, 0, "Authentication required."); });
        });
}

void NxGoogleDriveProvider::startRequestWorker (const juce::String& url, const juce::String& method,
                                                const juce::StringPairArray& headers,
                                                const juce::MemoryBlock& body, StatusCallback callback)
{
    cloudhttp::launchTaskOrPost (
        [provider = self(), url, method, headers, body, callback]
        {
            cloudhttp::Request req;
            req.url = url;
            req.method = method;
            req.headers = headers;
            // The token is read on the worker just before sending, so the request carries the
            // newest one stored. The header goes into the request's own copy of the headers.
            cloudhttp::setHeader (req.headers, "Authorization", "Bearer " + provider->tokens().accessToken);
            // For other methods, such as GET or DELETE, body is ignored.
            if (method == "POST" || method == "PATCH")
                req.setBody (body);
            req.connectTimeoutMs = 30000;

            const auto response = cloudhttp::perform (req);
            // Tested before opened, so an oversized reply is reported as a failure even though a
            // connection was made.
            if (response.tooLarge)
                cloudhttp::postToMessageThread ([callback]
                                                { callback (false, 0, cloudhttp::replyTooLargeMessage); });
            else if (response.opened)
                cloudhttp::postToMessageThread ([callback, status = response.status, text = response.text()]
                                                { callback (true, status, text); });
            else
                cloudhttp::postToMessageThread ([callback]
                                                { callback (false, 0, "Failed to connect to server."); });
        },
        [callback] { callback (false, 0, cloudhttp::threadStartFailedMessage); });
}

juce::var NxGoogleDriveProvider::sendRequest (const juce::String& url, const juce::String& method,
                                              const juce::StringPairArray& headers,
                                              const juce::MemoryBlock& body, int& statusCode)
{
    if (!isTokenValid())
    {
        statusCode = 401;
        return juce::var ("Authentication required.");
    }
    cloudhttp::Request req;
    req.url = url;
    req.method = method;
    req.headers = headers;
    cloudhttp::setHeader (req.headers, "Authorization", "Bearer " + tokens().accessToken);
    if (method == "POST" || method == "PATCH")
        req.setBody (body);
    req.connectTimeoutMs = 15000;

    const auto response = cloudhttp::perform (req);
    if (!response.opened || response.tooLarge)
    {
        statusCode = 0;
        return juce::var (response.tooLarge ? cloudhttp::replyTooLargeMessage
                                            : "Failed to connect to server.");
    }
    statusCode = response.status;
    return parseOutsideJson (response.text()).value;
}
} // namespace nxjuce
