// The OneDrive provider's documents: path addresses, reads through the local cache, writes with
// the background upload, and the blocking upload, against a local Graph drive.
#include "OneDriveFixture.h"

#include <mutex>

using nxjuce::NxCloudStorageProvider;
using nxjuce::NxOneDriveProvider;

namespace cloudtest
{
namespace
{
// Collects the answers of a load in order of arrival, since a cached read may answer twice. The
// callback captures this, so the object must outlive the request. There is no lock, so answers
// have to arrive on the thread that reads them.
struct Answers
{
    struct One
    {
        bool success;
        std::string data;
        juce::String message;
    };
    std::vector<One> all;

    NxCloudStorageProvider::DataCallback callback()
    {
        return [this] (bool ok, juce::MemoryBlock data, juce::String message) {
            all.push_back ({ok, textOf (data), message});
        };
    }
};

/** Sync reports, from whichever thread they come. */
struct Reports
{
    std::mutex lock;
    std::vector<std::pair<int, juce::String>> all;

    // Takes the place of the provider's earlier status callback. The callback points at this
    // object, so a test has to let the workers end before its Reports goes out of scope.
    void attach (NxCloudStorageProvider& p)
    {
        p.onSyncStatusChanged = [this] (NxCloudStorageProvider::SyncStatus s, const juce::String& m)
        {
            std::lock_guard<std::mutex> g (lock);
            all.emplace_back ((int)s, m);
        };
    }
    // Returns a copy, so a caller can walk through the reports without holding the lock while a
    // worker adds more.
    std::vector<std::pair<int, juce::String>> snapshot()
    {
        std::lock_guard<std::mutex> g (lock);
        return all;
    }
    // Matches the status number and the whole message. The tests below meet 1 for uploading, 2 for
    // synced, 3 for an error and 0 with an empty message once the upload is over.
    bool contains (int status, const juce::String& message)
    {
        for (const auto& [s, m] : snapshot())
            if (s == status && m == message)
                return true;
        return false;
    }
};

FakeGraphDrive::Item item (const std::string& content)
{
    FakeGraphDrive::Item i;
    i.content = content;
    return i;
}

// A time relative to now, with negative offsets in the past: isoIn (-600000) is ten minutes ago.
std::string isoIn (juce::int64 offsetMs)
{
    return (juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (offsetMs))
        .toISO8601 (true)
        .toStdString();
}

/** The same moment written with seven fraction digits, as the service may send it. */
std::string isoSevenDigits (juce::int64 offsetMs)
{
    const auto t = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (offsetMs);
    // The milliseconds are padded to three digits before the four fixed ones follow, so 5 ms gives
    // ".0054567Z" and the fraction has seven digits at any moment.
    return t.formatted ("%Y-%m-%dT%H:%M:%S").toStdString() + "." +
           juce::String (t.getMilliseconds()).paddedLeft ('0', 3).toStdString() + "4567Z";
}
} // namespace

TEST (OneDrivePaths, EncodingDropsEmptyComponentsAndEscapesEachOne)
{
    // A component of blanks alone is dropped like an empty one. A backslash does not separate
    // components and is escaped, and a character outside ASCII is escaped per UTF-8 byte, so the é
    // of the café case becomes two escapes.
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        {"/a//b c/(x)/", "a/b%20c/(x)"},
        {"", ""},
        {"///", ""},
        {"docs/ /f.bin", "docs/f.bin"},
        {"back\\slash", "back%5Cslash"},
        {"q?x#y%z", "q%3Fx%23y%25z"},
        {juce::String::fromUTF8 ("caf\xc3\xa9"), "caf%C3%A9"},
        {"keep,$_-.*!'", "keep,$_-.*!'"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ (NxOneDriveProvider::encodePathComponents (path), expected) << path;
}

TEST (OneDrivePaths, DateTimesWithAnyNumberOfFractionDigitsAreRead)
{
    // Digits after the third are cut off. Shorter fractions count as decimals: .12 is 120 ms and
    // so 3 ms below the expected .123, and no fraction at all is 123 ms below it.
    const auto expected = juce::Time::fromISO8601 ("2024-05-01T10:00:00.123Z").toMilliseconds();
    EXPECT_EQ (NxOneDriveProvider::parseDateTime ("2024-05-01T10:00:00.1234567Z").toMilliseconds(), expected);
    EXPECT_EQ (NxOneDriveProvider::parseDateTime ("2024-05-01T10:00:00.123Z").toMilliseconds(), expected);
    EXPECT_EQ (NxOneDriveProvider::parseDateTime ("2024-05-01T10:00:00.12Z").toMilliseconds(), expected - 3);
    EXPECT_EQ (NxOneDriveProvider::parseDateTime ("2024-05-01T10:00:00Z").toMilliseconds(), expected - 123);
}

// Without a cache a read takes two requests, a lookup of the item by its path and then a download
// from the address in the reply. The five loads end at different points on that way, and the
// messages tell them apart.
TEST_F (OneDriveTest, ReadsWithoutCacheLookUpTheItemAndDownloadItsContent)
{
    auto p = makeProvider();
    signIn();
    drive.put ("docs/a b.txt", {"hello", isoIn (0), false, {}});
    // The lookup of a folder succeeds, but there is no content to fetch. Its load therefore fails
    // with the download message, not with the one for a missing file.
    drive.put ("docs", {"", isoIn (0), true, {}});

    Answers file, folder, missing, empty, dots;
    p->loadFile ("/docs//a b.txt", file.callback());
    p->loadFile ("docs", folder.callback());
    p->loadFile ("docs/none.txt", missing.callback());
    p->loadFile ("", empty.callback());
    p->loadFile ("docs/../../me", dots.callback());
    ASSERT_TRUE (zeltest::runUntil (
        [&]
        {
            return file.all.size() + folder.all.size() + missing.all.size() + empty.all.size() +
                       dots.all.size() ==
                   5;
        }));

    ASSERT_EQ (file.all.size(), 1u);
    EXPECT_TRUE (file.all[0].success);
    EXPECT_EQ (file.all[0].data, "hello");
    EXPECT_EQ (file.all[0].message, "");
    EXPECT_EQ (folder.all[0].message, "Failed to download file content.");
    EXPECT_EQ (missing.all[0].message, "File not found or metadata request failed.");
    EXPECT_EQ (empty.all[0].message, "File path cannot be empty.");
    // A path with ".." is refused, since it could climb out of the drive root that the request
    // address is built on.
    EXPECT_EQ (dots.all[0].message, "Invalid file path");

    // The lookup carries the token; the download address is pre-authorised and gets none.
    const auto lookups = peer.received ("/v1.0/me/drive/root:/docs/a%20b.txt");
    ASSERT_EQ (lookups.size(), 1u);
    EXPECT_EQ (lookups[0].request.header ("Authorization"), "Bearer access-1");
    const auto downloads = peer.received ("/dl/docs/a%20b.txt");
    ASSERT_EQ (downloads.size(), 1u);
    EXPECT_EQ (downloads[0].request.header ("Authorization"), "");
}

// Covers download addresses that must deliver no data, and a refused download both with and
// without a cached copy.
TEST_F (OneDriveTest, DownloadsThatFailOrPointAtLocalFilesDeliverNothing)
{
    auto p = makeProvider();
    signIn();
    const auto secret = zeltest::testHome().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("do-not-leak"));
    // The last field replaces the download address in the item's metadata. The lookup thus
    // succeeds, and the failure has to come from the download step.
    drive.put ("local", {"x", isoIn (0), false, "file://" + secret.getFullPathName().toStdString()});
    drive.put ("plain", {"x", isoIn (0), false, "http://example.com/dl"});
    drive.put ("denied", {"error page", isoIn (0), false, {}});

    for (const auto* path : {"local", "plain"})
    {
        SCOPED_TRACE (path);
        Answers a;
        p->loadFile (path, a.callback());
        ASSERT_TRUE (zeltest::runUntil ([&] { return !a.all.empty(); }));
        EXPECT_FALSE (a.all[0].success);
        EXPECT_EQ (a.all[0].message, "Failed to download file content.");
        // Empty data matters as much as the failure: the text of the local file must not reach the
        // caller.
        EXPECT_EQ (a.all[0].data, "");
    }

    // An expired download address (403): a failure, and a good cached copy stays as it was.
    auto cache = std::make_shared<nxjuce::NxLocalStorageProvider> (cacheRoot);
    p->setLocalCacheProvider (cache);
    cache->saveFile ("denied", bytesOf ("good copy"), {});
    // The cached copy is made an hour old so that the drive's item counts as newer. Otherwise the
    // provider would not try the download and the 403 would not be met.
    cacheRoot.getChildFile ("denied").setLastModificationTime (juce::Time::getCurrentTime() -
                                                               juce::RelativeTime::hours (1));
    drive.setDownloadStatus (403);
    Answers cached;
    p->loadFile ("denied", cached.callback());
    ASSERT_TRUE (zeltest::runUntil ([&] { return peer.count ("/dl/denied") == 1; }));
    // After the refused download everything is given time to finish, so the single answer checked
    // next is really the cached one, with no failure delivered after it.
    ASSERT_TRUE (settle());
    ASSERT_EQ (cached.all.size(), 1u);
    EXPECT_EQ (cached.all[0].data, "good copy");
    EXPECT_EQ (cacheRoot.getChildFile ("denied").loadFileAsString(), "good copy");

    // Nothing cached, 403: the failure is reported.
    p->setLocalCacheProvider ({});
    Answers direct;
    p->loadFile ("denied", direct.callback());
    ASSERT_TRUE (zeltest::runUntil ([&] { return !direct.all.empty(); }));
    EXPECT_FALSE (direct.all[0].success);
    EXPECT_EQ (direct.all[0].message, "Failed to download file content.");
}

// A cached read answers at once from the cache, then looks up the item and fetches it only if the
// remote copy is newer. Each case gives the times of both copies, the answers expected in order
// and whether a download takes place.
TEST_F (OneDriveTest, CachedReadsAnswerFromTheCacheAndFetchOnlyNewerCopies)
{
    auto p = makeProvider();
    signIn();
    auto cache = std::make_shared<nxjuce::NxLocalStorageProvider> (cacheRoot);
    p->setLocalCacheProvider (cache);
    // The reference point for the cases: a remote time two hours back is older than this, one ten
    // minutes back is newer.
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    struct Case
    {
        const char* name;
        const char* cached;     // nullptr: not in the cache
        std::string remoteTime; // empty: not on the drive
        std::vector<std::string> expected;
        bool downloads;
    };
    const std::vector<Case> cases = {
        {"remote older", "cached", isoIn (-2 * 3600 * 1000), {"cached"}, false},
        {"remote newer", "cached", isoIn (-600000), {"cached", "remote"}, true},
        {"remote newer, seven digits", "cached", isoSevenDigits (-600000), {"cached", "remote"}, true},
        {"only remote", nullptr, isoIn (-600000), {"remote"}, true},
        {"only cached, remote missing", "cached", {}, {"cached"}, false},
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case has a path of its own, from c/1.txt to c/5.txt, so the request counts below
        // start at zero for each.
        const std::string path = "c/" + std::to_string (++n) + ".txt";
        if (c.cached != nullptr)
        {
            cache->saveFile (path, bytesOf (c.cached), {});
            // Set after the save, which leaves the file with the current time. Without this, a
            // remote copy of ten minutes ago would count as older and not be fetched.
            cacheRoot.getChildFile (path).setLastModificationTime (hourAgo);
        }
        if (!c.remoteTime.empty())
            drive.put (path, {"remote", c.remoteTime, false, {}});

        Answers a;
        p->loadFile (path, a.callback());
        if (c.cached != nullptr)
        {
            // Counted before any wait, so the cached answer has to be delivered inside loadFile().
            ASSERT_EQ (a.all.size(), 1u); // inside the call
            EXPECT_EQ (a.all[0].data, c.cached);
        }
        // The lookup is expected in all cases, even where the cached copy is current or the drive
        // has no such file.
        ASSERT_TRUE (zeltest::runUntil ([&] { return peer.count ("/v1.0/me/drive/root:/" + path) == 1; }));
        if (c.downloads)
        {
            ASSERT_TRUE (zeltest::runUntil ([&] { return a.all.size() == c.expected.size(); }));
        }
        // Lets the work run out before counting, so that a surplus answer or an unwanted download
        // would show up below.
        ASSERT_TRUE (settle());

        ASSERT_EQ (a.all.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_TRUE (a.all[i].success);
            EXPECT_EQ (a.all[i].data, c.expected[i]);
            EXPECT_EQ (a.all[i].message, "");
        }
        EXPECT_EQ (peer.count ("/dl/" + path), c.downloads ? 1u : 0u);
        if (c.downloads)
        {
            EXPECT_EQ (cacheRoot.getChildFile (path).loadFileAsString(), "remote");
            // The cache is now current: a second read downloads nothing.
            Answers again;
            p->loadFile (path, again.callback());
            // The counts run on from the first read: the second lookup makes 2, while the
            // downloads must stay at 1.
            ASSERT_TRUE (
                zeltest::runUntil ([&] { return peer.count ("/v1.0/me/drive/root:/" + path) == 2; }));
            ASSERT_TRUE (settle());
            EXPECT_EQ (again.all.size(), 1u);
            EXPECT_EQ (peer.count ("/dl/" + path), 1u);
        }
    }

    // Neither cached nor reachable.
    Answers none;
    p->loadFile ("c/nowhere.txt", none.callback());
    ASSERT_TRUE (zeltest::runUntil ([&] { return !none.all.empty(); }));
    EXPECT_FALSE (none.all[0].success);
    // With nothing in the cache, a failed lookup gives this message, where a provider without a
    // cache reports "File not found or metadata request failed."
    EXPECT_EQ (none.all[0].message, "File not in cache and could not check cloud.");
}

// Goes through the three kinds of save: with a cache, with a cache but an empty document, and
// without a cache.
TEST_F (OneDriveTest, SavesGoToTheCacheAtOnceAndUploadInTheBackground)
{
    auto p = makeProvider();
    signIn();
    Reports reports;
    reports.attach (*p);
    auto cache = std::make_shared<nxjuce::NxLocalStorageProvider> (cacheRoot);
    p->setLocalCacheProvider (cache);
    ASSERT_TRUE (p->hasLocalCacheProvider());

    int answered = 0;
    p->saveFile ("docs/song.zel", bytesOf ("program-bytes"),
                 [&] (bool ok, juce::String)
                 {
                     EXPECT_TRUE (ok);
                     ++answered;
                 });
    EXPECT_EQ (answered, 1); // the cache's answer, inside the call
    EXPECT_EQ (cacheRoot.getChildFile ("docs/song.zel").loadFileAsString(), "program-bytes");

    // The report with status 0 closes the upload. Once it is there, the uploading and synced
    // reports must have come already, so they are checked without a further wait.
    ASSERT_TRUE (zeltest::runUntil ([&] { return reports.contains (0, ""); }));
    EXPECT_TRUE (reports.contains (1, "Uploading docs/song.zel"));
    EXPECT_TRUE (reports.contains (2, "Synced: docs/song.zel"));
    const auto uploaded = drive.get ("docs/song.zel");
    ASSERT_TRUE (uploaded.has_value());
    EXPECT_EQ (uploaded->content, "program-bytes");
    const auto puts = peer.received ("/v1.0/me/drive/root:/docs/song.zel:/content");
    ASSERT_EQ (puts.size(), 1u);
    EXPECT_EQ (puts[0].request.method, "PUT");
    EXPECT_EQ (puts[0].request.header ("Content-Type"), "application/octet-stream");
    EXPECT_EQ (puts[0].request.header ("Authorization"), "Bearer access-1");

    // An empty document is never uploaded.
    p->saveFile ("docs/empty.zel", {}, {});
    // The background upload takes its bytes from the cache, not from the caller. An empty read
    // counts as a failed one, so the save ends in an error report and no PUT is sent.
    ASSERT_TRUE (zeltest::runUntil (
        [&] { return reports.contains (3, "Sync Error: Could not read from cache for upload."); }));
    ASSERT_TRUE (settle());
    EXPECT_EQ (peer.count ("/v1.0/me/drive/root:/docs/empty.zel:/content"), 0u);

    // Without the cache, a save is the upload itself.
    p->setLocalCacheProvider ({});
    EXPECT_FALSE (p->hasLocalCacheProvider());
    bool done = false;
    p->saveFile ("direct.zel", bytesOf ("d"),
                 [&] (bool ok, juce::String message)
                 {
                     EXPECT_TRUE (ok);
                     EXPECT_EQ (message, "Upload successful");
                     done = true;
                 });
    // Still false after the call: without a cache the answer waits for the service's reply and
    // arrives later.
    EXPECT_FALSE (done);
    ASSERT_TRUE (zeltest::runUntil ([&] { return done; }));
    EXPECT_EQ (drive.get ("direct.zel")->content, "d");

    // The reports go to a local of this test: let every worker end before it goes.
    p.reset();
    releaseAndDrain();
}

// Checks the text of the failure message for an error reply from the service, for paths refused
// before a request is sent and for a token that cannot be refreshed.
TEST_F (OneDriveTest, UploadFailuresCarryTheStatusAndTheServiceAnswer)
{
    auto p = makeProvider();
    signIn();
    const std::string body = R"({"error":{"code":"InvalidAuthenticationToken","message":"Expired"}})";
    peer.script ("PUT", "/v1.0/me/drive/root:/a/b.txt:/content", {json (401, body)});

    juce::StringArray messages;
    const auto record = [&] (bool ok, juce::String m)
    {
        EXPECT_FALSE (ok);
        messages.add (m);
    };
    p->uploadByPath ("a/b.txt", bytesOf ("x"), record);
    p->uploadByPath ("//", bytesOf ("x"), record);
    p->uploadByPath ("a/../../x", bytesOf ("x"), record);
    ASSERT_TRUE (zeltest::runUntil ([&] { return messages.size() == 3; }));

    // The expected text goes through the same JUCE parser and printer that yield the several-line
    // form. The ASSERT below makes sure that it really has line breaks, so the comparison cannot
    // pass on the compact body.
    const auto expectedJson = juce::JSON::toString (juce::JSON::parse (juce::String (body)));
    ASSERT_TRUE (expectedJson.contains ("\n")); // the several-line form
    EXPECT_TRUE (
        messages.contains ("Upload failed for file: a/b.txt. Status: 401, Response: " + expectedJson));
    EXPECT_TRUE (messages.contains ("File path cannot be empty."));
    EXPECT_TRUE (messages.contains ("Invalid file path"));
    // Three uploads but one request: the empty path and the one with ".." were refused locally.
    EXPECT_EQ (peer.received().size(), 1u);

    // A failed refresh: the local reason, quoted as a JSON string.
    signInExpired();
    p->signOut();
    // An access token with an empty refresh token, so there is nothing to renew it with.
    p->setTokens ("t", {});
    // The clock moves on by a full token lifetime, so the token has expired and the next upload
    // needs a refresh.
    clockMs += NxOneDriveProvider::tokenLifetimeMs;
    messages.clear();
    p->uploadByPath ("a/c.txt", bytesOf ("x"), record);
    ASSERT_TRUE (zeltest::runUntil ([&] { return messages.size() == 1; }));
    // The status is 401 here as well, although the reason is local and not an answer of the
    // service.
    EXPECT_EQ (messages[0],
               "Upload failed for file: a/c.txt. Status: 401, Response: \"No refresh token available.\"");
}

TEST_F (OneDriveTest, BlockingUploadNeedsAValidTokenAndAnOkAnswer)
{
    auto p = makeProvider();
    EXPECT_FALSE (p->uploadFileSync ("x.bin", bytesOf ("x"))); // never signed in
    signInExpired();
    EXPECT_FALSE (p->uploadFileSync ("x.bin", bytesOf ("x")));
    // Neither call sent anything. The blocking upload thus does not try to renew an expired token;
    // it returns false.
    EXPECT_EQ (peer.received().size(), 0u);

    signIn ("sync-token");
    // A valid token is not enough: an empty path fails too.
    EXPECT_FALSE (p->uploadFileSync ("", bytesOf ("x")));
    EXPECT_TRUE (p->uploadFileSync ("dir/x.bin", bytesOf ("payload")));
    EXPECT_EQ (drive.get ("dir/x.bin")->content, "payload");
    const auto put = peer.received ("/v1.0/me/drive/root:/dir/x.bin:/content");
    ASSERT_EQ (put.size(), 1u);
    EXPECT_EQ (put[0].request.header ("Authorization"), "Bearer sync-token");

    // The script takes this one route away from the fake drive, so a valid token meets a 500 and
    // the result must be false.
    peer.script ("PUT", "/v1.0/me/drive/root:/dir/y.bin:/content", {json (500, "{}")});
    EXPECT_FALSE (p->uploadFileSync ("dir/y.bin", bytesOf ("payload")));

    // Replaced with empty content, blocking and in the background: an empty PUT (no null-pointer
    // copy of the empty block on the way).
    EXPECT_TRUE (p->uploadFileSync ("dir/x.bin", {}));
    EXPECT_EQ (drive.get ("dir/x.bin")->content, "");
    // The item starts with "old", so empty content afterwards can only come from the upload.
    drive.put ("dir/z.bin", item ("old"));
    bool uploaded = false;
    p->uploadByPath ("dir/z.bin", {}, [&] (bool ok, juce::String) { uploaded = ok; });
    ASSERT_TRUE (zeltest::runUntil ([&] { return uploaded; }));
    EXPECT_EQ (drive.get ("dir/z.bin")->content, "");
}

TEST_F (OneDriveTest, DownloadsPastTheBoundAndThreadsThatCannotStartAreFailures)
{
    // With a bound of 4 bytes, "1234" still fits and "12345" is one too many, so the bound itself
    // is allowed.
    makeProvider ({}, [] (Options& o) { o.maxDocumentBytes = 4; });
    signIn();
    drive.put ("fits.txt", item ("1234"));
    drive.put ("over.txt", item ("12345"));
    Answers fits, over;
    provider->loadFile ("fits.txt", fits.callback());
    provider->loadFile ("over.txt", over.callback());
    ASSERT_TRUE (zeltest::runUntil ([&] { return fits.all.size() == 1 && over.all.size() == 1; }));
    EXPECT_TRUE (fits.all[0].success);
    EXPECT_EQ (fits.all[0].data, "1234");
    EXPECT_FALSE (over.all[0].success);
    EXPECT_EQ (over.all[0].data, "") << "nothing of an overlong document is delivered";
    EXPECT_EQ (over.all[0].message, "Failed to download file content.");

    // A Graph reply beyond the bound of a JSON reply is a failure, whatever its status.
    peer.script ("GET", "/v1.0/me/drive/root:/huge.txt",
                 {json (200, "{\"pad\":\"" + std::string ((size_t)nxjuce::cloudhttp::maxJsonReplyBytes, 'x') +
                                 "\"}")});
    Response huge;
    provider->runAuthenticated (peer.base() + "/v1.0/me/drive/root:/huge.txt", "GET", {}, {},
                                responder (huge));
    ASSERT_TRUE (zeltest::runUntil ([&] { return huge.calls > 0; }));
    EXPECT_FALSE (huge.success);
    // The status stays that of the HTTP reply although the call failed, so a caller has to test
    // success and not the status alone.
    EXPECT_EQ (huge.status, 200);
    EXPECT_EQ (huge.json.toString(), "The server's reply is too large.");

    // Set after the earlier requests have answered, so the one failing start falls on the request
    // below.
    nxjuce::cloudhttp::failThreadStartsForTesting (1);
    Response noThread;
    provider->runAuthenticated (peer.base() + "/v1.0/me/drive/root:/fits.txt", "GET", {}, {},
                                responder (noThread));
    EXPECT_EQ (noThread.calls, 0) << "reported after returning";
    ASSERT_TRUE (zeltest::runUntil ([&] { return noThread.calls > 0; }));
    EXPECT_FALSE (noThread.success);
    // Status 0 means that there was no HTTP reply at all; the reason is in the JSON value.
    EXPECT_EQ (noThread.status, 0);
    EXPECT_EQ (noThread.json.toString(), "Could not start a worker thread.");
}
} // namespace cloudtest

namespace cloudtest
{
// Checks who keeps the provider alive during an upload: after the test has let go of it, the
// worker's own reference must last until the final report is out.
TEST_F (OneDriveTest, ReleasingTheProviderDuringABackgroundUploadLetsTheUploadFinish)
{
    auto p = makeProvider();
    signIn();
    Reports reports;
    reports.attach (*p);
    p->setLocalCacheProvider (std::make_shared<nxjuce::NxLocalStorageProvider> (cacheRoot));
    // The reply is held back for 300 ms. The peer logs the request before that, so the test sees
    // the PUT arrive and can release the provider while the upload is still waiting.
    peer.script ("PUT", "/v1.0/me/drive/root:/late.zel:/content", {json (201, "{}", 300)});

    p->saveFile ("late.zel", bytesOf ("late"), {});
    ASSERT_TRUE (
        zeltest::runUntil ([&] { return peer.count ("/v1.0/me/drive/root:/late.zel:/content") == 1; }));
    p.reset();
    // The fixture holds a shared_ptr of its own besides p; both have to go before the worker is
    // the last owner.
    provider.reset();
    EXPECT_FALSE (watched.expired()); // the worker holds it until its upload has ended
    ASSERT_TRUE (zeltest::runUntil ([&] { return watched.expired(); }, 5000));
    // Checked once the provider has expired, so both reports were delivered before its
    // destruction.
    EXPECT_TRUE (reports.contains (2, "Synced: late.zel"));
    EXPECT_TRUE (reports.contains (0, ""));
}
} // namespace cloudtest
