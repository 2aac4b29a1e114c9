// The Google Drive provider's path walks and the blocking upload by path.
#include "GoogleFixture.h"

#include <thread>

using namespace cloudtest;

namespace
{
// Checks how slash-separated paths are resolved to Drive items and how the blocking upload creates
// or replaces a file at the end of such a path. Each test builds a small tree in the fake drive,
// calls the provider, and compares its answers, the stored bytes or the logged requests with the
// steps the walk should have taken. Signing in comes first, in SetUp, because the walks send
// requests that need a token. Request checks start from an index noted just before the call, so
// earlier traffic does not disturb them.
struct GooglePathsTest : GoogleFixture
{
    void SetUp() override
    {
        signIn ("A", "R", 3600);
        // A result of more than two items now comes in several pages.
        drive.setPageSize (2);
    }

    // Also checks that the answer is not given inside the call. The checks are EXPECT and not
    // ASSERT because ASSERT needs a void function, so with no answer a default Answer is returned.
    Answer load (const juce::String& path)
    {
        Recorder r;
        provider->loadFile (path, r.data());
        EXPECT_EQ (r.size(), 0u);
        EXPECT_TRUE (r.waitFor());
        return r.size() ? r[0] : Answer{};
    }

    bool uploadSync (const juce::String& path, const std::string& content)
    {
        // From a thread of its own: the blocking upload needs no message loop.
        bool result = false;
        // The lambda captures result, path and content by reference; this holds only because
        // join() comes before the function reads result and returns.
        std::thread t ([&] { result = provider->uploadFileSync (path, bytes (content)); });
        t.join();
        return result;
    }

    /** Method and decoded path of every request after the first n. */
    std::vector<std::string> log (size_t from) const
    {
        std::vector<std::string> out;
        // Taken once as a copy, so the list cannot change during the loop.
        const auto all = drive.requests();
        for (size_t i = from; i < all.size(); ++i)
            out.push_back (all[i].method + " " + percentDecode (all[i].path(), false));
        return out;
    }
};
} // namespace

TEST_F (GooglePathsTest, WalkPrefersTheRightKindAndTheFirstMatch)
{
    const auto a = drive.addFolder ("a");
    drive.addFolder ("b.txt", a);           // a folder named like the file
    drive.addFile ("b.txt", a, "the file"); // the file itself
    drive.addFile ("dup.txt", a, "first");
    drive.addFile ("dup.txt", a, "second");
    drive.addFile ("plain", "root", "not a folder");
    // With the two entries named b.txt and the two named dup.txt, these four bring folder a to
    // eight children; "plain" lies in the root and does not count.
    for (int i = 0; i < 4; ++i)
        drive.addFile ("filler" + std::to_string (i), a, "x");
    drive.addFile ("deep.txt", a, "page three"); // after eight items, with two per page

    // A failure message names the segment where the walk stopped, not the whole path:
    // "plain/b.txt" stops at "plain", a file where a folder is needed, and "a" fails because the
    // last segment must be a file. Names are compared with case, so "A" and "B.TXT" match nothing.
    struct Case
    {
        const char* path;
        bool success;
        const char* result; // content, or the message
    } cases[] = {
        {"a/b.txt", true, "the file"},
        {"/a//b.txt", true, "the file"},
        {"a/dup.txt", true, "first"},
        {"a/deep.txt", true, "page three"},
        {"plain/b.txt", false, "File or folder not found: plain"},
        {"A/b.txt", false, "File or folder not found: A"},
        {"a/B.TXT", false, "File or folder not found: B.TXT"},
        {"a", false, "File or folder not found: a"},
    };
    for (const auto& c : cases)
    {
        const auto answer = load (c.path);
        EXPECT_EQ (answer.success, c.success) << c.path;
        EXPECT_TRUE (answer.onMessageThread);
        if (c.success)
            EXPECT_EQ (str (answer.data), c.result) << c.path;
        else
            EXPECT_EQ (answer.message, c.result) << c.path;
    }

    // Slashes alone leave no segment to look for, hence a message of its own instead of "not
    // found".
    const auto invalid = load ("///");
    EXPECT_FALSE (invalid.success);
    EXPECT_EQ (invalid.message, "Invalid file path");
}

TEST_F (GooglePathsTest, FileInfoKeepsTimeAndSize)
{
    const auto docs = drive.addFolder ("Docs");
    // The time ends in 123 ms, so rounding to whole seconds anywhere on the way would show.
    drive.addFile ("big.bin", docs, std::string (3000, 'z'), 1714557600123);

    bool done = false, ok = false;
    nxjuce::NxCloudStorageProvider::FileInfo info;
    provider->getFileInfo ("Docs/big.bin", [&] (bool success, const Provider::FileInfo& i)
                           { done = true, ok = success, info = i; });
    ASSERT_TRUE (zeltest::runUntil ([&] { return done; }));
    ASSERT_TRUE (ok);
    EXPECT_EQ (info.name, "big.bin");
    EXPECT_EQ (info.id, juce::String (drive.item ("big.bin", docs).id));
    EXPECT_EQ (info.modified.toMilliseconds(), 1714557600123);
    EXPECT_EQ (info.size, 3000);
    EXPECT_FALSE (info.isFolder);

    for (const char* path : {"", "///", "Docs/missing"})
    {
        // Both start as the opposite of what is expected, so the checks below pass only if the
        // callback really wrote them.
        done = false, ok = true;
        info.name = "stale";
        provider->getFileInfo (path, [&] (bool success, const Provider::FileInfo& i)
                               { done = true, ok = success, info = i; });
        EXPECT_FALSE (done) << "posted, never inside the call";
        ASSERT_TRUE (zeltest::runUntil ([&] { return done; }));
        EXPECT_FALSE (ok) << path;
        EXPECT_EQ (info.name, "") << path;
    }
}

TEST_F (GooglePathsTest, BlockingUploadMakesTheExpectedRequests)
{
    auto start = drive.requests().size();
    EXPECT_TRUE (uploadSync ("bare.txt", "one"));
    // A file directly in the root needs no folder step: one search, then one create because
    // nothing was found.
    EXPECT_EQ (log (start), (std::vector<std::string>{"GET /drive/v3/files", "POST /upload/drive/v3/files"}));
    EXPECT_EQ (drive.item ("bare.txt", "root").bytes, "one");
    // The folder type is excluded, so a folder with the file's name is not taken for the file to
    // replace.
    EXPECT_EQ (
        FakeGoogleDrive::parse (drive.requests()[start]).query.at ("q"),
        "'root' in parents and name = 'bare.txt' and mimeType != 'application/vnd.google-apps.folder' and "
        "trashed = false");

    start = drive.requests().size();
    EXPECT_TRUE (uploadSync ("/New's//Sub/doc.txt", "")); // an empty document still has both parts
    // The leading and doubled slashes vanish, leaving "New's", "Sub" and "doc.txt". Each is
    // searched for and then created, which gives six requests; only the last, with content, goes
    // to the upload address.
    EXPECT_EQ (log (start), (std::vector<std::string>{"GET /drive/v3/files", "POST /drive/v3/files",
                                                      "GET /drive/v3/files", "POST /drive/v3/files",
                                                      "GET /drive/v3/files", "POST /upload/drive/v3/files"}));
    const auto folder = drive.find ("New's", "root");
    ASSERT_TRUE (folder);
    const auto sub = drive.find ("Sub", folder->id);
    ASSERT_TRUE (sub);
    ASSERT_TRUE (drive.find ("doc.txt", sub->id));
    EXPECT_EQ (drive.item ("doc.txt", sub->id).bytes, "");

    // The second run finds the folder with the quote and replaces the first file of that name.
    drive.addFile ("doc.txt", sub->id, "duplicate");
    start = drive.requests().size();
    EXPECT_TRUE (uploadSync ("New's/Sub/doc.txt", "v2"));
    // Only the last request matters here: a PATCH on the existing id, where a POST would have
    // added a third doc.txt.
    EXPECT_EQ (log (start).back(), "PATCH /upload/drive/v3/files/" + drive.item ("doc.txt", sub->id).id);
    EXPECT_EQ (drive.findAll ("doc.txt", sub->id)[0].bytes, "v2");
    EXPECT_EQ (drive.findAll ("doc.txt", sub->id)[1].bytes, "duplicate");
    EXPECT_EQ (drive.findAll ("doc.txt", sub->id)[0].mimeType, "application/octet-stream");

    // Replaced with empty content: an empty media upload (no null-pointer copy of the empty block).
    EXPECT_TRUE (uploadSync ("New's/Sub/doc.txt", ""));
    EXPECT_EQ (drive.findAll ("doc.txt", sub->id)[0].bytes, "");
    EXPECT_EQ (drive.findAll ("doc.txt", sub->id)[0].mimeType, "application/octet-stream");

    // A failed search stops the walk; the folders made before stay.
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // The quoted name occurs in the search for that folder only, so the search for
            // "Second" before it still works.
            if (p.method == "GET" && p.query.count ("q") &&
                p.query.at ("q").find ("'Third'") != std::string::npos)
                return zeltest::httpStatus (500, "Error", "{}", "application/json");
            // Three segments match /drive/v3/files, the folder create; a content upload has four,
            // starting with "upload".
            if (p.method == "POST" && p.segments.size() == 3 &&
                p.raw->body.find ("NoId") != std::string::npos)
                return zeltest::httpOk ("{}");
            return std::nullopt;
        });
    EXPECT_FALSE (uploadSync ("Second/Third/x.txt", "x"));
    EXPECT_TRUE (drive.find ("Second", "root"));
    start = drive.requests().size();
    EXPECT_FALSE (uploadSync ("NoId/x.txt", "x")) << "a folder made without an id";
    // The search and the folder create. Without an id there is no parent for the file, so the walk
    // ends there.
    EXPECT_EQ (log (start).size(), 2u) << "no write after it";

    // An expired token: false without a request.
    provider->handleTokenResponse (R"({"access_token":"A","expires_in":100})", {});
    start = drive.requests().size();
    EXPECT_FALSE (uploadSync ("bare.txt", "x"));
    EXPECT_FALSE (uploadSync ("", "x"));
    // One count taken before both calls covers them together.
    EXPECT_EQ (drive.requests().size(), start);
}
