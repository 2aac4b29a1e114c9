// The community client as the processor owns it: the real program store, user settings and
// listeners against the local peer, and a processor destroyed while requests run.
#include "processor/PatchDigest.h"

#include "CommunityProcessorSupport.h"

using Fault = zeltest::CommunityPeer::Fault;

using communitytest::makeProcessor;
using communitytest::Recorder;
using communitytest::uploadOnItsOwnThread;

TEST (CommunityProcessor, UploadListDownloadLoadAndDeleteRoundTrip)
{
    zeltest::CommunityPeer peer;
    auto p = makeProcessor (peer);
    Recorder recorder;
    p->addListener (&recorder);
    p->setUserName ("Ann");
    ASSERT_TRUE (p->setTripKey ("round-trip-key"));
    p->setCurrentProgramName ("Round Trip");

    ASSERT_TRUE (uploadOnItsOwnThread (*p));
    ASSERT_EQ (peer.requestCount(), 1u);
    const auto upload = peer.requests()[0];
    const auto element = juce::parseXML (juce::String::fromUTF8 (upload.body.c_str()));
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("ZELState"));
    // The user became the author, the digest header is the body's own digest.
    EXPECT_EQ (getProgramElementText (*element, "Author"), "Ann");
    EXPECT_EQ (getProgramElementText (*element, "Name"), "Round Trip");
    EXPECT_EQ (upload.header ("patch-md5"), computePatchMd5 (*element).toStdString());
    EXPECT_EQ (upload.header ("patch-md5"), getPatchMd5 (*element).toStdString());
    EXPECT_EQ (upload.header ("author-name"), "Ann");
    EXPECT_EQ (upload.header ("program-name"), "Round%20Trip");
    EXPECT_EQ (upload.header ("trip-key"), "round-trip-key");
    EXPECT_EQ (p->getLastFetchMs(), 0);

    // The next browser fetches and finds the upload.
    p->refreshPatchListIfStale();
    ASSERT_TRUE (zeltest::runUntil ([&] { return recorder.listChanged == 1; }));
    ASSERT_EQ (p->getShownPatches().size(), 1);
    EXPECT_EQ (p->getShownPatches()[0].programName, "Round Trip");
    EXPECT_EQ (p->getShownPatches()[0].tripKeyMD5, p->getTripKeyMD5());

    // Change the sound, then download and load the shared one back.
    p->setCurrentProgramName ("Something Else");
    p->downloadPatch (0);
    ASSERT_TRUE (zeltest::runUntil ([&] { return recorder.downloaded.size() == 1; }));
    const int loadedBefore = recorder.loaded;
    ASSERT_TRUE (p->loadDownloadedPatch (0));
    EXPECT_GT (recorder.loaded, loadedBefore);
    EXPECT_EQ (p->getCurrentProgramName(), "Round Trip");

    // The owner deletes it: gone from both lists at once.
    p->deletePatch (0);
    EXPECT_EQ (recorder.deleted, std::vector<juce::String> ({juce::String (upload.header ("file-uuid"))}));
    EXPECT_TRUE (p->getShownPatches().isEmpty());
    EXPECT_TRUE (p->getAllPatches().isEmpty());
    EXPECT_TRUE (recorder.failures.empty());
    p->removeListener (&recorder);
}

TEST (CommunityProcessor, DestructionWithAStalledServerAndPostsPendingReturnsPromptly)
{
    zeltest::CommunityPeer peer;
    auto p = makeProcessor (peer);
    Recorder recorder; // outlives the processor
    p->addListener (&recorder);
    peer.addPatch ({"A", "B", "", "", "u", "", "", "patches/u", "<ZELState/>"});
    p->parsePatchList (peer.listJson());
    peer.setFault (Fault::slowerThanTimeout);
    p->getCommunityClient().setLastFetchMs (0); // the list above counts as fresh
    p->refreshPatchListIfStale();
    ASSERT_TRUE (zeltest::runUntil ([&] { return peer.requestCount() == 1; }));
    p->sortPatchList ("programName", true); // posts a notification that must never arrive

    const auto start = juce::Time::getMillisecondCounterHiRes();
    p.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    zeltest::pumpFor (100);
    EXPECT_EQ (recorder.listChanged, 0);
}

TEST (CommunityProcessor, AnUploadWhileBrowsingSendsTheHeldProgramWholeNotThePreview)
{
    zeltest::CommunityPeer peer;
    auto p = makeProcessor (peer);
    p->setUserName ("Ann");
    ASSERT_TRUE (p->setTripKey ("browsing-key"));
    p->setCurrentProgram (3);
    const auto held = *p->getBankProgram (3);
    const auto preview = *p->getBankProgram (10);
    ASSERT_NE (computePatchMd5 (held), computePatchMd5 (preview));
    ASSERT_NE (getProgramElementText (held, "Name"), getProgramElementText (preview, "Name"));

    p->holdCurrentProgram();
    p->previewProgram (10, false);
    ASSERT_TRUE (uploadOnItsOwnThread (*p));
    p->releaseHeldProgram (true);

    ASSERT_EQ (peer.requestCount(), 1u);
    const auto upload = peer.requests()[0];
    const auto element = juce::parseXML (juce::String::fromUTF8 (upload.body.c_str()));
    ASSERT_NE (element, nullptr);
    // Sound, name and digest all of the held program; the user its author.
    EXPECT_EQ (computePatchMd5 (*element), computePatchMd5 (held));
    EXPECT_EQ (getProgramElementText (*element, "Name"), getProgramElementText (held, "Name"));
    EXPECT_EQ (juce::URL::removeEscapeChars (juce::String (upload.header ("program-name"))),
               getProgramElementText (held, "Name"));
    EXPECT_EQ (upload.header ("patch-md5"), computePatchMd5 (held).toStdString());
    EXPECT_EQ (getProgramElementText (*element, "Author"), "Ann");
}
