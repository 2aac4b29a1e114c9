#pragma once
// A small stand-in for Google's OAuth token endpoint and the Drive v3 files API on 127.0.0.1, for
// the tests of the Google Drive provider. It keeps a store of items (creation order is listing
// order), checks Bearer tokens, and reads requests as strictly as the service does: search
// expressions, the "fields" selection (an answer holds only the selected members, or the service's
// default set), the uploadType of an upload (a media upload's Content-Type becomes the file's
// type; a multipart body must be framed by its boundary). A test can answer or hold any request
// itself through an intercept.
#include "UrlDecoding.h"
#include "support/LocalHttpServer.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace cloudtest
{
struct DriveItem
{
    std::string id, name, mimeType;
    std::vector<std::string> parents;
    bool trashed = false;
    std::string bytes;
    juce::int64 modifiedMs = 0;
};

struct ParsedRequest
{
    std::string method;
    std::vector<std::string> segments;        // decoded path segments
    std::map<std::string, std::string> query; // decoded
    std::map<std::string, std::string> form;  // decoded urlencoded body
    const zeltest::HttpRequest* raw = nullptr;
};

class FakeGoogleDrive
{
public:
    FakeGoogleDrive();
    ~FakeGoogleDrive();

    std::string baseUrl() const { return server.baseUrl(); }
    zeltest::LocalHttpServer& http() { return server; }

    // ---- tokens ----
    void acceptToken (const std::string& accessToken);
    /** A refresh with this refresh token succeeds with a new access token (and expires_in). */
    void acceptRefreshToken (const std::string& refreshToken, int expiresIn = 3599);
    std::string lastIssuedToken() const;

    // ---- store ----
    std::string addItem (DriveItem item); // returns the id (made up when empty)
    std::string addFolder (const std::string& name, const std::string& parent = "root");
    std::string addFile (const std::string& name, const std::string& parent, const std::string& bytes,
                         juce::int64 modifiedMs = 0);
    std::vector<DriveItem> items() const;
    std::optional<DriveItem> find (const std::string& name, const std::string& parent) const;
    /** As find, but an item with the id "(missing)" and nothing else when there is none, so that a
        missing item fails a comparison rather than the test process. */
    DriveItem item (const std::string& name, const std::string& parent) const;
    std::vector<DriveItem> findAll (const std::string& name, const std::string& parent) const;
    void setPageSize (int n);
    /** modifiedTime given to the next written item (then it steps by one second). */
    void setClock (juce::int64 ms);

    /** Answers a request before the store does; return nothing to let the store answer. Runs on the
        server thread (it may block to hold a request). */
    using Intercept = std::function<std::optional<zeltest::HttpResponse> (const ParsedRequest&)>;
    void setIntercept (Intercept i);

    std::vector<zeltest::HttpRequest> requests() const { return server.requests(); }
    /** Requests whose method and decoded path start match (e.g. "GET", "/drive/v3/files"). */
    int count (const std::string& method, const std::string& pathPrefix) const;

    static ParsedRequest parse (const zeltest::HttpRequest& r);

private:
    zeltest::HttpResponse handle (const zeltest::HttpRequest& r);
    zeltest::HttpResponse handleDrive (const ParsedRequest& p);
    zeltest::HttpResponse handleToken (const ParsedRequest& p);
    std::string newId();
    juce::int64 tick();
    static std::string itemJson (const DriveItem& item, const std::set<std::string>& fields);

    mutable std::mutex lock;
    std::vector<DriveItem> store;
    std::set<std::string> accessTokens;
    std::map<std::string, int> refreshTokens;
    std::string issued;
    int pageSize = 100;
    int nextId = 1;
    juce::int64 clock = 1714557600123; // 2024-05-01T10:00:00.123Z
    Intercept intercept;
    zeltest::LocalHttpServer server;
};

/** A gate a held request waits on until the test opens it. */
class Gate
{
public:
    void open();
    /** Waits until open (or timeoutMs); true when opened. */
    bool wait (int timeoutMs = 10000);
    bool hasWaiter() const;

private:
    mutable std::mutex m;
    std::condition_variable cv;
    bool opened = false;
    int waiters = 0;
};
} // namespace cloudtest
