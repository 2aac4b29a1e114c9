// The page frames of the mobile view, headless: turning by swipe (the turn rule, the pull limit at
// both ends, the slide back), by the arrows, the arrow press that holds swipes off, the children
// the frame keeps, the refresh of a page before it slides in, and the deletion of the pages.
#include "ui/frames/IphoneEditorFrames.h"

#include "MobileTestSupport.h"

using mobiletest::ProbePage;

namespace
{
constexpr int frameW = 568, frameH = 146; // the content area of the mobile view's tab set

struct Frame
{
    explicit Frame (int numPages, int start = 0)
    {
        frame.setSize (frameW, frameH);
        for (int i = 0; i < numPages; ++i)
            frame.addPage (new ProbePage (*processor, &frame, i, &deletions));
        frame.goToPage (start, false);
    }
    ~Frame() { frame.getAnimator().cancelAllAnimations (false); }

    ProbePage& page (int i) { return *static_cast<ProbePage*> (frame.getPage (i)); }

    /** The pages that are children of the frame, by number, front to back order ignored. */
    std::vector<int> pageChildren()
    {
        std::vector<int> ids;
        for (auto* child : frame.getChildren())
            if (auto* p = dynamic_cast<ProbePage*> (child))
                ids.push_back (p->id);
        std::sort (ids.begin(), ids.end());
        return ids;
    }

    /** Where a page ends up once its slide has run. */
    juce::Rectangle<int> destinationOf (int i)
    {
        return frame.getAnimator().getComponentDestination (&page (i));
    }

    std::vector<int> deletions;
    std::unique_ptr<ZelAudioProcessor> processor = mobiletest::makeReadyProcessor();
    IphoneOscEditorFrame frame{*processor};
};
} // namespace

TEST (PageFrame, SwipeTurnsOrSlidesBack)
{
    struct Case
    {
        const char* what;
        int pages, start;
        int dragDx;   // the last drag before the release
        int draggedX; // where that drag leaves the current page
        int releaseDx;
        float velocity;
        int after; // current page after the release
    };
    const Case cases[] = {
        {"one page pulled right stops at 24 and slides back", 1, 0, 100, 24, 100, 0.0f, 0},
        {"one page pulled left stops at -24 and slides back", 1, 0, -100, -24, -100, -1.0f, 0},
        {"first page pulled right stops at 24", 3, 0, 200, 24, 200, 1.0f, 0},
        {"first page: 190 px left turns", 3, 0, -190, -190, -190, 0.0f, 1},
        {"first page: 189 px (a third) is not enough", 3, 0, -189, -189, -189, 0.0f, 0},
        {"first page: short but quick turns", 3, 0, -100, -100, -100, -0.06f, 1},
        {"first page: short and slow slides back", 3, 0, -100, -100, -100, -0.05f, 0},
        {"no drag at all but a quick release turns to the next", 3, 0, 0, 0, 0, 0.06f, 1},
        {"last page pulled left stops at -24", 3, 2, -300, -24, -300, -1.0f, 2},
        {"last page: 190 px right turns back", 3, 2, 190, 190, 190, 0.0f, 1},
        {"the drag, not the velocity, gives the direction", 3, 1, 100, 100, 100, -0.2f, 0},
        {"middle page: 300 px left turns forward", 3, 1, -300, -300, -300, 0.0f, 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Frame f (c.pages, c.start);
        auto& frame = f.frame;
        const int before = c.start;

        frame.flickStarted();
        std::vector<int> expectedDuringSwipe;
        for (int i = before - 1; i <= before + 1; ++i)
            if (i >= 0 && i < c.pages)
                expectedDuringSwipe.push_back (i);
        EXPECT_EQ (f.pageChildren(), expectedDuringSwipe);

        frame.flickMoved (c.dragDx);
        EXPECT_EQ (f.page (before).getPosition(), juce::Point<int> (c.draggedX, 0));
        if (before > 0)
        {
            EXPECT_EQ (f.page (before - 1).getPosition(), juce::Point<int> (c.draggedX - frameW, 0));
        }
        if (before < c.pages - 1)
        {
            EXPECT_EQ (f.page (before + 1).getPosition(), juce::Point<int> (c.draggedX + frameW, 0));
        }

        frame.flickEnded (c.releaseDx, c.velocity);
        EXPECT_EQ (frame.getCurrentPageIndex(), c.after);
        EXPECT_EQ (f.pageChildren(), std::vector<int>{c.after});
        EXPECT_EQ (f.destinationOf (c.after), juce::Rectangle<int> (0, 0, frameW, frameH));
        if (c.after != before)
        {
            EXPECT_EQ (f.destinationOf (before).getX(), c.after > before ? -frameW : frameW);
        }

        ASSERT_TRUE (mobiletest::slidesFinished (frame)); // the 200 ms slide
        EXPECT_EQ (f.page (c.after).getBounds(), juce::Rectangle<int> (0, 0, frameW, frameH));
        EXPECT_EQ (f.pageChildren(), std::vector<int>{c.after});
        EXPECT_EQ (frame.getLeftArrow().isVisible(), c.after > 0);
        EXPECT_EQ (frame.getRightArrow().isVisible(), c.after < c.pages - 1);
    }
}

TEST (PageFrame, ArrowsTurnOnePageAndShowOnlyWhereThereIsOne)
{
    Frame f (3);
    auto& frame = f.frame;
    EXPECT_FALSE (frame.getLeftArrow().isVisible());
    EXPECT_TRUE (frame.getRightArrow().isVisible());
    EXPECT_EQ (frame.getLeftArrow().getBounds(), juce::Rectangle<int> (0, frameH / 2 - 32, 24, 64));
    EXPECT_EQ (frame.getRightArrow().getBounds(),
               juce::Rectangle<int> (frameW - 24, frameH / 2 - 32, 24, 64));

    const int refreshesBefore = f.page (1).refreshes;
    ASSERT_TRUE (zeltest::clickButton (frame.getRightArrow()));
    EXPECT_EQ (frame.getCurrentPageIndex(), 1);
    EXPECT_EQ (f.page (1).refreshes, refreshesBefore + 1); // refreshed before it slides in
    EXPECT_EQ (f.pageChildren(), std::vector<int>{1});
    EXPECT_TRUE (frame.getLeftArrow().isVisible());
    EXPECT_TRUE (frame.getRightArrow().isVisible());

    ASSERT_TRUE (zeltest::clickButton (frame.getRightArrow()));
    EXPECT_EQ (frame.getCurrentPageIndex(), 2);
    EXPECT_FALSE (frame.getRightArrow().isVisible());

    // A turn while the last one still slides.
    ASSERT_TRUE (zeltest::clickButton (frame.getLeftArrow()));
    ASSERT_TRUE (mobiletest::slidesFinished (frame));
    EXPECT_EQ (frame.getCurrentPageIndex(), 1);
    EXPECT_EQ (f.page (1).getBounds(), juce::Rectangle<int> (0, 0, frameW, frameH));
    EXPECT_EQ (f.pageChildren(), std::vector<int>{1});

    // Out of range, and the page already shown: nothing changes, the page stays.
    frame.goToPage (3, true);
    frame.goToPage (-1, false);
    frame.goToPage (1, false);
    frame.goToPage (1, true);
    EXPECT_EQ (frame.getCurrentPageIndex(), 1);
    EXPECT_EQ (f.pageChildren(), std::vector<int>{1});
    EXPECT_EQ (f.page (1).getPosition(), juce::Point<int>());
}

TEST (PageFrame, NeighboursAreRefreshedBeforeTheyShow)
{
    Frame f (3, 1);
    const int r0 = f.page (0).refreshes, r1 = f.page (1).refreshes, r2 = f.page (2).refreshes;
    f.frame.flickStarted();
    EXPECT_EQ (f.page (0).refreshes, r0 + 1);
    EXPECT_EQ (f.page (1).refreshes, r1);
    EXPECT_EQ (f.page (2).refreshes, r2 + 1);
    // The neighbours lie behind the arrows.
    auto& children = f.frame.getChildren();
    EXPECT_GT (children.indexOf (&f.frame.getLeftArrow()), children.indexOf (&f.page (0)));
    EXPECT_GT (children.indexOf (&f.frame.getRightArrow()), children.indexOf (&f.page (2)));
    f.frame.flickEnded (0, 0.0f);
    EXPECT_EQ (f.pageChildren(), std::vector<int>{1});
}

TEST (PageFrame, APressedArrowHoldsSwipesOffUntilReleased)
{
    Frame f (3);
    auto& frame = f.frame;
    auto& arrow = frame.getRightArrow();

    // The frame hears the arrow's press as one of its mouse listeners.
    frame.mouseDown (zeltest::makeMouseEvent (arrow, {5.0f, 5.0f}));
    frame.flickStarted();
    frame.flickMoved (-300);
    frame.flickEnded (-300, -1.0f);
    EXPECT_EQ (frame.getCurrentPageIndex(), 0);
    EXPECT_EQ (f.pageChildren(), std::vector<int>{0});
    EXPECT_EQ (f.page (0).getPosition(), juce::Point<int>());

    frame.mouseUp (zeltest::makeMouseEvent (arrow, {5.0f, 5.0f}, juce::ModifierKeys()));
    frame.flickStarted();
    frame.flickMoved (-300);
    frame.flickEnded (-300, -1.0f);
    EXPECT_EQ (frame.getCurrentPageIndex(), 1);
}

TEST (PageFrame, AQuickShortFlickOnThePageItselfTurnsIt)
{
    // The whole path: the page's own mouse handling reports the swipe to its frame. Positions are
    // given as the window delivers them: relative to the page where it is at that moment, while
    // the page follows the finger.
    Frame f (2);
    auto& page = f.page (0);
    const auto at = [&page] (float frameX, juce::int64 ms)
    {
        const float shift = (float)page.getX();
        return mobiletest::mouseAt (page, frameX - shift, ms, 400.0f - shift, 0);
    };
    page.mouseDown (at (400.0f, 0));
    page.mouseDrag (at (390.0f, 5));
    EXPECT_EQ (f.pageChildren(), (std::vector<int>{0, 1}));
    EXPECT_EQ (page.getX(), -10);
    EXPECT_EQ (f.page (1).getX(), frameW - 10);
    for (int step = 2; step <= 10; ++step)
        page.mouseDrag (at (400.0f - 10.0f * (float)step, 5 * step));
    EXPECT_EQ (page.getX(), -100);
    // 100 px in 55 ms: far short of a third of the width, but quick.
    page.mouseUp (at (300.0f, 55));
    EXPECT_EQ (f.frame.getCurrentPageIndex(), 1);
    EXPECT_EQ (f.pageChildren(), std::vector<int>{1});
}

TEST (PageFrame, DeletesItsPagesLastFirst)
{
    std::vector<int> deletions;
    {
        auto processor = mobiletest::makeReadyProcessor();
        IphoneFxEditorFrame frame (*processor);
        EXPECT_EQ (frame.getCurrentPageIndex(), -1);
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 568, 143));
        for (int i = 0; i < 3; ++i)
            frame.addPage (new ProbePage (*processor, &frame, i, &deletions));
        EXPECT_TRUE (frame.getChildren().size() == 2); // the two arrows: pages are not shown yet
        frame.goToPage (0, false);
        frame.flickStarted(); // neighbours in the frame at the time it goes
    }
    EXPECT_EQ (deletions, (std::vector<int>{2, 1, 0}));
}
