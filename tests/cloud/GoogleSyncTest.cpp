// The Google Drive provider with a local cache: write-through save, background upload and the
// cached load that downloads only newer copies.
#include "GoogleFixture.h"

#include "nxjuce/cloud/NxLocalStorageProvider.h"

#include <mutex>

using namespace cloudtest;

namespace
{
// Checks a Drive provider that works with a local cache: a save is answered from the cache and
// uploaded later by a worker thread, and a load gives the cached copy at once and a newer remote
// copy afterwards. The fixture collects the status reports under a lock, since they come from more
// than one thread. Tests usually save, wait for the idle report that ends a run of uploads, and
// then compare the reports, the drive and the cache folder. Intercepted requests and gates make
// single uploads fail or hang at a chosen moment.
struct SyncReport
{
    Provider::SyncStatus status;
    juce::String message;
    bool onMessageThread;
};

// The status callback captures this and writes to members that are destroyed before the base's
// provider. The base TearDown drains the provider first, so no report can arrive after they are
// gone.
struct GoogleSyncTest : GoogleFixture
{
    // Must stay above cache, whose initialiser uses it.
    juce::File cacheRoot = zeltest::freshFolder ("cache");
    std::shared_ptr<nxjuce::NxLocalStorageProvider> cache =
        std::make_shared<nxjuce::NxLocalStorageProvider> (cacheRoot);
    // Guards reports: the syncing report comes from a worker thread, the later ones from the
    // message thread.
    std::mutex reportLock;
    std::vector<SyncReport> reports;

    void SetUp() override
    {
        signIn ("A", "R", 3600);
        provider->setLocalCacheProvider (cache);
        provider->onSyncStatusChanged = [this] (Provider::SyncStatus s, const juce::String& m)
        {
            std::lock_guard<std::mutex> g (reportLock);
            // The thread is noted here, at the moment of the call, since it cannot be told
            // afterwards.
            reports.push_back ({s, m, juce::MessageManager::existsAndIsCurrentThread()});
        };
    }

    // Returns a copy, so callers can loop over it without the lock while further reports arrive.
    std::vector<SyncReport> reportsSoFar()
    {
        std::lock_guard<std::mutex> g (reportLock);
        return reports;
    }

    // Counts idle reports from the start of the test, not from this call. A test that has already
    // seen one idle must pass 2 to wait for the next, or it would return at once.
    bool waitForIdle (size_t idles = 1)
    {
        return zeltest::runUntil (
            [&]
            {
                size_t n = 0;
                for (const auto& r : reportsSoFar())
                    n += r.status == Provider::idle;
                return n >= idles;
            });
    }

    // Returns the cache's answer only; whether the upload worked shows in the reports and on the
    // drive.
    Answer save (const juce::String& path, const std::string& content)
    {
        Recorder r;
        provider->saveFile (path, bytes (content), r.result());
        EXPECT_EQ (r.size(), 1u) << "the cache answers inside the call";
        return r.size() ? r[0] : Answer{};
    }

    // Lets a test put the cached copy before or after the remote one in time. The file must exist
    // already.
    void setCachedTime (const juce::String& path, juce::int64 ms)
    {
        cacheRoot.getChildFile (path).setLastModificationTime (juce::Time (ms));
    }
};
} // namespace

TEST_F (GoogleSyncTest, SaveAnswersFromTheCacheAndUploadsInTheBackground)
{
    const auto saved = save ("Presets/bank.xml", "<bank/>");
    EXPECT_TRUE (saved.success);
    EXPECT_EQ (cacheRoot.getChildFile ("Presets/bank.xml").loadFileAsString(), "<bank/>");
    ASSERT_TRUE (waitForIdle());
    const auto r = reportsSoFar();
    ASSERT_EQ (r.size(), 3u);
    EXPECT_EQ (r[0].status, Provider::syncing);
    EXPECT_EQ (r[0].message, "Uploading Presets/bank.xml");
    // Reported by the upload's own thread as it begins; the outcome and idle are then delivered on
    // the message thread.
    EXPECT_FALSE (r[0].onMessageThread);
    EXPECT_EQ (r[1].status, Provider::synced);
    EXPECT_EQ (r[1].message, "Synced: Presets/bank.xml");
    EXPECT_TRUE (r[1].onMessageThread);
    EXPECT_EQ (r[2].status, Provider::idle);
    EXPECT_EQ (r[2].message, "");
    const auto folder = drive.find ("Presets", "root");
    ASSERT_TRUE (folder);
    EXPECT_EQ (drive.item ("bank.xml", folder->id).bytes, "<bank/>");
}

TEST_F (GoogleSyncTest, FailedUploadAndEmptyDocumentReportSyncErrors)
{
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // Searches are GET requests and still succeed, so the failure comes from the create
            // itself.
            if (p.method == "POST")
                return zeltest::httpStatus (500, "Error", R"({"error":{"code":500}})", "application/json");
            return std::nullopt;
        });
    EXPECT_TRUE (save ("doc.txt", "x").success) << "the save itself succeeded";
    ASSERT_TRUE (waitForIdle());
    auto r = reportsSoFar();
    ASSERT_EQ (r.size(), 3u);
    EXPECT_EQ (r[1].status, Provider::syncError);
    EXPECT_EQ (r[1].message, R"(Sync Error: Upload failed: {"error":{"code":500}})");

    // Taken after the first idle, when no upload is left to add requests.
    const auto before = drive.requests().size();
    EXPECT_TRUE (save ("doc.txt", "").success) << "an empty block removes the cached copy";
    ASSERT_TRUE (waitForIdle (2));
    r = reportsSoFar();
    // Two runs of three reports each: syncing, error, idle. Index 4 is thus the error of the
    // second run.
    ASSERT_EQ (r.size(), 6u);
    EXPECT_EQ (r[4].status, Provider::syncError);
    // The upload takes its content from the cache, not from the save call, and the empty save has
    // just removed that file.
    EXPECT_EQ (r[4].message, "Sync Error: Could not read from cache for upload.");
    EXPECT_EQ (drive.requests().size(), before) << "an empty document is never uploaded";
}

TEST_F (GoogleSyncTest, QueuedUploadsRunOneAtATimeAndNoneIsLost)
{
    Gate gate;
    std::atomic<int> active{0}, most{0};
    drive.setIntercept (
        [&] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // Four segments are /upload/drive/v3/files, a create with content. Replacing a file is
            // a PATCH and never waits here.
            if (p.method == "POST" && p.segments.size() == 4) // the first create waits for the test
                gate.wait();
            return std::nullopt;
        });
    // Wraps the fixture's callback rather than replacing it, so reports is still filled for
    // waitForIdle. The old callback is copied into previous before the assignment overwrites it.
    provider->onSyncStatusChanged =
        [&, previous = provider->onSyncStatusChanged] (Provider::SyncStatus s, const juce::String& m)
    {
        // Goes up when an upload starts and down when it ends either way; two at once would leave
        // 2 in most.
        if (s == Provider::syncing)
            most = std::max (most.load(), ++active);
        if (s == Provider::synced || s == Provider::syncError)
            --active;
        previous (s, m);
    };

    save ("A.txt", "A1");
    // The first upload must be held inside its request before the next saves, so that A.txt counts
    // as running and not as waiting.
    ASSERT_TRUE (zeltest::runUntil ([&] { return gate.hasWaiter(); }));
    save ("B.txt", "B1");
    save ("A.txt", "A2");
    save ("B.txt", "B2"); // already waiting: keeps its place
    gate.open();
    // One idle is enough, because the queue reports idle only once it is empty.
    ASSERT_TRUE (waitForIdle());

    EXPECT_EQ (most.load(), 1) << "uploads never overlap";
    ASSERT_EQ (drive.findAll ("A.txt", "root").size(), 1u);
    EXPECT_EQ (drive.item ("A.txt", "root").bytes, "A2");
    ASSERT_EQ (drive.findAll ("B.txt", "root").size(), 1u);
    EXPECT_EQ (drive.item ("B.txt", "root").bytes, "B2");
    std::vector<std::string> order;
    for (const auto& r : reportsSoFar())
        if (r.status == Provider::syncing)
            order.push_back (r.message.toStdString());
    // While A.txt runs, B.txt is queued, then A.txt again since its running upload carries the old
    // content. The second save of B.txt finds it waiting and adds nothing, yet B2 is what gets
    // uploaded, as the content is read when the upload begins.
    EXPECT_EQ (order, (std::vector<std::string>{"Uploading A.txt", "Uploading B.txt", "Uploading A.txt"}));
}

TEST_F (GoogleSyncTest, CachedLoadDownloadsOnlyNewerCopies)
{
    constexpr juce::int64 remoteTime = 1714557600123;
    // The second answer appears only when the remote copy is newer: with cachedTime -1000 the
    // cached file is one second older, so "local" is followed by "remote". If that download fails,
    // the cached answer stands alone and no failure is added.
    struct Case
    {
        const char* name;
        const char* cached;     // nullptr: no cached copy
        juce::int64 cachedTime; // relative to the remote time
        const char* remote;     // nullptr: not on Drive
        bool downloadFails;
        std::vector<std::string> answers; // contents, or "!" + message for a failure
        const char* cacheAfter;
    } cases[] = {
        {"cached, remote older", "local", +1000, "remote", false, {"local"}, "local"},
        {"cached, remote newer", "local", -1000, "remote", false, {"local", "remote"}, "remote"},
        {"not cached, remote present", nullptr, 0, "remote", false, {"remote"}, "remote"},
        {"not cached, not on Drive",
         nullptr,
         0,
         nullptr,
         false,
         {"!File not in cache and could not check cloud."},
         nullptr},
        {"cached, remote newer, download fails", "local", -1000, "remote", true, {"local"}, "local"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A folder for each case keeps its files apart from those of the others.
        const juce::String path = "case" + juce::String (n++) + "/doc.txt";
        if (c.remote != nullptr)
            drive.addFile (std::string ("doc.txt"),
                           drive.addFolder (path.upToFirstOccurrenceOf ("/", false, false).toStdString()),
                           c.remote, remoteTime);
        if (c.cached != nullptr)
        {
            // The file is written past the provider, so its folder has to be made here.
            ASSERT_TRUE (cache->getDocumentFile (path)->getParentDirectory().createDirectory());
            cache->getDocumentFile (path)->replaceWithText (c.cached);
            // After the write, which would itself set the time to now.
            setCachedTime (path, remoteTime + c.cachedTime);
        }
        drive.setIntercept (
            [downloadFails = c.downloadFails] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
            {
                // Only the content download carries "alt"; the searches before it still work, so
                // the provider does learn that the remote copy is newer.
                if (downloadFails && p.query.count ("alt"))
                    return zeltest::httpStatus (500, "Error", "oops", "text/plain");
                return std::nullopt;
            });

        Recorder r;
        provider->loadFile (path, r.data());
        EXPECT_EQ (r.size(), c.cached != nullptr ? 1u : 0u) << "a cached copy answers inside the call";
        ASSERT_TRUE (settle()); // every answer is in: nothing more arrives
        ASSERT_EQ (r.size(), c.answers.size());
        for (size_t i = 0; i < c.answers.size(); ++i)
        {
            if (c.answers[i][0] == '!')
            {
                EXPECT_FALSE (r[i].success);
                EXPECT_EQ (r[i].message, juce::String (c.answers[i].substr (1)));
            }
            else
            {
                EXPECT_TRUE (r[i].success);
                EXPECT_EQ (str (r[i].data), c.answers[i]);
            }
        }
        const auto file = *cache->getDocumentFile (path);
        if (c.cacheAfter == nullptr)
            EXPECT_FALSE (file.exists());
        else
            EXPECT_EQ (file.loadFileAsString(), c.cacheAfter);

        // Once the cache holds the newer copy, the next load does not download again.
        if (c.remote != nullptr && !c.downloadFails)
        {
            // The trailing slash leaves out searches, which go to /drive/v3/files without it.
            const auto downloads = drive.count ("GET", "/drive/v3/files/");
            Recorder again;
            provider->loadFile (path, again.data());
            ASSERT_TRUE (settle());
            // The cached copy alone; a repeated download would have given a second answer.
            EXPECT_EQ (again.size(), 1u);
            EXPECT_EQ (drive.count ("GET", "/drive/v3/files/"), downloads);
        }
    }
}

TEST_F (GoogleSyncTest, CachedCopyStandsWhenDriveIsUnreachable)
{
    // Saved straight into the cache, so no upload is started.
    cache->saveFile ("doc.txt", bytes ("local"), {});
    // A second provider on an address where nothing is expected to listen. TearDown handles only
    // the fixture's own, so this one is drained at the end of the test.
    auto offline = make ("client id", "client secret", "http://127.0.0.1:1");
    offline->handleTokenResponse (R"({"access_token":"A","refresh_token":"R","expires_in":3600})", {});
    offline->setLocalCacheProvider (cache);
    Recorder r;
    offline->loadFile ("doc.txt", r.data());
    ASSERT_TRUE (settle());
    // The failed look at Drive adds no second answer, since the caller already has the cached one.
    ASSERT_EQ (r.size(), 1u);
    EXPECT_TRUE (r[0].success);
    EXPECT_EQ (str (r[0].data), "local");

    // Without a cache an empty path fails on the message thread.
    offline->setLocalCacheProvider (nullptr);
    EXPECT_FALSE (offline->hasLocalCacheProvider());
    Recorder e;
    offline->loadFile ("//", e.data());
    EXPECT_EQ (e.size(), 0u);
    ASSERT_TRUE (e.waitFor());
    EXPECT_EQ (e[0].message, "Invalid file path");
    EXPECT_TRUE (e[0].onMessageThread);
    std::weak_ptr<Provider> w = offline;
    offline.reset();
    EXPECT_TRUE (drain (w));
}

TEST_F (GoogleSyncTest, UploadFinishesAfterTheOwnerLetGo)
{
    save ("late.txt", "bytes");
    std::weak_ptr<Provider> weak = provider;
    // The test gives up its reference while the upload may still be waiting or running. The
    // reports live in the test, so waiting for idle works without the provider.
    provider.reset();
    ASSERT_TRUE (waitForIdle());
    EXPECT_TRUE (drain (weak));
    ASSERT_TRUE (drive.find ("late.txt", "root"));
    EXPECT_EQ (drive.item ("late.txt", "root").bytes, "bytes");
}

TEST_F (GoogleSyncTest, AnUploadThatHangsIsReportedAfterTheTimeLimitAndTheNextOneRuns)
{
    // The test peer answers one request at a time, so the hung upload is let go the moment its time-out is
    // reported: the next upload then has a free peer and its own whole time limit, however slow the machine.
    remake ([] (Options& o) { o.uploadTimeLimitMs = 1000; });
    // The remade provider is signed out and has neither cache nor callback, so what SetUp did is
    // repeated.
    signIn ("A", "R", 3600);
    provider->setLocalCacheProvider (cache);
    // Shared by the callback and the intercept, which can both still be called after the test body
    // has ended.
    auto gate = std::make_shared<Gate>();
    provider->onSyncStatusChanged = [this, gate] (Provider::SyncStatus s, const juce::String& m)
    {
        {
            // The inner block releases the lock before the gate opens, so the request let go does
            // not run against a held lock.
            std::lock_guard<std::mutex> g (reportLock);
            reports.push_back ({s, m, juce::MessageManager::existsAndIsCurrentThread()});
        }
        if (m == "Sync Error: Upload timed out.")
            gate->open(); // the late answer of the first upload, which nobody hears any more
    };
    drive.setIntercept (
        [gate] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // The create carries the file name in its body; requests for next.txt pass.
            if (p.method == "POST" && p.raw->body.find ("hangs.txt") != std::string::npos)
                gate->wait();
            return std::nullopt;
        });

    // Both are queued before the first upload can time out; a second save made only after the first was seen
    // hanging could come after the time limit, and the queue would go idle in between.
    save ("hangs.txt", "1");
    save ("next.txt", "2");
    ASSERT_TRUE (waitForIdle());
    // Gives the late answer time to come in, so an extra report caused by it would show below.
    ASSERT_TRUE (settle());
    std::vector<std::string> seen;
    for (const auto& r : reportsSoFar())
        seen.push_back (r.message.toStdString());
    // One idle closes both uploads, and there is no "Synced: hangs.txt" although its request was
    // answered in the end.
    EXPECT_EQ (seen, (std::vector<std::string>{"Uploading hangs.txt", "Sync Error: Upload timed out.",
                                               "Uploading next.txt", "Synced: next.txt", ""}));
    EXPECT_TRUE (drive.find ("next.txt", "root"));
}

TEST_F (GoogleSyncTest, ABackgroundUploadWhoseThreadCannotStartRunsWithTheNextSave)
{
    nxjuce::cloudhttp::failThreadStartsForTesting (1);
    EXPECT_TRUE (save ("first.txt", "1").success) << "the cache took it";
    auto r = reportsSoFar();
    // Read without waiting: the error is reported inside the save, with no syncing before it and
    // no idle after it.
    ASSERT_EQ (r.size(), 1u);
    EXPECT_EQ (r[0].status, Provider::syncError);
    EXPECT_EQ (r[0].message, "Sync Error: Could not start a worker thread.");

    // The first document is still queued, so the worker started by this save uploads both.
    save ("second.txt", "2");
    ASSERT_TRUE (waitForIdle());
    ASSERT_TRUE (drive.find ("first.txt", "root"));
    ASSERT_TRUE (drive.find ("second.txt", "root"));
    EXPECT_EQ (drive.item ("first.txt", "root").bytes, "1");
}
