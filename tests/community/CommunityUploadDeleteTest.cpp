// Upload and deletion against the local peer: the exact requests, the checks before sending, the
// reply tables, redirects, the trip key's privacy and a client destroyed while requests run.
#include "CommunityPeer.h"
#include "CommunityTestHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using communitytest::LogCapture;
using communitytest::RecordingHost;
using Fault = zeltest::CommunityPeer::Fault;

namespace
{
/** Marks every translated text, so a test sees which texts went through the table. */
struct MarkedTranslations
{
    MarkedTranslations()
    {
        // Builds lines of the form "key" = "T:key", so "Error" becomes "T:Error". A text shown
        // without the T: did not go through the table.
        juce::String table = "language: Test\n";
        for (const char* key :
             {"Error", "Upload Error", "No data to upload.", "No response from server.",
              "Cannot upload without program name.",
              "Cannot upload without your name and trip key. You need to specify your name and "
              "trip key in settings to upload your patch."})
            table << juce::String (key).quoted() << " = " << ("T:" + juce::String (key)).quoted() << "\n";
        // Written by hand because its key holds line breaks: the table text carries them as
        // backslash and n, which the framework turns into real line breaks when it reads the
        // table.
        table << "\"\\nThis patch matches the following existing patch:\\n\" = \"\\nT:match\\n\"\n";
        // The framework takes ownership of the new table; the destructor's null both deletes it
        // and ends the translation for later tests.
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (table, false));
    }
    ~MarkedTranslations() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

// Member order matters: the client is declared last and so destroyed first, while the host and the
// peer it was built with still exist. The translation table comes first and outlasts them all.
struct CommunityWrite : ::testing::Test
{
    MarkedTranslations translations;
    zeltest::CommunityPeer peer;
    RecordingHost host;
    std::unique_ptr<ZelCommunityClient> client;

    CommunityWrite()
    {
        client = std::make_unique<ZelCommunityClient> (
            host, ZelCommunityClient::Config{peer.apiBase(), peer.fileBase(), "pqx-demo-bearer"});
    }

    // Blocks until the callback has come and posted alerts have had 50 ms to arrive, so callers
    // can check host.alerts right after it.
    bool upload() { return communitytest::uploadOnItsOwnThread (*client); }

    // Puts the given uuid at index 0, where the tests delete it, and a second entry "keep" behind
    // it that no deletion should touch. JSON::toString quotes and escapes the uuid, so one with
    // special characters still makes a valid list.
    void listOne (const juce::String& uuid)
    {
        client->parsePatchList (
            "[{\"programName\": \"Mine\", \"uuid\": " + juce::JSON::toString (uuid) +
            ", \"s3Path\": \"patches/x\"}, {\"programName\": \"Other\", \"uuid\": \"keep\"}]");
    }
};

// Percent-encodes every byte, even plain letters, so it suits only text in which each byte must be
// escaped. The unsigned pointer keeps bytes from 0x80 up from giving a negative index: 0xE9 gives
// 14 and 9, hence "%E9".
std::string hexOfUtf8 (const char* utf8)
{
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (const unsigned char* p = (const unsigned char*)utf8; *p; ++p)
        out += std::string ("%") + hex[*p >> 4] + hex[*p & 15];
    return out;
}
} // namespace

TEST_F (CommunityWrite, UploadSendsTheEightHeaderLinesInOrderAndTheProgramBytes)
{
    // The three values cover what the escaping has to tell apart: multi-byte characters, spaces,
    // the comma and the percent sign are escaped, while the parentheses stay as they are.
    host.programName = juce::String::fromUTF8 ("音色 (1)");
    host.programComment = "line one, 100%";
    host.userName = "Ann Lee";
    ASSERT_TRUE (upload());
    EXPECT_TRUE (host.alerts.empty()); // success shows nothing here
    EXPECT_EQ (host.authorSeen, "Ann Lee");

    const auto requests = peer.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.method, "POST");
    EXPECT_EQ (r.target, "/api/upload");

    const auto fileId = r.header ("file-uuid");
    // The identifier differs with each upload, so its form is checked first and the received value
    // is then used to build the expected lines.
    EXPECT_TRUE (std::regex_match (fileId, std::regex ("[0-9a-f]{32}"))) << fileId;
    const std::string expected = "Content-Type: application/xml\r\n"
                                 "file-name: " +
                                 fileId +
                                 ".zelprog\r\n"
                                 "file-uuid: " +
                                 fileId +
                                 "\r\n"
                                 "program-name: " +
                                 hexOfUtf8 ("音") + hexOfUtf8 ("色") +
                                 "%20(1)\r\n"
                                 "author-name: Ann%20Lee\r\n"
                                 "trip-key: secret-trip-key\r\n"
                                 "comment: line%20one%2C%20100%25\r\n"
                                 "patch-md5: 0123456789abcdef0123456789abcdef\r\n";
    // One search for the whole block proves content, order and that nothing stands between the
    // lines. The leading line break pins the block to the start of a line; the appended one
    // completes the last line should the block end the head.
    EXPECT_NE ((r.rawHead + "\r\n").find ("\r\n" + expected), std::string::npos) << r.rawHead;
    // Checks the helper against a known encoding, so that a mistake in it cannot hide in the
    // expected text above.
    EXPECT_EQ (hexOfUtf8 ("音"), "%E9%9F%B3");

    // The body: every UTF-8 byte of the element in the framework's default text form.
    const auto element = juce::parseXML (host.programText);
    // Compared with the element written out again, not with programText, because the framework's
    // default form adds an XML declaration and its own line breaks.
    EXPECT_EQ (r.body, element->toString().toStdString());
    EXPECT_EQ (std::stoul (r.header ("Content-Length")), r.body.size());

    // The header text itself ends without a line break; each upload has a new identifier.
    const auto text = ZelCommunityClient::uploadHeaders ("id", "n", "a", "k", "c", "m");
    EXPECT_FALSE (text.endsWithChar ('\n'));
    EXPECT_EQ (
        text, "Content-Type: application/xml\r\nfile-name: id.zelprog\r\nfile-uuid: id\r\nprogram-name: n\r\n"
              "author-name: a\r\ntrip-key: k\r\ncomment: c\r\npatch-md5: m");
    EXPECT_NE (ZelCommunityClient::newFileId(), ZelCommunityClient::newFileId());
}

// Each row spoils one thing and leaves the rest valid, so the alert can be traced to a single
// check. A key with a line break would start a header line of its own; it is refused with the same
// text as a missing key.
TEST_F (CommunityWrite, ChecksBeforeSendingStopTheUploadWithTheirTexts)
{
    const juce::String nameAndKey =
        "T:Cannot upload without your name and trip key. You need to specify your name "
        "and trip key in settings to upload your patch.";
    struct Case
    {
        const char *user, *key, *program;
        bool hasElement;
        const char* title;
        juce::String message;
    } cases[] = {
        {"", "k", "P", true, "T:Error", nameAndKey},
        {"Ann", "", "P", true, "T:Error", nameAndKey},
        {"Ann", "k\r\nx-injected: 1", "P", true, "T:Error", nameAndKey},
        {"Ann", "k", "P", false, "T:Error", "T:No data to upload."},
        {"Ann", "k", "   ", true, "Error", "Cannot upload without program name."}, // not translated
        {"Ann", "k", "", true, "Error", "Cannot upload without program name."},
    };
    for (const auto& c : cases)
    {
        host.userName = c.user;
        host.tripKey = c.key;
        host.programName = c.program;
        // A fresh host supplies the default program text again, since the row without an element
        // has emptied this host's copy.
        host.programText = c.hasElement ? RecordingHost().programText : juce::String();
        host.alerts.clear();
        EXPECT_FALSE (upload());
        // Exactly one alert: the upload stops at the first check that fails and does not go on to
        // report others.
        ASSERT_EQ (host.alerts.size(), 1u) << c.message;
        EXPECT_EQ (host.alerts[0].title, c.title);
        EXPECT_EQ (host.alerts[0].message, c.message);
    }
    // Counted once after the loop, so it covers all rows together: none of them may have reached
    // the peer.
    EXPECT_EQ (peer.requestCount(), 0u);
}

// The rows depend on their order, because peer, client and faults carry over. "dup" needs the
// program that "fresh" stored; "number" and "array" still talk to the custom server that "bare"
// configured; "html" switches back to the peer, which "empty" and "ok" go on using. Adding or
// moving a row means checking which server and fault it inherits.
TEST_F (CommunityWrite, UploadReplyTable)
{
    // Gives the replies that the peer has no fault for, chosen by the program name each row sends.
    // Any other name, such as "array", gets a JSON array, which counts as a success because it
    // holds no error text.
    zeltest::LocalHttpServer custom (
        [] (const zeltest::HttpRequest& r)
        {
            if (r.header ("program-name") == "bare")
                return zeltest::httpOk ("{\"error\": \"Duplicate\"}");
            if (r.header ("program-name") == "number")
                return zeltest::httpOk ("{\"error\": 42}"); // an error that is not text is no error
            return zeltest::httpOk ("[1, 2]");
        });
    // The server lives only inside the lambda, so the address returned is one whose server has
    // already stopped, and connecting to it fails.
    const auto closed = []
    {
        zeltest::LocalHttpServer s ([] (const zeltest::HttpRequest&) { return zeltest::httpOk (""); });
        return s.baseUrl();
    }();

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool ok;
        juce::String title, message;
    } cases[] = {
        {"fresh", [] {}, true, {}, {}},
        // The same sound again: the peer names the first upload.
        {"dup", [] {}, false, "Upload Error", "Duplicate\nT:match\nProgram Name: fresh\nAuthor: Tester"},
        {"bare",
         [&] {
             client->setConfig ({custom.baseUrl(), "", ""});
         },
         false, "Upload Error", "Duplicate"},
        {"number", [] {}, true, {}, {}},
        {"array", [] {}, true, {}, {}},
        {"html",
         [&]
         {
             client->setConfig ({peer.apiBase(), "", ""});
             peer.setFault (Fault::serverError500Html);
         },
         false, "Upload Error", "Server returned HTTP status 500."},
        {"empty", [&] { peer.setFault (Fault::emptyBody200); }, false, "T:Upload Error",
         "T:No response from server."},
        {"ok", [&] { peer.setFault (Fault::bareOkText); }, true, {}, {}},
        {"none",
         [&] {
             client->setConfig ({closed, "", ""});
         },
         false, "Upload Error", "Unable to connect to server. Please check your network."},
    };
    for (auto& c : cases)
    {
        // Runs before the upload and after the previous row's checks, so a changed configuration
        // or fault first applies to this row.
        c.arrange();
        host.programName = c.name;
        host.alerts.clear();
        // A recognisable fetch time: a successful upload sets it to 0, which makes the next
        // browser fetch the list again, while a failed one has to leave 12345 in place.
        client->setLastFetchMs (12345);
        EXPECT_EQ (upload(), c.ok) << c.name;
        EXPECT_EQ (client->getLastFetchMs(), c.ok ? 0 : 12345) << c.name;
        if (c.ok)
        {
            EXPECT_TRUE (host.alerts.empty()) << c.name;
            continue;
        }
        ASSERT_EQ (host.alerts.size(), 1u) << c.name;
        // The T: marks are part of the expectation. In the "empty" row title and message are both
        // translated, in "dup" only the line about the match is, and the other failures show plain
        // text.
        EXPECT_EQ (host.alerts[0].title, c.title) << c.name;
        EXPECT_EQ (host.alerts[0].message, c.message) << c.name;
    }
}

TEST_F (CommunityWrite, DeleteBodyIsValidJsonForAnyKeyAndTheUuidIsOnePathSegment)
{
    // The quote and the backslash need escaping in JSON, and the last letter takes two bytes in
    // UTF-8, so this key tests escaping and byte counting together.
    const auto key = juce::String::fromUTF8 ("a\"b\\c ü");
    host.tripKey = key;
    // Left as it is, this uuid would climb out of the delete path, begin a query at the question
    // mark and a fragment at the hash.
    listOne ("../../x?y#z");
    client->deletePatch (0);
    const auto requests = peer.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.method, "DELETE");
    // Dots are escaped as well as slashes: "../" becomes "%2E%2E%2F", so nothing is left that
    // could be resolved as a parent directory.
    EXPECT_EQ (r.target, "/api/delete/%2E%2E%2F%2E%2E%2Fx%3Fy%23z");
    EXPECT_NE ((r.rawHead + "\r\n").find ("\r\nContent-Type: application/json\r\n"), std::string::npos);
    EXPECT_EQ (r.body, std::string ("{\"tripKey\": \"a\\\"b\\\\c ") + "\xc3\xbc" + "\"}");
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (r.body.c_str()));
    EXPECT_EQ (parsed["tripKey"].toString(), key);
    // The length counts bytes, not characters: this body has 24 characters but 25 bytes.
    EXPECT_EQ (std::stoul (r.header ("Content-Length")), r.body.size());

    // An ordinary key gives exactly the plain form; a normal uuid stays as it is.
    EXPECT_EQ (ZelCommunityClient::deleteBody ("abc"), "{\"tripKey\": \"abc\"}");
    EXPECT_EQ (community::escapePathSegment ("0a1b2c3d-4e5f-6789"), "0a1b2c3d-4e5f-6789");

    // A key with control characters is refused before anything is sent.
    host.tripKey = "k\r\nx: y";
    // Drops whatever the first deletion reported, so that the single entry expected below belongs
    // to the refused key.
    host.deleteFailed.clear();
    client->deletePatch (0);
    EXPECT_EQ (peer.requestCount(), 1u);
    ASSERT_EQ (host.deleteFailed.size(), 1u);
    EXPECT_EQ (host.deleteFailed[0].second, "The trip key holds characters that cannot be sent.");
}

// As in the upload table, state carries over from row to row. "wrong key" adds the patch again
// because "owner" deleted it, and its key "other" stays in force until "unknown" restores the
// right one and clears the fault. The uuid of a row is "u-mine" unless the row names another.
TEST_F (CommunityWrite, DeleteReplyTable)
{
    zeltest::CommunityPeer::Patch mine;
    mine.uuid = "u-mine";
    // The peer's patch stores the MD5 of the key, and the text hashed here equals the host's
    // default trip key, which makes the host its owner.
    mine.tripKeyMD5 = zeltest::CommunityPeer::md5Hex ("secret-trip-key");
    const auto closed = []
    {
        zeltest::LocalHttpServer s ([] (const zeltest::HttpRequest&) { return zeltest::httpOk (""); });
        return s.baseUrl();
    }();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool removed;
        juce::String message;
        juce::String uuid = "u-mine";
    } cases[] = {
        {"owner", [&] { peer.addPatch (mine); }, true, {}},
        {"wrong key",
         [&]
         {
             peer.addPatch (mine);
             host.tripKey = "other";
         },
         false, "Forbidden: bad key"},
        {"forbidden", [&] { peer.setFault (Fault::forbiddenDelete); }, false, "Forbidden: bad key"},
        {"unknown",
         [&]
         {
             host.tripKey = "secret-trip-key";
             peer.setFault (Fault::none);
         },
         false, "Not found: u-gone", "u-gone"},
        {"bare OK", [&] { peer.setFault (Fault::bareOkText); }, true, {}},
        {"html 500", [&] { peer.setFault (Fault::serverError500Html); }, false,
         "Server returned HTTP status 500."},
        {"empty", [&] { peer.setFault (Fault::emptyBody200); }, false, "Empty response received"},
        {"redirect", [&] { peer.setFault (Fault::redirectElsewhere); }, false,
         "Server returned HTTP status 302."},
        {"no server",
         [&] {
             client->setConfig ({closed, "", ""});
         },
         false, "No response stream received."},
    };
    for (auto& c : cases)
    {
        c.arrange();
        // Lists both entries afresh for every row. After a successful deletion index 0 would
        // otherwise be "keep", and the next row would delete the wrong entry.
        listOne (c.uuid);
        host.deleted.clear();
        host.deleteFailed.clear();
        client->deletePatch (0);
        if (c.removed)
        {
            EXPECT_EQ (host.deleted, std::vector<juce::String> ({"u-mine"})) << c.name;
            EXPECT_TRUE (host.deleteFailed.empty()) << c.name;
            // The shown list and the full list are separate, so the entry has to leave both;
            // checking one would miss a leftover in the other.
            EXPECT_EQ (client->getShownPatches().size(), 1) << c.name;
            EXPECT_EQ (client->getAllPatches().size(), 1) << c.name;
            EXPECT_EQ (client->getAllPatches()[0].uuid, "keep") << c.name;
        }
        else
        {
            EXPECT_TRUE (host.deleted.empty()) << c.name;
            ASSERT_EQ (host.deleteFailed.size(), 1u) << c.name;
            EXPECT_EQ (host.deleteFailed[0].first, c.uuid) << c.name;
            EXPECT_EQ (host.deleteFailed[0].second, c.message) << c.name;
            // A deletion that fails keeps the entry in both lists, so the user can try again.
            EXPECT_EQ (client->getShownPatches().size(), 2) << c.name;
            EXPECT_EQ (client->getAllPatches().size(), 2) << c.name;
        }
    }
    // Outside the list: nothing is sent.
    const auto count = peer.requestCount();
    client->deletePatch (9);
    EXPECT_EQ (peer.requestCount(), count);
}

TEST (CommunityRemove, RemovesEveryExactMatchKeepingTheOrder)
{
    juce::Array<PatchData> patches;
    // "b" occurs twice, with "A" between, and "A" differs from "a" in case alone. A removal that
    // stopped at the first match or skipped an element after removing one would leave a "b"
    // behind.
    for (const char* uuid : {"a", "b", "A", "b", "c"})
        patches.add ({uuid, "", "", "", uuid, "", "", "", ""});
    ZelCommunityClient::removePatchByUuid (patches, "b");
    juce::StringArray left;
    for (const auto& p : patches)
        left.add (p.uuid);
    EXPECT_EQ (left, juce::StringArray ({"a", "A", "c"}));
}

// The upload carries the key in a header and the deletion carries it in the body, so both are
// tried against a peer that answers 302 to another port.
TEST_F (CommunityWrite, RedirectTargetsNeverSeeTheTripKey)
{
    peer.setFault (Fault::redirectElsewhere);
    EXPECT_FALSE (upload());
    listOne ("u1");
    client->deletePatch (0);
    ASSERT_EQ (host.deleteFailed.size(), 1u);
    // One request each: the redirect is taken as the final reply and reported as a failure, and it
    // is neither followed nor repeated.
    EXPECT_EQ (peer.requestCount(), 2u);
    EXPECT_TRUE (peer.foreignRequests().empty());
}

TEST_F (CommunityWrite, TheTripKeyReachesNoLogAndNoStandardOutput)
{
    // Both captures start before the key is set, so everything printed or logged while it is in
    // use gets recorded.
    LogCapture log;
    zeltest::StdoutCapture out;
    host.tripKey = "very-private-key-7731";
    // Successful and failing paths are both run, since error reports are where request details
    // would most easily slip into a text.
    EXPECT_TRUE (upload());
    peer.setFault (Fault::serverError500Html);
    EXPECT_FALSE (upload());
    listOne ("u1");
    client->deletePatch (0);
    peer.setFault (Fault::objectInsteadOfArray);
    // Provokes a known log line on purpose. Without it an empty log would pass the checks below
    // even if nothing were being captured.
    client->parsePatchList ("{}");
    // Pushes out text still held in the C library's buffer, which would otherwise be missing from
    // the captured output.
    std::fflush (stdout);
    const auto printed = out.finish();
    EXPECT_TRUE (log.get().contains ("JSON data is not an array.")); // the capture works
    EXPECT_FALSE (log.get().contains ("very-private-key-7731"));
    EXPECT_EQ (printed.find ("very-private-key-7731"), std::string::npos);
    for (const auto& a : host.alerts)
        EXPECT_FALSE (a.message.contains ("very-private-key-7731"));
    for (const auto& f : host.deleteFailed)
        EXPECT_FALSE (f.second.contains ("very-private-key-7731"));
}

//==================================================================================================
// Shutdown

TEST (CommunityShutdown, PostsStillQueuedFindNoClient)
{
    // Declared before the client so that it outlives it: a late post that did reach the host would
    // be counted here instead of touching a dead object.
    RecordingHost host;
    auto client = std::make_unique<ZelCommunityClient> (host, ZelCommunityClient::Config{});
    client->parsePatchList ("[{\"programName\": \"A\", \"uuid\": \"a\"}]");
    client->sortPatchList ("programName", true);
    client->showMessageAsync ("T", "M");
    // No message loop runs between the posts and this line, so they are still queued when the
    // client goes. The pumping afterwards delivers them, and the zero counts show that they did
    // nothing.
    client.reset();
    zeltest::pumpFor (100);
    EXPECT_EQ (host.listChanged, 0);
    EXPECT_TRUE (host.alerts.empty());
}

// The upload window's Cancel asks the upload thread to exit: the request stops at once instead of
// running into its time limit (after which the window would kill the thread mid-request).
TEST_F (CommunityWrite, AnUploadStopsWhenItsThreadIsAskedToExit)
{
    peer.setFault (Fault::slowerThanTimeout);
    // A framework thread is needed because the request to exit is a flag of juce::Thread; the
    // std::thread of uploadOnItsOwnThread has none to set.
    struct Uploader : juce::Thread
    {
        ZelCommunityClient& client;
        std::atomic<int> result{-1};
        explicit Uploader (ZelCommunityClient& c) : juce::Thread ("upload"), client (c) {}
        void run() override
        {
            client.uploadPatch ([this] (bool ok) { result = ok ? 1 : 0; });
        }
    } uploader (*client);
    uploader.startThread();
    // Keeps the message loop running as well as waiting: the upload prepares its program on this
    // thread and could not reach the peer without it.
    ASSERT_TRUE (zeltest::runUntil ([&] { return peer.requestCount() == 1; })); // waiting for the server

    const auto start = juce::Time::getMillisecondCounterHiRes();
    uploader.signalThreadShouldExit();
    // Blocks this thread without running its message loop, so the upload has to end without any
    // more help from the message thread.
    EXPECT_TRUE (uploader.waitForThreadToExit (5000));
    // The peer holds its reply back for 30 s, so ending within 3 s shows that the upload was
    // broken off and not answered.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    // The callback still comes, with false; a value of -1 would mean that it was never called.
    EXPECT_EQ (uploader.result.load(), 0);
    zeltest::pumpFor (50);
    EXPECT_TRUE (host.alerts.empty()) << "a cancelled upload reports no error";
}

TEST (CommunityShutdown, AStalledServerDoesNotHoldUpDestruction)
{
    zeltest::CommunityPeer peer;
    peer.setFault (Fault::slowerThanTimeout);
    RecordingHost host;
    auto client = std::make_unique<ZelCommunityClient> (
        host, ZelCommunityClient::Config{peer.apiBase(), peer.fileBase(), "t"});

    // The fetch runs in the background, and waiting for its request makes sure that it is really
    // under way when the client is destroyed.
    client->refreshPatchListIfStale();
    ASSERT_TRUE (zeltest::runUntil ([&] { return peer.requestCount() == 1; }));

    // An upload in flight on its own thread against the same stalled server.
    std::atomic<int> result{-1};
    std::thread uploader ([&] { client->uploadPatch ([&] (bool ok) { result = ok ? 1 : 0; }); });
    zeltest::pumpFor (300); // its preparation runs on this thread; then it waits for the server
    // Still unanswered: had the upload already failed, the destruction below would have only the
    // fetch to interrupt.
    ASSERT_EQ (result.load(), -1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Destroys the client while the other thread is still inside uploadPatch, so the destructor
    // has to stop the fetch and the upload and cope with a caller that has not yet returned.
    client.reset();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (tookMs, 3000.0);

    // Joining first guarantees that the callback has finished before its result is read: 0, the
    // same failure that any other broken upload reports.
    uploader.join();
    EXPECT_EQ (result.load(), 0);
    zeltest::pumpFor (50);
    EXPECT_EQ (host.listChanged, 0);
    EXPECT_TRUE (host.alerts.empty()); // the client is gone: nothing reaches its host
}
