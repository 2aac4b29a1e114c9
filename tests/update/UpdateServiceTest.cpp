// The release-service side of the update check: version comparison, the rules of the settings
// file, and the request against a local release service.
#include "processor/ZelUpdateService.h"

#include "UpdateTestPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
using updatetest::hourMs;
using updatetest::releaseJson;

//==================================================================================================
TEST (UpdateVersionCompare, ComponentsCompareAsNumbers)
{
    struct Case
    {
        const char* installed;
        const char* latest;
        bool newer;
    };
    const Case cases[] = {
        {"1.50.91", "1.50.91", false},    {"1.50.91", "1.50.100", true},
        {"1.50.91", "1.51", true},        {"1.50.91", "1.50", false},
        {"1.50.91", "  2.0 \t", true},    {"1.50.91", "1.50.91.0", false},
        {"1.50.91", "1.50.91.1", true},   {"1.50.91", "1.50.91-beta", false},
        {"1.50.91", "1.50.92-rc1", true}, {"1.50.91", "1..91", false},
        {"1.50.91", "", false},           {"1.50.91", "beta", false},
        {"1.50.91", "1.50.9", false},     {"1.50.91", "01.050.092", true},
        {"1.50", "1.50.0.0.1", true},     {"1.50.91", "99999999999999999999999.0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewerRelease (c.installed, c.latest), c.newer)
            << "installed " << c.installed << ", latest \"" << c.latest << "\"";
}

TEST (UpdateVersionCompare, LeadingIntegerOfSettingsText)
{
    // Reading stops at the first character that doesn't belong to the number, so "12abc34" gives
    // 12, and text that has no number in front gives 0. A value too large for 64 bits is held at
    // the maximum instead of wrapping, which could turn it negative.
    const std::pair<const char*, juce::int64> cases[] = {
        {"1", 1},    {"true", 0},
        {"", 0},     {"0", 0},
        {" 7x", 7},  {"-3", -3},
        {"+4", 4},   {"12abc34", 12},
        {"0001", 1}, {"99999999999999999999", std::numeric_limits<juce::int64>::max()},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (leadingInteger (text), value) << "\"" << text << "\"";
}

//==================================================================================================
TEST (UpdateSettingsRules, DisabledTakesTheLeadingInteger)
{
    // Whatever leading integer isn't zero disables the check, negative ones included. Words such
    // as "true" and "yes" read as 0 and leave it on, and so does "0x1", where reading ends at the
    // x.
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"2", true},  {" 1", true}, {"-1", true},
                                                  {"true", false}, {"0", false}, {"", false},  {"yes", false},
                                                  {"0x1", false},  {"1 ", true}};
    for (const auto& [value, disabled] : cases)
    {
        juce::PropertySet settings (true);
        settings.setValue ("UPDATECHECKDISABLED", value); // names compare without regard to case
        EXPECT_EQ (isUpdateCheckDisabled (settings), disabled) << "\"" << value << "\"";
    }
    // With no entry at all the check stays enabled.
    EXPECT_FALSE (isUpdateCheckDisabled (juce::PropertySet (true)));
}

TEST (UpdateSettingsRules, PromptRestsForTwentyFourHours)
{
    // A fixed time keeps the cases one millisecond either side of a limit exact, which the running
    // clock could not.
    const juce::int64 now = 1'800'000'000'000;
    struct Case
    {
        const char* what;
        juce::String stamp;
        bool recent;
    };
    // A stamp counts as recent from an age of 0 up to 1 ms short of 24 h; at exactly 24 h the
    // prompt may come again. A stamp in the future is never recent, so a clock that was once set
    // ahead can't silence the prompt until that time arrives.
    const Case cases[] = {
        {"none", {}, false},
        {"zero", "0", false},
        {"negative", "-5", false},
        {"not a number", "yesterday", false},
        {"just now", juce::String (now), true},
        {"23 h ago", juce::String (now - 23 * hourMs), true},
        {"1 ms short of 24 h", juce::String (now - 24 * hourMs + 1), true},
        {"exactly 24 h ago", juce::String (now - 24 * hourMs), false},
        {"25 h ago", juce::String (now - 25 * hourMs), false},
        {"1 h in the future", juce::String (now + hourMs), false},
        {"1 ms in the future", juce::String (now + 1), false},
    };
    for (const auto& c : cases)
    {
        juce::PropertySet settings (true);
        // The "none" case leaves the entry out altogether, so a missing stamp is tested and not an
        // empty one.
        if (c.stamp.isNotEmpty())
            settings.setValue ("lastUpdatePromptMs", c.stamp);
        EXPECT_EQ (wasPromptedRecently (settings, now), c.recent) << c.what;
    }
}

TEST (UpdateSettingsRules, FileLivesInTheApplicationFolderAndIsReadAfresh)
{
    // Removing the whole folder makes the opening below create it, and clears any stamp that an
    // earlier test left there.
    updatetest::settingsFile().getParentDirectory().deleteRecursively();
    {
        // This scope closes the settings object before the file is replaced by hand below, so no
        // open object still holds the old values by then.
        auto settings = openUpdateCheckSettings();
        ASSERT_NE (settings, nullptr);
        EXPECT_TRUE (updatetest::settingsFile().getParentDirectory().isDirectory()); // folder made on opening
        EXPECT_FALSE (wasPromptedRecently());
        // Saved at once, without a save call or closing the file.
        settings->setValue ("lastUpdatePromptMs",
                            juce::String (juce::Time::currentTimeMillis() - 23 * hourMs));
        // The file is parsed from disk while the settings object is still open, so the value can't
        // have got there through a save on closing.
        const auto xml = juce::parseXML (updatetest::settingsFile());
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByAttribute ("name", "lastUpdatePromptMs"), nullptr);
        EXPECT_TRUE (wasPromptedRecently()); // a second opening sees the first one's change
    }
    // The user edits the file by hand, in another case.
    ASSERT_TRUE (updatetest::settingsFile().replaceWithText (
        "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"LastUpdatePromptMs\" val=\"" +
        juce::String (juce::Time::currentTimeMillis() - 25 * hourMs) +
        "\"/>\n  <VALUE name=\"UpdateCheckDisabled\" val=\"1\"/>\n</PROPERTIES>\n"));
    // The new stamp is 25 h old and so has expired. A copy kept in memory from before the edit
    // would still hold the 23 h stamp and answer true.
    EXPECT_FALSE (wasPromptedRecently());
    auto settings = openUpdateCheckSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (isUpdateCheckDisabled (*settings));
}

TEST (UpdateSettingsRules, ChannelChoosesTheServiceAddress)
{
    // This holds only for a test binary built for the beta channel; the version expected at the
    // end of this test is tied to the build in the same way.
    EXPECT_EQ (updateBuildChannel(), "beta");
    EXPECT_EQ (updateServiceBaseUrl ("beta"), updateServiceBaseUrl (updateBuildChannel()));
    const auto dev = updateServiceBaseUrl ("dev"), beta = updateServiceBaseUrl ("beta"),
               production = updateServiceBaseUrl ("production");
    EXPECT_NE (dev, beta);
    EXPECT_NE (beta, production);
    EXPECT_NE (dev, production);
    // Names are matched exactly, case included. Whatever is neither "dev" nor "beta" gets the
    // production address, as "release" and "Beta" do here.
    EXPECT_EQ (updateServiceBaseUrl ("release"), production);
    EXPECT_EQ (updateServiceBaseUrl ("Beta"), production);
    for (const auto& address : {dev, beta, production})
    {
        // Unconfigured, every channel points at the reserved domain, and only over https.
        const juce::URL url (address);
        EXPECT_TRUE (address.startsWith ("https://")) << address;
        EXPECT_TRUE (url.getDomain().endsWith (".invalid")) << address;
    }
    EXPECT_EQ (installedReleaseVersion(), "1.50.91");
}

//==================================================================================================
TEST (UpdateReleaseDocument, ReadsTheMembersThisPlatformNeeds)
{
    struct Case
    {
        // The expected strings are compared after a failed parse as well, so they also fix what
        // such a parse may leave in info.
        const char* what;
        std::string body;
        bool ok;
        const char* version;
        const char* productPage;
        const char* downloadPage;
    };
    // The result depends on a non-empty version under latest.linux alone; pages are optional, and
    // null, bare or as text, reads as no page. A refused document can still fill in its pages:
    // "windows only" returns false yet leaves the product page set, so callers must go by the
    // return value and not by the fields.
    const Case cases[] = {
        {"full", releaseJson ("1.51.0"), true, "1.51.0", "https://zel.example/product",
         "https://zel.example/download"},
        {"null pages", releaseJson ("1.51.0", "null", "\"null\""), true, "1.51.0", "", ""},
        {"missing pages", R"({"latest":{"linux":{"version":"2.0"}}})", true, "2.0", "", ""},
        {"windows only", R"({"productPageUrl":"https://a.example","latest":{"windows":{"version":"2.0"}}})",
         false, "", "https://a.example", ""},
        {"no latest", R"({"productPageUrl":"https://a.example","downloadPageUrl":"https://b.example"})",
         false, "", "https://a.example", "https://b.example"},
        {"latest not an object", R"({"latest":"2.0"})", false, "", "", ""},
        {"platform not an object", R"({"latest":{"linux":"2.0"}})", false, "", "", ""},
        {"empty version", R"({"latest":{"linux":{"version":""}}})", false, "", "", ""},
        {"array root", "[1,2,3]", false, "", "", ""},
        {"string root", "\"1.51.0\"", false, "", "", ""},
        {"not JSON", "<html>Not found</html>", false, "", "", ""},
        {"empty body", "", false, "", "", ""},
    };
    for (const auto& c : cases)
    {
        // A fresh object for each case keeps a field set by one document from passing as the
        // result of the next.
        ReleaseInfo info;
        EXPECT_EQ (parseReleaseDocument (juce::String::fromUTF8 (c.body.c_str()), info), c.ok) << c.what;
        EXPECT_EQ (info.version, c.version) << c.what;
        EXPECT_EQ (info.productPageUrl, c.productPage) << c.what;
        EXPECT_EQ (info.downloadPageUrl, c.downloadPage) << c.what;
    }
}

TEST (UpdateReleaseDocument, ServiceAddressesAreHttpsOrLoopback)
{
    // Https is allowed for any host, plain http for loopback hosts only. The host has to match as
    // a whole: "127.0.0.1.example.com" merely begins like a loopback address, and one with a user
    // name in front is refused too. An address without a scheme is not taken as https.
    const std::pair<const char*, bool> cases[] = {
        {"https://updates.example", true},
        {"HTTPS://updates.example/x", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/", true},
        {"http://updates.example", false},
        {"http://127.0.0.1.example.com", false},
        {"http://user@127.0.0.1", false},
        {"ftp://updates.example", false},
        {"file:///etc/passwd", false},
        {"updates.example", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ (isAllowedServiceAddress (address), allowed) << address;
}

//==================================================================================================
class UpdateFetch : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for every test, so each one starts with its own peer
    // and a request count of zero, and a reply set in one test can't reach another.
    updatetest::ReleasePeer peer;
    juce::String base() const { return peer.base(); }
};

TEST_F (UpdateFetch, GetsTheProductsReleaseDocument)
{
    ReleaseInfo info;
    // No reply is set here, so the values expected below are those of the peer's default document.
    ASSERT_TRUE (fetchLatestRelease (base(), "zel-subscription", info));
    EXPECT_EQ (info.version, "1.51.0");
    EXPECT_EQ (info.productPageUrl, "https://zel.example/product");
    EXPECT_EQ (info.downloadPageUrl, "https://zel.example/download");

    const auto requests = peer.requests();
    // This has to be an ASSERT, since the lines below index the first request.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/products/zel-subscription/release");
    EXPECT_TRUE (requests[0].body.empty());
}

TEST_F (UpdateFetch, TrailingSlashesOfTheBaseAreDropped)
{
    // The path is joined with a slash of its own, so a base ending in "///" would otherwise ask
    // for "////products/zel-subscription/release".
    for (const auto& suffix : {"", "/", "///"})
    {
        ReleaseInfo info;
        EXPECT_TRUE (fetchLatestRelease (base() + suffix, "zel-subscription", info)) << suffix;
    }
    const auto requests = peer.requests();
    ASSERT_EQ (requests.size(), 3u);
    // Only the request line is compared, cut from the raw head at the first line break, so an
    // extra slash shows up just as it was sent.
    for (const auto& r : requests)
        EXPECT_EQ (r.rawHead.substr (0, r.rawHead.find ("\r\n")),
                   "GET /products/zel-subscription/release HTTP/1.1");
}

TEST_F (UpdateFetch, FailuresReturnFalse)
{
    struct Case
    {
        const char* what;
        zeltest::HttpResponse response;
    };
    // The 404 carries a valid newer release to prove that the status counts before the body. The
    // last three cases arrive with status 200 and fail on their content alone.
    const Case cases[] = {
        {"404 with a release body",
         zeltest::httpStatus (404, "Not Found", releaseJson ("1.51.0"), "application/json")},
        {"500", zeltest::httpStatus (500, "Internal Server Error", "oops")},
        {"non-object", zeltest::httpOk ("[\"1.51.0\"]")},
        {"no latest", zeltest::httpOk (R"({"productPageUrl":"https://zel.example/product"})")},
        {"html", zeltest::httpOk ("<html></html>", "text/html")},
    };
    for (const auto& c : cases)
    {
        peer.setReply (c.response);
        ReleaseInfo info;
        EXPECT_FALSE (fetchLatestRelease (base(), "zel-subscription", info)) << c.what;
    }
    // One request per case: a failed fetch is not tried again.
    EXPECT_EQ (peer.requestCount(), std::size (cases));
}

TEST_F (UpdateFetch, RefusedOrUnreachableAddressesSendNothing)
{
    ReleaseInfo info;
    // The host now starts with "localhost" but is no loopback name, so plain http to it must be
    // refused.
    const auto plainHttp = juce::String (base()).replace ("127.0.0.1", "localhost.invalid");
    EXPECT_FALSE (fetchLatestRelease (plainHttp, "zel-subscription", info));
    EXPECT_FALSE (fetchLatestRelease ("file:///etc", "zel-subscription", info));
    EXPECT_EQ (peer.requestCount(), 0u);

    // A port where nobody listens: the connection fails.
    EXPECT_FALSE (fetchLatestRelease (juce::String (zeltest::closedPortBaseUrl()), "zel-subscription", info));
}

TEST_F (UpdateFetch, HostileDocumentsAreNoDocument)
{
    // Nesting that would overflow the parser's stack, and bytes that are not UTF-8.
    const std::string deepOpen (65536, '[');
    const std::pair<const char*, std::string> cases[] = {
        {"65,536 open arrays", deepOpen},
        {"65,536 closed arrays", deepOpen + std::string (65536, ']')},
        {"65,536 objects around the version",
         []
         {
             std::string text;
             for (int i = 0; i < 65536; ++i)
                 text += "{\"latest\":";
             // As many braces are closed as were opened, so the text is well-formed JSON and its
             // depth is the only reason to refuse it.
             return text + "1" + std::string (65536, '}');
         }()},
        {"not UTF-8", "[\xfc"},
        {"not UTF-8 in the version", std::string (R"({"latest":{"linux":{"version":"2.0)") + "\xff\"}}}"},
    };
    for (const auto& [what, body] : cases)
    {
        peer.setReply (zeltest::httpOk (body));
        ReleaseInfo info;
        EXPECT_FALSE (fetchLatestRelease (base(), "zel-subscription", info)) << what;
        EXPECT_TRUE (info.version.isEmpty()) << what;

        // The same bytes handed over as they came, in a buffer of exactly their size.
        const std::unique_ptr<char[]> exact (new char[body.size()]);
        // Unlike a string's own storage, this copy has no terminating zero. The parser must go by
        // the size it is given, and a memory checker can catch a read of even one byte past the
        // end.
        std::memcpy (exact.get(), body.data(), body.size());
        EXPECT_FALSE (parseReleaseDocument (exact.get(), body.size(), info)) << what;
    }
    EXPECT_EQ (peer.requestCount(), std::size (cases));
}

TEST (UpdateRedirects, FollowedOnlyOnTheSameOrigin)
{
    // The foreign host would answer with a newer release: it must never be asked.
    zeltest::LocalHttpServer foreign ([] (const zeltest::HttpRequest&)
                                      { return zeltest::httpOk (releaseJson ("9.0")); });
    // This handler is a placeholder. The server has to exist first because the cases need its
    // port; each case then installs its own handler.
    zeltest::LocalHttpServer service ([] (const zeltest::HttpRequest&) { return zeltest::httpOk ("{}"); });
    const std::string path = "/products/zel-subscription/release";
    const auto port = std::to_string (service.port()), foreignPort = std::to_string (foreign.port());
    struct Case
    {
        const char* what;
        std::string location;
        bool ok;
    };
    // Scheme, host and port must all stay the same for a redirect to be followed. Each refused
    // case differs in at least one: the https case in its scheme alone, the "another port" case in
    // its port alone.
    const Case cases[] = {
        {"same origin, relative", "/moved" + path, true},
        {"same origin, absolute", service.baseUrl() + "/moved" + path, true},
        {"another host", foreign.baseUrl() + path, false},
        {"another host name for the same machine", "http://localhost:" + foreignPort + path, false},
        {"another port of the service's host", "http://127.0.0.1:" + foreignPort + "/moved" + path, false},
        {"https on the same host and port", "https://127.0.0.1:" + port + "/moved" + path, false},
        {"plain http elsewhere", "http://zel.example/moved" + path, false},
        {"ftp", "ftp://127.0.0.1:" + foreignPort + path, false},
    };
    for (const auto& c : cases)
    {
        service.setHandler (
            [&c] (const zeltest::HttpRequest& r)
            {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test. The first request lacks the prefix and gets the redirect; only a
                // client that follows it asks for a "/moved/" path and receives the release.
                if (r.path().rfind ("/moved/", 0) == 0)
                    return zeltest::httpOk (releaseJson ("1.51.0"));
                return zeltest::httpRedirect (c.location);
            });
        ReleaseInfo info;
        EXPECT_EQ (fetchLatestRelease (service.baseUrl(), "zel-subscription", info), c.ok) << c.what;
        EXPECT_EQ (info.version, c.ok ? "1.51.0" : "") << c.what;
    }
    EXPECT_EQ (foreign.requestCount(), 0u);
}

TEST (UpdateUnsetService, IsRefusedBeforeAnyRequestObjectExists)
{
    // Static storage lets the observer use the counter without capturing it.
    static std::atomic<int> made{0};
    community::setRequestObserver ([] (const juce::String&) { made.fetch_add (1); });
    for (const auto& address :
         {updateServiceBaseUrl ("dev"), updateServiceBaseUrl ("beta"), updateServiceBaseUrl ("production"),
          juce::String(), juce::String ("https://updates.example.invalid/")})
    {
        ReleaseInfo info;
        EXPECT_FALSE (fetchLatestRelease (address, "zel-subscription", info)) << address;
    }
    // A false result alone proves little, because a lookup of a ".invalid" name fails as well. The
    // zero count shows that the fetch gave up before it made a request at all.
    EXPECT_EQ (made.load(), 0);

    // A configured address goes through the same factory, where the hook sees it.
    updatetest::ReleasePeer peer;
    ReleaseInfo info;
    EXPECT_TRUE (fetchLatestRelease (peer.base(), "zel-subscription", info));
    EXPECT_EQ (made.load(), 1);
    // The observer would otherwise stay installed and go on counting the requests of later tests.
    community::setRequestObserver (nullptr);
}

TEST_F (UpdateFetch, SlowReplyWithinTheTimeoutStillCounts)
{
    auto slow = zeltest::httpOk (releaseJson ("1.51.0"));
    // The request timeout has to stay above these 1.5 s, or a service that is merely slow would
    // count as failed.
    slow.delayMs = 1500;
    peer.setReply (slow);
    ReleaseInfo info;
    EXPECT_TRUE (fetchLatestRelease (base(), "zel-subscription", info));
    EXPECT_EQ (info.version, "1.51.0");
}
} // namespace

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

TEST_F (UpdateFetch, AbandoningTheCheckEndsTheRequestAtOnce)
{
    // The service takes the request and then says nothing for a minute.
    auto stalled = zeltest::httpOk (releaseJson ("1.51.0"));
    // A minute is far beyond the 2 s allowed below, so a request that ends in time was ended by
    // the ticket and not by the reply.
    stalled.delayMs = 60000;
    peer.setReply (stalled);

    struct Case
    {
        const char* what;
        bool abandonFirst;
    };
    for (const auto& c :
         {Case{"abandoned while waiting for the reply", false}, Case{"abandoned before", true}})
    {
        // The request thread uses the ticket through a pointer, so the ticket must outlive it; the
        // join below comes before the end of this pass.
        UpdateCheckTicket ticket;
        if (c.abandonFirst)
            ticket.abandon();
        // The peer goes on counting across both cases, so each compares with its own starting
        // value: the first goes from 0 to 1, the second stays at 1.
        const auto sent = peer.requestCount();
        // Starting from true means that only a fetch that really returned false can pass. The
        // value is read after the join, so a plain bool will do.
        bool fetched = true;
        std::thread request (
            [&]
            {
                ReleaseInfo info;
                fetched = fetchLatestRelease (base(), "zel-subscription", info, &ticket);
            });
        if (!c.abandonFirst)
        {
            // No ASSERT here: the request thread must be joined.
            EXPECT_TRUE (zeltest::runUntil ([&] { return peer.requestCount() == sent + 1; })) << c.what;
        }
        const auto start = Clock::now();
        // In the "abandoned before" case this is the second call on the same ticket, so abandoning
        // has to be repeatable.
        ticket.abandon();
        request.join();
        EXPECT_FALSE (fetched) << c.what;
        EXPECT_LT (secondsSince (start), 2.0) << c.what;
        EXPECT_EQ (peer.requestCount(), sent + (c.abandonFirst ? 0u : 1u)) << c.what;
    }
}

//==================================================================================================
// The registry of request threads, with plain threads standing in for the checks.

TEST (UpdateCheckRegistry, ShutdownAbandonsWaitsForAndThenRefusesChecks)
{
    UpdateCheckRegistry registry;
    // A successful enter counts the check as running until leave is called with its ticket; a null
    // result means that the registry takes no more checks.
    auto ticket = registry.enter();
    ASSERT_NE (ticket, nullptr);
    EXPECT_EQ (registry.running(), 1);

    // A check that notices it was abandoned, finishes what it was doing, and leaves.
    std::thread check (
        [&registry, ticket]
        {
            // The thread learns of the shutdown by polling its ticket, and nothing interrupts it.
            // The 100 ms that follow stand for work a check still has to finish before it leaves.
            while (!ticket->isAbandoned())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            registry.leave (*ticket);
        });
    // The pause gives the check time to run, and shows that the ticket stays valid until a
    // shutdown begins.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (ticket->isAbandoned());

    const auto start = Clock::now();
    // The argument is the longest wait in milliseconds and the result the number of checks still
    // running afterwards. Here the check leaves after about 100 ms, so the call returns 0 long
    // before its 10 s are up.
    EXPECT_EQ (registry.shutdown (10000), 0);
    EXPECT_GE (secondsSince (start), 0.09); // it waited for the check
    EXPECT_EQ (registry.running(), 0);
    check.join();

    bool posted = false;
    // A ticket can still be presented after its check has left. The registry then refuses the
    // delivery and does not run the callback.
    EXPECT_FALSE (registry.deliver (*ticket, [&] { posted = true; }));
    EXPECT_FALSE (posted);
    EXPECT_EQ (registry.enter(), nullptr);

    // A new framework session takes checks again.
    registry.reopen();
    // Reopening does not revive old tickets; a check has to enter again. Delivery runs the
    // callback before it returns, which is why posted can be read straight afterwards.
    auto next = registry.enter();
    ASSERT_NE (next, nullptr);
    EXPECT_TRUE (registry.deliver (*next, [&] { posted = true; }));
    EXPECT_TRUE (posted);
    registry.leave (*next);
}

TEST (UpdateCheckRegistry, ShutdownWaitsOnlyUpToItsBoundAndNeverDuringADelivery)
{
    UpdateCheckRegistry registry;
    // No thread belongs to this ticket, so nothing reacts when it is abandoned, and it stays
    // counted until the test itself leaves at the end.
    auto stuck = registry.enter();
    auto delivering = registry.enter();
    std::atomic<bool> inPost{false}, postEnded{false}, release{false};

    // One check is inside its delivery when the shutdown begins; the other never notices.
    std::thread deliverer (
        [&]
        {
            EXPECT_TRUE (registry.deliver (*delivering,
                                           [&]
                                           {
                                               inPost = true;
                                               std::this_thread::sleep_for (std::chrono::milliseconds (150));
                                               postEnded = true;
                                           }));
            // The check stays registered after its delivery until the test releases it, so the
            // shutdown finds two checks running and has to use up its whole wait.
            while (!release)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            registry.leave (*delivering);
        });
    // The shutdown must start while the callback is running. If it came first, the delivery would
    // be refused and the wait for it would go untested.
    while (!inPost)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const auto start = Clock::now();
    EXPECT_EQ (registry.shutdown (200), 2);
    EXPECT_TRUE (postEnded); // the shutdown began only after the delivery had ended
    const auto waited = secondsSince (start);
    // The lower limit is the full 200 ms bound, as neither check leaves in that time. Even if the
    // bound starts only once the 150 ms delivery has ended, the total is about 350 ms, well below
    // the upper limit.
    EXPECT_GE (waited, 0.2);
    EXPECT_LT (waited, 2.0);
    EXPECT_TRUE (stuck->isAbandoned());
    EXPECT_TRUE (delivering->isAbandoned());
    EXPECT_FALSE (registry.deliver (*stuck, [] { FAIL() << "delivered after shutdown"; }));

    // Late leavers are still taken.
    release = true;
    // The flag has to be set before this join, since the thread loops until it sees it.
    deliverer.join();
    // Leaving after a shutdown that gave up waiting must still lower the count, here from 2 to 0
    // over both checks.
    registry.leave (*stuck);
    EXPECT_EQ (registry.running(), 0);
}
} // namespace
