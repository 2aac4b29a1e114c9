// The loading overlay's life in a view: present while the loader runs, hidden on the first timer
// tick after it stops, deleted about 500 ms later; never made when the loader was idle; harmless
// when the view goes first. Its message tells a build of the tables from a read of their cache.
#include "ui/LoadingOverlay.h"
#include "GuiTestSupport.h"
#include "ui/ZelLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
const juce::String
    buildingText ("Getting ready to play beautiful sounds...\nWe need to run this one-time setup. This "
                  "might take a few minutes, please don't close the app."),
    readingText ("Loading sounds...");

/** Stands in for a main view: a background, a control, and the overlay made last. */
struct FakeView : juce::Component
{
    FakeView (std::atomic<bool>& loaderRunning, int w, int h, std::atomic<bool>* building = nullptr)
        : overlay (*this, [&loaderRunning] { return loaderRunning.load(); },
                   [building] { return building != nullptr && building->load(); })
    {
        setSize (w, h);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setValue (3.0);
        knob.setBounds (24, 24, 72, 72);
        addAndMakeVisible (knob);
        button.setBounds (w - 200, h - 64, 160, 40);
        addAndMakeVisible (button);
        overlay.createIfLoading();
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff323e44)); }

    juce::Slider knob;
    juce::TextButton button{"PLAY"};
    LoadingOverlay overlay;
};

juce::Label* findLabel (juce::Component& c)
{
    for (auto* child : c.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

class LoadingOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&lnf); }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    ZelLookAndFeel lnf;
    std::atomic<bool> loaderRunning{true};
};
} // namespace

TEST_F (LoadingOverlayTest, CoversTheViewWhileLoadingThenHidesAndIsDeletedAbout500msLater)
{
    FakeView view (loaderRunning, 568, 320);
    auto* overlay = view.overlay.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (view.getChildren().getLast(), overlay) << "above every other child";
    EXPECT_EQ (overlay->getBounds(), view.getLocalBounds());
    ASSERT_NE (findLabel (*overlay), nullptr);
    EXPECT_EQ (findLabel (*overlay)->getText(), readingText) << "no build under way";

    // It darkens the view to a quarter of its brightness: 0xff323e44 under black at 0xc0.
    const auto picture = zeltest::paintToImage (view);
    const auto corner = zeltest::pixelAt (picture, 2, 2);
    EXPECT_NEAR (corner.getRed(), 0x32 * 63 / 255, 1);
    EXPECT_NEAR (corner.getBlue(), 0x44 * 63 / 255, 1);

    for (int i = 0; i < 3; ++i)
        view.overlay.timerTick();
    EXPECT_TRUE (overlay->isVisible()) << "ticks while loading change nothing";

    loaderRunning = false;
    const double stopped = juce::Time::getMillisecondCounterHiRes();
    view.overlay.timerTick();
    ASSERT_EQ (view.overlay.getOverlay(), overlay);
    EXPECT_FALSE (overlay->isVisible()) << "hidden on the first tick after the loader stopped";

    // Later ticks before the removal schedule further removals, which must find nothing to do.
    zeltest::pumpFor (100);
    view.overlay.timerTick();
    view.overlay.timerTick();
    ASSERT_TRUE (zeltest::runUntil ([&] { return view.overlay.getOverlay() == nullptr; }, 3000));
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - stopped;
    EXPECT_GE (elapsed, 450.0);
    EXPECT_LE (elapsed, 1500.0);
    for (auto* child : view.getChildren())
        EXPECT_EQ (dynamic_cast<LoadingComponent*> (child), nullptr);

    zeltest::pumpFor (700); // the later removals run and change nothing
    view.overlay.timerTick();
    EXPECT_EQ (view.overlay.getOverlay(), nullptr);
    EXPECT_EQ (view.getNumChildComponents(), 2);
}

TEST_F (LoadingOverlayTest, TheOneTimeSetupTextShowsOnlyWhileTheTablesAreBuilt)
{
    // A cache read that fails is followed by a build, and a build by nothing: the text follows
    // the loader's phase at every tick.
    std::atomic<bool> building{false};
    FakeView view (loaderRunning, 568, 320, &building);
    auto* overlay = view.overlay.getOverlay();
    ASSERT_NE (overlay, nullptr);
    auto* label = findLabel (*overlay);
    ASSERT_NE (label, nullptr);
    const struct
    {
        bool building;
        const juce::String& text;
    } steps[] = {{false, readingText}, {true, buildingText}, {true, buildingText}, {false, readingText}};
    EXPECT_EQ (label->getText(), readingText);
    for (const auto& step : steps)
    {
        building = step.building;
        view.overlay.timerTick();
        EXPECT_EQ (label->getText(), step.text) << step.building;
    }
    building = true;
    FakeView whileBuilding (loaderRunning, 568, 320, &building);
    ASSERT_NE (whileBuilding.overlay.getOverlay(), nullptr);
    EXPECT_EQ (findLabel (*whileBuilding.overlay.getOverlay())->getText(), buildingText) << "from the start";
}

TEST_F (LoadingOverlayTest, NoOverlayWhenTheLoaderWasAlreadyIdle)
{
    loaderRunning = false;
    FakeView view (loaderRunning, 568, 320);
    EXPECT_EQ (view.overlay.getOverlay(), nullptr);
    loaderRunning = true; // it never comes back for that view
    view.overlay.timerTick();
    EXPECT_EQ (view.overlay.getOverlay(), nullptr);
    EXPECT_EQ (view.getNumChildComponents(), 2);
}

TEST_F (LoadingOverlayTest, RemovalAfterTheViewWasDestroyedDoesNothing)
{
    auto view = std::make_unique<FakeView> (loaderRunning, 568, 320);
    juce::Component::SafePointer<LoadingComponent> overlay (view->overlay.getOverlay());
    ASSERT_NE (overlay, nullptr);
    loaderRunning = false;
    view->overlay.timerTick();
    view->overlay.timerTick();
    view.reset();
    EXPECT_EQ (overlay, nullptr) << "the overlay went with its view";
    zeltest::pumpFor (800); // the scheduled removals run against a destroyed view
    SUCCEED();
}

TEST_F (LoadingOverlayTest, SnapshotsOfBothViewSizes)
{
    const struct
    {
        const char* name;
        int w, h;
    } views[] = {{"loading-desktop", 1752, 960}, {"loading-mobile", 568, 320}};
    for (const auto& v : views)
    {
        std::atomic<bool> building{true};
        FakeView view (loaderRunning, v.w, v.h, &building);
        auto* overlay = view.overlay.getOverlay();
        ASSERT_NE (overlay, nullptr);
        zeltest::pumpFor (60); // let the spinner draw a few steps
        const auto image = zeltest::paintToImage (view);
        EXPECT_TRUE (zeltest::saveSnapshot (image, v.name).existsAsFile());

        // The message is light text over the shade, the spinner white below it.
        auto* label = findLabel (*overlay);
        ASSERT_NE (label, nullptr);
        int bright = 0;
        for (int y = label->getY(); y < label->getBottom(); ++y)
            for (int x = label->getX(); x < label->getRight(); ++x)
                bright += zeltest::pixelAt (image, x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (bright, 200) << v.name;
    }
}
