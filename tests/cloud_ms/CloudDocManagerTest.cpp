// The cloud document manager with scripted providers: the status line and flags, the device-flow
// flag, sync reports from other threads, answers after the manager is gone, and documents as text.
#include "../cloud/CloudTestSupport.h"
#include "CloudTestPeer.h"
#include "support/TestSupport.h"

#include "nxjuce/cloud/NxCloudDocManager.h"
#include "nxjuce/cloud/NxGoogleDriveProvider.h"
#include "nxjuce/cloud/NxLocalStorageProvider.h"
#include "nxjuce/cloud/NxOneDriveProvider.h"

#include <gtest/gtest.h>

#include <thread>

using nxjuce::NxCloudDocManager;
using nxjuce::NxCloudStorageProvider;

namespace
{
/** A provider whose answers the test sets. */
class ScriptedProvider : public NxCloudStorageProvider
{
public:
    ScriptedProvider (juce::String providerName, int providerType)
        : name (std::move (providerName)), type (providerType)
    {
    }

    // The tests use plain numbers for the status: 0 is signed out, 1 authenticating, 2 signed in
    // and 3 an error.
    int reportedAuthStatus = notAuthenticated;
    bool hasCache = false;
    bool authenticateSucceeds = false;
    juce::String authenticateMessage;
    std::vector<juce::MemoryBlock> loadAnswers; // each one answered in turn, inside loadFile
    // Lets a test prove that the manager didn't ask the provider at all.
    std::atomic<int> statusQueries{0};
    ResultCallback pendingAuthenticate; // kept until the test answers

    void authenticate (ResultCallback callback) override { pendingAuthenticate = std::move (callback); }
    // Answers on the thread that calls it, which is how a test plays a provider with a worker
    // thread. The callback is taken out of the member first, so a new request made from inside it
    // isn't overwritten.
    void answerAuthenticate()
    {
        auto callback = std::move (pendingAuthenticate);
        if (callback)
            callback (authenticateSucceeds, authenticateMessage);
    }
    void signOut() override {}
    int getAuthStatus() override
    {
        ++statusQueries;
        return reportedAuthStatus;
    }
    juce::String getProviderName() override { return name; }
    int getProviderType() override { return type; }
    // The operations with an empty body drop their callback without calling it, so a test that
    // waited for one of their answers would wait in vain.
    void saveFile (const juce::String&, const juce::MemoryBlock&, ResultCallback) override {}
    // Answers before it returns, once per entry, like a provider that hands out a cached copy and
    // then a newer one. An empty list stands for a failure.
    void loadFile (const juce::String&, DataCallback callback) override
    {
        for (const auto& answer : loadAnswers)
            if (callback)
                callback (true, answer, {});
        if (loadAnswers.empty() && callback)
            callback (false, {}, "nothing here");
    }
    void listFiles (const juce::String&, ListCallback) override {}
    void uploadFile (const juce::String&, const juce::MemoryBlock&, const juce::String&,
                     ResultCallback) override
    {
    }
    void downloadFile (const juce::String&, DataCallback) override {}
    void deleteFile (const juce::String&, ResultCallback) override {}
    void createFolderPath (const juce::String&, const juce::String&, ResultCallback) override {}
    bool hasLocalCacheProvider() override { return hasCache; }

private:
    juce::String name;
    int type;
};

// Records every status the manager reports. The fixture shares ownership of the providers, so they
// outlive the manager and can still answer after it is gone.
class DocManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<NxCloudDocManager>();
        manager->onStatusChanged = [this] (const NxCloudDocManager::CloudStatus& s)
        {
            updates.push_back (s);
            // Once false it stays false, so a single report on a wrong thread is still visible at
            // the end of a test.
            onMessageThread =
                onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        };
        // The listener is already in place here, so updates may hold entries from this setup.
        // Tests that count entries clear the list or remember its size first.
        manager->setLocalProvider (local);
        manager->setGoogleDriveProvider (google);
        manager->setOneDriveProvider (oneDrive);
    }

    // Needs at least one recorded status; back() on an empty list is undefined.
    const NxCloudDocManager::CloudStatus& last() const { return updates.back(); }

    std::shared_ptr<nxjuce::NxLocalStorageProvider> local =
        std::make_shared<nxjuce::NxLocalStorageProvider> (zeltest::freshFolder ("manager-local"));
    // The numbers 2 and 3 are the ones setCurrentProviderType takes for Google Drive and OneDrive;
    // 0 selects the local provider.
    std::shared_ptr<ScriptedProvider> google = std::make_shared<ScriptedProvider> ("Google Drive", 2);
    std::shared_ptr<ScriptedProvider> oneDrive = std::make_shared<ScriptedProvider> ("OneDrive", 3);
    std::unique_ptr<NxCloudDocManager> manager;
    std::vector<NxCloudDocManager::CloudStatus> updates;
    bool onMessageThread = true;
};

TEST_F (DocManagerTest, StatusLineAndFlagsFollowTheCurrentProvider)
{
    struct Case
    {
        const char* name;
        int type;
        int reported;
        bool cache;
        int sync;
        juce::String text;
        int authStatus;
        bool signedIn, ready;
    };
    // A provider that reports 1 is shown as signed out. The sync suffix needs a cache: a synced
    // report without one leaves "Google Drive (Authenticated)" as it is, and with one " - Synced"
    // follows. The order of the rows matters, since the last one expects the flags left by the row
    // before it.
    const std::vector<Case> cases = {
        {"local", 0, 0, false, 0, "Local Storage", 2, false, true},
        {"onedrive signed out", 3, 0, false, 0, "OneDrive (Not Authenticated)", 0, false, false},
        {"provider says authenticating", 3, 1, false, 0, "OneDrive (Not Authenticated)", 0, false, false},
        {"google signed in", 2, 2, false, 2, "Google Drive (Authenticated)", 2, true, true},
        {"google error", 2, 3, false, 0, "Google Drive (Authentication Error)", 3, false, false},
        {"cache, idle", 3, 2, true, 0, "OneDrive (Authenticated)", 2, true, true},
        {"cache, syncing", 3, 2, true, 1, "OneDrive (Authenticated) - Syncing...", 2, true, true},
        {"cache, synced", 2, 2, true, 2, "Google Drive (Authenticated) - Synced", 2, true, true},
        {"cache, error", 2, 2, true, 3, "Google Drive (Authenticated) - Sync Error", 2, true, true},
        {"unknown type", 1, 2, false, 0, "", 2, true, true}, // local provider, no text, flags kept
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both providers get the same values, so a row holds for whichever of them its type
        // selects.
        for (auto& p : {google, oneDrive})
        {
            p->reportedAuthStatus = c.reported;
            p->hasCache = c.cache;
        }
        // Sync reports arrive through the provider's handler.
        (c.type == 2 ? google : oneDrive)
            ->onSyncStatusChanged ((NxCloudStorageProvider::SyncStatus)c.sync, "x");
        // The report is handled through the message queue and must be in before the change below.
        // In the row "cache, synced" Google reports while OneDrive is still current, and the text
        // must show it after the change.
        ASSERT_TRUE (cloudtest::settle());
        manager->setCurrentProviderType (c.type);
        EXPECT_EQ (last().statusText, c.text);
        EXPECT_EQ (last().authStatus, c.authStatus);
        EXPECT_EQ (last().isSignedIn, c.signedIn);
        EXPECT_EQ (last().isReady, c.ready);
        EXPECT_TRUE (last().canStartAuthentication);
    }

    // A cloud type whose provider was never set.
    manager->setGoogleDriveProvider (nullptr);
    manager->setCurrentProviderType (2);
    EXPECT_EQ (last().statusText, "Error: Provider not found");
    EXPECT_EQ (last().authStatus, 3);
    EXPECT_FALSE (last().isSignedIn || last().isReady);
    EXPECT_TRUE (last().canStartAuthentication);
    EXPECT_EQ (manager->getCurrentProvider(), nullptr);
}

// Walks one provider through its possible answers: device flow needed, tokens handed over, a plain
// failure from another thread, and success.
TEST_F (DocManagerTest, AuthenticateAnswersSetTheStateOrAskForTheDeviceFlow)
{
    manager->setCurrentProviderType (3);

    // "device flow" in the answer: the flag goes up, the provider is no longer asked.
    oneDrive->authenticateMessage = "device flow authentication required";
    manager->authenticateCurrentProvider();
    oneDrive->answerAuthenticate();
    // The answer is handled later on the message thread, so the flag has to be waited for.
    ASSERT_TRUE (zeltest::runUntil ([&] { return last().needsDeviceFlow; }));
    EXPECT_EQ (last().authStatus, 0);
    EXPECT_FALSE (last().canStartAuthentication);
    const int queries = oneDrive->statusQueries;
    // The provider would now say it is signed in. The text must still read "Not Authenticated",
    // because the manager doesn't ask while the device flow is open.
    oneDrive->reportedAuthStatus = 2;
    manager->updateStatusText();
    EXPECT_EQ (oneDrive->statusQueries, queries);
    EXPECT_EQ (last().statusText, "OneDrive (Not Authenticated)");

    // The owner has handed the tokens over: the provider is asked again.
    manager->deviceFlowCompleted();
    EXPECT_FALSE (last().needsDeviceFlow);
    EXPECT_EQ (last().statusText, "OneDrive (Authenticated)");
    EXPECT_TRUE (last().canStartAuthentication);

    // Another failure, answered on another thread: the status is updated on the message thread,
    // and the provider's own view (signed out) is what shows.
    oneDrive->authenticateSucceeds = false;
    oneDrive->authenticateMessage = "Refresh token failed. Status: 400";
    oneDrive->reportedAuthStatus = 0;
    manager->authenticateCurrentProvider();
    // The new entry is the sign that the answer was handled; the flags alone could already have
    // their expected values.
    const auto before = updates.size();
    // Joined at once, so the answer has been given by then, but the update itself still waits for
    // the message loop that the next line runs.
    std::thread ([p = oneDrive] { p->answerAuthenticate(); }).join();
    ASSERT_TRUE (zeltest::runUntil ([&] { return updates.size() > before; }));
    EXPECT_EQ (last().statusText, "OneDrive (Not Authenticated)");
    EXPECT_FALSE (last().needsDeviceFlow);

    oneDrive->authenticateSucceeds = true;
    oneDrive->reportedAuthStatus = 2;
    manager->authenticateCurrentProvider();
    oneDrive->answerAuthenticate();
    ASSERT_TRUE (zeltest::runUntil ([&] { return last().authStatus == 2; }));
    EXPECT_TRUE (last().isSignedIn);
    EXPECT_TRUE (onMessageThread);
}

// The device flow flag and late answers belong to the provider they came from. The test changes
// back and forth to show that neither leaks into the other provider's status.
TEST_F (DocManagerTest, ChangingTheProviderForgetsTheSignInStateOfTheOneBefore)
{
    manager->setCurrentProviderType (3);
    oneDrive->authenticateMessage = "device flow authentication required";
    manager->authenticateCurrentProvider();
    oneDrive->answerAuthenticate();
    ASSERT_TRUE (zeltest::runUntil ([&] { return last().needsDeviceFlow; }));

    // Google is signed in: its own state shows, and a sign-in can start.
    google->reportedAuthStatus = 2;
    manager->setCurrentProviderType (2);
    EXPECT_FALSE (last().needsDeviceFlow);
    EXPECT_TRUE (last().canStartAuthentication);
    EXPECT_EQ (last().statusText, "Google Drive (Authenticated)");
    EXPECT_TRUE (last().isSignedIn);

    // An answer of Google that arrives after the change to OneDrive is not OneDrive's.
    google->reportedAuthStatus = 0;
    google->authenticateMessage = "device flow authentication required";
    manager->authenticateCurrentProvider();
    // The change comes while Google's request is unanswered, so the answer given two lines below
    // reaches a manager that shows another provider.
    manager->setCurrentProviderType (3);
    EXPECT_EQ (last().statusText, "OneDrive (Not Authenticated)");
    google->answerAuthenticate();
    // Nothing is expected to change, so there is no condition to wait for; the queue is emptied
    // before the flags are checked.
    ASSERT_TRUE (cloudtest::settle());
    EXPECT_FALSE (last().needsDeviceFlow);
    EXPECT_TRUE (last().canStartAuthentication);
    EXPECT_EQ (last().statusText, "OneDrive (Not Authenticated)");

    // Back on Google, its answers count again.
    manager->setCurrentProviderType (2);
    // A new request is needed here, as the callback of the earlier one was used up by its late
    // answer.
    manager->authenticateCurrentProvider();
    google->answerAuthenticate();
    ASSERT_TRUE (zeltest::runUntil ([&] { return last().needsDeviceFlow; }));
    EXPECT_EQ (last().statusText, "Google Drive (Not Authenticated)");
}

TEST_F (DocManagerTest, SyncReportsFromTheWorkerReachTheListenerOnTheMessageThreadInOrder)
{
    oneDrive->reportedAuthStatus = 2;
    oneDrive->hasCache = true;
    manager->setCurrentProviderType (3);
    // Drops the entries from the setup so that the three reports below are counted alone.
    updates.clear();

    std::thread worker (
        [p = oneDrive]
        {
            p->onSyncStatusChanged (NxCloudStorageProvider::syncing, "Uploading a");
            p->onSyncStatusChanged (NxCloudStorageProvider::idle, {});
            p->onSyncStatusChanged (NxCloudStorageProvider::synced, "Synced: a");
        });
    // After the join all three reports have been made, yet the message loop hasn't run since. An
    // entry in updates at this point would have been written on the worker thread.
    worker.join();
    EXPECT_TRUE (updates.empty()); // nothing touched the status off the message thread
    // Three separate updates are expected: reports that follow each other quickly must not be
    // merged into the last one.
    ASSERT_TRUE (zeltest::runUntil ([&] { return updates.size() == 3; }));
    EXPECT_EQ (updates[0].statusText, "OneDrive (Authenticated) - Syncing...");
    EXPECT_EQ (updates[1].statusText, "OneDrive (Authenticated)");
    EXPECT_EQ (updates[2].statusText, "OneDrive (Authenticated) - Synced");
    EXPECT_TRUE (onMessageThread);
}

// Tries three leftovers of a destroyed manager: a report already in the queue, a sign-in callback
// still held by the provider, and a report made afterwards. A handler that kept a bare pointer to
// the manager would use freed memory here.
TEST_F (DocManagerTest, AnswersAndReportsAfterTheManagerIsGoneDoNothing)
{
    manager->setCurrentProviderType (3);
    manager->authenticateCurrentProvider();
    updates.clear();
    oneDrive->onSyncStatusChanged (NxCloudStorageProvider::syncing, "Uploading a"); // posted
    manager.reset();
    oneDrive->answerAuthenticate();
    oneDrive->onSyncStatusChanged (NxCloudStorageProvider::synced, "Synced: a");
    ASSERT_TRUE (cloudtest::settle());
    EXPECT_TRUE (updates.empty());
}

TEST_F (DocManagerTest, DocumentsAreDecodedHonouringTheByteOrderMark)
{
    manager->setCurrentProviderType (2);
    const auto e9 = juce::String::fromUTF8 ("caf\xc3\xa9");
    // The literals are split because a hex escape takes in all hex digits that follow: "\xbf"
    // directly before "ca" would be read as one number. The UTF-16 texts contain zero bytes, so
    // their length is given: 2 bytes of mark and 4 characters of 2 bytes make 10.
    const std::vector<std::pair<std::string, juce::String>> cases = {
        {"\xef\xbb\xbf"
         "caf\xc3\xa9",
         e9},                // UTF-8 with its mark
        {"caf\xc3\xa9", e9}, // UTF-8 without
        {std::string ("\xff\xfe"
                      "c\0a\0f\0\xe9\0",
                      10),
         e9},                                              // UTF-16 little-endian
        {std::string ("\xfe\xff\0c\0a\0f\0\xe9", 10), e9}, // UTF-16 big-endian
    };
    for (const auto& [bytes, expected] : cases)
    {
        google->loadAnswers = {cloudtest::bytesOf (bytes)};
        std::vector<juce::String> texts;
        manager->loadDocument ("doc.txt",
                               [&] (bool ok, juce::String text, juce::String error)
                               {
                                   EXPECT_TRUE (ok);
                                   EXPECT_EQ (error, "");
                                   texts.push_back (text);
                               });
        // Checked without running the message loop, as the scripted provider answers inside the
        // call. The expected text has no mark in it, so the decoder must remove it.
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0], expected);
    }

    // A cached copy and then a newer one: two answers; a failure passes the provider's message on.
    google->loadAnswers = {cloudtest::bytesOf ("old"), cloudtest::bytesOf ("new")};
    juce::StringArray texts;
    // The callback runs once per answer, so a caller must be ready to replace the text it was
    // given first.
    manager->loadDocument ("doc.txt", [&] (bool, juce::String text, juce::String) { texts.add (text); });
    EXPECT_EQ (texts, juce::StringArray ({"old", "new"}));

    google->loadAnswers.clear();
    juce::String error;
    manager->loadDocument ("doc.txt",
                           [&] (bool ok, juce::String text, juce::String e)
                           {
                               EXPECT_FALSE (ok);
                               EXPECT_EQ (text, "");
                               error = e;
                           });
    EXPECT_EQ (error, "nothing here");
}

// The same device flow request, now from the real provider classes. Their token folder is new and
// empty, so they have no stored sign-in to start from.
TEST (DocManagerWithRealProviders, SignedOutCloudProvidersAskForTheDeviceFlow)
{
    const auto tokens = zeltest::freshFolder ("manager-real-tokens");
    const auto key = zeltest::testHome().getChildFile ("keys/manager.key").getFullPathName().toStdString();
    nxjuce::NxGoogleDriveProvider::Options googleOptions;
    googleOptions.tokenFolder = tokens;
    googleOptions.keyFile = key;
    auto google =
        std::make_shared<nxjuce::NxGoogleDriveProvider> ("google-id", "google-secret", googleOptions);
    auto oneDrive = std::make_shared<nxjuce::NxOneDriveProvider> (
        "ms-id", nxjuce::NxOneDriveProvider::Options{{}, tokens, key, {}});

    NxCloudDocManager manager;
    std::vector<NxCloudDocManager::CloudStatus> updates;
    manager.onStatusChanged = [&] (const NxCloudDocManager::CloudStatus& s) { updates.push_back (s); };
    manager.setLocalProvider (
        std::make_shared<nxjuce::NxLocalStorageProvider> (zeltest::freshFolder ("manager-real")));
    manager.setGoogleDriveProvider (google);
    manager.setOneDriveProvider (oneDrive);

    for (const auto& [type, name] : {std::pair<int, juce::String>{2, "Google Drive"}, {3, "OneDrive"}})
    {
        SCOPED_TRACE (name);
        // Lowers the flag that the pass before left up, so the wait below can be ended only by
        // this provider's own answer.
        manager.deviceFlowCompleted();
        manager.setCurrentProviderType (type);
        EXPECT_EQ (updates.back().statusText, name + " (Not Authenticated)");
        manager.authenticateCurrentProvider();
        ASSERT_TRUE (zeltest::runUntil ([&] { return updates.back().needsDeviceFlow; }));
        EXPECT_FALSE (updates.back().canStartAuthentication);
        EXPECT_FALSE (updates.back().isReady);
    }

    // Local storage needs no sign-in and is ready at once, even though the device flow of OneDrive
    // was still open.
    manager.setCurrentProviderType (0);
    EXPECT_EQ (updates.back().statusText, "Local Storage");
    EXPECT_TRUE (updates.back().isReady);
}
} // namespace
