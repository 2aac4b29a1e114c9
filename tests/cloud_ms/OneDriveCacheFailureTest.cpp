// A OneDrive save whose cache cannot write.
#include "OneDriveFixture.h"

namespace cloudtest
{
TEST_F (OneDriveTest, ASaveThatTheCacheCannotWriteReportsItsFailureAndUploadsNothing)
{
    auto p = makeProvider();
    signIn();
    std::atomic<int> reports{0};
    p->onSyncStatusChanged = [&reports] (nxjuce::NxCloudStorageProvider::SyncStatus, const juce::String&)
    { ++reports; };

    // The cache's folder would lie below a regular file.
    const auto blocker = zeltest::testHome().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    p->setLocalCacheProvider (
        std::make_shared<nxjuce::NxLocalStorageProvider> (blocker.getChildFile ("cache")));

    bool answered = false;
    p->saveFile ("docs/lost.zel", bytesOf ("x"),
                 [&] (bool ok, juce::String message)
                 {
                     EXPECT_FALSE (ok);
                     EXPECT_FALSE (message.isEmpty());
                     answered = true;
                 });
    EXPECT_TRUE (answered); // inside the call
    ASSERT_TRUE (settle());
    EXPECT_EQ (reports.load(), 0); // no upload was queued
    EXPECT_EQ (peer.received().size(), 0u);
    p.reset();
    releaseAndDrain();
}
} // namespace cloudtest
