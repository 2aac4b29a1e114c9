// The OneDrive provider's tokens, sign-in, refresh and authorised requests against a local peer.
#include "OneDriveFixture.h"

using nxjuce::NxCloudStorageProvider;
using nxjuce::NxOneDriveProvider;

namespace cloudtest
{
namespace
{
// calls starts at 0, so a test can wait for the first answer and also notice a second one.
struct Result
{
    int calls = 0;
    bool success = false;
    juce::String message;
    bool onMessageThread = false;
};

// The callback keeps a reference, so the Result must outlive the operation. Tests ensure this by
// waiting for calls to reach 1 before they return.
NxCloudStorageProvider::ResultCallback recorder (Result& result)
{
    return [&result] (bool ok, juce::String message)
    {
        ++result.calls;
        result.success = ok;
        result.message = message;
        result.onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };
}

// Both tokens differ from the ones signIn and signInExpired store by default, so a check can tell
// whether the answer was really taken over.
const std::string refreshed =
    R"({"token_type":"Bearer","expires_in":3600,"access_token":"access-2","refresh_token":"refresh-2"})";
} // namespace

TEST_F (OneDriveTest, StoredTokensLiveInAProtectedFileAndExpireAfterTheFixedLifetime)
{
    auto p = makeProvider();
    EXPECT_EQ (p->getAuthStatus(), 0);
    EXPECT_EQ (p->getProviderName(), "OneDrive");
    EXPECT_EQ (p->getProviderType(), 3);
    EXPECT_EQ (p->getTokenFile(), tokenFolder.getChildFile ("onedrive_tokens.json"));

    // The clock moves only when the test sets it, so the expiry can be compared exactly instead of
    // within a tolerance.
    const auto storedAt = clockMs.load();
    p->setTokens ("access-secret-1", "refresh-secret-1");
    EXPECT_EQ (p->getAuthStatus(), 2);

    // The file never holds the tokens in the clear; read back, it is the one-line JSON record.
    const auto raw = p->getTokenFile().loadFileAsString();
    EXPECT_FALSE (raw.contains ("access-secret-1"));
    EXPECT_FALSE (raw.contains ("refresh-secret-1"));
    auto stored = storedTokens();
    EXPECT_EQ (stored["access_token"].toString(), "access-secret-1");
    EXPECT_EQ (stored["refresh_token"].toString(), "refresh-secret-1");
    EXPECT_EQ ((juce::int64)stored["token_expiry"], storedAt + 3500000);

    // An empty refresh token keeps the one held; a new one replaces it.
    p->setTokens ("access-2", {});
    EXPECT_EQ (storedTokens()["refresh_token"].toString(), "refresh-secret-1");
    p->setTokens ("access-3", "refresh-3");
    EXPECT_EQ (storedTokens()["refresh_token"].toString(), "refresh-3");

    // Valid up to the millisecond before the expiry.
    clockMs = storedAt + 3500000 - 1;
    EXPECT_TRUE (p->isTokenValid());
    clockMs = storedAt + 3500000;
    EXPECT_FALSE (p->isTokenValid());
    // Turning the clock back rules out expiry as the cause, so the token below is invalid only
    // because it is empty.
    clockMs = storedAt;
    p->setTokens ({}, {});
    EXPECT_FALSE (p->isTokenValid());

    // Sign-out forgets everything and deletes the file; a second sign-out is silent.
    p->signOut();
    EXPECT_FALSE (p->getTokenFile().exists());
    EXPECT_EQ (p->getAuthStatus(), 0);
    p->signOut();
    Result r;
    p->authenticate (recorder (r));
    EXPECT_EQ (r.calls, 0); // answered after returning
    ASSERT_TRUE (zeltest::runUntil ([&] { return r.calls == 1; }));
    EXPECT_FALSE (r.success);
    EXPECT_EQ (r.message, "device flow authentication required");
    // With no refresh token left after the sign-out, authenticate has nothing to send and fails
    // without contacting the peer.
    EXPECT_EQ (peer.received().size(), 0u);

    // A new provider holds nothing until told to read the file.
    p->setTokens ("access-4", "refresh-4");
    // The options are filled by position: endpoints, token folder, key file, clock. The endpoints
    // keep their defaults because this provider only reads the file that p has just written, using
    // the same folder and key.
    auto again = std::make_shared<NxOneDriveProvider> (
        "client-1", NxOneDriveProvider::Options{{}, tokenFolder, keyFile, [this] { return clockMs.load(); }});
    EXPECT_FALSE (again->isTokenValid());
    EXPECT_TRUE (again->loadTokens());
    EXPECT_TRUE (again->isTokenValid());

    // Tokens of a device-flow sign-in count for the lifetime the service gave, less 100 s.
    p->setTokens (nxjuce::NxSignInTokens{"access-5", "refresh-5", 600});
    // 600 s less 100 s is 500 s, stored as 500000 ms after the current clock.
    EXPECT_EQ ((juce::int64)storedTokens()["token_expiry"], clockMs.load() + 500000);
    EXPECT_EQ (storedTokens()["access_token"].toString(), "access-5");
    // A lifetime of 0 falls back to the fixed 3500000 ms, and the empty refresh token leaves
    // refresh-5 in place.
    p->setTokens (nxjuce::NxSignInTokens{"access-6", {}, 0});
    EXPECT_EQ ((juce::int64)storedTokens()["token_expiry"], clockMs.load() + 3500000) << "none given";
    EXPECT_EQ (storedTokens()["refresh_token"].toString(), "refresh-5");
}

TEST_F (OneDriveTest, AuthenticateAnswersFromTheTokenOrRefreshesIt)
{
    auto p = makeProvider();

    // A valid token: at once, without traffic.
    signIn();
    Result valid;
    p->authenticate (recorder (valid));
    ASSERT_TRUE (zeltest::runUntil ([&] { return valid.calls == 1; }));
    EXPECT_TRUE (valid.success);
    EXPECT_EQ (valid.message, "Already authenticated");
    EXPECT_TRUE (valid.onMessageThread);
    EXPECT_EQ (peer.received().size(), 0u);

    // Expired: authenticating until the refresh answers, then the new tokens are stored.
    signInExpired ("refresh-1");
    peer.script ("POST", tokenPath, {json (200, refreshed, 100)});
    Result refreshedResult;
    p->authenticate (recorder (refreshedResult));
    // Status 1 lasts only until the answer is handled, so this check must come before the loop
    // that waits for it. The status then moves to 2 on success or 0 on failure.
    EXPECT_EQ (p->getAuthStatus(), 1);
    ASSERT_TRUE (zeltest::runUntil ([&] { return refreshedResult.calls == 1; }));
    EXPECT_TRUE (refreshedResult.success);
    EXPECT_EQ (refreshedResult.message, "Refreshed token successfully");
    EXPECT_EQ (p->getAuthStatus(), 2);
    EXPECT_TRUE (p->isTokenValid());
    const auto stored = storedTokens();
    EXPECT_EQ (stored["access_token"].toString(), "access-2");
    EXPECT_EQ (stored["refresh_token"].toString(), "refresh-2");
    // The answer's expires_in of 3600 s less the 100 s margin gives the same 3500000 ms as the
    // fixed lifetime, so this value does not show which of the two was used.
    EXPECT_EQ ((juce::int64)stored["token_expiry"], clockMs.load() + 3500000);

    const auto requests = peer.received (tokenPath);
    // Asserted, not just expected, because the lines below index the first request.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].request.header ("Content-Type"), "application/x-www-form-urlencoded");
    auto form = decodeForm (requests[0].request.body);
    EXPECT_EQ (form["client_id"], "client-1");
    EXPECT_EQ (form["scope"], "files.ReadWrite offline_access");
    EXPECT_EQ (form["refresh_token"], "refresh-1");
    EXPECT_EQ (form["grant_type"], "refresh_token");
    // Counting the key tells an absent field from an empty one, which reading its value would not.
    EXPECT_EQ (form.count ("client_secret"), 0u);
}

// Three kinds of bad answer must end alike: an error status, a 200 without an access token, and a
// body that is not JSON. Each message carries the status and the raw body, so the expected texts
// are written out in full.
TEST_F (OneDriveTest, FailedRefreshesReportTheServiceAnswerAndSignOut)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        juce::String expected;
    };
    const std::string rejected = R"({"error":"invalid_grant","error_description":"AADSTS70000: expired"})";
    const std::vector<Case> cases = {
        {"rejected", 400, rejected,
         "Refresh token failed. Status: 400, Response: " + juce::String (rejected)},
        {"no access token", 200, R"({"token_type":"Bearer"})",
         R"(Refresh token failed. Status: 200, Response: {"token_type":"Bearer"})"},
        {"not json", 502, "<html>gateway</html>",
         "Refresh token failed. Status: 502, Response: <html>gateway</html>"},
    };

    auto p = makeProvider();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A failed refresh signs the provider out, so each case needs its own tokens to start
        // from.
        signInExpired();
        peer.script ("POST", tokenPath, {json (c.status, c.body)});
        Result r;
        p->authenticate (recorder (r));
        ASSERT_TRUE (zeltest::runUntil ([&] { return r.calls == 1; }));
        EXPECT_FALSE (r.success);
        EXPECT_EQ (r.message, c.expected);
        EXPECT_EQ (p->getAuthStatus(), 0);
    }

    // No connection at all.
    p.reset();
    releaseAndDrain();
    // Only the login base points at the closed port. The new provider has loaded no tokens, so it
    // is signed in again before the refresh is tried.
    p = makeProvider (closedPortBase());
    signInExpired();
    Result offline;
    p->authenticate (recorder (offline));
    ASSERT_TRUE (zeltest::runUntil ([&] { return offline.calls == 1; }));
    EXPECT_EQ (offline.message, "Network error: Stream creation failed.");
    EXPECT_EQ (p->getAuthStatus(), 0);
}

TEST_F (OneDriveTest, ARefreshAnswerWithoutARefreshTokenKeepsTheOldOne)
{
    auto p = makeProvider();
    signInExpired ("refresh-keep");
    peer.script ("POST", tokenPath, {json (200, R"({"access_token":"access-9"})")});
    Result r;
    // Called directly, a successful refresh reports an empty message; the text "Refreshed token
    // successfully" appears only when authenticate starts it.
    p->refreshAccessToken (recorder (r));
    ASSERT_TRUE (zeltest::runUntil ([&] { return r.calls == 1; }));
    EXPECT_TRUE (r.success);
    EXPECT_EQ (r.message, "");
    EXPECT_EQ (storedTokens()["access_token"].toString(), "access-9");
    EXPECT_EQ (storedTokens()["refresh_token"].toString(), "refresh-keep");
}

TEST_F (OneDriveTest, ASignOutDuringARefreshIsNotUndoneByItsAnswer)
{
    auto p = makeProvider();
    signInExpired();
    peer.script ("POST", tokenPath, {json (200, refreshed, 300)});
    Result r;
    p->authenticate (recorder (r));
    // Waiting until the peer has the request puts the sign-out between request and answer. An
    // earlier sign-out would not test the late answer at all.
    ASSERT_TRUE (zeltest::runUntil ([&] { return peer.count (tokenPath) == 1; }));
    p->signOut();
    ASSERT_TRUE (zeltest::runUntil ([&] { return r.calls == 1; }));
    EXPECT_FALSE (r.success);
    EXPECT_FALSE (p->isTokenValid());
    EXPECT_EQ (p->getAuthStatus(), 0);
    // The late answer carries usable tokens, so a file here would mean they had been stored after
    // the sign-out deleted it.
    EXPECT_FALSE (p->getTokenFile().exists());
}

TEST_F (OneDriveTest, AuthorisedRequestsReportStatusAndParsedBody)
{
    struct Case
    {
        const char* name;
        std::string verb;
        zeltest::HttpResponse reply;
        bool success;
        int status;
        juce::var json;
    };
    // The var takes shared ownership of the object, so nothing deletes it by hand, and the three
    // rows that use seven refer to the same instance.
    auto* object = new juce::DynamicObject();
    object->setProperty ("value", 7);
    const juce::var seven (object);
    // Success follows the status, while the body is parsed either way: the 404 and 401 rows still
    // deliver their JSON. An empty or HTML body gives a void var.
    const std::vector<Case> cases = {
        {"ok", "GET", json (200, R"({"value":7})"), true, 200, seven},
        {"no content", "DELETE", zeltest::httpStatus (204, "No Content", "", "text/plain"), true, 204, {}},
        {"not found", "GET", json (404, R"({"value":7})"), false, 404, seven},
        {"service says 401", "GET", json (401, R"({"value":7})"), false, 401, seven},
        {"error page", "PUT", zeltest::httpStatus (500, "Error", "<html>", "text/html"), false, 500, {}},
    };

    auto p = makeProvider();
    signIn ("token-1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The peer keeps the requests of earlier rows, so one new request shows as before + 1 and
        // is the last in the list.
        const auto before = peer.count ("/echo");
        peer.script (c.verb, "/echo", {c.reply});
        juce::StringPairArray headers;
        headers.set ("X-Test", "yes");
        // The lower-case name checks that the caller's header is replaced whatever its case,
        // rather than sent beside the provider's own.
        headers.set ("authorization", "Bearer caller");
        Response r;
        p->runAuthenticated (peer.base() + "/echo", c.verb, headers, bytesOf ("body"), responder (r));
        ASSERT_TRUE (zeltest::runUntil ([&] { return r.calls == 1; }));
        EXPECT_EQ (r.success, c.success);
        EXPECT_EQ (r.status, c.status);
        // Compared as text, because two vars holding objects are equal only when they share the
        // same instance.
        EXPECT_EQ (juce::JSON::toString (r.json), juce::JSON::toString (c.json));

        // One request (a 401 from the service is not repeated), with our token in place of the caller's.
        const auto seen = peer.received ("/echo");
        ASSERT_EQ (seen.size(), before + 1);
        const auto& request = seen.back().request;
        EXPECT_EQ (request.method, c.verb);
        EXPECT_EQ (request.header ("Authorization"), "Bearer token-1");
        EXPECT_EQ (request.header ("X-Test"), "yes");
        // A body is passed for every verb, but the GET and DELETE rows must arrive without one.
        EXPECT_EQ (request.body, c.verb == "PUT" ? "body" : "");
    }
}

TEST_F (OneDriveTest, RequestsRefreshAnExpiredTokenOnceOrReportWhyTheyCannot)
{
    // Expired with a working refresh: one refresh, then the request with the new token.
    auto p = makeProvider();
    signInExpired();
    peer.script ("POST", tokenPath, {json (200, refreshed)});
    peer.script ("GET", "/echo", {json (200, "{}")});
    Response r;
    p->runAuthenticated (peer.base() + "/echo", "GET", {}, {}, responder (r));
    ASSERT_TRUE (zeltest::runUntil ([&] { return r.calls == 1; }));
    EXPECT_TRUE (r.success);
    EXPECT_EQ (peer.count (tokenPath), 1u);
    ASSERT_EQ (peer.count ("/echo"), 1u);
    EXPECT_EQ (peer.received ("/echo")[0].request.header ("Authorization"), "Bearer access-2");

    // Expired with no refresh token: 401 and the reason, no traffic.
    p->signOut();
    p->setTokens ("short-lived", {});
    clockMs += NxOneDriveProvider::tokenLifetimeMs;
    Response noRefresh;
    p->runAuthenticated (peer.base() + "/echo", "GET", {}, {}, responder (noRefresh));
    ASSERT_TRUE (zeltest::runUntil ([&] { return noRefresh.calls == 1; }));
    EXPECT_FALSE (noRefresh.success);
    EXPECT_EQ (noRefresh.status, 401);
    EXPECT_EQ (noRefresh.json.toString(), "No refresh token available.");
    // The count is still 1 from the first request, so the refused one never reached the peer.
    EXPECT_EQ (peer.count ("/echo"), 1u);

    // No connection: status 0 and the network message.
    signIn();
    Response offline;
    p->runAuthenticated (closedPortBase() + "/echo", "GET", {}, {}, responder (offline));
    ASSERT_TRUE (zeltest::runUntil ([&] { return offline.calls == 1; }));
    EXPECT_FALSE (offline.success);
    EXPECT_EQ (offline.status, 0);
    EXPECT_EQ (offline.json.toString(), "Network error: Stream creation failed.");
}

TEST_F (OneDriveTest, TheProviderLivesThroughARunningRequestButItsAnswerIsDropped)
{
    auto p = makeProvider();
    signIn();
    peer.script ("GET", "/echo", {json (200, "{}", 300)});
    Response r;
    p->runAuthenticated (peer.base() + "/echo", "GET", {}, {}, responder (r));
    // The request must be under way before the owners let go; otherwise the check that the
    // provider is still alive would prove nothing.
    ASSERT_TRUE (zeltest::runUntil ([&] { return peer.count ("/echo") == 1; }));
    // Both strong references have to go, the local one and the fixture's, so that only the running
    // request can keep the provider alive.
    p.reset();
    provider.reset();
    EXPECT_FALSE (watched.expired()); // the request thread holds it during the exchange
    ASSERT_TRUE (zeltest::runUntil ([&] { return watched.expired(); }, 5000));
    // Work posted before the provider's end may still be queued. Letting it run first means a
    // stray callback would show up in calls.
    ASSERT_TRUE (settle());
    EXPECT_EQ (r.calls, 0);
}

TEST_F (OneDriveTest, UnsupportedOperationsAnswerNotImplementedAfterReturning)
{
    auto p = makeProvider();
    signIn();
    int answers = 0;
    bool answeredInside = false;
    // True while the operations are being called. A callback run from within one of them sees it
    // set and marks answeredInside, which then stays true.
    bool inside = true;
    const auto check = [&] (bool ok, const juce::String& message, bool emptyPayload)
    {
        ++answers;
        answeredInside = answeredInside || inside;
        EXPECT_FALSE (ok);
        EXPECT_EQ (message, "Not implemented");
        EXPECT_TRUE (emptyPayload);
    };

    p->listFiles ({}, [&] (bool ok, juce::Array<NxCloudStorageProvider::FileInfo> files, juce::String m)
                  { check (ok, m, files.isEmpty()); });
    // Operations that return no data have no payload to inspect, so they pass true for that check.
    p->uploadFile ("a", bytesOf ("x"), {}, [&] (bool ok, juce::String m) { check (ok, m, true); });
    p->downloadFile ("id", [&] (bool ok, juce::MemoryBlock data, juce::String m)
                     { check (ok, m, data.isEmpty()); });
    p->deleteFile ("id", [&] (bool ok, juce::String m) { check (ok, m, true); });
    p->createFolderPath ("f", {}, [&] (bool ok, juce::String m) { check (ok, m, true); });
    inside = false;
    ASSERT_TRUE (zeltest::runUntil ([&] { return answers == 5; }));
    EXPECT_FALSE (answeredInside);

    // Empty callbacks: nothing happens, nothing is sent.
    p->listFiles ({}, {});
    p->uploadFile ("a", {}, {}, {});
    p->downloadFile ("id", {});
    p->deleteFile ("id", {});
    p->createFolderPath ("f", {}, {});
    // Gives a wrongly posted answer time to arrive before the counts are compared; answers must
    // stay at the 5 from above.
    ASSERT_TRUE (settle());
    EXPECT_EQ (answers, 5);
    EXPECT_EQ (peer.received().size(), 0u);
}
} // namespace cloudtest
