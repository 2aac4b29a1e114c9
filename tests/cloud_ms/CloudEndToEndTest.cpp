// One user's way through the cloud layer against a local peer: OneDrive needs a sign-in, the
// device-flow component gets the tokens, the owner hands them to the provider, and a saved document
// goes to the cache at once and to the drive in the background, all shown in the status line.
#include "CloudTestPeer.h"
#include "GuiTestSupport.h"

#include "nxjuce/cloud/NxCloudDocManager.h"
#include "nxjuce/cloud/NxLocalStorageProvider.h"
#include "nxjuce/cloud/NxOneDriveProvider.h"
#include "nxjuce/cloud/gui/NxCloudAuthComponent.h"

#include <gtest/gtest.h>

using namespace nxjuce;

TEST (CloudEndToEnd, OneDriveSignInThenSaveShowsSynced)
{
    cloudtest::ScriptedPeer peer;
    peer.script ("POST", "/consumers/oauth2/v2.0/devicecode",
                 {cloudtest::json (
                     200, R"({"device_code":"dc","user_code":"CODE-1","verification_uri":"https://v.test/m",)"
                          R"("interval":1})")});
    peer.script ("POST", "/consumers/oauth2/v2.0/token",
                 {cloudtest::json (400, R"({"error":"authorization_pending"})"),
                  cloudtest::json (200, R"({"access_token":"at-e2e","refresh_token":"rt-e2e"})")});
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

    NxCloudAuthComponent signIn;
    signIn.setEndpoints (endpoints);
    signIn.setOneDriveCredentials ("ms-client", {});
    signIn.setIntervalUnitMs (10);

    {
        NxCloudDocManager manager;
        juce::StringArray texts;
        manager.onStatusChanged = [&] (const NxCloudDocManager::CloudStatus& s)
        {
            texts.add (s.statusText);
            if (s.needsDeviceFlow && !signIn.isRunning() && signIn.getUserCode().isEmpty())
                signIn.startAuthentication (NxCloudAuthComponent::microsoft);
        };
        signIn.onAuthenticationComplete =
            [&] (bool ok, juce::String, juce::String access, juce::String refresh)
        {
            ASSERT_TRUE (ok);
            oneDrive->setTokens (access, refresh);
            manager.deviceFlowCompleted();
        };
        manager.setLocalProvider (
            std::make_shared<NxLocalStorageProvider> (zeltest::freshFolder ("e2e-local")));
        manager.setOneDriveProvider (oneDrive);
        manager.setCurrentProviderType (NxCloudStorageProvider::oneDrive);
        EXPECT_EQ (texts.strings.getLast(), "OneDrive (Not Authenticated)");

        manager.authenticateCurrentProvider();
        ASSERT_TRUE (zeltest::runUntil ([&] { return texts.contains ("OneDrive (Authenticated)"); }, 10000));
        EXPECT_TRUE (manager.getStatus().isReady);
        EXPECT_EQ (signIn.getUserCode(), "CODE-1");

        bool saved = false;
        oneDrive->saveFile ("songs/first.zel", cloudtest::bytesOf ("<ZELState/>"),
                            [&] (bool ok, juce::String) { saved = ok; });
        EXPECT_TRUE (saved);
        EXPECT_EQ (cacheRoot.getChildFile ("songs/first.zel").loadFileAsString(), "<ZELState/>");
        ASSERT_TRUE (
            zeltest::runUntil ([&] { return texts.contains ("OneDrive (Authenticated) - Synced"); }, 10000));

        const auto puts = peer.received ("/v1.0/me/drive/root:/songs/first.zel:/content");
        ASSERT_EQ (puts.size(), 1u);
        EXPECT_EQ (puts[0].request.body, "<ZELState/>");
        EXPECT_EQ (puts[0].request.header ("Authorization"), "Bearer at-e2e");
        zeltest::runUntil ([&] { return manager.getStatus().syncStatus == NxCloudStorageProvider::idle; },
                           3000);
    }

    oneDrive.reset();
    zeltest::runUntil ([&] { return watched.expired() && NxCloudAuthComponent::requestsInFlight() == 0; },
                       10000);
    zeltest::pumpFor (30);
}
