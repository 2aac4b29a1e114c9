/*
 * Serves Graph-style item requests from an in-memory map and builds a provider that talks to it.
 * Requests that reach the peer's fallback go to handle(), and a nullopt from there becomes a 404.
 * A lookup normally answers with a download address that leads back to the /dl/ branch, so one
 * stored item serves both steps. SetUp must run before makeProvider, which copies the token folder
 * and key file into the options.
 */
#include "OneDriveFixture.h"

namespace cloudtest
{
namespace
{
std::string jsonQuoted (const std::string& text)
{
    return juce::JSON::toString (juce::var (juce::String (text))).toStdString();
}

} // namespace

void FakeGraphDrive::put (const std::string& path, Item item)
{
    std::lock_guard<std::mutex> g (lock);
    items[path] = std::move (item);
}

std::optional<FakeGraphDrive::Item> FakeGraphDrive::get (const std::string& path) const
{
    std::lock_guard<std::mutex> g (lock);
    if (auto it = items.find (path); it != items.end())
        return it->second;
    return std::nullopt;
}

std::optional<zeltest::HttpResponse> FakeGraphDrive::handle (const zeltest::HttpRequest& request)
{
    const auto path = request.path();
    const std::string prefix = itemPrefix;

    // Downloads come before the bearer check, so they need no token. A forced status wins over a
    // missing item: with 403 set, an unknown path gives 403, not 404.
    if (path.rfind ("/dl/", 0) == 0)
    {
        const auto item = get (percentDecode (path.substr (4), false));
        if (downloadStatus != 200)
            return json (downloadStatus, R"({"error":{"code":"accessDenied"}})");
        if (!item)
            return json (404, R"({"error":{"code":"itemNotFound"}})");
        return zeltest::httpOk (item->content, "application/octet-stream");
    }

    if (path.rfind (prefix, 0) != 0)
        return std::nullopt;

    if (request.header ("Authorization").rfind ("Bearer ", 0) != 0)
        return json (401, R"({"error":{"code":"InvalidAuthenticationToken","message":"No token"}})");

    auto rest = path.substr (prefix.size());
    const std::string contentSuffix = ":/content";
    // The size test keeps the subtraction from wrapping on short paths. "docs/a.txt:/content" has
    // 19 characters; less the 9 of the suffix, "docs/a.txt" remains.
    if (request.method == "PUT" && rest.size() >= contentSuffix.size() &&
        rest.compare (rest.size() - contentSuffix.size(), contentSuffix.size(), contentSuffix) == 0)
    {
        const auto itemPath = percentDecode (rest.substr (0, rest.size() - contentSuffix.size()), false);
        // An upload replaces the whole entry, so an earlier folder flag or custom download address
        // is lost.
        Item item;
        item.content = request.body;
        item.modified = juce::Time::getCurrentTime().toISO8601 (true).toStdString();
        put (itemPath, item);
        return json (201, R"({"id":"new-id","name":"x"})");
    }

    if (request.method != "GET")
        return json (405, R"({"error":{"code":"invalidRequest"}})");

    const auto itemPath = percentDecode (rest, false);
    const auto item = get (itemPath);
    if (!item)
        return json (404,
                     R"({"error":{"code":"itemNotFound","message":"The resource could not be found."}})");

    // Without a slash, npos + 1 wraps to 0 and the whole path is the name; "docs/a.txt" gives
    // "a.txt".
    std::string body = "{\"name\":" + jsonQuoted (itemPath.substr (itemPath.rfind ('/') + 1)) +
                       ",\"lastModifiedDateTime\":" + jsonQuoted (item->modified);
    if (item->folder)
        body += ",\"folder\":{\"childCount\":0}";
    else
    {
        // rest is still percent-encoded, so the address stays a valid URL and the /dl/ branch
        // decodes it once.
        const auto address = item->downloadUrl.empty() ? baseUrl + "/dl/" + rest : item->downloadUrl;
        body += ",\"size\":" + std::to_string (item->content.size()) +
                ",\"@microsoft.graph.downloadUrl\":" + jsonQuoted (address);
    }
    body += "}";
    return json (200, body);
}

void OneDriveTest::SetUp()
{
    tokenFolder = zeltest::freshFolder ("onedrive-tokens");
    cacheRoot = zeltest::freshFolder ("onedrive-cache");
    keyFile = zeltest::testHome().getChildFile ("keys/cloud.key").getFullPathName().toStdString();
    peer.setFallback (
        [this] (const zeltest::HttpRequest& request)
        {
            if (auto reply = drive.handle (request))
                return *reply;
            return json (404, R"({"error":"no route"})");
        });
}

void OneDriveTest::TearDown()
{
    releaseAndDrain();
}

std::shared_ptr<nxjuce::NxOneDriveProvider>
OneDriveTest::makeProvider (juce::String loginBase, const std::function<void (Options&)>& adjust)
{
    Options options;
    options.endpoints.microsoftLoginBase = loginBase.isNotEmpty() ? loginBase : peer.base();
    options.endpoints.graphBase = peer.base();
    options.tokenFolder = tokenFolder;
    options.keyFile = keyFile;
    options.clock = [this] { return clockMs.load(); };
    if (adjust)
        adjust (options);
    provider = std::make_shared<nxjuce::NxOneDriveProvider> ("client-1", options);
    watched = provider;
    return provider;
}

juce::var OneDriveTest::storedTokens() const
{
    return cloudtest::storedTokens (tokenFolder.getChildFile ("onedrive_tokens.json"), keyFile);
}

void OneDriveTest::releaseAndDrain()
{
    // Drops only the fixture's own reference. A test that holds a copy must reset it first, or
    // watched cannot expire.
    provider.reset();
    zeltest::runUntil ([this] { return watched.expired(); }, 15000);
    settle();
}

void OneDriveTest::signIn (const juce::String& access, const juce::String& refresh)
{
    provider->setTokens (access, refresh);
}

void OneDriveTest::signInExpired (const juce::String& refresh)
{
    provider->setTokens ("old-access", refresh);
    // Jumping by exactly the lifetime is enough, because a token is already invalid at its expiry.
    clockMs += nxjuce::NxOneDriveProvider::tokenLifetimeMs;
}
} // namespace cloudtest
