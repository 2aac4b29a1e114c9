// Needs a window: a look-and-feel that was the default tells the windows it is leaving when it is
// destroyed, so they restyle at once instead of keeping a dead one's fonts and colours.
#include "GuiTestSupport.h"
#include "ui/LoadingOverlay.h"
#include "ui/ZelLookAndFeel.h"

#include <atomic>

#include <gtest/gtest.h>

TEST (LookAndFeelOnDesktop, WindowsAreToldWhenTheDefaultIsDestroyed)
{
    ZELTEST_REQUIRE_DISPLAY();
    struct Watcher : juce::Component
    {
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    } watcher;
    watcher.setSize (120, 80);

    auto lnf = std::make_unique<ZelLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lnf.get());
    zeltest::DesktopWindow window (watcher);
    ASSERT_TRUE (window.isShowing());
    ASSERT_EQ (&watcher.getLookAndFeel(), lnf.get());

    // Setting up the window may already have raised the count, so only the increase from here
    // matters.
    const int before = watcher.changes;
    lnf.reset();
    EXPECT_GT (watcher.changes, before);
    EXPECT_EQ (&watcher.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (LoadingOverlayOnDesktop, FadesThroughAProxyWhileShowing)
{
    ZELTEST_REQUIRE_DISPLAY();
    ZelLookAndFeel lnf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
    {
        // The overlay's callback holds a reference to this flag, so it is declared first and
        // outlives the overlay.
        std::atomic<bool> running{true};
        juce::Component view;
        view.setSize (568, 320);
        LoadingOverlay overlay (view, [&running] { return running.load(); });
        // Has to run while the flag is true; with an idle loader no overlay would be made.
        overlay.createIfLoading();
        zeltest::DesktopWindow window (view);
        ASSERT_TRUE (window.isShowing());
        ASSERT_NE (overlay.getOverlay(), nullptr);
        ASSERT_TRUE (overlay.getOverlay()->isShowing());
        const int children = view.getNumChildComponents();

        running = false;
        overlay.timerTick();
        EXPECT_FALSE (overlay.getOverlay()->isVisible());
        ASSERT_EQ (view.getNumChildComponents(), children + 1)
            << "a picture of the overlay fades in its place";
        // The view has no other children, so whatever is not the overlay is the picture.
        juce::Component* proxy = nullptr;
        for (auto* c : view.getChildren())
            if (c != overlay.getOverlay())
                proxy = c;
        ASSERT_NE (proxy, nullptr);
        // The picture may be deleted while messages are pumped; this pointer then turns null, and
        // on a slow run the alpha check is skipped.
        juce::Component::SafePointer<juce::Component> fading (proxy);
        EXPECT_EQ (proxy->getBounds(), view.getLocalBounds());
        EXPECT_TRUE (proxy->isVisible());
        const float startAlpha = proxy->getAlpha();
        zeltest::pumpFor (250);
        if (fading != nullptr)
        {
            EXPECT_LT (fading->getAlpha(), startAlpha) << "it fades";
        }

        ASSERT_TRUE (zeltest::runUntil ([&] { return overlay.getOverlay() == nullptr; }, 3000));
        zeltest::pumpFor (100);
        EXPECT_EQ (view.getNumChildComponents(), 0) << "overlay and fading picture are both gone";
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
