// The Google Drive provider's tokens: token responses, the protected token file, the sign-in
// ladder, the refresh grant, sign-out, and the authorised requests.
#include "GoogleFixture.h"

#include "platform/DataProtection.h"

#include <sys/stat.h>

using namespace cloudtest;
using nxjuce::NxGoogleDriveProvider;

namespace
{
// "/echo[/<status>]" answers with what it received.
std::optional<zeltest::HttpResponse> echo (const ParsedRequest& p)
{
    // Paths that do not begin with "echo" are left to the fake's own store, so /token and the
    // Drive paths keep working while this intercept is installed.
    if (p.segments.empty() || p.segments[0] != "echo")
        return std::nullopt;
    // The object is reference counted; the juce::var built from it in the return statement takes
    // it over, so nothing here deletes it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("method", juce::String (p.method));
    o->setProperty ("body", juce::String (p.raw->body));
    // Collects each Authorization header instead of looking one up, so a test can tell one header
    // from two. Header names are case-insensitive in HTTP, hence the comparison.
    juce::Array<juce::var> auth;
    for (const auto& [k, v] : p.raw->headers)
        if (juce::String (k).equalsIgnoreCase ("authorization"))
            auth.add (juce::String (v));
    o->setProperty ("authorization", auth);
    o->setProperty ("contentLength", juce::String (p.raw->header ("Content-Length")));
    // "/echo" has one segment and answers 200; "/echo/404" has two and answers 404. The second
    // segment must be a number, because std::stoi throws on other text.
    const int status = p.segments.size() > 1 ? std::stoi (p.segments[1]) : 200;
    return zeltest::httpStatus (status, "Echo", juce::JSON::toString (juce::var (o), true).toStdString(),
                                "application/json");
}

// The token file's decrypted text as it was written, using the default key. storedTokens() returns
// the parsed record instead, which would hide the order of the members and the line breaks.
juce::String unprotectedText (const juce::File& file)
{
    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    return juce::String (platform::DataProtection()
                             .unprotect (std::string_view ((const char*)raw.getData(), raw.getSize()))
                             .text);
}

// Adds the echo intercept to the Google fixture, so a test can see from an answer what the server
// received. Tests that need the store alone, or a different reply, set another intercept after
// SetUp.
struct GoogleAuthTest : GoogleFixture
{
    void SetUp() override { drive.setIntercept (echo); }

    // Sends one asynchronous request to path on the fake server and pumps the message loop until
    // its answer is in. On a timeout it returns a default Answer, whose success is false and whose
    // message is empty, because r[0] would throw on an empty recorder.
    Answer run (const juce::String& path, const juce::String& method, const juce::StringPairArray& headers,
                const std::string& body)
    {
        Recorder r;
        provider->runAuthenticated (juce::String (drive.baseUrl()) + path, method, headers, bytes (body),
                                    r.result());
        // This has to be checked before waitFor(): the answer is delivered through the message
        // loop, which does not run until then.
        EXPECT_EQ (r.size(), 0u) << "never answered inside the call";
        EXPECT_TRUE (r.waitFor());
        return r.size() ? r[0] : Answer{};
    }
};
} // namespace

TEST_F (GoogleAuthTest, TokenResponsesSetTokensStatusAndFile)
{
    signIn ("A", "R", 3600);
    const auto file = provider->getTokenFile();
    EXPECT_EQ (file, tokenFolder.getChildFile ("google_drive_tokens.json"));
    ASSERT_TRUE (file.existsAsFile());

    // A new access token without a refresh token keeps the old refresh token.
    Recorder r;
    // The two clock readings bracket the call, since the exact time used for the expiry is
    // unknown. A lifetime of 3600 s is stored less a margin of 100 s: 3600000 - 100000 = 3500000
    // ms after some moment between before and after.
    const auto before = juce::Time::currentTimeMillis();
    provider->handleTokenResponse (R"({"access_token":"A2","expires_in":3600})", r.result());
    const auto after = juce::Time::currentTimeMillis();
    // handleTokenResponse answers inside the call, unlike authenticate(), so there is no waiting
    // here.
    ASSERT_EQ (r.size(), 1u) << "called synchronously";
    EXPECT_TRUE (r[0].success);
    EXPECT_EQ (r[0].message, "");
    EXPECT_EQ (provider->getAuthStatus(), Provider::authenticated);
    const auto stored = storedTokens (file);
    EXPECT_EQ (stored["access_token"].toString(), "A2");
    EXPECT_EQ (stored["refresh_token"].toString(), "R");
    const auto expiry = (juce::int64)stored["token_expiry"];
    EXPECT_GE (expiry, before + 3500000);
    EXPECT_LE (expiry, after + 3500000);

    // Unreadable responses and errors other than invalid_grant leave tokens and file alone.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {{"{}", "Failed to parse token response."},
                 {"[]", "Failed to parse token response."},
                 {"not json", "Failed to parse token response."},
                 {R"({"error":"invalid_client","error_description":"The OAuth client was not found."})",
                  "invalid_client: The OAuth client was not found."}};
    // The cases run one after another on the same provider, which still holds "A2". The status
    // turns to authenticationError while isTokenValid() stays true: the status tells how the last
    // response went, the validity depends on the token held.
    for (const auto& c : cases)
    {
        Recorder e;
        provider->handleTokenResponse (c.text, e.result());
        ASSERT_EQ (e.size(), 1u);
        EXPECT_FALSE (e[0].success) << c.text;
        EXPECT_EQ (e[0].message, c.message);
        EXPECT_EQ (provider->getAuthStatus(), Provider::authenticationError) << c.text;
        EXPECT_TRUE (provider->isTokenValid()) << c.text;
        EXPECT_EQ (storedTokens (file)["access_token"].toString(), "A2");
    }

    // A number as the token is taken as its text.
    provider->handleTokenResponse (R"({"access_token":12345,"expires_in":3600})", {});
    EXPECT_EQ (storedTokens (file)["access_token"].toString(), "12345");

    // invalid_grant signs out: tokens, expiry and the file go.
    Recorder g;
    provider->handleTokenResponse (R"({"error":"invalid_grant"})", g.result());
    ASSERT_EQ (g.size(), 1u);
    // The message is the error code, a colon and a space, then the description, which is empty
    // here.
    EXPECT_EQ (g[0].message, "invalid_grant: ");
    EXPECT_EQ (provider->getAuthStatus(), Provider::notAuthenticated);
    EXPECT_FALSE (provider->isTokenValid());
    EXPECT_FALSE (file.exists());
}

TEST_F (GoogleAuthTest, TokenFileIsProtectedAndReadBack)
{
    // Both tokens begin with "secret-", so the one search below covers them both.
    signIn ("secret-access-token", "secret-refresh-token", 3600);
    const auto file = provider->getTokenFile();
    juce::MemoryBlock raw;
    ASSERT_TRUE (file.loadFileAsData (raw));
    const auto rawText = str (raw);
    EXPECT_EQ (rawText.find ("secret-"), std::string::npos) << "no token in the clear";
    EXPECT_TRUE (platform::DataProtection::isProtectedForm (rawText));

    const auto text = unprotectedText (file);
    // The comparison stops where the expiry value begins, because that number depends on the time
    // of the run. The record has a fixed member order and stays on one line.
    EXPECT_TRUE (text.startsWith (
        R"({"access_token": "secret-access-token", "refresh_token": "secret-refresh-token", "token_expiry": )"))
        << text;
    EXPECT_FALSE (text.containsChar ('\n'));

    struct stat st
    {
    };
    // The mask 0777 drops the file type bits and keeps the permissions. Only the owner may read
    // and write the file (0600) and enter the folder (0700).
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0600u);
    ASSERT_EQ (::stat (tokenFolder.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0700u);

    // A new provider reads the tokens back and is signed in without a request.
    auto again = make ("client id", "client secret");
    // The file is read by this explicit call. authenticate() then finds a valid token in memory
    // and answers without going to the token endpoint, which the request count confirms.
    EXPECT_TRUE (again->loadTokens());
    Recorder r;
    again->authenticate (r.result());
    ASSERT_TRUE (r.waitFor());
    EXPECT_EQ (r[0].message, "Already authenticated.");
    EXPECT_EQ (drive.count ("POST", "/token"), 0);

    // A file stored in the clear is not accepted.
    file.replaceWithText (R"({"access_token":"x","refresh_token":"y","token_expiry":99999999999999})");
    // The expiry in the plain text lies far in the future, so the refusal comes from the missing
    // protection and not from an expired token.
    EXPECT_FALSE (make ("client id", "client secret")->loadTokens());
    // The weak pointer lets drain() see when the last owner, possibly a worker thread, has let go.
    // Waiting for that keeps provider work from running on into the teardown of the test.
    std::weak_ptr<Provider> w = again;
    again.reset();
    EXPECT_TRUE (drain (w));
}

TEST_F (GoogleAuthTest, AuthenticateLadder)
{
    // One row for each way through authenticate(). The statuses are Provider's values as integers:
    // 2 is what an accepted token leaves, 1 shows while a refresh is under way, 0 means signed
    // out. A lifetime of 100 s less the 100 s margin leaves nothing, so such a token is expired at
    // once. The first row keeps status 2 because its token was taken before the absent secret made
    // authenticate() fail.
    struct Case
    {
        const char* name;
        const char* secret;
        int expiresIn;        // of the preset token; 0: no token at all
        bool refreshAccepted; // the fake accepts the refresh token
        bool success;
        const char* message;
        int statusOnReturn;
        int statusAfter;
        int refreshes;
    } cases[] = {
        {"no secret", "", 3600, true, false, "Client credentials not set.", 2, 2, 0},
        {"valid token", "s", 3600, true, true, "Already authenticated.", 2, 2, 0},
        {"expired, refresh works", "s", 100, true, true, "Authentication refreshed successfully.", 1, 2, 1},
        {"expired, refresh refused", "s", 100, false, false, "device flow authentication required", 1, 0, 1},
        {"no tokens", "s", 0, false, false, "device flow authentication required", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new fake for each row starts the count of token requests at zero. It is declared
        // before the provider and the recorders, so it outlives both within the row.
        FakeGoogleDrive fake;
        nxjuce::NxGoogleDriveProvider::Options options;
        options.endpoints.googleOAuthBase = fake.baseUrl();
        options.tokenFolder = tokenFolder;
        auto p = std::make_shared<NxGoogleDriveProvider> ("id", c.secret, options);
        if (c.expiresIn > 0)
            p->handleTokenResponse ("{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":" +
                                        juce::String (c.expiresIn) + "}",
                                    {});
        if (c.refreshAccepted)
            fake.acceptRefreshToken ("R");

        Recorder r;
        p->authenticate (r.result());
        EXPECT_EQ (r.size(), 0u) << "the answer is posted";
        // Read before the message loop is pumped, so it shows the state in which authenticate()
        // left the provider, not the outcome of the refresh.
        EXPECT_EQ (p->getAuthStatus(), c.statusOnReturn);
        ASSERT_TRUE (r.waitFor());
        EXPECT_EQ (r[0].success, c.success);
        EXPECT_EQ (r[0].message, c.message);
        EXPECT_TRUE (r[0].onMessageThread);
        EXPECT_EQ (p->getAuthStatus(), c.statusAfter);
        EXPECT_EQ (fake.count ("POST", "/token"), c.refreshes);

        // Released right after the call: the answer still arrives, nothing touches a freed provider.
        Recorder late;
        // The callback owns a share of the recorder's answers and knows nothing of the provider,
        // so it can still be called after p is released. drain() then has to finish before the
        // row's fake server goes.
        p->authenticate (late.result());
        std::weak_ptr<Provider> w = p;
        p.reset();
        EXPECT_TRUE (late.waitFor());
        EXPECT_TRUE (drain (w));
    }
}

TEST_F (GoogleAuthTest, RefreshSendsEscapedFormAndSkipsWithoutRefreshToken)
{
    // result starts as true so that the later check for false proves the callback wrote it. The
    // lambda refers to these locals, so the test waits for the answer before going on.
    bool answered = false, result = true;
    provider->refreshAccessToken ([&] (bool ok) { answered = true, result = ok; });
    EXPECT_FALSE (answered);
    EXPECT_TRUE (zeltest::runUntil ([&] { return answered; }));
    EXPECT_FALSE (result);
    EXPECT_EQ (drive.requests().size(), 0u) << "no refresh token: no request";

    // The id and the secret contain characters with a meaning in a form body, and a two-byte UTF-8
    // letter. CharPointer_UTF8 is needed because a juce::String made from a plain char pointer
    // expects ASCII.
    auto p = make (juce::String (juce::CharPointer_UTF8 ("id &=+\xc3\xbc")), "sec ret/?");
    p->handleTokenResponse (
        juce::String (juce::CharPointer_UTF8 (
            "{\"access_token\":\"A\",\"refresh_token\":\"r&t=1 \xc3\xbc\",\"expires_in\":100}")),
        {});
    drive.acceptRefreshToken ("r&t=1 \xc3\xbc");
    answered = false;
    p->refreshAccessToken ([&] (bool ok) { answered = true, result = ok; });
    ASSERT_TRUE (zeltest::runUntil ([&] { return answered; }));
    EXPECT_TRUE (result);
    // The token set above was expired from the start (100 s less the margin), so a valid one now
    // can only come from the refresh.
    EXPECT_TRUE (p->isTokenValid());

    const auto requests = drive.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].header ("Content-Type"), "application/x-www-form-urlencoded");
    // rfind with position 0 is a test for the beginning of the string. It pins the escaped form,
    // with a space as %20 and not as a plus sign; the decoded fields below check the values.
    EXPECT_EQ (requests[0].body.rfind ("client_id=id%20%26%3D%2B%C3%BC&client_secret=sec%20ret%2F%3F&", 0),
               0u)
        << requests[0].body;
    const auto form = decodeForm (requests[0].body);
    EXPECT_EQ (form.at ("client_id"), "id &=+\xc3\xbc");
    EXPECT_EQ (form.at ("client_secret"), "sec ret/?");
    EXPECT_EQ (form.at ("refresh_token"), "r&t=1 \xc3\xbc");
    EXPECT_EQ (form.at ("grant_type"), "refresh_token");
    std::weak_ptr<Provider> w = p;
    p.reset();
    EXPECT_TRUE (drain (w));
}

TEST_F (GoogleAuthTest, SignOutForgetsTokensEvenWithARefreshOnItsWay)
{
    signIn ("A", "R", 100); // already expired
    drive.acceptRefreshToken ("R");
    Gate gate;
    drive.setIntercept (
        [&] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // Holds the token request on the server thread. Once the gate opens, the fake answers
            // with a successful refresh, so the failure seen below comes from the sign-out and not
            // from the server.
            if (p.segments == std::vector<std::string>{"token"})
                gate.wait();
            return std::nullopt;
        });

    Recorder r;
    provider->authenticate (r.result());
    // The sign-out must come while the refresh is in flight; without this wait it could run before
    // the request had reached the server.
    ASSERT_TRUE (zeltest::runUntil ([&] { return gate.hasWaiter(); }));
    provider->signOut();
    EXPECT_FALSE (provider->getTokenFile().exists());
    gate.open();
    ASSERT_TRUE (r.waitFor());
    EXPECT_FALSE (r[0].success);
    EXPECT_EQ (provider->getAuthStatus(), Provider::notAuthenticated);
    EXPECT_FALSE (provider->isTokenValid());
    EXPECT_FALSE (provider->getTokenFile().exists()) << "the late answer does not sign in again";

    // Credentials stay; the next sign-in asks for the device flow.
    Recorder again;
    provider->authenticate (again.result());
    ASSERT_TRUE (again.waitFor());
    // The fake would still accept "R", so this message also shows that the refresh token itself
    // was forgotten: had it been kept, the sign-in would have succeeded.
    EXPECT_EQ (again[0].message, "device flow authentication required");
}

TEST_F (GoogleAuthTest, AuthorisedRequestsSendOneBearerAndBodiesOnlyWhereTheyBelong)
{
    signIn ("tok", "R", 3600);
    juce::StringPairArray headers;
    // The caller's own authorization header, in lower case, must give way to the bearer token: the
    // loop below expects exactly one such header at the server.
    headers.set ("authorization", "Basic abc");
    headers.set ("X-Extra", "1");

    // body is what the caller passes and bodySeen what the server receives: GET and DELETE drop
    // the body, POST and PATCH send it.
    struct Case
    {
        const char* method;
        const char* body;
        const char* bodySeen;
    } cases[] = {{"GET", "ignored", ""},
                 {"DELETE", "ignored", ""},
                 {"POST", "", ""},
                 {"POST", "data", "data"},
                 {"PATCH", "patch", "patch"}};
    for (const auto& c : cases)
    {
        const auto a = run ("/echo", c.method, headers, c.body);
        EXPECT_TRUE (a.success) << c.method;
        EXPECT_TRUE (a.onMessageThread);
        const auto seen = juce::JSON::parse (a.message);
        EXPECT_EQ (seen["method"].toString(), c.method);
        EXPECT_EQ (seen["body"].toString(), c.bodySeen) << c.method;
        ASSERT_EQ (seen["authorization"].size(), 1) << c.method;
        EXPECT_EQ (seen["authorization"][0].toString(), "Bearer tok");
        if (juce::String (c.bodySeen).isEmpty())
        {
            // Without a body, both leaving out Content-Length and sending 0 are correct.
            EXPECT_TRUE (seen["contentLength"].toString().isEmpty() ||
                         seen["contentLength"].toString() == "0");
        }
    }

    // An error status with a body is an answer; the caller reads the text.
    const auto notFound = run ("/echo/404", "GET", {}, "");
    EXPECT_TRUE (notFound.success);
    EXPECT_EQ (juce::JSON::parse (notFound.message)["method"].toString(), "GET");

    // An empty callback: the request is still made.
    const auto before = drive.requests().size();
    provider->runAuthenticated (juce::String (drive.baseUrl()) + "/echo", "GET", {}, juce::MemoryBlock(), {});
    // With no callback there is no answer to wait for, so the server's list of requests shows that
    // the call went out.
    EXPECT_TRUE (zeltest::runUntil ([&] { return drive.requests().size() > before; }));

    // A redirect is not followed with the token.
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            if (!p.segments.empty() && p.segments[0] == "moved")
                return zeltest::httpRedirect ("/echo");
            return echo (p);
        });
    const auto count = drive.requests().size();
    const auto moved = run ("/moved", "GET", {}, "");
    EXPECT_TRUE (moved.success);
    // Following the redirect would have added a second request, to /echo. The redirect reply
    // itself counts as the answer, hence the success above.
    EXPECT_EQ (drive.requests().size(), count + 1);
}

TEST_F (GoogleAuthTest, FailuresWithoutAConnectionOrAValidToken)
{
    // Nothing listens on the port of a stopped server.
    signIn ("A", "R", 3600);
    // Two ways to get no connection: a port that refuses it, and a host name under .invalid, a
    // domain reserved so that it never resolves. Both give the same message through the
    // asynchronous and the synchronous call.
    for (const juce::String& url : {juce::String (zeltest::closedPortBaseUrl()) + "/echo",
                                    juce::String ("http://example.invalid/echo")})
    {
        Recorder r;
        provider->runAuthenticated (url, "GET", {}, juce::MemoryBlock(), r.result());
        ASSERT_TRUE (r.waitFor());
        EXPECT_FALSE (r[0].success);
        EXPECT_EQ (r[0].message, "Failed to connect to server.");

        // Starts at -1 so that the 0 below is known to have been written by sendRequest. Without a
        // connection the returned value is the error text; with a JSON reply, as further down, it
        // is the parsed object.
        int status = -1;
        const auto answer = provider->sendRequest (url, "GET", {}, {}, status);
        EXPECT_EQ (status, 0);
        EXPECT_EQ (answer.toString(), "Failed to connect to server.");
    }

    int status = 0;
    const auto ok =
        provider->sendRequest (juce::String (drive.baseUrl()) + "/echo/201", "POST", {}, bytes ("b"), status);
    EXPECT_EQ (status, 201);
    EXPECT_EQ (ok["body"].toString(), "b");

    // A token response that is already expired: one refresh, still expired, no request.
    drive.acceptRefreshToken ("R", 100);
    provider->handleTokenResponse (R"({"access_token":"A","expires_in":100})", {});
    const auto before = drive.requests().size();
    const auto expired = run ("/echo", "GET", {}, "");
    EXPECT_FALSE (expired.success);
    EXPECT_EQ (expired.message, "Authentication required.");
    EXPECT_EQ (drive.count ("POST", "/token"), 1);
    EXPECT_EQ (drive.count ("GET", "/echo"), 0);

    status = 0;
    const auto sync = provider->sendRequest (juce::String (drive.baseUrl()) + "/echo", "GET", {}, {}, status);
    // This 401 is set by the provider itself; no request was sent. before was taken ahead of both
    // calls, so the single added request is the refresh made by run(), and sendRequest did not
    // start one.
    EXPECT_EQ (status, 401);
    EXPECT_EQ (sync.toString(), "Authentication required.");
    EXPECT_EQ (drive.requests().size(), before + 1) << "only the refresh reached the server";
}

TEST_F (GoogleAuthTest, ResultArrivesAfterTheOwnerLetGo)
{
    signIn ("A", "R", 3600);
    Gate gate;
    drive.setIntercept (
        [&] (const ParsedRequest& p)
        {
            gate.wait();
            return echo (p);
        });
    Recorder r;
    provider->runAuthenticated (juce::String (drive.baseUrl()) + "/echo", "GET", {}, juce::MemoryBlock(),
                                r.result());
    std::weak_ptr<Provider> weak = provider;
    provider.reset();
    // The closed gate keeps the request from finishing, so the provider cannot be gone yet, and
    // the fixture's own pointer was just released: the remaining owner is the request.
    EXPECT_FALSE (weak.expired()) << "the request holds the provider";
    ASSERT_TRUE (zeltest::runUntil ([&] { return gate.hasWaiter(); }));
    gate.open();
    ASSERT_TRUE (r.waitFor());
    EXPECT_TRUE (r[0].success);
    EXPECT_TRUE (drain (weak));
}

TEST_F (GoogleAuthTest, DeviceFlowTokensAreTakenWithTheirLifetime)
{
    // Removes the echo so that the fake's store answers listFiles() below. The store checks bearer
    // tokens, so "DA" has to be registered with it first.
    drive.setIntercept ({});
    drive.acceptToken ("DA");
    drive.acceptRefreshToken ("DR");
    // The expected lifetime is the given one less 100 s: 3599 s gives 3499000 ms; 0 counts as 3600
    // s and gives 3500000 ms; 60 s gives 60000 - 100000 = -40000 ms, an expiry already in the
    // past.
    struct Case
    {
        const char* name;
        juce::int64 expiresIn;
        juce::int64 expectedLifetimeMs; // expiry - now
        bool valid;
    } cases[] = {
        {"the service's lifetime less the margin", 3599, 3499000, true},
        {"no lifetime given: an hour", 0, 3500000, true},
        {"shorter than the margin: refreshed on first use", 60, -40000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = juce::Time::currentTimeMillis();
        provider->setTokens ({"DA", "DR", c.expiresIn});
        const auto after = juce::Time::currentTimeMillis();
        EXPECT_EQ (provider->getAuthStatus(), Provider::authenticated);
        EXPECT_EQ (provider->isTokenValid(), c.valid);
        const auto stored = storedTokens (provider->getTokenFile());
        EXPECT_EQ (stored["access_token"].toString(), "DA");
        EXPECT_EQ (stored["refresh_token"].toString(), "DR");
        const auto expiry = (juce::int64)stored["token_expiry"];
        EXPECT_GE (expiry, before + c.expectedLifetimeMs);
        EXPECT_LE (expiry, after + c.expectedLifetimeMs);

        // The first request goes out at once when the token is valid, after one refresh otherwise.
        const auto refreshes = drive.count ("POST", "/token");
        Recorder r;
        provider->listFiles ("", r.list());
        ASSERT_TRUE (r.waitFor());
        EXPECT_TRUE (r[0].success) << r[0].message;
        EXPECT_EQ (drive.count ("POST", "/token"), refreshes + (c.valid ? 0 : 1));
    }

    // An empty refresh token keeps the one held.
    provider->setTokens ({"DA", {}, 3599});
    EXPECT_EQ (storedTokens (provider->getTokenFile())["refresh_token"].toString(), "DR");
}

TEST_F (GoogleAuthTest, ASignOutWhileARefreshWritesTheTokenFileWins)
{
    // The sign-out lands between the refresh's new tokens and its write of the token file.
    std::atomic<bool> armed{false};
    // The hook needs the provider that is built with it, so it captures this variable by reference
    // and the pointer is filled in after remake(). A plain pointer also keeps the provider's
    // options from owning the provider.
    nxjuce::NxGoogleDriveProvider* raw = nullptr;
    remake (
        [&] (Options& o)
        {
            o.beforeTokenFileWrite = [&]
            {
                // exchange() lets the sign-out run once only. The flag is atomic because the
                // refresh may call the hook from a thread other than the one that sets and reads
                // it here.
                if (armed.exchange (false))
                    raw->signOut();
            };
        });
    raw = provider.get();
    drive.setIntercept ({});
    signIn ("A", "R", 100); // expired
    drive.acceptRefreshToken ("R");
    ASSERT_TRUE (provider->getTokenFile().existsAsFile());

    // Set only after signIn(), which writes the token file too and would otherwise trigger the
    // sign-out during the preparation.
    armed = true;
    Recorder r;
    provider->authenticate (r.result());
    ASSERT_TRUE (r.waitFor());
    EXPECT_FALSE (armed.load()) << "the sign-out ran during the refresh";
    EXPECT_EQ (drive.count ("POST", "/token"), 1);
    // The server granted the refresh, yet the sign-in reports failure because the sign-out came in
    // between.
    EXPECT_FALSE (r[0].success);
    EXPECT_FALSE (provider->getTokenFile().exists()) << "the refresh did not write the tokens back";
    EXPECT_FALSE (provider->isTokenValid());
    EXPECT_EQ (provider->getAuthStatus(), Provider::notAuthenticated);
}

TEST_F (GoogleAuthTest, OverlongRepliesAndThreadsThatCannotStartAreFailures)
{
    signIn ("A", "R", 100); // expired: the next request refreshes first
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // The reply is well-formed JSON with a usable token; the padding alone takes it over
            // the limit, so its size is the only reason to refuse it.
            if (p.segments == std::vector<std::string>{"token"})
                return zeltest::httpOk ("{\"access_token\":\"B\",\"expires_in\":3600,\"pad\":\"" +
                                        std::string ((size_t)nxjuce::cloudhttp::maxJsonReplyBytes, 'x') +
                                        "\"}");
            return echo (p);
        });
    const auto refused = run ("/echo", "GET", {}, "");
    EXPECT_FALSE (refused.success);
    EXPECT_EQ (refused.message, "Authentication required.");
    EXPECT_FALSE (provider->isTokenValid()) << "nothing of the overlong token reply was taken";

    // A valid token again, so that the next request goes straight to its URL and the size limit is
    // tested on its own reply and not on a refresh.
    signIn ("A", "R", 3600);
    // One byte over the limit, the shortest reply that has to be refused.
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        { return zeltest::httpOk (std::string ((size_t)nxjuce::cloudhttp::maxJsonReplyBytes + 1, ' ')); });
    const auto large = run ("/any", "GET", {}, "");
    EXPECT_FALSE (large.success);
    EXPECT_EQ (large.message, "The server's reply is too large.");

    drive.setIntercept (echo);
    // Makes just the next thread start fail. The failure still reaches the callback after the call
    // has returned, as run() checks, and the request after it starts normally.
    nxjuce::cloudhttp::failThreadStartsForTesting (1);
    const auto noThread = run ("/echo", "GET", {}, "");
    EXPECT_FALSE (noThread.success);
    EXPECT_EQ (noThread.message, "Could not start a worker thread.");
    EXPECT_TRUE (run ("/echo", "GET", {}, "").success) << "the next request starts again";
}
