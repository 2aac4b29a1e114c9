// What a server can send that must never reach the framework's JSON parser (deep nesting, bytes
// that are not UTF-8), through the safe reader and through every reply path of the community
// client; and services that are never contacted because their address is unset.
#include "CommunityPeer.h"
#include "CommunityTestHost.h"
#include "platform/SafeJson.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using communitytest::LogCapture;
using communitytest::RecordingHost;

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string out;
    out.reserve (text.size() * (size_t)times);
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The depth is the number of arrays open at the deepest point: nested (2) is "[[]]".
std::string nested (int depth)
{
    return repeated ("[", depth) + repeated ("]", depth);
}

constexpr int deep = 65536;

/** The replies of a hostile server: deep nesting left open and closed, arrays and objects, and
    bytes that are not UTF-8 (a lead byte at the end of the reply). */
const std::pair<const char*, std::string> hostileBodies[] = {
    {"65,536 open arrays", repeated ("[", deep)},
    {"65,536 closed arrays", nested (deep)},
    {"65,536 closed objects", repeated ("{\"a\":", deep) + "1" + repeated ("}", deep)},
    {"not UTF-8", "[\xfc"},
    {"not UTF-8 in a string", "{\"error\": \"\xc3\x28\"}"},
    // Numbers the framework's reader would overflow its integers on.
    {"a 10,000-digit integer", "[" + repeated ("9", 10000) + "]"},
    {"an exponent of 999999999", "{\"size\": 1e999999999}"},
};

// Passes pointer and length, so a zero byte inside the text reaches the reader instead of ending
// it.
OutsideJson::Outcome outcomeOf (const std::string& bytes)
{
    return parseOutsideJson (bytes.data(), bytes.size()).outcome;
}

// The observer is a plain function and cannot capture anything, hence the counter at file level.
// It is atomic because fetches and uploads create their requests on other threads.
std::atomic<int> requestObjects{0};
void countRequest (const juce::String&)
{
    requestObjects.fetch_add (1);
}
} // namespace

//==================================================================================================
TEST (SafeJson, NestingIsCountedOutsideStringsAsTheParserReadsThem)
{
    using O = OutsideJson::Outcome;
    const std::string deepInText = repeated ("[", 100);
    const std::pair<std::string, O> cases[] = {
        {nested (maxOutsideJsonDepth), O::parsed},
        {nested (maxOutsideJsonDepth + 1), O::refused},
        {repeated ("{\"a\":", maxOutsideJsonDepth) + "1" + repeated ("}", maxOutsideJsonDepth), O::parsed},
        // Brackets inside strings of either quote do not count, nor after an escaped quote.
        {"[\"" + deepInText + "\"]", O::parsed},
        {"['" + deepInText + "']", O::parsed},
        {"[\"\\\"" + deepInText + "\"]", O::parsed},
        {"{\"k\": \"]]]]\", \"v\": " + nested (maxOutsideJsonDepth - 1) + "}", O::parsed},
        // An escaped backslash ends nothing: the quote after it closes the string.
        {"[\"\\\\\", " + nested (maxOutsideJsonDepth) + "]", O::refused},
        // Closing brackets cannot pay for opening ones that come later.
        {repeated ("]", 100) + nested (maxOutsideJsonDepth + 1), O::refused},
        {std::string ("[\"a\0b\"]", 7), O::refused},
        {"<html>Not found</html>", O::notJson},
        {"\"a string root\"", O::notJson},
        {"", O::notJson},
        // Numbers: at most 18 digits before the point or exponent, 4 in the exponent (leading
        // zeros aside); digits in strings do not count.
        {"[123456789012345678, -123456789012345678]", O::parsed},
        {"[1234567890123456789]", O::refused},
        {"[-1234567890123456789.5]", O::refused},
        {"[1.5e-300, 2E+308, 1e0000000000000005, 0." + repeated ("0", 10000) + "1]", O::parsed},
        {"[1e99999]", O::refused},
        {"[1.5E-12345]", O::refused},
        {"[\"" + repeated ("9", 10000) + "\", '1e999999999']", O::parsed},
    };
    for (const auto& [text, outcome] : cases)
        EXPECT_EQ (outcomeOf (text), outcome) << text.substr (0, 80);

    for (const auto& [what, body] : hostileBodies)
    {
        const auto reply = parseOutsideJson (body.data(), body.size());
        EXPECT_TRUE (reply.isRefused()) << what;
        EXPECT_TRUE (reply.value.isVoid()) << what;
        EXPECT_TRUE (reply.problem.isNotEmpty()) << what;
    }
    EXPECT_EQ (parseOutsideJson ("[1, {\"a\": [true]}]").value[1]["a"][0], juce::var (true));
    EXPECT_EQ ((juce::int64)parseOutsideJson ("[-123456789012345678]").value[0], -123456789012345678LL);
}

//==================================================================================================
struct HostileServer : ::testing::Test
{
    // Declared before the client, as is the host, so both are still there while the client is
    // being destroyed.
    zeltest::CommunityPeer peer;
    RecordingHost host;
    std::unique_ptr<ZelCommunityClient> client;

    HostileServer()
    {
        client = std::make_unique<ZelCommunityClient> (
            host, ZelCommunityClient::Config{peer.apiBase(), peer.fileBase(), "pqx-demo-bearer"});
        // Gives every test one known entry at index 0, to delete, to download or to find unharmed
        // after a refused reply.
        client->parsePatchList (R"([{"programName": "Kept", "uuid": "u1", "s3Path": "patches/u1"}])");
    }

    bool upload() { return communitytest::uploadOnItsOwnThread (*client); }
};

TEST_F (HostileServer, AListReplyThatIsRefusedIsAFailedFetch)
{
    for (const auto& [what, body] : hostileBodies)
    {
        // A new capture for each body, so a line logged for the previous one cannot satisfy the
        // check.
        LogCapture log;
        peer.setCustomBody (body);
        // A parsed list counts as fresh and would not be fetched again; 0 makes it stale, so the
        // refresh really sends a request.
        client->setLastFetchMs (0);
        host.listChanged = 0;
        client->refreshPatchListIfStale();
        ASSERT_TRUE (zeltest::runUntil ([&] { return !client->isFetchRunning(); }, 20000)) << what;
        // Gives a posted notification time to arrive; without this the zero count below would hold
        // even if one were on its way.
        zeltest::pumpFor (50);
        EXPECT_TRUE (log.get().contains ("The community list was refused: the reply ")) << what << log.get();
        EXPECT_EQ (host.listChanged, 0) << what;
        ASSERT_EQ (client->getShownPatches().size(), 1) << what;
        EXPECT_EQ (client->getAllPatches()[0].programName, "Kept") << what;
        EXPECT_EQ (client->getLastFetchMs(), 0) << what; // the next browser asks again
    }
    // One request for each body: a refused list is not asked for again by itself.
    EXPECT_EQ (peer.requestCount(), std::size (hostileBodies));
}

TEST_F (HostileServer, UploadAndDeleteRepliesThatAreRefusedAreFailures)
{
    for (const auto& [what, body] : hostileBodies)
    {
        peer.setCustomBody (body);
        host.alerts.clear();
        EXPECT_FALSE (upload()) << what;
        ASSERT_EQ (host.alerts.size(), 1u) << what;
        EXPECT_EQ (host.alerts[0].title, "Upload Error");
        EXPECT_TRUE (
            host.alerts[0].message.startsWith ("Failed to parse server response.\nDetails: the reply "))
            << host.alerts[0].message;

        host.deleteFailed.clear();
        // The deletion finishes within the call, so its outcome can be checked without waiting.
        // The entry survives each refusal, which is why index 0 is still "u1" in the next round.
        client->deletePatch (0);
        ASSERT_EQ (host.deleteFailed.size(), 1u) << what;
        EXPECT_EQ (host.deleteFailed[0].first, "u1");
        EXPECT_TRUE (host.deleteFailed[0].second.startsWith ("Error reading response: the reply "))
            << host.deleteFailed[0].second;
        EXPECT_TRUE (host.deleted.empty()) << what;
        EXPECT_EQ (client->getShownPatches().size(), 1) << what;
    }

    // Text that is not JSON is still an answer (the service's "OK"), as before.
    peer.setCustomBody ("OK");
    // Shows that the failures above come from the refusal and not from the reply merely lacking
    // JSON.
    EXPECT_TRUE (upload());
    client->deletePatch (0);
    EXPECT_EQ (host.deleted, std::vector<juce::String> ({"u1"}));
}

TEST_F (HostileServer, ADownloadThatIsNotUtf8IsRefused)
{
    peer.setCustomBody ("<ZELState>\xfc");
    client->downloadPatch (0);
    ASSERT_EQ (host.downloadFailed.size(), 1u);
    EXPECT_EQ (host.downloadFailed[0].second, "Download failed: the reply is not UTF-8 text.");
    // Nothing of the refused reply is stored, not even the readable part before the bad byte, so
    // the entry still counts as not downloaded.
    EXPECT_TRUE (client->getShownPatches()[0].programData.isEmpty());

    // The same program in UTF-8 is kept.
    peer.setCustomBody ("<ZELState>\xc3\xbc</ZELState>");
    client->downloadPatch (0);
    // Still the one failure from before, so the second download reported none.
    EXPECT_EQ (host.downloadFailed.size(), 1u);
    EXPECT_EQ (client->getShownPatches()[0].programData,
               juce::String::fromUTF8 ("<ZELState>\xc3\xbc</ZELState>"));
}

//==================================================================================================
TEST (UnsetService, IsNeverContactedNorLookedUp)
{
    requestObjects = 0;
    community::setRequestObserver (&countRequest);
    RecordingHost host;
    // Three ways of being unset: the built-in defaults, empty addresses, and host names under the
    // reserved "invalid" domain, here once with a trailing dot and once in capitals.
    for (const auto& config :
         {ZelCommunityClient::Config::buildDefaults(), ZelCommunityClient::Config{"", "", "t"},
          ZelCommunityClient::Config{"https://community.example.invalid./api",
                                     "https://files.example.INVALID/", "t"}})
    {
        ZelCommunityClient client (host, config);
        client.refreshPatchListIfStale();
        EXPECT_FALSE (client.isFetchRunning()) << config.apiBase; // no thread, no request
        // Parsing needs no server. It supplies an entry, so that download and deletion get as far
        // as the address instead of stopping at a bad index.
        client.parsePatchList (R"([{"programName": "P", "uuid": "u", "s3Path": "patches/p"}])");
        client.downloadPatch (0);
        client.deletePatch (0);
        EXPECT_FALSE (communitytest::uploadOnItsOwnThread (client));
    }
    EXPECT_EQ (requestObjects.load(), 0);
    // One for each configuration: an unset address is reported as a failure and not passed over in
    // silence.
    EXPECT_EQ (host.downloadFailed.size(), 3u);
    EXPECT_EQ (host.deleteFailed.size(), 3u);

    // A configured loopback service is asked through the same factory (the hook sees it).
    zeltest::CommunityPeer peer;
    ZelCommunityClient client (host, {peer.apiBase(), peer.fileBase(), "t"});
    EXPECT_TRUE (client.fetchPatchListJson().isNotEmpty());
    // Proves that the observer works, without which the zero above would say nothing.
    EXPECT_EQ (requestObjects.load(), 1);
    // Removes the hook, which is shared by the whole process, so later tests are not counted.
    community::setRequestObserver (nullptr);

    // The last label of the host name decides, whatever the port or path: "a.zel3.invalid:443" is
    // unset, while "invalid.example" has the word in the wrong place and "zel3.invalidate.example"
    // merely contains it. Blank text counts as unset too.
    for (const auto& [address, unset] :
         std::initializer_list<std::pair<const char*, bool>>{{"", true},
                                                             {"  ", true},
                                                             {"https://zel3.invalid", true},
                                                             {"https://a.zel3.invalid:443/api", true},
                                                             {"https://invalid/x", true},
                                                             {"https://invalid.example/x", false},
                                                             {"https://zel3.invalidate.example", false},
                                                             {"http://127.0.0.1:80/api", false}})
        EXPECT_EQ (community::isUnsetServiceAddress (address), unset) << address;
}
