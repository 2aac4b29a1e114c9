// The text rules of the cloud layer's requests and the shared path split.
#include "CloudTestSupport.h"

#include "nxjuce/cloud/NxCloudPath.h"
#include "nxjuce/cloud/NxTokenFile.h"
#include "nxjuce/cloud/NxWriteThroughQueue.h"
#include "support/LocalHttpServer.h"

#include <mutex>

using namespace cloudtest;
namespace http = nxjuce::cloudhttp;

// Plain http passes for a loopback host alone, and the host is compared whole:
// 127.0.0.1.example.com begins like the loopback address and is still refused, as is an address
// with a user part. The scheme's letter case does not matter. A leading blank, a blank in the
// path, or https without a host is refused.
TEST (CloudHttp, AddressRuleAllowsHttpsAndLoopbackOnly)
{
    struct Case
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.example.com/x", true},
        {"HTTPS://Example.com", true},
        {"http://127.0.0.1:8080/token", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://example.com/x", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://user@127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/", false},
        {"https://", false},
        {" https://x.com", false},
        {"https://x.com/a b", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (http::isAllowedAddress (c.url), c.allowed) << c.url;
}

TEST (CloudHttp, EscapingsKeepTheirOwnCharacterSets)
{
    // The two escapings differ in both directions: a value keeps , $ * ! ' and escapes ~, while a
    // path segment keeps ~ and escapes those five. Both work on UTF-8 bytes, so the last letter
    // becomes %C3%BC, and both turn + into %2B, which a form decoder would otherwise read as a
    // space.
    const auto u = juce::String (juce::CharPointer_UTF8 ("a Z9,$_-.*!'()~/?#%&=+\xc3\xbc"));
    EXPECT_EQ (http::escapeValue (u), "a%20Z9,$_-.*!'()%7E%2F%3F%23%25%26%3D%2B%C3%BC");
    EXPECT_EQ (http::escapePathSegment (u), "a%20Z9%2C%24_-.%2A%21%27()~%2F%3F%23%25%26%3D%2B%C3%BC");
    // A quote and a backslash each gain a backslash before the whole value is put in single
    // quotes, so neither can end the value early.
    EXPECT_EQ (http::quoteSearchValue ("it's a \\ test"), "'it\\'s a \\\\ test'");

    juce::StringPairArray h;
    h.set ("Accept", "x");
    h.set ("authorization", "old");
    h.set ("X-After", "y");
    // The name is matched without regard to case. The old entry is replaced where it stands and
    // takes the new spelling, so the order of the headers stays as it was.
    http::setHeader (h, "Authorization", "Bearer t");
    EXPECT_EQ (http::headerText (h), "Accept: x\r\nAuthorization: Bearer t\r\nX-After: y\r\n");
    http::setHeader (h, "New", "1");
    EXPECT_TRUE (http::headerText (h).endsWith ("New: 1\r\n"));
}

TEST (CloudHttp, DocumentPathsDropEmptyAndBlankComponents)
{
    // A component of blanks alone is dropped like an empty one, but the blanks around real text
    // are kept: " x /y" gives " x " and "y".
    struct Case
    {
        const char* path;
        const char* joined;
    } cases[] = {{"/a//b/", "a|b"}, {"Docs/ /f", "Docs|f"}, {" x /y", " x |y"}, {"///", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ (nxjuce::splitDocumentPath (c.path).joinIntoString ("|"), c.joined) << c.path;
}

TEST (CloudHttp, WellFormedUtf8IsRecognised)
{
    // The refused rows are a lead byte followed by another lead byte, an overlong form, a
    // surrogate (U+D800), a value above U+10FFFF, a lone continuation byte and a sequence cut
    // short after two of its three bytes.
    struct Case
    {
        const char* bytes;
        bool wellFormed;
    } cases[] = {{"plain", true},         {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x8e\xb9", true},
                 {"\xdd\xdd", false},     {"\xc0\xaf", false}, // overlong "/"
                 {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
                 {"\x94", false},         {"\xe2\x82", false}};
    for (const auto& c : cases)
        EXPECT_EQ (nxjuce::isWellFormedUtf8 (juce::String::fromUTF8 (c.bytes, (int)std::strlen (c.bytes))),
                   c.wellFormed)
            << c.bytes;
}

TEST (CloudTokenFile, FailsWithoutAUsableFolder)
{
    // A regular file where the folder must be (permission bits do not stop root).
    const auto blocker = zeltest::freshFolder ("tokfail").getChildFile ("file");
    blocker.replaceWithText ("x");
    nxjuce::NxTokenFile file ("t.json", blocker.getChildFile ("CloudDoc"));
    EXPECT_FALSE (file.save ({"a", "r", 1}));

    // Nothing here creates CloudDoc, so a successful save also shows that the token file makes its
    // own folder.
    nxjuce::NxTokenFile good ("t.json", zeltest::freshFolder ("tokok").getChildFile ("CloudDoc"));
    ASSERT_TRUE (good.save ({"a", "r", 1}));
    ASSERT_TRUE (good.getFile().getParentDirectory().getChildFile ("t.json").existsAsFile());
    const auto back = good.load();
    // The assertion ends the test on an empty result, before the lines below dereference it.
    ASSERT_TRUE (back);
    EXPECT_EQ (back->accessToken, "a");
    EXPECT_EQ (back->tokenExpiry, 1);
    EXPECT_TRUE (good.remove());
    EXPECT_FALSE (good.load());
}

TEST (WriteThroughQueue, DroppedCompletionReleasesTheWorker)
{
    // The status callback refers to m and seen, so both are declared before the queue and outlive
    // it.
    std::mutex m;
    std::vector<juce::String> seen;
    auto keep = std::make_shared<int> (0);
    nxjuce::NxWriteThroughQueue queue (
        [] (const juce::String& p) { return bytes (p.toStdString()); },
        [] (const juce::String&, const juce::MemoryBlock&, Provider::ResultCallback done)
        {
            // The result is lost on its way (as a posted message is when no loop runs).
            done = nullptr;
        },
        [&] (Provider::SyncStatus s, const juce::String& msg)
        {
            std::lock_guard<std::mutex> g (m);
            seen.push_back (juce::String ((int)s) + ":" + msg);
        });
    queue.queue ("a", keep);
    queue.queue ("b", keep);
    // Both waits are needed before the reports are judged: the first sees the queue's worker
    // finish, the second sees the count of running cloud tasks reach zero.
    ASSERT_TRUE (zeltest::runUntil ([&] { return !queue.isRunning(); }));
    ASSERT_TRUE (zeltest::runUntil ([&] { return nxjuce::cloudhttp::tasksInFlight() == 0; }));
    std::lock_guard<std::mutex> g (m);
    const juce::StringArray reports (seen.data(), (int)seen.size());
    EXPECT_TRUE (reports.contains ("1:Uploading a"));
    EXPECT_TRUE (reports.contains ("1:Uploading b"));
    EXPECT_EQ (reports.joinIntoString (",").indexOf ("Synced"), -1) << "a lost result is no success";
    // Once nothing is left to upload, the last report is status 0 with an empty message.
    EXPECT_EQ (reports[reports.size() - 1], "0:");
}

TEST (CloudHttp, RepliesAreReadUpToTheirBoundAndEmptyBodiesAreSent)
{
    // "/<n>" answers with n bytes.
    zeltest::LocalHttpServer server (
        [] (const zeltest::HttpRequest& r)
        { return zeltest::httpOk (std::string (std::stoul (r.path().substr (1)), 'x'), "text/plain"); });
    const juce::String base (server.baseUrl());
    // The bound itself is still allowed: 10 bytes under a bound of 10 arrive whole, and 11 bytes
    // are too large. A bound of 0 accepts an empty reply.
    struct Case
    {
        size_t replyBytes;
        juce::int64 bound;
        bool tooLarge;
    } cases[] = {{10, 10, false},
                 {11, 10, true},
                 {0, 0, false},
                 {(size_t)http::maxJsonReplyBytes, http::maxJsonReplyBytes, false},
                 {(size_t)http::maxJsonReplyBytes + 1, http::maxJsonReplyBytes, true}};
    for (const auto& c : cases)
    {
        http::Request request;
        request.url = base + "/" + juce::String ((juce::int64)c.replyBytes);
        // Rows with the JSON limit leave maxReplyBytes untouched, so they also check that this
        // limit is the default.
        if (c.bound != http::maxJsonReplyBytes)
            request.maxReplyBytes = c.bound;
        const auto response = http::perform (request);
        EXPECT_TRUE (response.opened);
        EXPECT_EQ (response.status, 200);
        EXPECT_EQ (response.tooLarge, c.tooLarge) << c.replyBytes;
        EXPECT_EQ (response.isSuccess(), !c.tooLarge) << c.replyBytes;
        // A reply over its bound still reports status 200, but its body is empty rather than cut
        // at the bound, so a caller can't mistake a part for the whole.
        EXPECT_EQ (response.body.getSize(), c.tooLarge ? 0u : c.replyBytes) << "whole or nothing";
    }

    // An empty body with every verb that carries one, with the parameters in the address or the body.
    for (const char* verb : {"POST", "PUT", "PATCH"})
        for (const bool inPostData : {false, true})
        {
            http::Request request;
            request.url = base + "/0";
            request.method = verb;
            request.setBody (juce::MemoryBlock());
            request.parametersInPostData = inPostData;
            EXPECT_TRUE (http::perform (request).isSuccess()) << verb;
            // The verb is checked at the server, which shows that an empty body does not turn the
            // request into another method.
            EXPECT_EQ (server.requests().back().method, verb);
            EXPECT_EQ (server.requests().back().body, "");
        }
}

namespace
{
/** A write-through queue over a scripted upload step, recording its reports. */
struct QueueProbe
{
    // Guards reports and held, which the queue's callbacks fill while the test's thread may read
    // them.
    std::mutex m;
    std::vector<juce::String> reports;
    std::vector<Provider::ResultCallback> held; // completions the upload step kept
    // By default no path is held, so each upload succeeds at once. Replace it before queueing a
    // path, because the upload step reads it without the lock.
    std::function<bool (const juce::String&)> holdPath = [] (const juce::String&) { return false; };
    std::shared_ptr<int> keep = std::make_shared<int> (0);

    // The upload and status callbacks capture this, so the probe must outlive the queue and stay
    // at its address. Declaring the probe before the queue ensures that.
    nxjuce::NxWriteThroughQueue make (int timeLimitMs = nxjuce::NxWriteThroughQueue::defaultUploadTimeLimitMs)
    {
        return nxjuce::NxWriteThroughQueue (
            [] (const juce::String& p) { return bytes (p.toStdString()); },
            [this] (const juce::String& path, const juce::MemoryBlock&, Provider::ResultCallback done)
            {
                if (holdPath (path))
                {
                    // A kept completion is neither called nor destroyed, so the queue learns of no
                    // result and no loss, and the time limit has to end the wait.
                    std::lock_guard<std::mutex> g (m);
                    held.push_back (std::move (done));
                }
                else
                    done (true, {});
            },
            [this] (Provider::SyncStatus s, const juce::String& msg)
            {
                std::lock_guard<std::mutex> g (m);
                reports.push_back (juce::String ((int)s) + ":" + msg);
            },
            timeLimitMs);
    }

    // Returns a copy made under the lock, so a test can compare it while reports may still arrive.
    std::vector<juce::String> seen()
    {
        std::lock_guard<std::mutex> g (m);
        return reports;
    }
};
} // namespace

TEST (WriteThroughQueue, AnUploadThatNeverEndsTimesOutAndTheWorkerGoesOn)
{
    QueueProbe probe;
    probe.holdPath = [] (const juce::String& p) { return p == "stuck"; };
    auto queue = probe.make (50);
    queue.queue ("stuck", probe.keep);
    queue.queue ("next", probe.keep);
    ASSERT_TRUE (zeltest::runUntil ([&] { return !queue.isRunning() && http::tasksInFlight() == 0; }));
    // The exact order matters: the timeout of the first path is reported before the second one
    // starts, and the idle report comes last.
    EXPECT_EQ (probe.seen(),
               (std::vector<juce::String>{"1:Uploading stuck", "3:Sync Error: Upload timed out.",
                                          "1:Uploading next", "2:Synced: next", "0:"}));

    // The late end of the stuck upload is not reported a second time.
    ASSERT_EQ (probe.held.size(), 1u);
    // Calls the completion after its upload was given up and the worker has ended. It must do no
    // harm and leave the count at five.
    probe.held[0](true, {});
    EXPECT_EQ (probe.seen().size(), 5u);
}

TEST (WriteThroughQueue, AWorkerThatCannotStartIsReportedAndStartedAgainLater)
{
    QueueProbe probe;
    auto queue = probe.make();
    // Makes just the next thread start fail, so the second call to queue below can start a worker.
    http::failThreadStartsForTesting (1);
    queue.queue ("a", probe.keep);
    EXPECT_FALSE (queue.isRunning());
    // Read without waiting, so the failure has to be reported before queue returns.
    EXPECT_EQ (probe.seen(), (std::vector<juce::String>{"3:Sync Error: Could not start a worker thread."}));
    EXPECT_EQ (queue.waitingPaths(), juce::StringArray ("a")) << "the path stays queued";

    queue.queue ("b", probe.keep);
    ASSERT_TRUE (zeltest::runUntil ([&] { return !queue.isRunning() && http::tasksInFlight() == 0; }));
    const auto seen = probe.seen();
    // The first report is the failed start checked above, so the comparison begins after it. Path
    // a goes before b, which shows that the waiting path kept its place.
    EXPECT_EQ (
        std::vector<juce::String> (seen.begin() + 1, seen.end()),
        (std::vector<juce::String>{"1:Uploading a", "2:Synced: a", "1:Uploading b", "2:Synced: b", "0:"}));
}
