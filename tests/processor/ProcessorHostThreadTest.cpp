// Host parameter changes from a host's own threads (automation on the audio thread, a worker
// thread restoring a session): the engine takes the value at once, the modified mark and the
// listeners follow on the message thread.
#include "ProcessorTestUtil.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace proctest;

namespace
{
struct ModifiedListener : ZelAudioProcessor::Listener
{
    void programModifiedChanged (bool modified) override
    {
        ++calls;
        lastModified = modified;
        offMessageThread = offMessageThread || !juce::MessageManager::existsAndIsCurrentThread();
    }
    std::atomic<int> calls{0};
    std::atomic<bool> lastModified{false}, offMessageThread{false};
};
} // namespace

TEST (ProcessorHostThreads, ParameterChangedOnAHostThreadMarksTheProgramOnTheMessageThread)
{
    writeInitBank();
    auto p = makeProcessor();
    ASSERT_FALSE (p->isModified());
    ModifiedListener listener;
    p->addListener (&listener);

    auto* cutoff = p->getParameters()[37]; // Filter 1 Frequency
    std::thread host ([&] { cutoff->setValueNotifyingHost (cutoff->getValue() * 0.5f); });
    host.join();

    EXPECT_TRUE (zeltest::runUntil ([&] { return p->isModified(); }, 2000));
    EXPECT_GE (listener.calls.load(), 1);
    EXPECT_TRUE (listener.lastModified.load());
    EXPECT_FALSE (listener.offMessageThread.load()) << "a listener was called on the host's thread";

    p->removeListener (&listener);
}
