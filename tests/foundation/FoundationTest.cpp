#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

// The test main must give every process its own home, so no test ever touches the user's files.
TEST (TestEnvironment, HomeIsPrivateAndTimeZoneIsUtc)
{
    auto home = zeltest::testHome();
    EXPECT_TRUE (home.isDirectory());
    EXPECT_TRUE (home.getFileName().startsWith ("home-"));
    EXPECT_EQ (zeltest::configHome(), home.getChildFile (".config"));
    EXPECT_STREQ (std::getenv ("TZ"), "UTC");
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), zeltest::configHome());
}

TEST (TestEnvironment, MessageLoopRunsPostedCalls)
{
    bool ran = false;
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (zeltest::runUntil ([&] { return ran; }, 2000));
}

// The local test peer and the framework's HTTP client (libcurl) must talk to each other,
// since every client of an outside service is tested this way.
TEST (TestEnvironment, LocalHttpPeerAnswersTheFrameworkClient)
{
    zeltest::LocalHttpServer server ([] (const zeltest::HttpRequest& r) {
        return zeltest::httpOk ("{\"path\":\"" + r.path() + "\"}");
    });
    juce::URL url (juce::String (server.baseUrl()) + "/list?x=1");
    int status = 0;
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (3000)
                                             .withExtraHeaders ("X-Test: yes")
                                             .withStatusCode (&status));
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->readEntireStreamAsString(), "{\"path\":\"/list\"}");
    EXPECT_EQ (status, 200);
    auto reqs = server.requests();
    ASSERT_EQ (reqs.size(), 1u);
    EXPECT_EQ (reqs[0].method, "GET");
    EXPECT_EQ (reqs[0].target, "/list?x=1");
    EXPECT_EQ (reqs[0].header ("x-test"), "yes");
}
