// A processor starts the update check for its first editor only: the real editor against a local
// release service (the editor's start seam is pointed at the peer instead of the channel address).
#include "processor/ZelAudioProcessor.h"
#include "processor/ZelUpdateCheck.h"
#include "ui/ZelAudioProcessorEditor.h"

#include "UpdateTestPeer.h"
#include "nxjuce/widgets/NxAlertComponent.h"

#include <gtest/gtest.h>

namespace
{
juce::String peerBase; // message thread
int startsSeen = 0;    // message thread

void startAgainstPeer (juce::Component* editor, const juce::String& baseUrl, const juce::String& productId)
{
    ++startsSeen;
    EXPECT_TRUE (baseUrl.isEmpty()); // the editor lets the channel choose
    EXPECT_EQ (productId, "zel-subscription");
    startUpdateCheck (editor, peerBase, productId);
}

int countAlerts (juce::Component& editor)
{
    int n = 0;
    for (auto* child : editor.getChildren())
        n += dynamic_cast<nxjuce::NxAlertComponent*> (child) != nullptr ? 1 : 0;
    return n;
}

bool checksEnded()
{
    const bool ended = zeltest::runUntil ([] { return updateChecksInFlight() == 0; }, 15000);
    zeltest::pumpFor (50);
    return ended;
}

TEST (UpdateCheckPerProcessor, SecondEditorStartsNoSecondCheck)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    updatetest::ReleasePeer peer;
    peerBase = peer.base();
    ZelAudioProcessorEditor::updateCheckStarter = &startAgainstPeer;
    {
        ZelAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
        ASSERT_NE (first, nullptr);
        ASSERT_TRUE (checksEnded());
        EXPECT_EQ (peer.requestCount(), 1u);
        EXPECT_EQ (countAlerts (*first), 1); // the prompt over the first editor

        // Without the stamp a new check would ask again: only the processor's flag keeps the
        // next editors quiet.
        updatetest::settingsFile().deleteFile();
        first.reset();
        std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
        ASSERT_NE (second, nullptr);
        ASSERT_TRUE (checksEnded());
        EXPECT_EQ (countAlerts (*second), 0);
        std::unique_ptr<juce::AudioProcessorEditor> third (processor.createEditor());
        ASSERT_TRUE (checksEnded());
        EXPECT_EQ (peer.requestCount(), 1u);
        EXPECT_EQ (startsSeen, 1);
    }
    {
        // Another processor has a check of its own.
        ZelAudioProcessor other;
        std::unique_ptr<juce::AudioProcessorEditor> editor (other.createEditor());
        ASSERT_TRUE (checksEnded());
        EXPECT_EQ (peer.requestCount(), 2u);
        EXPECT_EQ (startsSeen, 2);
    }
    ZelAudioProcessorEditor::updateCheckStarter = &startUpdateCheck;
}
} // namespace
