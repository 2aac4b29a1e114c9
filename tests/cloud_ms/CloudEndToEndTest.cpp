// One user's way through the cloud layer for each service, against local peers: the provider needs
// a sign-in, the device-flow component gets the tokens, the owner hands them to the provider as they
// are, and a saved document goes to the cache at once and to the drive in the background, all shown
// in the status line.
#include "../cloud/CloudTestSupport.h"
#include "../cloud/FakeGoogleDrive.h"
#include "CloudTestPeer.h"
#include "GuiTestSupport.h"

#include "nxjuce/cloud/NxCloudDocManager.h"
#include "nxjuce/cloud/NxCloudHttp.h"
#include "nxjuce/cloud/NxGoogleDriveProvider.h"
#include "nxjuce/cloud/NxLocalStorageProvider.h"
#include "nxjuce/cloud/NxOneDriveProvider.h"
#include "nxjuce/cloud/gui/NxCloudAuthComponent.h"

#include <gtest/gtest.h>

using namespace nxjuce;

namespace
{
/** Runs the sign-in and a save through the manager until the status line shows "- Synced". */
struct Journey
{
    NxCloudAuthComponent signIn;
    NxCloudDocManager manager;
    // Holds the status texts in the order in which they arrived, so shows() also finds one that a
    // later status has already replaced.
    juce::StringArray texts;

    // Both callbacks are in place before a provider is set, so a status change caused by the
    // setters below is recorded too. The callbacks capture this, so a Journey has to stay at the
    // address where it was built.
    Journey (const NxCloudEndpoints& endpoints, std::shared_ptr<NxCloudStorageProvider> provider, int service,
             std::function<void (const NxSignInTokens&)> handOver)
    {
        signIn.setEndpoints (endpoints);
        // Credentials for both services are set, so the same Journey serves either test and the
        // service argument alone decides which sign-in runs.
        signIn.setGoogleCredentials ("g-client", "g-secret");
        signIn.setOneDriveCredentials ("ms-client", {});
        signIn.setIntervalUnitMs (10);
        manager.onStatusChanged = [this, service] (const NxCloudDocManager::CloudStatus& s)
        {
            texts.add (s.statusText);
            // A status that asks for the device flow may be reported more than once. isRunning()
            // stops a second start during a flow, and the user code, which is still there after
            // the sign-in has completed, stops a restart afterwards.
            if (s.needsDeviceFlow && !signIn.isRunning() && signIn.getUserCode().isEmpty())
                signIn.startAuthentication (service);
        };
        signIn.onAuthenticationComplete =
            [this, handOver] (bool ok, juce::String, const NxSignInTokens& tokens)
        {
            // A failed ASSERT leaves just this lambda. The tokens are then not handed over and the
            // manager is not told, so the test itself ends at the next shows() that times out.
            ASSERT_TRUE (ok);
            // The tokens go to the provider before the manager hears that the flow is complete, so
            // the manager finds a signed-in provider when it works out its next status.
            handOver (tokens);
            manager.deviceFlowCompleted();
        };
        manager.setLocalProvider (
            std::make_shared<NxLocalStorageProvider> (zeltest::freshFolder ("e2e-local")));
        // Just the service under test gets a provider; a value other than google is taken as
        // OneDrive.
        if (service == NxCloudAuthComponent::google)
            manager.setGoogleDriveProvider (provider);
        else
            manager.setOneDriveProvider (provider);
    }

    // Waits up to 10 s for a status text. The comparison is with the whole string, so "OneDrive
    // (Authenticated) - Synced" does not satisfy a wait for "OneDrive (Authenticated)".
    bool shows (const juce::String& text)
    {
        return zeltest::runUntil ([&] { return texts.contains (text); }, 10000);
    }
};

// Waits until the provider is destroyed and no sign-in request or cloud task is in flight, so no
// work runs on into the next test. The caller must first give up its own shared_ptr and end its
// Journey, whose manager was handed one too; otherwise watched cannot expire and the wait lasts
// the full 10 s.
void drainAll (std::weak_ptr<NxCloudStorageProvider> watched)
{
    zeltest::runUntil (
        [&]
        {
            return watched.expired() && NxCloudAuthComponent::requestsInFlight() == 0 &&
                   cloudhttp::tasksInFlight() == 0;
        },
        10000);
    // Callbacks that the last workers left queued get a moment to run.
    zeltest::pumpFor (30);
}
} // namespace

// Follows the Google path from the sign-in request to the stored file. The intercept plays the
// sign-in service, and the fake drive behind it takes the upload, so one request log covers both.
TEST (CloudEndToEnd, GoogleSignInThenSaveShowsSynced)
{
    cloudtest::FakeGoogleDrive drive;
    // This is the access token that the intercept issues below; the drive has to know it before
    // the first upload.
    drive.acceptToken ("at-g-e2e");
    // Atomic because the intercept runs while a request is being answered, which need not happen
    // on the test's thread.
    std::atomic<int> polls{0};
    drive.setIntercept (
        [&] (const cloudtest::ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            if (p.method == "POST" && p.segments == std::vector<std::string>{"device", "code"})
                return cloudtest::json (
                    200, R"({"device_code":"dc-g","user_code":"G-CODE",)"
                         R"("verification_url":"https://v.test/g","expires_in":1800,"interval":1})");
            const auto grant = p.form.find ("grant_type");
            // The first poll gets 428 with authorization_pending and the second one the tokens, so
            // the sign-in succeeds only if it keeps polling after an error status.
            if (grant != p.form.end() && grant->second == "urn:ietf:params:oauth:grant-type:device_code")
                return ++polls == 1
                           ? cloudtest::json (428, R"({"error":"authorization_pending"})")
                           : cloudtest::json (200, R"({"access_token":"at-g-e2e","refresh_token":"rt-g-e2e",)"
                                                   R"("expires_in":3599,"token_type":"Bearer"})");
            // No reply from here leaves the request to the fake drive itself.
            return std::nullopt;
        });

    NxCloudEndpoints endpoints;
    // Sign-in and drive share one address, which is why drive.requests() can later show whether a
    // refresh was sent.
    endpoints.googleOAuthBase = endpoints.googleDriveBase = drive.baseUrl();
    NxGoogleDriveProvider::Options options;
    options.endpoints = endpoints;
    // The token folder and the key file have names of their own in each test, so neither test can
    // pick up the other's sign-in.
    options.tokenFolder = zeltest::freshFolder ("e2e-google-tokens");
    options.keyFile =
        zeltest::testHome().getChildFile ("keys/e2e-google.key").getFullPathName().toStdString();
    auto google = std::make_shared<NxGoogleDriveProvider> ("g-client", "g-secret", options);
    // Taken while google still owns the provider; after the reset at the end it is the one way
    // left to see whether the provider has gone.
    std::weak_ptr<NxCloudStorageProvider> watched = google;
    const auto cacheRoot = zeltest::freshFolder ("e2e-google-cache");
    google->setLocalCacheProvider (std::make_shared<NxLocalStorageProvider> (cacheRoot));

    {
        // The lambda captures google by reference and so adds no owner. The enclosing block ends
        // the journey, and with it the manager's shared_ptr, before google is reset.
        Journey journey (endpoints, google, NxCloudAuthComponent::google,
                         [&] (const NxSignInTokens& tokens) { google->setTokens (tokens); });
        journey.manager.setCurrentProviderType (NxCloudStorageProvider::googleDrive);
        // Read without a wait, so the status has to be reported inside setCurrentProviderType().
        EXPECT_EQ (journey.texts.strings.getLast(), "Google Drive (Not Authenticated)");
        // This sets off the whole chain: a status with needsDeviceFlow starts the sign-in, its
        // tokens reach the provider through handOver, and deviceFlowCompleted() brings the
        // authenticated status.
        journey.manager.authenticateCurrentProvider();
        ASSERT_TRUE (journey.shows ("Google Drive (Authenticated)"));
        EXPECT_EQ (journey.signIn.getUserCode(), "G-CODE");
        EXPECT_TRUE (google->isTokenValid()) << "the lifetime came with the tokens";

        bool saved = false;
        google->saveFile ("songs/first.zel", cloudtest::bytesOf ("<ZELState/>"),
                          [&] (bool ok, juce::String) { saved = ok; });
        // Checked straight after the call: the answer comes from the cache, while the upload is
        // still to be waited for below.
        EXPECT_TRUE (saved);
        ASSERT_TRUE (journey.shows ("Google Drive (Authenticated) - Synced"));
    }

    // The saved path "songs/first.zel" has to become a folder below the root and a file inside
    // that folder, looked up by the folder's id.
    const auto folder = drive.find ("songs", "root");
    ASSERT_TRUE (folder);
    ASSERT_TRUE (drive.find ("first.zel", folder->id));
    EXPECT_EQ (drive.find ("first.zel", folder->id)->bytes, "<ZELState/>");
    int refreshes = 0;
    for (const auto& r : drive.requests())
    {
        refreshes += r.body.find ("grant_type=refresh_token") != std::string::npos;
        // rfind (prefix, 0) == 0 tests for a prefix. The sign-in requests in the same log carry no
        // bearer token, so the check is limited to the drive and upload paths.
        if (r.path().rfind ("/drive/", 0) == 0 || r.path().rfind ("/upload/", 0) == 0)
        {
            EXPECT_EQ (r.header ("Authorization"), "Bearer at-g-e2e");
        }
    }
    EXPECT_EQ (refreshes, 0) << "the device-flow tokens were used as they came, without a refresh";
    // Reading the token file back shows that the hand-over also stored the refresh token on disk.
    const auto stored = cloudtest::storedTokens (google->getTokenFile(), options.keyFile);
    EXPECT_EQ (stored["refresh_token"].toString(), "rt-g-e2e");

    google.reset();
    drainAll (watched);
}

// Takes the same way as the Google test, but against fixed scripts: a route that is not scripted
// here answers 404.
TEST (CloudEndToEnd, OneDriveSignInThenSaveShowsSynced)
{
    cloudtest::ScriptedPeer peer;
    peer.script ("POST", "/consumers/oauth2/v2.0/devicecode",
                 {cloudtest::json (
                     200, R"({"device_code":"dc","user_code":"CODE-1","verification_uri":"https://v.test/m",)"
                          R"("interval":1})")});
    // The first poll is told to wait with a 400, the second gets the tokens; that last reply would
    // repeat for further polls.
    peer.script (
        "POST", "/consumers/oauth2/v2.0/token",
        {cloudtest::json (400, R"({"error":"authorization_pending"})"),
         cloudtest::json (200, R"({"access_token":"at-e2e","refresh_token":"rt-e2e","expires_in":1200})")});
    peer.script ("PUT", "/v1.0/me/drive/root:/songs/first.zel:/content",
                 {cloudtest::json (201, R"({"id":"1"})")});

    NxCloudEndpoints endpoints;
    endpoints.microsoftLoginBase = peer.base();
    endpoints.graphBase = peer.base();

    NxOneDriveProvider::Options options;
    options.endpoints = endpoints;
    options.tokenFolder = zeltest::freshFolder ("e2e-tokens");
    options.keyFile = zeltest::testHome().getChildFile ("keys/e2e.key").getFullPathName().toStdString();
    auto oneDrive = std::make_shared<NxOneDriveProvider> ("ms-client", options);
    std::weak_ptr<NxCloudStorageProvider> watched = oneDrive;
    const auto cacheRoot = zeltest::freshFolder ("e2e-cache");
    oneDrive->setLocalCacheProvider (std::make_shared<NxLocalStorageProvider> (cacheRoot));

    {
        // Declared before the journey, so it outlives the callback that writes to it.
        juce::int64 handedOverAt = 0;
        Journey journey (endpoints, oneDrive, NxCloudAuthComponent::microsoft,
                         [&] (const NxSignInTokens& tokens)
                         {
                             // The time is taken before setTokens() works out the expiry, so the
                             // stored value cannot lie below the lower bound checked further down.
                             handedOverAt = juce::Time::currentTimeMillis();
                             oneDrive->setTokens (tokens);
                         });
        journey.manager.setCurrentProviderType (NxCloudStorageProvider::oneDrive);
        EXPECT_EQ (journey.texts.strings.getLast(), "OneDrive (Not Authenticated)");

        journey.manager.authenticateCurrentProvider();
        ASSERT_TRUE (journey.shows ("OneDrive (Authenticated)"));
        EXPECT_TRUE (journey.manager.getStatus().isReady);
        EXPECT_EQ (journey.signIn.getUserCode(), "CODE-1");

        // The service's lifetime (1200 s) less the margin, not the fixed lifetime of a refresh.
        const auto expiry =
            (juce::int64)cloudtest::storedTokens (oneDrive->getTokenFile(), options.keyFile)["token_expiry"];
        // 1200 s are 1200000 ms; less a margin of 100000 ms that leaves 1100000 ms after the
        // hand-over. The upper bound allows one second between taking the time and storing the
        // tokens.
        EXPECT_GE (expiry, handedOverAt + 1100000);
        EXPECT_LE (expiry, handedOverAt + 1100000 + 1000);

        bool saved = false;
        oneDrive->saveFile ("songs/first.zel", cloudtest::bytesOf ("<ZELState/>"),
                            [&] (bool ok, juce::String) { saved = ok; });
        EXPECT_TRUE (saved);
        EXPECT_EQ (cacheRoot.getChildFile ("songs/first.zel").loadFileAsString(), "<ZELState/>");
        ASSERT_TRUE (journey.shows ("OneDrive (Authenticated) - Synced"));

        const auto puts = peer.received ("/v1.0/me/drive/root:/songs/first.zel:/content");
        // One PUT means that the save was uploaded once, and the ASSERT guards the access to
        // puts[0] below.
        ASSERT_EQ (puts.size(), 1u);
        EXPECT_EQ (puts[0].request.body, "<ZELState/>");
        EXPECT_EQ (puts[0].request.header ("Authorization"), "Bearer at-e2e");
        // The synced text is not the last status: the provider still goes back to idle. Waiting
        // for that keeps the journey alive while the status settles; a timeout here does not fail
        // the test.
        zeltest::runUntil (
            [&] { return journey.manager.getStatus().syncStatus == NxCloudStorageProvider::idle; }, 3000);
    }

    oneDrive.reset();
    drainAll (watched);
}
