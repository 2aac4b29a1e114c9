// The process ends cleanly whatever the update check is doing at that moment. Each case runs this
// binary again as a child process that starts a check and returns from main at once, many times
// over, and measures the child's exit status and how long it took to end. The children talk to a
// local release service in this process that is slow on purpose or never answers at all.
#include "processor/ZelAudioProcessor.h"
#include "processor/ZelUpdateCheck.h"
#include "ui/ZelAudioProcessorEditor.h"

#include "UpdateTestPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr const char* childVariable = "ZEL_UPDATE_EXIT_CHILD";
constexpr const char* baseVariable = "ZEL_UPDATE_EXIT_BASE";
constexpr const char* waitVariable = "ZEL_UPDATE_EXIT_WAIT_MS";

bool isChild()
{
    return std::getenv (childVariable) != nullptr;
}

int childWaitMs()
{
    const char* v = std::getenv (waitVariable);
    return v != nullptr ? std::atoi (v) : 0;
}

//==================================================================================================
// The children: registered only in a process that one of the cases below started.

void checkAgainstThePeer()
{
    static juce::Component editor; // outlives main: the prompt must never reach it
    editor.setSize (400, 300);
    startUpdateCheck (&editor, std::getenv (baseVariable), "zel-subscription");
    zeltest::pumpFor (childWaitMs());
}

void editorWithTheChannelAddress()
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    ZelAudioProcessorEditor::updateCheckStarter = &startUpdateCheck;
    ZelAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    zeltest::pumpFor (childWaitMs());
}

template <void (*body)()> struct ChildCase : public ::testing::Test
{
    void TestBody() override { body(); }
};

const bool childCasesRegistered = []
{
    if (!isChild())
        return false;
    ::testing::RegisterTest ("UpdateExitChild", "CheckAgainstThePeer", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new ChildCase<&checkAgainstThePeer>; });
    ::testing::RegisterTest (
        "UpdateExitChild", "EditorWithTheChannelAddress", nullptr, nullptr, __FILE__, __LINE__,
        []() -> ::testing::Test* { return new ChildCase<&editorWithTheChannelAddress>; });
    return true;
}();

//==================================================================================================
struct ChildRun
{
    int exitCode = -1;
    bool ended = false;
    double seconds = 0;
    juce::String output;
};

ChildRun runChild (const juce::String& test, const juce::String& base, int waitMs)
{
    ::setenv (childVariable, "1", 1);
    ::setenv (baseVariable, base.toRawUTF8(), 1);
    ::setenv (waitVariable, juce::String (waitMs).toRawUTF8(), 1);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    const auto start = std::chrono::steady_clock::now();
    ChildRun run;
    if (child.start (juce::StringArray{self.getFullPathName(), "--gtest_filter=UpdateExitChild." + test}))
    {
        run.ended = child.waitForProcessToFinish (30000);
        run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (!run.ended)
            child.kill();
        run.exitCode = (int)child.getExitCode();
        run.output = child.readAllProcessOutput();
    }
    ::unsetenv (childVariable);
    return run;
}

/** Runs the child test runs times, the wait before main returns cycling through waitsMs, and
    expects every run to end with status 0 within maxSeconds. */
void expectCleanExits (const juce::String& test, const juce::String& base, std::initializer_list<int> waitsMs,
                       int runs, double maxSeconds)
{
    const std::vector<int> waits (waitsMs);
    int failures = 0;
    for (int i = 0; i < runs; ++i)
    {
        const auto wait = waits[(size_t)i % waits.size()];
        const auto run = runChild (test, base, wait);
        const bool ok = run.ended && run.exitCode == 0 && run.seconds < maxSeconds;
        EXPECT_TRUE (ok) << test << " run " << i << " (wait " << wait << " ms): ended " << run.ended
                         << ", status " << run.exitCode << ", " << run.seconds << " s\n"
                         << run.output.getLastCharacters (2000);
        failures += ok ? 0 : 1;
        if (failures > 3)
            break; // enough to see the fault
    }
}

class UpdateCheckAtExit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (childCasesRegistered)
            GTEST_SKIP() << "a child process runs only its own case";
    }
};

TEST_F (UpdateCheckAtExit, EndsCleanlyWhileTheReplyIsSlow)
{
    // The reply (a newer release) comes while the child is shutting down or after it has gone.
    updatetest::ReleasePeer peer;
    auto slow = zeltest::httpOk (updatetest::releaseJson ("1.51.0"));
    slow.delayMs = 150;
    peer.setReply (slow);
    // Waits of a few milliseconds end the process while the request thread is still setting up
    // the HTTP library; the longer ones while the reply is on its way.
    expectCleanExits ("CheckAgainstThePeer", peer.base(), {0, 3, 6, 10, 15, 20, 30, 45, 140, 160, 200}, 66,
                      10.0);
}

TEST_F (UpdateCheckAtExit, EndsPromptlyWhenTheServiceNeverAnswers)
{
    // The connection is taken but no reply ever comes: the child must not wait for the read.
    updatetest::ReleasePeer peer;
    auto stalled = zeltest::httpOk (updatetest::releaseJson ("1.51.0"));
    stalled.delayMs = 60000;
    peer.setReply (stalled);
    expectCleanExits ("CheckAgainstThePeer", peer.base(), {0, 30, 100}, 6, 5.0);
}

TEST_F (UpdateCheckAtExit, EditorWithTheDefaultAddressEndsCleanly)
{
    // The real editor of a processor, with the check going to the build's (unreachable) address.
    expectCleanExits ("EditorWithTheChannelAddress", {}, {0, 2, 10, 40}, 20, 20.0);
}
} // namespace
