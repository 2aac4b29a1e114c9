// The application as the end-to-end test runs it: ZelStandAloneApp unchanged, plus an observer
// that prints, every 100 ms, how many audio blocks the processor has rendered and which program
// it holds, so that the test can see the audio callbacks and the hand-over from outside.
#include "app/ZelStandAloneApp.h"
#include "processor/ZelAudioProcessor.h"

#include <atomic>
#include <cstdio>

namespace
{
class ProbeApp : public ZelStandAloneApp, private ZelAudioProcessor::Listener, private juce::Timer
{
public:
    void initialise (const juce::String& commandLine) override
    {
        ZelStandAloneApp::initialise (commandLine);
        if (auto* holder = getPluginHolder())
            processor = dynamic_cast<ZelAudioProcessor*> (holder->processor.get());
        if (processor == nullptr)
            return;
        processor->addListener (this);
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();
        if (processor != nullptr)
            processor->removeListener (this);
        processor = nullptr;
        ZelStandAloneApp::shutdown();
        std::printf ("probe shutdown done\n");
        std::fflush (stdout);
    }

private:
    void audioBlockProcessed (const juce::AudioBuffer<float>&) override
    {
        blocks.fetch_add (1, std::memory_order_relaxed);
    }

    void timerCallback() override
    {
        std::printf ("probe blocks=%llu program=%s\n",
                     (unsigned long long)blocks.load (std::memory_order_relaxed),
                     processor->getCurrentProgramName().toRawUTF8());
        std::fflush (stdout);
    }

    ZelAudioProcessor* processor = nullptr;
    std::atomic<unsigned long long> blocks{0}; // audio thread adds, message thread reads
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ProbeApp();
}
