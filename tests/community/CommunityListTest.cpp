// The community list, its filter and sort, the fetch thread and the download of one patch, against
// the local peer.
#include "CommunityPeer.h"
#include "CommunityTestHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using communitytest::LogCapture;
using communitytest::RecordingHost;
using Fault = zeltest::CommunityPeer::Fault;

namespace
{
// The download test compares the stored body with this text as a whole, so the blank line after
// the declaration and the final line end have to survive the transfer too.
const char* programBody =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZELState><CurrentProgram><ZELProgram>"
    "<Name>Shared</Name></ZELProgram></CurrentProgram></ZELState>\r\n";

// The uuid also feeds the key hash and the storage path: "0a1b2c3d-0002" gives
// "patches/0a1b2c3d-0002.zelprog", the path the download test expects in the request. All entries
// share one body.
zeltest::CommunityPeer::Patch peerPatch (const std::string& name, const std::string& uuid)
{
    return {name,
            "Author " + name,
            zeltest::CommunityPeer::md5Hex ("key-" + uuid),
            "comment of " + name,
            uuid,
            "2026-12-01T10:00:00Z",
            zeltest::CommunityPeer::md5Hex (name),
            "patches/" + uuid + ".zelprog",
            programBody};
}

// Builds an entry directly, without peer or JSON. The uuid is repeated in s3Path, so "lead-uuid"
// puts the word "lead" into two fields that the filter has to ignore.
PatchData patch (const char* name, const char* author, const char* comment, const char* uuid = "",
                 const char* date = "")
{
    return {name, author, "", comment, uuid, date, "", juce::String ("patches/") + uuid, ""};
}

juce::StringArray namesOf (const juce::Array<PatchData>& patches)
{
    juce::StringArray names;
    for (const auto& p : patches)
        names.add (p.programName);
    return names;
}

// The client is declared last and so destroyed first, while the host it refers to and the peer it
// talks to still exist. Keep that order when adding members.
struct CommunityList : ::testing::Test
{
    zeltest::CommunityPeer peer;
    RecordingHost host;
    std::unique_ptr<ZelCommunityClient> client;

    CommunityList()
    {
        peer.addPatch (peerPatch ("Alpha", "0a1b2c3d-0001"));
        peer.addPatch (peerPatch ("Beta", "0a1b2c3d-0002"));
        client = std::make_unique<ZelCommunityClient> (
            host, ZelCommunityClient::Config{peer.apiBase(), peer.fileBase(), "pqx-demo-bearer"});
    }

    /** Loads the peer's list through the fetch thread. */
    void fetch()
    {
        // The count is taken before the refresh, so an announcement left from an earlier step
        // cannot end the wait. Setting the last fetch to 0 makes a fetch due whatever the clock
        // says. A failed ASSERT here leaves only this helper; the calling test goes on.
        const int before = host.listChanged;
        client->setLastFetchMs (0);
        client->refreshPatchListIfStale();
        ASSERT_TRUE (zeltest::runUntil ([&] { return host.listChanged > before; }, 10000));
    }
};
} // namespace

TEST_F (CommunityList, FetchSendsTheExactListRequestAndFillsBothListsInReplyOrder)
{
    // Taken before the fetch starts, as the lower bound for the stamp that is checked further
    // down.
    const auto before = juce::Time::currentTimeMillis();
    fetch();

    const auto requests = peer.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.method, "GET");
    EXPECT_EQ (r.target, "/api/patches");
    EXPECT_EQ (r.body, "");
    // Both header lines as the client wrote them, byte for byte.
    const auto head = r.rawHead + "\r\n";
    // Each search text includes the line ends on both sides, so a longer header name or value does
    // not match. The line end appended to head lets a header match even as the last line of the
    // raw head.
    EXPECT_NE (head.find ("\r\nContent-Type: application/json\r\n"), std::string::npos) << head;
    EXPECT_NE (head.find ("\r\nAuthorization: Bearer pqx-demo-bearer\r\n"), std::string::npos) << head;
    EXPECT_EQ (ZelCommunityClient::listHeaders ("tok"),
               "Content-Type: application/json\r\nAuthorization: Bearer tok");

    EXPECT_EQ (namesOf (client->getAllPatches()), juce::StringArray ({"Alpha", "Beta"}));
    EXPECT_EQ (namesOf (client->getShownPatches()), juce::StringArray ({"Alpha", "Beta"}));
    const auto& first = client->getShownPatches().getReference (0);
    EXPECT_EQ (first.uuid, "0a1b2c3d-0001");
    EXPECT_EQ (first.s3Path, "patches/0a1b2c3d-0001.zelprog");
    EXPECT_EQ (first.tripKeyMD5.toStdString(), zeltest::CommunityPeer::md5Hex ("key-0a1b2c3d-0001"));
    EXPECT_EQ (first.uploadDate, "2026-12-01T10:00:00Z");
    EXPECT_GE (client->getLastFetchMs(), before);
    EXPECT_EQ (host.listChanged, 1);

    // A fresh list does not fetch again.
    client->refreshPatchListIfStale();
    // Gives a fetch started by mistake time to reach the peer; checking the count at once would
    // prove nothing.
    zeltest::pumpFor (200);
    EXPECT_EQ (peer.requestCount(), 1u);
}

TEST (CommunityStaleRule, FetchIsDueFrom300000MsAndWhenTheClockMovedBack)
{
    // The limit is inclusive: a difference of 299,999 ms is not due, 300,000 ms is. A negative
    // difference, here -1 ms, counts as due; otherwise a clock set back by a day would block
    // refreshes for about that long.
    struct Case
    {
        juce::int64 now, last;
        bool due;
    } cases[] = {
        {1'000'000'000'000, 0, true},                      // never fetched
        {1'000'000'300'000 - 1, 1'000'000'000'000, false}, // 299,999 ms later
        {1'000'000'300'000, 1'000'000'000'000, true},      // 300,000 ms later
        {1'000'000'000'000 - 1, 1'000'000'000'000, true},  // the clock moved back
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZelCommunityClient::isFetchDue (c.now, c.last), c.due) << c.now << " " << c.last;
}

TEST_F (CommunityList, ParseTable)
{
    LogCapture log;
    fetch(); // Alpha, Beta shown

    // The rows build on each other, because one client runs them all and a text that is not an
    // array leaves the shown list as it was. Row 1 still shows Alpha and Beta from the fetch, row
    // 2 empties the list, row 3 shows Gamma and row 4 keeps Gamma. Reordering them changes the
    // expected values.
    struct Case
    {
        const char* json;
        juce::StringArray all, shown;
        // Whether parsing set the fetch time. An empty array leaves it at 0, so the next refresh
        // asks the server again, while a single usable entry is enough to set it.
        bool stamped;
        bool logsNotArray;
    } cases[] = {
        {"{\"patches\": []}", {}, {"Alpha", "Beta"}, false, true}, // not an array: shown keeps the old ones
        {"[]", {}, {}, false, false},
        {"[1, \"x\", null, {\"programName\": \"Gamma\"}, [2]]", {"Gamma"}, {"Gamma"}, true, false},
        {"not json at all", {}, {"Gamma"}, false, true},
    };
    for (const auto& c : cases)
    {
        client->setLastFetchMs (0);
        // The capture spans the whole test, so just the text added after this position belongs to
        // the current row.
        const int logBefore = log.get().length();
        client->parsePatchList (c.json);
        EXPECT_EQ (namesOf (client->getAllPatches()), c.all) << c.json;
        EXPECT_EQ (namesOf (client->getShownPatches()), c.shown) << c.json;
        EXPECT_EQ (client->getLastFetchMs() != 0, c.stamped) << c.json;
        EXPECT_EQ (log.get().substring (logBefore).contains ("JSON data is not an array."), c.logsNotArray)
            << c.json;
    }

    // Members are read as text: a missing one is empty, a number gives its decimal text.
    juce::Array<PatchData> parsed;
    ASSERT_TRUE (ZelCommunityClient::parsePatchArray (
        "[{\"programName\": \"N\", \"authorName\": 42, \"uuid\": \"u\", \"extra\": true}]", parsed));
    ASSERT_EQ (parsed.size(), 1);
    EXPECT_EQ (parsed[0].authorName, "42");
    EXPECT_EQ (parsed[0].comment, "");
    EXPECT_EQ (parsed[0].programData, "");
}

TEST_F (CommunityList, ListFaultsChangeNothingAndAnnounceNothing)
{
    fetch();
    const auto stamp = juce::Time::currentTimeMillis() - 400000; // stale, so every case fetches
    // The object reply has to come last: it empties the full list, and a following row whose fault
    // leaves the lists untouched would no longer find Alpha and Beta there. It also shows that
    // announcing and stamping are separate, as it does the first without the second.
    struct Case
    {
        Fault fault;
        bool announces, stamps;
        juce::StringArray all, shown;
    } cases[] = {
        {Fault::serverError500Html, false, false, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {Fault::emptyBody200, false, false, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {Fault::redirectElsewhere, false, false, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {Fault::nonObjectElements, true, true, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {Fault::redirectSameOrigin, true, true, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {Fault::objectInsteadOfArray, true, false, {}, {"Alpha", "Beta"}},
    };
    for (const auto& c : cases)
    {
        peer.setFault (c.fault);
        client->setLastFetchMs (stamp);
        const int before = host.listChanged;
        const auto requestsBefore = peer.requestCount();
        client->refreshPatchListIfStale();
        // Several faults announce nothing, so the wait cannot rely on listChanged. Both conditions
        // are needed: before the fetch thread starts, isFetchRunning() alone could already be
        // false.
        ASSERT_TRUE (zeltest::runUntil (
            [&] { return peer.requestCount() > requestsBefore && !client->isFetchRunning(); }));
        // Lets an announcement posted at the end of the fetch arrive, so that its absence means
        // something.
        zeltest::pumpFor (100);
        EXPECT_EQ (host.listChanged > before, c.announces) << (int)c.fault;
        EXPECT_EQ (namesOf (client->getAllPatches()), c.all) << (int)c.fault;
        EXPECT_EQ (namesOf (client->getShownPatches()), c.shown) << (int)c.fault;
        EXPECT_EQ (client->getLastFetchMs() != stamp, c.stamps) << (int)c.fault;
    }
    // The foreign host never saw the bearer token.
    EXPECT_TRUE (peer.foreignRequests().empty());
}

TEST (CommunityFilter, MatchesNameAuthorOrCommentIgnoringCaseInReplyOrder)
{
    // One entry for each field that counts: "Bright Lead" matches by name, "Pad" by its author
    // "LEADER" and "Bass" by its comment.
    juce::Array<PatchData> all{patch ("Bright Lead", "anna", "warm"), patch ("Pad", "LEADER", ""),
                               patch ("Bass", "bob", "lead line"), patch ("Other", "x", "y", "lead-uuid")};
    struct Case
    {
        const char* text;
        juce::StringArray names;
    } cases[] = {
        {"LEAD", {"Bright Lead", "Pad", "Bass"}}, // a match only in uuid or s3Path does not count
        {"", {"Bright Lead", "Pad", "Bass", "Other"}},
        {"zzz", {}},
        {"Ann", {"Bright Lead"}},
    };
    for (const auto& c : cases)
    {
        juce::Array<PatchData> shown;
        ZelCommunityClient::filterPatches (all, c.text, shown);
        EXPECT_EQ (namesOf (shown), c.names) << c.text;
    }
}

TEST (CommunitySort, KeysAreTrimmedLowerCaseWithZzzForEmpty)
{
    // The program names a to f serve as labels for reading the order of the author keys. No two
    // keys are equal, so the descending result is the exact reverse of the ascending one and does
    // not depend on how ties are broken.
    const juce::Array<PatchData> patches{patch ("b", "bob", ""),    patch ("c", "", ""),
                                         patch ("d", "Émile", ""),  patch ("a", "  Anna ", ""),
                                         patch ("e", "{brace", ""), patch ("f", "Zed", "")};
    struct Case
    {
        const char* column;
        bool ascending;
        juce::StringArray names;
    } cases[] = {
        // "anna" < "bob" < "zed" < "zzz" (empty) < "{brace" < "émile"
        {"authorName", true, {"a", "b", "f", "c", "e", "d"}},
        {"authorName", false, {"d", "e", "c", "f", "b", "a"}},
        {"programName", false, {"f", "e", "d", "c", "b", "a"}},
    };
    for (const auto& c : cases)
    {
        auto sorted = patches;
        ZelCommunityClient::sortPatches (sorted, c.column, c.ascending);
        EXPECT_EQ (namesOf (sorted), c.names) << c.column << c.ascending;
    }
    // Blanks are trimmed before the test for empty, so a comment of two spaces gets the
    // placeholder as well. The placeholder is plain text: "{brace" sorts after it because "{"
    // follows "z" in the character table.
    EXPECT_EQ (ZelCommunityClient::getPatchSortKey (patch ("x", " ", "  "), "comment"), "zzz");
    EXPECT_EQ (ZelCommunityClient::getPatchSortKey (patch ("x", "", "", "", " 2026-01-02 "), "uploadDate"),
               "2026-01-02");
    // The uuid is not a sort column, so its key is empty instead of "zzz".
    EXPECT_EQ (ZelCommunityClient::getPatchSortKey (patch ("x", "A", ""), "uuid"), "");
}

TEST_F (CommunityList, SortReordersOnlyTheShownListAndAnnouncesEvenForAnUnknownColumn)
{
    fetch();
    client->sortPatchList ("programName", false);
    EXPECT_EQ (namesOf (client->getShownPatches()), juce::StringArray ({"Beta", "Alpha"}));
    EXPECT_EQ (namesOf (client->getAllPatches()), juce::StringArray ({"Alpha", "Beta"}));
    // The fetch accounts for the first announcement, so the two sorts bring the count to 2 and
    // then 3.
    EXPECT_TRUE (zeltest::runUntil ([&] { return host.listChanged == 2; }));
    client->sortPatchList ("noSuchColumn", true);
    EXPECT_TRUE (zeltest::runUntil ([&] { return host.listChanged == 3; }));
    EXPECT_EQ (client->getShownPatches().size(), 2);
}

TEST_F (CommunityList, DownloadKeepsTheBodyInTheShownEntryUntilTheListIsRebuilt)
{
    fetch();
    client->downloadPatch (1);
    EXPECT_TRUE (host.downloaded.empty()); // posted, not called at once
    ASSERT_TRUE (zeltest::runUntil ([&] { return host.downloaded.size() == 1; }));
    EXPECT_EQ (host.downloaded[0], 1);
    EXPECT_EQ (peer.requests().back().target, "/files/patches/0a1b2c3d-0002.zelprog");
    EXPECT_EQ (client->getShownPatches()[1].programData, programBody);
    // The body is stored in the shown entry alone. The full list stays without it, which is why a
    // list rebuilt by the filter has no bodies.
    EXPECT_EQ (client->getAllPatches()[1].programData, "");

    // Selected again: no request, still announced.
    const auto count = peer.requestCount();
    client->downloadPatch (1);
    ASSERT_TRUE (zeltest::runUntil ([&] { return host.downloaded.size() == 2; }));
    EXPECT_EQ (peer.requestCount(), count);

    ASSERT_TRUE (client->loadDownloadedPatch (1));
    ASSERT_EQ (host.loadedPrograms.size(), 1u);
    EXPECT_TRUE (host.loadedPrograms[0].contains ("<Name>Shared</Name>"));

    // A new search text rebuilds the list: the body is gone and a download asks again.
    client->setPatchSearchText ("beta");
    EXPECT_EQ (client->getShownPatches()[0].programData, "");
    EXPECT_FALSE (client->loadDownloadedPatch (0));
    client->downloadPatch (0);
    // Needs no wait: the request is made inside downloadPatch, and just the announcement of
    // success is posted. Beta is at row 0 now, since the search text hides Alpha.
    EXPECT_EQ (peer.requestCount(), count + 1);
    EXPECT_TRUE (client->loadDownloadedPatch (0));

    // Outside the list nothing happens.
    client->downloadPatch (5);
    client->downloadPatch (-1);
    EXPECT_FALSE (client->loadDownloadedPatch (7));
    EXPECT_EQ (peer.requestCount(), count + 1);
    EXPECT_TRUE (host.downloadFailed.empty());
}

TEST_F (CommunityList, APostedDownloadIsDroppedWhenTheListChangedMeanwhile)
{
    fetch();
    // The test pumps no messages between this call and the new list, so the announcement is
    // certain to be still pending. The host is told just a row number, and row 0 would now mean
    // another patch.
    client->downloadPatch (0);
    // Before the post arrives, a new list puts another patch at row 0.
    client->parsePatchList (
        "[{\"programName\": \"Other\", \"uuid\": \"ffff\", \"s3Path\": \"patches/ffff\"}]");
    zeltest::pumpFor (200);
    EXPECT_TRUE (host.downloaded.empty());
}

TEST_F (CommunityList, DownloadFailuresAreReportedAtOnceWithTheirReason)
{
    fetch();
    struct Case
    {
        Fault fault;
        const char* s3Path; // replaces the entry's path when set
        const char* message;
        // False for the paths refused by the client's own check, which comes before any
        // connection.
        bool requestSent;
    } cases[] = {
        {Fault::serverError500Html, nullptr, "Server returned HTTP status 500.", true},
        {Fault::emptyBody200, nullptr, "Downloaded size was 0.", true},
        {Fault::redirectElsewhere, nullptr, "Server returned HTTP status 302.", true},
        {Fault::none, "patches/missing.zelprog", "Server returned HTTP status 404.", true},
        {Fault::none, "../secret", "The patch has an invalid storage path.", false},
        {Fault::none, "https://elsewhere.invalid/x", "The patch has an invalid storage path.", false},
        {Fault::none, "a?b", "The patch has an invalid storage path.", false},
        {Fault::none, "a#b", "The patch has an invalid storage path.", false},
        {Fault::none, "a\\b", "The patch has an invalid storage path.", false},
        {Fault::none, "a b", "The patch has an invalid storage path.", false},
        {Fault::none, "a\nb", "The patch has an invalid storage path.", false},
        {Fault::none, "/etc/passwd", "The patch has an invalid storage path.", false},
    };
    for (const auto& c : cases)
    {
        peer.setFault (c.fault);
        // JSON::toString escapes the path, so the backslash and the line feed reach the client as
        // characters of the string instead of breaking the JSON. The list is handed over directly,
        // not fetched, so the fault set above affects the download alone.
        juce::String list =
            "[{\"programName\": \"P\", \"uuid\": \"u1\", \"s3Path\": " +
            juce::JSON::toString (juce::String (c.s3Path ? c.s3Path : "patches/0a1b2c3d-0001.zelprog")) +
            "}]";
        client->parsePatchList (list);
        host.downloadFailed.clear();
        const auto before = peer.requestCount();
        client->downloadPatch (0);
        // Checked without pumping messages: a failure is reported inside the call, unlike a
        // success, which is posted.
        ASSERT_EQ (host.downloadFailed.size(), 1u) << c.message;
        EXPECT_EQ (host.downloadFailed[0].first, 0);
        EXPECT_EQ (host.downloadFailed[0].second, c.message);
        EXPECT_EQ (peer.requestCount() > before, c.requestSent) << c.message;
        EXPECT_EQ (client->getShownPatches()[0].programData, "");
    }
    // The redirect was reported as status 302 and not followed, so the other host received no
    // request.
    EXPECT_TRUE (peer.foreignRequests().empty());

    // No server at all.
    const auto closedPort = zeltest::closedPortBaseUrl();
    // A valid path again, so that the failures below come from the connection and not from the
    // path check.
    client->parsePatchList ("[{\"programName\": \"P\", \"uuid\": \"u1\", \"s3Path\": \"patches/p\"}]");
    client->setConfig ({closedPort + "/api", closedPort + "/files/", "t"});
    host.downloadFailed.clear();
    client->downloadPatch (0);
    ASSERT_EQ (host.downloadFailed.size(), 1u);
    EXPECT_EQ (host.downloadFailed[0].second, "Could not create an inputstream.");

    // A plain-http address off the loopback is refused before anything is sent.
    client->setConfig ({"http://community.zel3.invalid/api", "http://files.zel3.invalid/", "t"});
    host.downloadFailed.clear();
    client->downloadPatch (0);
    ASSERT_EQ (host.downloadFailed.size(), 1u);
    EXPECT_EQ (host.downloadFailed[0].second, "Could not create an inputstream.");
}

TEST_F (CommunityList, OnlyAProgramElementLoads)
{
    fetch();
    // An error document in XML counts as a successful download; it is refused only when it is
    // loaded. A redirect within the same origin is followed and its body loads.
    struct Case
    {
        Fault fault;
        bool loads;
    } cases[] = {{Fault::xmlErrorDocument, false}, {Fault::redirectSameOrigin, true}, {Fault::none, true}};
    for (const auto& c : cases)
    {
        peer.setFault (c.fault);
        // Without this, a body kept from the previous row would be used again and the new fault
        // would never be met.
        client->setPatchSearchText ({}); // drops the bodies
        host.downloadFailed.clear();
        client->downloadPatch (0);
        EXPECT_TRUE (host.downloadFailed.empty());
        EXPECT_EQ (client->loadDownloadedPatch (0), c.loads) << (int)c.fault;
    }
    // The two rows that load account for both programs; the refused bodies below must leave this
    // count unchanged.
    EXPECT_EQ (host.loadedPrograms.size(), 2u);

    // Not XML, a foreign root, a document type (whose entities could blow up) and a processing
    // instruction before text (on which the framework's parser never returns) are all refused.
    for (const char* body :
         {"plain text", "<Programs><ZELProgram/></Programs>",
          "<!DOCTYPE ZELState [<!ENTITY a \"aaaa\">]><ZELState><CurrentProgram><ZELProgram>"
          "<Name>&a;</Name></ZELProgram></CurrentProgram></ZELState>",
          "<ZELState><CurrentProgram><ZELProgram><Name>a<?pi?>b</Name></ZELProgram></CurrentProgram>"
          "</ZELState>"})
    {
        // A fresh entry without a body, so that each round really downloads from its own server.
        client->parsePatchList ("[{\"programName\": \"P\", \"uuid\": \"u\", \"s3Path\": \"p\"}]");
        // The body arrives through a download from a one-off server.
        zeltest::LocalHttpServer one ([body] (const zeltest::HttpRequest&)
                                      { return zeltest::httpOk (body); });
        client->setConfig ({one.baseUrl() + "/api", one.baseUrl() + "/", "t"});
        client->downloadPatch (0);
        // The body arrived unchanged, so the refusal on the next line comes from the loading step
        // and not from the transfer.
        EXPECT_EQ (client->getShownPatches()[0].programData, body);
        EXPECT_FALSE (client->loadDownloadedPatch (0)) << body;
    }
    EXPECT_EQ (host.loadedPrograms.size(), 2u);
}

TEST_F (CommunityList, AStalledFileHostFailsTheDownloadWithinItsTimeOut)
{
    fetch();
    // Set after the fetch, so that the stall hits the file download and not the list.
    peer.setFault (Fault::slowerThanTimeout); // the reply would come after 30 s
    const auto start = juce::Time::getMillisecondCounterHiRes();
    client->downloadPatch (0);
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - start;
    ASSERT_EQ (host.downloadFailed.size(), 1u);
    EXPECT_EQ (host.downloadFailed[0].second, "Could not create an inputstream.");
    // downloadPatch blocks its caller, so the elapsed time is the client's own waiting time.
    // Staying below 12 s shows that it gave up by itself, well before the reply due after 30 s.
    EXPECT_LT (tookMs, 12000.0);
    EXPECT_EQ (client->getShownPatches()[0].programData, "");
}
