// The page frames on a real screen, where the pages that leave slide out as pictures (proxies):
// arrow turns and a swipe that slides back end with the right page alone in place and no
// picture left behind.
#include "ui/frames/IphoneEditorFrames.h"

#include "MobileTestSupport.h"

using mobiletest::ProbePage;

namespace
{
int countPages (const juce::Component& frame)
{
    int n = 0;
    for (auto* child : frame.getChildren())
        n += dynamic_cast<const ProbePage*> (child) != nullptr ? 1 : 0;
    return n;
}
} // namespace

TEST (PageFrameOnScreen, SlidesLeaveOnlyTheCurrentPage)
{
    ZELTEST_REQUIRE_DISPLAY();
    mobiletest::ShippedLookAndFeel lookAndFeel;
    auto processor = mobiletest::makeReadyProcessor();
    IphoneModEditorFrame frame (*processor);
    frame.setSize (568, 146);
    for (int i = 0; i < 3; ++i)
        frame.addPage (new ProbePage (*processor, &frame, i));
    frame.goToPage (0, false);
    zeltest::DesktopWindow window (frame);
    ASSERT_TRUE (window.isShowing());
    const int baseChildren = frame.getNumChildComponents(); // the arrows and page 0

    ASSERT_TRUE (zeltest::clickButton (frame.getRightArrow()));
    // While it slides, the leaving page is a picture in the frame, the page itself already gone.
    EXPECT_EQ (countPages (frame), 1);
    EXPECT_EQ (frame.getNumChildComponents(), baseChildren + 1);
    EXPECT_FALSE (frame.getPage (0)->isVisible());
    ASSERT_TRUE (mobiletest::slidesFinished (frame));
    EXPECT_EQ (frame.getNumChildComponents(), baseChildren);
    EXPECT_EQ (frame.getPage (1)->getParentComponent(), &frame);
    EXPECT_EQ (frame.getPage (1)->getBounds(), frame.getLocalBounds());

    // A short slow swipe to the left: the next page slides back out as a picture.
    frame.flickStarted();
    frame.flickMoved (-100);
    frame.flickEnded (-100, 0.0f);
    EXPECT_EQ (countPages (frame), 1);
    ASSERT_TRUE (mobiletest::slidesFinished (frame));
    EXPECT_EQ (frame.getCurrentPageIndex(), 1);
    EXPECT_EQ (frame.getNumChildComponents(), baseChildren);
    EXPECT_EQ (frame.getPage (1)->getBounds(), frame.getLocalBounds());

    const auto image = frame.createComponentSnapshot (frame.getLocalBounds());
    EXPECT_TRUE (zeltest::saveSnapshot (image, "mobile-frame-on-screen").existsAsFile());
}

TEST (PageFrameOnScreen, AQuickFlickDeliveredByTheWindowTurnsThePage)
{
    // Events come through the window as the system delivers them, so each position is taken
    // relative to the page where it is at that moment, while the page follows the finger.
    ZELTEST_REQUIRE_DISPLAY();
    auto processor = mobiletest::makeReadyProcessor();
    IphoneOscEditorFrame frame (*processor);
    frame.setSize (568, 146);
    for (int i = 0; i < 2; ++i)
        frame.addPage (new ProbePage (*processor, &frame, i));
    frame.goToPage (0, false);
    zeltest::DesktopWindow window (frame);
    ASSERT_TRUE (window.isShowing());
    auto* peer = frame.getPeer();
    ASSERT_NE (peer, nullptr);

    // 100 px to the left in 50 ms (2 px/ms), far below a third of the width.
    const auto t0 = juce::Time::currentTimeMillis();
    const auto send = [&] (float x, juce::int64 dt, bool down)
    {
        zeltest::sendPointer (*peer, {x, 70.0f}, down, t0 + dt);
    };
    send (400.0f, 0, false); // the pointer arrives
    send (400.0f, 0, true);
    for (int step = 1; step <= 10; ++step)
        send (400.0f - 10.0f * (float)step, 5 * step, true);
    EXPECT_EQ (frame.getPage (0)->getX(), -100); // the page followed the finger
    send (300.0f, 55, false);

    EXPECT_EQ (frame.getCurrentPageIndex(), 1);
    ASSERT_TRUE (mobiletest::slidesFinished (frame));
    EXPECT_EQ (frame.getPage (1)->getParentComponent(), &frame);
}
