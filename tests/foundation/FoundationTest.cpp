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
