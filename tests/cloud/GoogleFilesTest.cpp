// The Google Drive provider's operations on items by id: listing, folders, upload, download, delete.
#include "GoogleFixture.h"

using namespace cloudtest;

namespace
{
// Starts each test signed in with a valid token. The helpers turn the provider's callbacks into
// return values, so a test can read the answer and then compare it with the fake's stored items.
struct GoogleFilesTest : GoogleFixture
{
    void SetUp() override
    {
        signIn ("A", "R", 3600);
        // Two items to a page make even a short listing span several requests.
        drive.setPageSize (2);
    }

    // The parent "path" makes the provider read the name as a path and walk its folders. With an
    // empty parent the file goes to the root, and slashes stay part of its name.
    Answer upload (const juce::String& name, const std::string& content, const juce::String& parent)
    {
        Recorder r;
        provider->uploadFile (name, bytes (content), parent, r.result());
        EXPECT_EQ (r.size(), 0u);
        EXPECT_TRUE (r.waitFor());
        return r.size() ? r[0] : Answer{};
    }
    Answer list (const juce::String& folder)
    {
        Recorder r;
        provider->listFiles (folder, r.list());
        EXPECT_TRUE (r.waitFor());
        return r.size() ? r[0] : Answer{};
    }
    int folders() const
    {
        int n = 0;
        // The comparison yields 0 or 1, so adding it up counts the folders.
        for (const auto& it : drive.items())
            n += it.mimeType == "application/vnd.google-apps.folder";
        return n;
    }
};
} // namespace

// Checks the mapping from the service's items to the provider's entries, the paging, the query
// text, and replies that are odd or broken.
TEST_F (GoogleFilesTest, ListMapsItemsAndFollowsEveryPage)
{
    const auto docs = drive.addFolder ("Docs");
    drive.addFile ("a.bin", "root", "12345", 1714557600123);
    // Makes f0, f1 and f2 with 0, 1 and 2 bytes. Together with "Docs" and "a.bin" the root holds
    // five items, read as pages of 2, 2 and 1; "inner" lies in "Docs" and must not show up among
    // them.
    for (int i = 0; i < 3; ++i)
        drive.addFile ("f" + std::to_string (i), "root", std::string ((size_t)i, 'x'));
    drive.addFile ("inner", docs, "y");

    const auto all = list ("");
    ASSERT_TRUE (all.success) << all.message;
    EXPECT_TRUE (all.onMessageThread);
    ASSERT_EQ (all.files.size(), 5) << "three pages of two";
    EXPECT_EQ (all.files[0].name, "Docs");
    EXPECT_TRUE (all.files[0].isFolder);
    EXPECT_EQ (all.files[0].size, 0);
    EXPECT_EQ (all.files[1].name, "a.bin");
    EXPECT_EQ (all.files[1].id, juce::String (drive.item ("a.bin", "root").id));
    EXPECT_EQ (all.files[1].size, 5);
    EXPECT_FALSE (all.files[1].isFolder);
    EXPECT_EQ (all.files[1].modified.toMilliseconds(), 1714557600123);
    EXPECT_EQ (all.files[4].name, "f2");

    const auto q = FakeGoogleDrive::parse (drive.requests()[0]).query;
    // The empty folder id is sent as 'root', and the query leaves out items in the trash.
    EXPECT_EQ (q.at ("q"), "'root' in parents and trashed = false");

    const auto inner = list (docs);
    ASSERT_EQ (inner.files.size(), 1);
    EXPECT_EQ (inner.files[0].name, "inner");

    // Non-object elements are skipped; an error body is not a listing.
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // Position 0 means that the query starts with this quoted parent id. Of the three
            // elements, the number and the string are dropped, and the size text "7 bytes" is read
            // as 7.
            if (p.query.count ("q") && p.query.at ("q").find ("'odd'") == 0)
                return zeltest::httpOk (R"({"files":[1,"x",{"id":"z","name":"only","size":"7 bytes"}]})");
            // The reply is valid JSON but has no "files", so it must not pass for an empty folder.
            if (p.query.count ("q") && p.query.at ("q").find ("'broken'") == 0)
                return zeltest::httpStatus (500, "Error", R"({"error":{"code":500}})", "application/json");
            return std::nullopt;
        });
    const auto odd = list ("odd");
    ASSERT_EQ (odd.files.size(), 1);
    EXPECT_EQ (odd.files[0].size, 7);
    const auto broken = list ("broken");
    EXPECT_FALSE (broken.success);
    EXPECT_EQ (broken.message, "Failed to parse list files response.");
}

// Uploads the same path repeatedly and compares the fake's items, to tell a replaced file from a
// second one of the same name.
TEST_F (GoogleFilesTest, UploadByNameOrPathFindsOrCreatesFoldersAndReplaces)
{
    // The content looks like the start of a multipart boundary and goes on with a zero byte and a
    // byte that is not valid UTF-8. The zero is added as a character because a string literal
    // would end there.
    std::string binary = "\r\n--x";
    binary += '\0';
    binary += "\xff tail";

    // The leading and the doubled slash must not lead to folders with empty names; the folder
    // count of 2 further down confirms it.
    const auto created = upload ("/Docs//Sub/file.bin", binary, "path");
    EXPECT_TRUE (created.success);
    EXPECT_EQ (created.message, "File uploaded successfully");
    const auto docs = drive.find ("Docs", "root");
    ASSERT_TRUE (docs);
    const auto sub = drive.find ("Sub", docs->id);
    ASSERT_TRUE (sub);
    const auto file = drive.find ("file.bin", sub->id);
    ASSERT_TRUE (file);
    EXPECT_EQ (file->bytes, binary) << "byte-exact multipart content";

    // The second run finds both folders and replaces the content of the same file.
    const auto replaced = upload ("Docs/Sub/file.bin", "v2", "path");
    EXPECT_EQ (replaced.message, "File updated successfully");
    EXPECT_EQ (folders(), 2);
    EXPECT_EQ (drive.findAll ("file.bin", sub->id).size(), 1u);
    EXPECT_EQ (drive.item ("file.bin", sub->id).id, file->id);
    EXPECT_EQ (drive.item ("file.bin", sub->id).bytes, "v2");
    EXPECT_EQ (drive.item ("file.bin", sub->id).mimeType, "application/octet-stream")
        << "a media upload's Content-Type becomes the file's type";

    // Replaced with empty content: an empty media upload (no null-pointer copy of the empty block).
    EXPECT_EQ (upload ("Docs/Sub/file.bin", "", "path").message, "File updated successfully");
    EXPECT_EQ (drive.item ("file.bin", sub->id).bytes, "");
    EXPECT_EQ (drive.item ("file.bin", sub->id).mimeType, "application/octet-stream");

    struct Case
    {
        const char* name;
        const char* parent;
        // For "/Docs/ " the blank last part is dropped, which leaves "Docs" as the file's name. A
        // folder of that name is already in the root, and the lookup for an existing file must not
        // take it for one.
        const char* storedName;
    } cases[] = {{"/Docs/ ", "path", "Docs"}, {"single.txt", "path", "single.txt"}, {"a/b", "", "a/b"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (upload (c.name, "c", c.parent).message, "File uploaded successfully") << c.name;
        int files = 0;
        // Folders are left out because findAll returns both the folder and the file called "Docs".
        for (const auto& item : drive.findAll (c.storedName, "root"))
            files += item.mimeType != "application/vnd.google-apps.folder";
        EXPECT_EQ (files, 1) << c.name;
    }

    // Empty content: both parts are there, nothing between the blank line and the closing boundary.
    EXPECT_TRUE (upload ("empty.txt", "", "").success);
    EXPECT_EQ (drive.item ("empty.txt", "root").bytes, "");
    EXPECT_EQ (drive.item ("empty.txt", "root").mimeType, "application/octet-stream");
    const auto last = drive.requests().back();
    // The first two line breaks end the part's headers, and the third belongs to the boundary, so
    // there are zero bytes of content between them.
    EXPECT_NE (last.body.find ("Content-Type: application/octet-stream\r\n\r\n\r\n--"), std::string::npos);
}

// Covers the two places that need escaping: names inside a quoted query, and ids inside a URL
// path.
TEST_F (GoogleFilesTest, NamesAndIdsAreEscapedExactly)
{
    // The quote and the backslash both matter in a quoted query. For the name it\'s, escaping the
    // quote alone would give it\\'s, where the doubled backslash stands for one and the quote then
    // ends the string early.
    const char* names[] = {"it's", "back\\slash", "a&b=c", "it\\'s", "sp ace+plus", "\xc3\xbcml"};
    for (const auto* n : names)
        drive.addFile (n, "root", "old");
    // All files exist before the first upload, so a lookup that matches the wrong name would
    // overwrite a neighbour and show up in its content.
    for (const auto* n : names)
    {
        const auto name = juce::String (juce::CharPointer_UTF8 (n));
        EXPECT_EQ (upload (name, std::string ("new ") + n, "").message, "File updated successfully") << n;
        EXPECT_EQ (drive.item (n, "root").bytes, std::string ("new ") + n) << n;
    }
    EXPECT_EQ (drive.items().size(), std::size (names)) << "no name matched a neighbour or made a new file";

    // Ids holding "/" and "?" stay one path segment.
    cloudtest::DriveItem odd;
    // Left unescaped, "/" would split the id, "?" would begin a query and "#" a fragment.
    // Download, update and delete each put the id into a path, so all three are tried.
    odd.id = "we/ird?id#1";
    odd.name = "odd";
    odd.mimeType = "text/plain";
    odd.parents = {"root"};
    odd.bytes = "odd bytes";
    drive.addItem (odd);

    Recorder d;
    provider->downloadFile (odd.id, d.data());
    ASSERT_TRUE (d.waitFor());
    EXPECT_TRUE (d[0].success) << d[0].message;
    EXPECT_EQ (str (d[0].data), "odd bytes");

    Recorder u;
    provider->updateFileContent (odd.id, bytes ("patched"), u.result());
    ASSERT_TRUE (u.waitFor());
    EXPECT_EQ (u[0].message, "File updated successfully");

    Recorder del;
    provider->deleteFile (odd.id, del.result());
    ASSERT_TRUE (del.waitFor());
    EXPECT_TRUE (del[0].success);
    EXPECT_EQ (del[0].message, "File deleted.");
    EXPECT_FALSE (drive.find ("odd", "root"));
}

// Checks the exact messages of the single operations and what happens when a created folder comes
// back without an id.
TEST_F (GoogleFilesTest, FolderCreationDeleteAndDownloadResults)
{
    Recorder mk;
    provider->createFolderPath ("A/B", "", mk.result());
    ASSERT_TRUE (mk.waitFor());
    EXPECT_TRUE (mk[0].success);
    EXPECT_EQ (mk[0].message, "");
    ASSERT_TRUE (drive.find ("A/B", "root")) << "one folder whose name holds the slash";
    Recorder again;
    // "root" and the empty parent mean the same place, so the existing folder is found and none is
    // added.
    provider->createFolderPath ("A/B", "root", again.result());
    ASSERT_TRUE (again.waitFor());
    EXPECT_TRUE (again[0].success);
    EXPECT_EQ (folders(), 1);

    Recorder del;
    provider->deleteFile ("nope", del.result());
    ASSERT_TRUE (del.waitFor());
    EXPECT_FALSE (del[0].success);
    // The message is a prefix followed by the server's reply text as it came.
    EXPECT_EQ (del[0].message, R"(Delete failed: {"error":{"code":404,"message":"File not found: nope."}})");

    // An error status is never taken for content.
    Recorder dl;
    provider->downloadFile ("nope", dl.data());
    ASSERT_TRUE (dl.waitFor());
    EXPECT_FALSE (dl[0].success);
    EXPECT_TRUE (dl[0].message.startsWith ("Download failed: ")) << dl[0].message;
    EXPECT_EQ (dl[0].data.getSize(), 0u);

    // A folder creation answered without an id ends the walk.
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // A POST with three path segments is the folder creation here. The lookup before it
            // still reaches the fake, which finds no "New".
            if (p.method == "POST" && p.segments.size() == 3)
                return zeltest::httpOk (R"({"kind":"drive#file"})");
            return std::nullopt;
        });
    const auto noId = upload ("New/x", "x", "path");
    EXPECT_FALSE (noId.success);
    EXPECT_EQ (noId.message, "Failed to create folder path: Failed to parse created folder ID.");
}

// A lookup that fails is not the same as one that finds nothing. Treating the two alike would put
// a second "exists.txt" or "Docs" beside the first.
TEST_F (GoogleFilesTest, AFailedLookupCreatesNothing)
{
    drive.addFile ("exists.txt", "root", "old");
    drive.addFolder ("Docs");
    drive.setIntercept (
        [] (const ParsedRequest& p) -> std::optional<zeltest::HttpResponse>
        {
            // Lookups are the GET requests that carry a "q" parameter, so creating and replacing
            // would still work if they were tried.
            if (p.method == "GET" && p.query.count ("q"))
                return zeltest::httpStatus (
                    500, "Error", R"({"error":{"code":500,"message":"Backend Error"}})", "application/json");
            return std::nullopt;
        });
    const auto file = upload ("exists.txt", "new", "");
    EXPECT_FALSE (file.success);
    EXPECT_EQ (file.message, "API connection failed while checking for existing file.");
    const auto folder = upload ("Docs/f.txt", "new", "path");
    EXPECT_EQ (folder.message,
               "Failed to create folder path: API connection failed while checking for folder.");
    EXPECT_EQ (drive.count ("POST", "/"), 0) << "no create after a failed lookup";
    EXPECT_EQ (drive.count ("PATCH", "/"), 0);
    EXPECT_EQ (drive.items().size(), 2u);
}

// Each operation starts with an expired token and may refresh it once, even if it sends several
// requests, as an upload does with its lookup and its create.
TEST_F (GoogleFilesTest, ExpiredTokenRefreshesOncePerOperation)
{
    drive.addFile ("f.txt", "root", "content");
    drive.acceptRefreshToken ("R");
    struct Step
    {
        const char* name;
        std::function<void (Recorder&)> call;
    } steps[] = {
        {"list", [this] (Recorder& r) { provider->listFiles ("", r.list()); }},
        {"download",
         [this] (Recorder& r) { provider->downloadFile (drive.item ("f.txt", "root").id, r.data()); }},
        {"upload", [this] (Recorder& r) { provider->uploadFile ("g.txt", bytes ("g"), "", r.result()); }},
    };
    for (auto& s : steps)
    {
        // Makes the token expired again after the previous step's refresh. The reply has no
        // refresh token, so "R" stays in use.
        provider->handleTokenResponse (R"({"access_token":"A","expires_in":100})", {});
        const auto refreshes = drive.count ("POST", "/token");
        Recorder r;
        s.call (r);
        ASSERT_TRUE (r.waitFor()) << s.name;
        EXPECT_TRUE (r[0].success) << s.name << ": " << r[0].message;
        EXPECT_EQ (drive.count ("POST", "/token"), refreshes + 1) << s.name;
    }

    // A refresh that fails ends the operations with their own prefixes.
    provider->signOut();
    // The fake was not told of the refresh token "unknown", so it refuses the refresh.
    provider->handleTokenResponse (R"({"access_token":"A","refresh_token":"unknown","expires_in":100})", {});
    Recorder l;
    provider->listFiles ("", l.list());
    ASSERT_TRUE (l.waitFor());
    EXPECT_EQ (l[0].message, "API request to list files failed: Authentication required.");
    // Set once more so that the delete starts from an expired token too, whatever the refused
    // refresh left behind.
    provider->handleTokenResponse (R"({"access_token":"A","refresh_token":"unknown","expires_in":100})", {});
    Recorder d;
    provider->deleteFile ("x", d.result());
    ASSERT_TRUE (d.waitFor());
    EXPECT_EQ (d[0].message, "Delete failed: Authentication required.");
}

// A reply over its bound has to fail as a whole, since a shortened document or listing would look
// complete to the caller.
TEST_F (GoogleFilesTest, RepliesBeyondTheirBoundAreFailuresNotTruncations)
{
    // A document download has the provider's own bound; at the bound it still arrives whole.
    remake ([] (Options& o) { o.maxDocumentBytes = 8; });
    // remake put a new provider in place, which needs its own sign-in.
    signIn ("A", "R", 3600);
    // Eight bytes are exactly the bound and nine are one too many, so the pair pins down where it
    // lies.
    const auto fits = drive.addFile ("fits.bin", "root", "12345678");
    const auto over = drive.addFile ("over.bin", "root", "123456789");
    Recorder ok, tooLong;
    provider->downloadFile (fits, ok.data());
    provider->downloadFile (over, tooLong.data());
    ASSERT_TRUE (ok.waitFor() && tooLong.waitFor());
    EXPECT_TRUE (ok[0].success);
    EXPECT_EQ (str (ok[0].data), "12345678");
    EXPECT_FALSE (tooLong[0].success);
    EXPECT_EQ (tooLong[0].message, "Download failed: The server's reply is too large.");
    EXPECT_EQ (tooLong[0].data.getSize(), 0u);

    // A listing longer than a JSON reply may be is refused whole, not parsed in part.
    drive.setIntercept (
        [] (const ParsedRequest&) -> std::optional<zeltest::HttpResponse>
        {
            // The entry stands at the front and the padding alone fills the bound. Parsing just
            // the first part would therefore yield a file called "a".
            return zeltest::httpOk (R"({"files":[{"id":"a","name":"a"}],"pad":")" +
                                    std::string ((size_t)nxjuce::cloudhttp::maxJsonReplyBytes, 'x') + "\"}");
        });
    const auto listed = list ("");
    EXPECT_FALSE (listed.success);
    EXPECT_EQ (listed.message, "API request to list files failed: The server's reply is too large.");
    EXPECT_TRUE (listed.files.isEmpty());

    // No thread for the download: a failure with the reason.
    drive.setIntercept ({});
    // Makes the next thread start fail, which is the one for the download.
    nxjuce::cloudhttp::failThreadStartsForTesting (1);
    Recorder noThread;
    provider->downloadFile (fits, noThread.data());
    ASSERT_TRUE (noThread.waitFor());
    EXPECT_FALSE (noThread[0].success);
    // Unlike the other download errors, this message has no "Download failed: " in front.
    EXPECT_EQ (noThread[0].message, "Could not start a worker thread.");
}
