/*
 * Builds a loaded processor whose community client talks to the local peer, and records its
 * listener calls so that a test can count them. The recorder registers nowhere by itself: a test
 * adds it, and it has to outlive the processor or be removed first.
 */
#pragma once
// Helpers of the processor-level community tests.
#include "processor/ZelAudioProcessor.h"

#include "CommunityPeer.h"
#include "CommunityTestHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace communitytest
{
struct Recorder : ZelAudioProcessor::Listener
{
    int listChanged = 0, loaded = 0;
    std::vector<int> downloaded;
    std::vector<juce::String> deleted, failures;
    void patchListChanged() override { ++listChanged; }
    void patchDownloaded (int index) override { downloaded.push_back (index); }
    void patchDownloadFailed (int, juce::String m) override { failures.push_back (m); }
    void patchDeleted (juce::String uuid) override { deleted.push_back (uuid); }
    void patchDeleteFailed (juce::String, juce::String m) override { failures.push_back (m); }
    void programLoaded() override { ++loaded; }
};

inline std::unique_ptr<ZelAudioProcessor> makeProcessor (const zeltest::CommunityPeer& peer)
{
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    auto p = std::make_unique<ZelAudioProcessor>();
    // A timeout here is a failed expectation, not an abort, so the processor is still configured
    // and returned.
    EXPECT_TRUE (zeltest::runUntil ([&] { return !p->isLoading(); }, 60000));
    p->setCommunityConfig ({peer.apiBase(), peer.fileBase(), "pqx-demo-bearer"});
    return p;
}
} // namespace communitytest
