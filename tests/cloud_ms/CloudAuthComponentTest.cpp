// The device-flow sign-in component against a local peer that plays the device code and token
// endpoints of both services.
#include "CloudTestPeer.h"
#include "GuiTestSupport.h"

#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/gui/NxCloudAuthComponent.h"
#include "platform/LinkLauncher.h"

#include <gtest/gtest.h>

using nxjuce::NxCloudAuthComponent;

namespace
{
// Google's answer spells the address "verification_url" and Microsoft's "verification_uri". The
// spelling matters: a Google answer with "verification_uri" is expected to fail as incomplete.
const std::string googleDevice =
    R"({"device_code":"dev-g","user_code":"GOOG-CODE",)"
    R"("verification_url":"https://device.example.test/g","expires_in":1800,"interval":1})";
const std::string microsoftDevice = R"({"device_code":"dev-m","user_code":"MS-CODE",)"
                                    R"("verification_uri":"https://device.example.test/m","interval":1})";
// Served with status 428 on the Google path and 400 on the Microsoft path; in both cases the
// sign-in has to go on polling.
const std::string pending = R"({"error":"authorization_pending"})";
const std::string msDevicePath = "/consumers/oauth2/v2.0/devicecode";
const std::string msTokenPath = "/consumers/oauth2/v2.0/token";

// What the completion callback reported last, and how often it ran. Tests that start another
// sign-in reset it with done = {}, because waitForCompletion looks at nothing but calls.
struct Completion
{
    int calls = 0;
    bool success = false;
    juce::String message, accessToken, refreshToken;
    // Starts at -1 so that a reported lifetime of 0 can be told from a callback that never ran.
    juce::int64 expiresIn = -1;
};

// Gives each test a new component that talks to a peer of its own. The component's callbacks
// capture the fixture and write into done, cancels and clipboard, so the component has to be gone
// before those members are.
class CloudAuthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auth = std::make_unique<NxCloudAuthComponent>();
        nxjuce::NxCloudEndpoints endpoints;
        // This base ends in a slash and the Microsoft one doesn't; the scripted paths have a
        // single slash after the host in both cases, so the component must join either form
        // correctly.
        endpoints.googleOAuthBase = peer.base() + "/";
        endpoints.microsoftLoginBase = peer.base();
        // These pages differ from the addresses in the device answers, so a test can tell whether
        // a text came from the settings or from the service.
        endpoints.googleDevicePage = "https://google.example.test/device";
        endpoints.microsoftDevicePage = "https://microsoft.example.test/devicelogin";
        auth->setEndpoints (endpoints);
        // The space in the secret must be encoded in the form body; the poll check decodes it and
        // expects the same text back.
        auth->setGoogleCredentials ("google-id", "google secret");
        auth->setOneDriveCredentials ("ms-id", {});
        // One interval unit lasts 10 ms here, so "interval":1 means a poll about every 10 ms and a
        // whole sign-in takes a fraction of a second.
        auth->setIntervalUnitMs (10);
        // Copied text lands in a list, which lets a test compare the copies and their order.
        auth->setClipboardWriter ([this] (const juce::String& text) { clipboard.add (text); });
        auth->setSize (600, 320);
        auth->onAuthenticationComplete =
            [this] (bool ok, juce::String message, const nxjuce::NxSignInTokens& tokens)
        {
            ++done.calls;
            done.success = ok;
            done.message = message;
            done.accessToken = tokens.accessToken;
            done.refreshToken = tokens.refreshToken;
            done.expiresIn = tokens.expiresInSeconds;
        };
        auth->onCancel = [this] { ++cancels; };
    }

    void TearDown() override
    {
        // The component is destroyed first and the requests still under way are waited for
        // afterwards, while the peer and the recorded results still exist. The count of running
        // requests is static, so it can be read without a component.
        auth.reset();
        drain();
    }

    /** Waits until no form POST runs and their posted answers are handled. */
    static void drain()
    {
        // Gives up after 15 s without failing the test, as the result isn't looked at.
        zeltest::runUntil ([] { return NxCloudAuthComponent::requestsInFlight() == 0; }, 15000);
        // A request that has ended may have left its answer in the message queue; these 30 ms let
        // it be delivered before the caller checks that nothing happened.
        zeltest::pumpFor (30);
    }

    // Returns true as soon as the callback has run since done was last reset, and false on
    // timeout. Without a reset before a second sign-in it would return at once with the old
    // result.
    bool waitForCompletion (int timeoutMs = 5000)
    {
        return zeltest::runUntil ([this] { return done.calls > 0; }, timeoutMs);
    }

    // Gives the time between neighbouring arrivals, one entry fewer than there are requests:
    // arrivals at 0, 100 and 300 ms give 100 and 200. With no request or a single one the loop
    // doesn't run and the list is empty.
    static std::vector<double> gapsMs (const std::vector<cloudtest::Recorded>& requests)
    {
        std::vector<double> gaps;
        for (size_t i = 1; i < requests.size(); ++i)
            gaps.push_back (
                std::chrono::duration<double, std::milli> (requests[i].arrival - requests[i - 1].arrival)
                    .count());
        return gaps;
    }

    // Declared before auth and therefore destroyed after it. The members below auth go before it
    // would, which is why TearDown resets auth explicitly.
    cloudtest::ScriptedPeer peer;
    std::unique_ptr<NxCloudAuthComponent> auth;
    Completion done;
    int cancels = 0;
    juce::StringArray clipboard;
};

// The full Google path: two pending answers and then tokens make three polls. The first half
// checks what the user sees and the owner receives, the second half what went over the wire.
TEST_F (CloudAuthTest, GoogleSignInShowsTheCodePollsAndHandsOverTheTokens)
{
    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice)});
    peer.script (
        "POST", "/token",
        {cloudtest::json (428, pending), cloudtest::json (428, pending),
         cloudtest::json (200, R"({"access_token":"at-g","refresh_token":"rt-g","expires_in":3599})")});

    auth->startAuthentication (NxCloudAuthComponent::google);
    EXPECT_TRUE (auth->isVisible());
    ASSERT_TRUE (zeltest::runUntil ([this] { return auth->getUserCodeLabel().getText() == "GOOG-CODE"; }));
    // The link shows the address from the service's answer, whereas the instructions name the
    // device page from the endpoint settings.
    EXPECT_EQ (auth->getVerificationLink().getButtonText(), "https://device.example.test/g");
    EXPECT_TRUE (auth->getCopyCodeButton().isEnabled());
    EXPECT_TRUE (auth->getInstructionsLabel().getText().contains ("https://google.example.test/device"));

    ASSERT_TRUE (waitForCompletion());
    EXPECT_EQ (done.calls, 1);
    EXPECT_TRUE (done.success);
    EXPECT_EQ (done.message, "");
    EXPECT_EQ (done.accessToken, "at-g");
    EXPECT_EQ (done.refreshToken, "rt-g");
    EXPECT_EQ (done.expiresIn, 3599) << "the lifetime goes to the owner with the tokens";

    // What the service received: one device request and three polls, each a form POST.
    const auto device = peer.received ("/device/code");
    // ASSERT rather than EXPECT, because the lines below index into the list and would read past
    // its end if no request had come.
    ASSERT_EQ (device.size(), 1u);
    EXPECT_EQ (device[0].request.method, "POST");
    EXPECT_EQ (device[0].request.header ("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ (device[0].request.header ("Accept"), "application/json");
    EXPECT_EQ (device[0].request.header ("User-Agent"), "NXJUCE CloudAuth/1.0");
    // Reading through operator[] turns a missing field into an empty string, so the comparison
    // fails with a readable message instead of an exception.
    auto form = cloudtest::decodeForm (device[0].request.body);
    EXPECT_EQ (form["client_id"], "google-id");
    EXPECT_EQ (form["scope"], "https://www.googleapis.com/auth/drive.file");

    const auto polls = peer.received ("/token");
    ASSERT_EQ (polls.size(), 3u);
    // The last of the three polls is checked, which shows that the device code and the credentials
    // are still sent after pending answers.
    form = cloudtest::decodeForm (polls[2].request.body);
    EXPECT_EQ (form["client_id"], "google-id");
    EXPECT_EQ (form["client_secret"], "google secret");
    EXPECT_EQ (form["device_code"], "dev-g");
    EXPECT_EQ (form["grant_type"], "urn:ietf:params:oauth:grant-type:device_code");

    // Shown as done, then hidden a second later.
    EXPECT_TRUE (auth->isVisible());
    // The wait of 3 s leaves room around the one second for which the finished state stays on
    // screen.
    EXPECT_TRUE (zeltest::runUntil ([this] { return !auth->isVisible(); }, 3000));
}

// The same flow on the Microsoft paths, with its own scope and "verification_uri". The answer has
// neither a refresh token nor a lifetime, and the sign-in must still succeed.
TEST_F (CloudAuthTest, MicrosoftSignInUsesItsOwnEndpointsAndSendsNoEmptySecret)
{
    peer.script ("POST", msDevicePath, {cloudtest::json (200, microsoftDevice)});
    peer.script ("POST", msTokenPath,
                 {cloudtest::json (400, pending), cloudtest::json (200, R"({"access_token":"at-m"})")});

    auth->startAuthentication (NxCloudAuthComponent::microsoft);
    ASSERT_TRUE (waitForCompletion());
    EXPECT_TRUE (done.success);
    EXPECT_EQ (done.accessToken, "at-m");
    EXPECT_EQ (done.refreshToken, ""); // none in the answer
    EXPECT_EQ (done.expiresIn, 0);     // nor a lifetime
    EXPECT_EQ (auth->getVerificationLink().getButtonText(), "https://device.example.test/m");
    EXPECT_TRUE (
        auth->getInstructionsLabel().getText().contains ("https://microsoft.example.test/devicelogin"));

    const auto device = peer.received (msDevicePath);
    ASSERT_EQ (device.size(), 1u);
    auto form = cloudtest::decodeForm (device[0].request.body);
    EXPECT_EQ (form["client_id"], "ms-id");
    EXPECT_EQ (form["scope"], "Files.ReadWrite offline_access");

    const auto polls = peer.received (msTokenPath);
    ASSERT_EQ (polls.size(), 2u);
    form = cloudtest::decodeForm (polls[0].request.body);
    EXPECT_EQ (form["device_code"], "dev-m");
    // count() is needed here: operator[] would give an empty string both for a missing secret and
    // for one sent empty, and the second is what must not happen.
    EXPECT_EQ (form.count ("client_secret"), 0u);
    // This is Google's token path; no poll of a Microsoft sign-in may land there.
    EXPECT_EQ (peer.count ("/token"), 0u);
}

// Every row ends at the device request with an exact message, no tokens and no poll. The rows
// share one component, so they also show that a new sign-in can follow a failed one.
TEST_F (CloudAuthTest, UnusableDeviceCodeAnswersFailWithoutPolling)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        // Checked twice: as the message handed to the owner and as the text left in the
        // instructions label.
        juce::String expected;
    };
    // The first five rows lack a usable field or carry an address that isn't acceptable, and plain
    // http is refused even for the loopback. A JSON error with status 200 is shown as "error:
    // description", or the error alone. Status 201 fails although its body is a complete device
    // answer, and the raw body follows the prefix.
    const std::vector<Case> cases = {
        {"uri instead of url", 200,
         R"({"device_code":"d","user_code":"u","verification_uri":"https://device.example.test/g"})",
         "Incomplete device code response"},
        {"no user code", 200, R"({"device_code":"d","verification_url":"https://device.example.test/g"})",
         "Incomplete device code response"},
        {"file address", 200,
         R"({"device_code":"d","user_code":"u","verification_url":"file:///etc/passwd"})",
         "Incomplete device code response"},
        {"quote in address", 200,
         R"({"device_code":"d","user_code":"u","verification_url":"https://x.test/\"a"})",
         "Incomplete device code response"},
        {"plain http", 200, R"({"device_code":"d","user_code":"u","verification_url":"http://127.0.0.1/x"})",
         "Incomplete device code response"},
        {"error with description", 200, R"({"error":"invalid_client","error_description":"Unknown client"})",
         "invalid_client: Unknown client"},
        {"error alone", 200, R"({"error":"invalid_scope"})", "invalid_scope"},
        {"not json", 200, "<html>busy</html>", "Invalid response format"},
        {"status 400", 400, "bad request body", "Failed to request device code: bad request body"},
        {"status 201", 201, googleDevice, "Failed to request device code: " + juce::String (googleDevice)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this reset the wait below would end at once on the result of the row before.
        done = {};
        peer.script ("POST", "/device/code", {cloudtest::json (c.status, c.body)});
        auth->startAuthentication (NxCloudAuthComponent::google);
        ASSERT_TRUE (waitForCompletion());
        EXPECT_FALSE (done.success);
        EXPECT_EQ (done.message, c.expected);
        EXPECT_TRUE (done.accessToken.isEmpty() && done.refreshToken.isEmpty());
        EXPECT_FALSE (auth->isRunning());
        EXPECT_TRUE (auth->isVisible()); // a failure stays on screen with its reason
        EXPECT_EQ (auth->getInstructionsLabel().getText(), c.expected);
        // These answers name no interval, and the default of 5 units is 50 ms here, so 60 ms is
        // long enough for a wrongly started poll to show up.
        zeltest::pumpFor (60);
        EXPECT_EQ (peer.count ("/token"), 0u);
    }
}

// First the starts that are refused without a request, then those whose request can't reach a
// service. All of them report through the same completion callback.
TEST_F (CloudAuthTest, RefusedStartsAndUnreachableServices)
{
    // No client id, an unknown service: refused at once, nothing sent.
    auth->setGoogleCredentials ({}, {});
    auth->startAuthentication (NxCloudAuthComponent::google);
    // Checked without running the message loop: a refusal calls back before startAuthentication
    // returns.
    EXPECT_EQ (done.calls, 1);
    EXPECT_EQ (done.message, "Google credentials not set");
    auth->startAuthentication (7);
    EXPECT_EQ (done.calls, 2);
    EXPECT_EQ (done.message, "No provider selected");
    EXPECT_EQ (peer.received().size(), 0u);

    // A closed port, and a plain http: address off the loopback (never contacted).
    for (const auto& base : {cloudtest::closedPortBase(), juce::String ("http://example.com")})
    {
        SCOPED_TRACE (base);
        done = {};
        // A new set of endpoints with just the Microsoft base filled in; the others keep their
        // defaults, which doesn't matter because no Google sign-in is started here.
        nxjuce::NxCloudEndpoints endpoints;
        endpoints.microsoftLoginBase = base;
        auth->setEndpoints (endpoints);
        auth->startAuthentication (NxCloudAuthComponent::microsoft);
        ASSERT_TRUE (waitForCompletion());
        EXPECT_EQ (done.message, "Failed to request device code: Failed to connect to server");
    }
}

// Measures the time between polls as the peer saw them arrive. The checks are nearly all lower
// bounds, because a busy machine can make a poll late, while a poll that comes early means the
// interval was ignored.
TEST_F (CloudAuthTest, PollingFollowsTheIntervalAndSlowsDownByFiveSeconds)
{
    // With 20 ms per unit, 5 units are 100 ms, 10 are 200 ms and 15 are 300 ms, far enough apart
    // to be told from one another.
    auth->setIntervalUnitMs (20);

    // No interval in the answer: every 5 units; two slow_down answers: 10, then 15 units.
    peer.script ("POST", msDevicePath,
                 {cloudtest::json (
                     200, R"({"device_code":"d","user_code":"u","verification_uri":"https://v.test/m"})")});
    // Five answers give four gaps. The first pending answer leaves 100 ms, each slow_down adds 5
    // units for 200 and then 300 ms, and the pending answer after them keeps 300 ms: a slow-down
    // isn't taken back.
    peer.script ("POST", msTokenPath,
                 {cloudtest::json (400, pending), cloudtest::json (400, R"({"error":"slow_down"})"),
                  cloudtest::json (400, R"({"error":"slow_down"})"), cloudtest::json (400, pending),
                  cloudtest::json (200, R"({"access_token":"a"})")});
    auth->startAuthentication (NxCloudAuthComponent::microsoft);
    ASSERT_TRUE (waitForCompletion (10000));
    EXPECT_TRUE (done.success);

    const auto polls = peer.received (msTokenPath);
    ASSERT_EQ (polls.size(), 5u);
    const auto gaps = gapsMs (polls);
    // The factor of 0.9 allows for timers and arrival times that are slightly off, so 90 ms still
    // passes for 100.
    EXPECT_GE (gaps[0], 0.9 * 100);
    EXPECT_GE (gaps[1], 0.9 * 200);
    EXPECT_GE (gaps[2], 0.9 * 300);
    EXPECT_GE (gaps[3], 0.9 * 300);
    // Compares two measured gaps with each other, which would catch a period that never grew even
    // if the whole run was slow.
    EXPECT_LT (gaps[0], gaps[2]);

    // "interval": 8 polls every 8 units.
    done = {};
    peer.script (
        "POST", "/device/code",
        {cloudtest::json (200, R"({"device_code":"d","user_code":"u","verification_url":"https://v.test/g",)"
                               R"("interval":8})")});
    peer.script ("POST", "/token",
                 {cloudtest::json (428, pending), cloudtest::json (428, pending),
                  cloudtest::json (200, R"({"access_token":"b"})")});
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (waitForCompletion (10000));
    // Three polls give two gaps, each at least 144 ms: 8 units of 20 ms are 160 ms, less the
    // tolerance.
    for (auto gap : gapsMs (peer.received ("/token")))
        EXPECT_GE (gap, 0.9 * 160);
}

TEST_F (CloudAuthTest, AnIntervalBeyondTheIntegerRangePollsAtTheLongestPeriod)
{
    // Ten minutes at most: with 1 ms per unit, no poll within the first 300 ms.
    auth->setIntervalUnitMs (1);
    // The same number written as an integer and with an exponent, since a JSON reader may deliver
    // the two as different types. Neither fits into 32 bits, and a value that wrapped to something
    // small or negative would start polling at once.
    for (const char* interval : {"1000000000000", "1e12"})
    {
        SCOPED_TRACE (interval);
        peer.script ("POST", "/device/code",
                     {cloudtest::json (200, std::string (R"({"device_code":"d","user_code":"u",)") +
                                                R"("verification_url":"https://v.test/g","interval":)" +
                                                interval + "}")});
        peer.script ("POST", "/token", {cloudtest::json (428, pending)});
        // The peer goes on counting through both passes, so the check compares with the count
        // before this sign-in instead of with zero.
        const auto pollsBefore = peer.count ("/token");
        auth->startAuthentication (NxCloudAuthComponent::google);
        ASSERT_TRUE (zeltest::runUntil ([this] { return auth->getUserCode() == "u"; }, 5000));
        // The clock starts once the code has arrived. Ten minutes are 600 units, or 600 ms here,
        // so the 300 ms end well before the first poll is due.
        zeltest::pumpFor (300);
        EXPECT_EQ (peer.count ("/token"), pollsBefore);
        // Stops before that first poll falls due, so the next pass starts with no poll on its way.
        auth->stopAuthentication();
        drain();
    }
}

// The single scripted pending answer is repeated for every poll, so nothing but the component's
// own limit can end this sign-in.
TEST_F (CloudAuthTest, GivesUpAfterOneHundredTwentyPolls)
{
    auth->setIntervalUnitMs (10);
    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice)});
    peer.script ("POST", "/token", {cloudtest::json (428, pending)});

    auth->startAuthentication (NxCloudAuthComponent::google);
    // 120 polls at 10 ms take at least 1.2 s, and every round trip comes on top, hence the long
    // timeout.
    ASSERT_TRUE (waitForCompletion (30000));
    EXPECT_FALSE (done.success);
    EXPECT_EQ (done.message, "Authentication timeout");
    // Five more poll periods, in which a poll number 121 would reach the peer and break the exact
    // count.
    zeltest::pumpFor (50);
    EXPECT_EQ (peer.count ("/token"), 120u);
}

TEST_F (CloudAuthTest, APollWhoseAnswerDoesNotComeEndsTheSignInInTime)
{
    // One unit is 10 ms: the answer of a poll is waited for 600 ms; this one comes after 2 s.
    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice)});
    // The last argument holds the answer back for 2000 ms, well past the 60 units of 10 ms that a
    // poll is waited for.
    peer.script ("POST", "/token", {cloudtest::json (200, R"({"access_token":"too-late"})", 2000)});
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (waitForCompletion (10000));
    EXPECT_FALSE (done.success);
    EXPECT_EQ (done.message, "Authentication timeout");
    // The interval is 10 ms, so dozens of polls would have been due during the 600 ms wait. A
    // count of one shows that the next poll isn't sent while one is unanswered.
    EXPECT_EQ (peer.count ("/token"), 1u) << "no second poll overtook the first";
    drain(); // the late answer arrives and is dropped
    // The late answer carries a token with status 200, yet it must neither call back a second time
    // nor turn the reported failure into a success.
    EXPECT_EQ (done.calls, 1);
    EXPECT_TRUE (done.accessToken.isEmpty());
}

// Two failures that come from the client side rather than from the service. Both must arrive
// through the completion callback, or the sign-in would hang with nobody told.
TEST_F (CloudAuthTest, OverlongRepliesAndThreadsThatCannotStartEndTheSignIn)
{
    // The padding alone is as long as the largest accepted reply, so the JSON around it takes the
    // body just over the limit.
    peer.script (
        "POST", "/device/code",
        {cloudtest::json (200, R"({"device_code":"d","pad":")" +
                                   std::string ((size_t)nxjuce::cloudhttp::maxJsonReplyBytes, 'x') + "\"}")});
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (waitForCompletion());
    EXPECT_FALSE (done.success);
    EXPECT_EQ (done.message, "Failed to request device code: The server's reply is too large.");

    done = {};
    // Makes one thread start fail, which hits the device request. The overlong answer is still
    // scripted, so the different message below shows that this failure came first.
    nxjuce::cloudhttp::failThreadStartsForTesting (1);
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (waitForCompletion());
    EXPECT_FALSE (done.success);
    EXPECT_EQ (done.message, "Failed to request device code: Could not start a worker thread.");
}

// Both parts use a delayed answer and wait until the peer has counted the request before they act.
// That way the cancel or the new sign-in surely falls between the request and its answer.
TEST_F (CloudAuthTest, AnswersThatArriveAfterCancelOrForAnEarlierSignInAreDropped)
{
    // A poll is on its way when the user cancels: its tokens never complete the sign-in.
    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice)});
    peer.script ("POST", "/token", {cloudtest::json (200, R"({"access_token":"late"})", 400)});
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (zeltest::runUntil ([this] { return peer.count ("/token") == 1; }));
    ASSERT_TRUE (zeltest::clickButton (auth->getCancelButton()));
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (auth->isVisible());
    // Waits for the answer held back for 400 ms; checking earlier would prove nothing about how a
    // late answer is treated.
    drain();
    zeltest::pumpFor (100);
    EXPECT_EQ (done.calls, 0);
    EXPECT_EQ (peer.count ("/token"), 1u);

    // A Google sign-in whose device code is slow is replaced by a Microsoft one: the late Google
    // answer starts nothing, and the Microsoft sign-in completes once with its own tokens.
    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice, 300)});
    peer.script ("POST", msDevicePath, {cloudtest::json (200, microsoftDevice)});
    peer.script ("POST", msTokenPath,
                 {cloudtest::json (200, R"({"access_token":"at-m","refresh_token":"rt-m"})")});
    auth->startAuthentication (NxCloudAuthComponent::google);
    // The count is 2 because the device request of the cancelled sign-in is still in the peer's
    // record.
    ASSERT_TRUE (zeltest::runUntil ([this] { return peer.count ("/device/code") == 2; }));
    // Started without a cancel or stop before it: a new start alone has to make the pending Google
    // sign-in obsolete.
    auth->startAuthentication (NxCloudAuthComponent::microsoft);
    ASSERT_TRUE (waitForCompletion());
    // Microsoft may finish before the slow Google answer comes, so that answer is waited for
    // before the counts are checked.
    drain();
    zeltest::pumpFor (100);
    EXPECT_EQ (done.calls, 1);
    EXPECT_EQ (done.accessToken, "at-m");
    EXPECT_EQ (peer.count ("/token"), 1u); // only the cancelled poll of the first part
}

// Covers Escape while idle and while polling. In the second case the owner destroys the component
// inside onCancel, so the component must not touch its own members after that call.
TEST_F (CloudAuthTest, EscapeCancelsEvenWhenTheOwnerDeletesTheComponent)
{
    // Idle: Escape reports the cancel and hides the component.
    auth->setVisible (true);
    EXPECT_TRUE (zeltest::sendKey (*auth, zeltest::key (juce::KeyPress::escapeKey)));
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (auth->isVisible());
    // A key other than Escape is reported as not handled, so it can go on to whoever else wants
    // it.
    EXPECT_FALSE (zeltest::sendKey (*auth, zeltest::key ('a')));

    // Polling, with an owner that deletes the component when told of the cancel.
    peer.script ("POST", msDevicePath, {cloudtest::json (200, microsoftDevice)});
    peer.script ("POST", msTokenPath, {cloudtest::json (400, pending)});
    auth->startAuthentication (NxCloudAuthComponent::microsoft);
    // At least one, not exactly one: polls come about every 10 ms, and several may have arrived
    // between two looks at the count.
    ASSERT_TRUE (zeltest::runUntil ([this] { return peer.count (msTokenPath) >= 1; }));
    auth->onCancel = [this]
    {
        ++cancels;
        // Last in the lambda on purpose: the onCancel member that holds it is destroyed together
        // with the component, so nothing captured may be used after this.
        auth.reset();
    };
    zeltest::sendKey (*auth, zeltest::key (juce::KeyPress::escapeKey));
    EXPECT_EQ (cancels, 2);
    EXPECT_EQ (auth, nullptr);
    drain();
    // The number of polls so far depends on timing, so it is read after the drain and then
    // compared with itself ten poll periods later.
    const auto pollsAfter = peer.count (msTokenPath);
    zeltest::pumpFor (100);
    EXPECT_EQ (peer.count (msTokenPath), pollsAfter);
    EXPECT_EQ (done.calls, 0);
}

// Destroying the component is neither a cancel nor a completion, so neither callback may run, even
// though the poll's answer with a token arrives 300 ms later.
TEST_F (CloudAuthTest, DeletingTheComponentWhileAPollRunsCallsNothing)
{
    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice)});
    peer.script ("POST", "/token", {cloudtest::json (200, R"({"access_token":"x"})", 300)});
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (zeltest::runUntil ([this] { return peer.count ("/token") == 1; }));
    auth.reset();
    drain();
    zeltest::pumpFor (100);
    EXPECT_EQ (done.calls, 0);
    EXPECT_EQ (cancels, 0);
}

TEST_F (CloudAuthTest, CopyButtonsCopyAndAcknowledgeForOneSecond)
{
    // Idle: nothing to copy.
    auth->buttonClicked (&auth->getCopyCodeButton());
    auth->buttonClicked (&auth->getCopyUrlButton());
    EXPECT_TRUE (clipboard.isEmpty());

    peer.script ("POST", msDevicePath, {cloudtest::json (200, microsoftDevice)});
    peer.script ("POST", msTokenPath, {cloudtest::json (400, pending)});
    // One poll a second keeps the background traffic low while this test waits for its own timers.
    auth->setIntervalUnitMs (1000);
    auth->startAuthentication (NxCloudAuthComponent::microsoft);
    ASSERT_TRUE (zeltest::runUntil ([this] { return auth->getCopyCodeButton().isEnabled(); }));

    ASSERT_TRUE (zeltest::clickButton (auth->getCopyCodeButton()));
    zeltest::pumpFor (300);
    // With the first copy at 0 ms and this one at about 300 ms, the acknowledgement must last
    // until about 1300 ms: a second click starts the second anew.
    ASSERT_TRUE (zeltest::clickButton (auth->getCopyCodeButton())); // a second copy while acknowledged
    ASSERT_TRUE (zeltest::clickButton (auth->getCopyUrlButton()));
    EXPECT_EQ (clipboard, juce::StringArray ({"MS-CODE", "MS-CODE", "https://device.example.test/m"}));
    EXPECT_EQ (auth->getCopyCodeButton().getButtonText(), "Copied!");
    EXPECT_EQ (auth->getCopyUrlButton().getButtonText(), "Copied!");

    // Brings the time to about 1100 ms, when the first copy's second is over and the one from the
    // second copy still has about 200 ms left.
    zeltest::pumpFor (800);
    EXPECT_EQ (auth->getCopyCodeButton().getButtonText(), "Copied!"); // the second copy's second runs
    EXPECT_TRUE (
        zeltest::runUntil ([this] { return auth->getCopyUrlButton().getButtonText() == "Copy URL"; }, 2000));
    EXPECT_TRUE (zeltest::runUntil (
        [this] { return auth->getCopyCodeButton().getButtonText() == "Copy Code"; }, 2000));
    auth->stopAuthentication();
}

TEST_F (CloudAuthTest, TheLinkOpensThroughTheShellFreeLauncher)
{
    std::vector<std::string> opened;
    // Takes the place of the real launcher until the end of this scope, so no browser opens. It is
    // declared after the list it fills and is therefore removed first.
    platform::ScopedLinkOpener opener (
        [&opened] (const std::string& url)
        {
            opened.push_back (url);
            return true;
        });
    peer.script ("POST", msDevicePath, {cloudtest::json (200, microsoftDevice)});
    peer.script ("POST", msTokenPath, {cloudtest::json (400, pending)});
    auth->setIntervalUnitMs (1000);
    auth->startAuthentication (NxCloudAuthComponent::microsoft);
    // The link becomes enabled once the service has sent the address; a click before that would
    // have nothing to open.
    ASSERT_TRUE (zeltest::runUntil ([this] { return auth->getVerificationLink().isEnabled(); }));
    ASSERT_TRUE (zeltest::clickButton (auth->getVerificationLink()));
    EXPECT_EQ (opened, std::vector<std::string>{"https://device.example.test/m"});
    auth->stopAuthentication();
}

TEST_F (CloudAuthTest, LayoutFollowsTheWidthAndPaintsTheDarkBackground)
{
    // The odd width checks the rounding of the centred parts: 333 / 2 is 166, so the copy buttons
    // start at x = 102, while at 600 they start at 236. The user code label keeps its 536 pixels
    // and starts at -102 in the narrow case.
    for (int width : {600, 333})
    {
        SCOPED_TRACE (width);
        auth->setSize (width, 320);
        const int w = width;
        EXPECT_EQ (auth->getTitleLabel().getBounds(), juce::Rectangle<int> (16, 8, w - 32, 32));
        EXPECT_EQ (auth->getInstructionsLabel().getBounds(), juce::Rectangle<int> (16, 40, w - 32, 56));
        EXPECT_EQ (auth->getVerificationLink().getBounds(), juce::Rectangle<int> (16, 104, w - 32, 24));
        EXPECT_EQ (auth->getCopyUrlButton().getBounds(), juce::Rectangle<int> (w / 2 - 64, 136, 128, 24));
        EXPECT_EQ (auth->getUserCodeLabel().getBounds(), juce::Rectangle<int> (w / 2 - 268, 168, 536, 32));
        EXPECT_EQ (auth->getCopyCodeButton().getBounds(), juce::Rectangle<int> (w / 2 - 64, 208, 128, 24));
        EXPECT_EQ (auth->getProgressBar().getBounds(), juce::Rectangle<int> (w / 2 - 144, 240, 288, 24));
        EXPECT_EQ (auth->getCancelButton().getBounds(), juce::Rectangle<int> (w / 2 - 64, 280, 128, 24));
    }

    peer.script ("POST", "/device/code", {cloudtest::json (200, googleDevice)});
    peer.script ("POST", "/token", {cloudtest::json (428, pending)});
    auth->setSize (600, 320);
    // With a unit of one second the first poll isn't due while the picture is taken, so it shows
    // the state right after the code arrived.
    auth->setIntervalUnitMs (1000);
    auth->startAuthentication (NxCloudAuthComponent::google);
    ASSERT_TRUE (zeltest::runUntil ([this] { return auth->getCopyCodeButton().isEnabled(); }));
    zeltest::pumpFor (400); // the progress bar follows its value on a timer of its own
    const auto image = zeltest::paintToImage (*auth);
    EXPECT_EQ (zeltest::pixelAt (image, 2, 2).getARGB(), 0xff323e44u);
    EXPECT_EQ (zeltest::pixelAt (image, 597, 317).getARGB(), 0xff323e44u);
    // The user code is drawn in white on the background.
    bool whiteInCode = false;
    // The scanned area lies inside the user code label, which covers x 32 to 568 and y 168 to 200
    // at this width. The loops stop at the first bright pixel.
    for (int x = 40; x < 560 && !whiteInCode; ++x)
        for (int y = 170; y < 198 && !whiteInCode; ++y)
            whiteInCode = zeltest::pixelAt (image, x, y).getBrightness() > 0.9f;
    EXPECT_TRUE (whiteInCode);
    // The progress bar is filled about a third of its width (0.3 once the code is shown).
    const auto filled = zeltest::pixelAt (image, 156 + 20, 244);
    EXPECT_NE (filled, zeltest::pixelAt (image, 156 + 268, 244));
    EXPECT_EQ (filled, zeltest::pixelAt (image, 156 + 70, 244));
    EXPECT_NE (filled, zeltest::pixelAt (image, 156 + 110, 244));
    zeltest::saveSnapshot (image, "cloud_auth_google_code");
    auth->stopAuthentication();
}
} // namespace
