// The editor shell, headless: opening sizes per view and wrapper, the size steps, the scaling of
// the shown view (measured in the painted editor), the view switch keeping its views and panels,
// panel idempotence, the pending size of the 100 ms timer, the once-per-processor update check,
// kiosk mode outside the application and the look-and-feel default.
#include "processor/ZelAudioProcessor.h"
#include "ui/IphoneMainComponent.h"
#include "ui/IphoneProgramList.h"
#include "ui/MacCardComponent.h"
#include "ui/MacInfoComponent.h"
#include "ui/MacProgramListComponent.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

/** No test here contacts the update service: the start of the check is counted where it matters
    and does nothing elsewhere. */
void noUpdateCheck (juce::Component*, const juce::String&, const juce::String&) {}
struct NoUpdateCheckEnvironment : public ::testing::Environment
{
    void SetUp() override { ZelAudioProcessorEditor::updateCheckStarter = &noUpdateCheck; }
};
const auto* const noUpdateCheckEnvironment =
    ::testing::AddGlobalTestEnvironment (new NoUpdateCheckEnvironment);

std::unique_ptr<ZelAudioProcessor> makeProcessor (Wrapper wrapper = juce::AudioProcessor::wrapperType_VST3)
{
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<ZelAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

std::unique_ptr<ZelAudioProcessorEditor> openEditor (ZelAudioProcessor& processor)
{
    auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (processor.createEditorIfNeeded());
    EXPECT_NE (editor, nullptr);
    return std::unique_ptr<ZelAudioProcessorEditor> (editor);
}

/** The editor's host deletes it the way a host does: tells the processor first. */
void closeEditor (ZelAudioProcessor& processor, std::unique_ptr<ZelAudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted (editor.get());
    editor = nullptr;
}

juce::Rectangle<int> sizeOf (const juce::Component& c)
{
    return {c.getWidth(), c.getHeight()};
}

/** Where the view lands in the editor's coordinates once its transform is applied. */
juce::Rectangle<int> shownArea (const ZelAudioProcessorEditor& editor)
{
    auto* view = editor.getActiveMainView();
    return view == nullptr ? juce::Rectangle<int>() : editor.getLocalArea (view, view->getLocalBounds());
}

/** Lets the shown view and its pages make their first refresh and a timer tick (lamps, loading
    overlay), so that a picture shows the view as it first appears. */
void settle (ZelAudioProcessorEditor& editor)
{
    if (auto* view = dynamic_cast<juce::AsyncUpdater*> (editor.getActiveMainView()))
        view->handleUpdateNowIfNeeded();
    zeltest::pumpFor (3 * 20 + 10);
}

int countChildrenOfType (const juce::Component& parent, const std::type_info& type)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += typeid (*child) == type ? 1 : 0;
    return n;
}

/** The desktop panels open over the view (the view's own widgets are children too). */
int desktopPanelsOn (const juce::Component& view)
{
    return countChildrenOfType (view, typeid (MacProgramListComponent)) +
           countChildrenOfType (view, typeid (MacInfoComponent)) +
           countChildrenOfType (view, typeid (MacSettingsComponent));
}
} // namespace

TEST (EditorShell, OpeningSizePerViewSettingAndWrapper)
{
    struct Case
    {
        const char* name;
        Wrapper wrapper;
        bool mobile;
        int mobileSize;
        int width, height;
        bool sizeStored;
    };
    const Case cases[] = {
        {"fresh desktop", juce::AudioProcessor::wrapperType_VST3, false, 1, 1460, 800, true},
        {"mobile x1", juce::AudioProcessor::wrapperType_VST3, true, 1, 568, 320, true},
        {"mobile x2", juce::AudioProcessor::wrapperType_Standalone, true, 2, 1136, 640, true},
        {"AUv3 without a stored size", juce::AudioProcessor::wrapperType_AudioUnitv3, false, 1, 1752, 960,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor (c.wrapper);
        processor->setMobileEditor (c.mobile);
        processor->setMobileEditorSize (c.mobileSize);
        auto editor = openEditor (*processor);
        EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (c.width, c.height));
        EXPECT_EQ (shownArea (*editor), juce::Rectangle<int> (c.width, c.height));
        if (c.sizeStored)
        {
            EXPECT_EQ (processor->getEditorWidth(), c.width);
            EXPECT_EQ (processor->getEditorHeight(), c.height);
        }
        else
            EXPECT_EQ (processor->getEditorWidth(), -1);
        // The corner resizer is shown except in the application and under AUv3.
        const bool corner = c.wrapper == juce::AudioProcessor::wrapperType_VST3;
        EXPECT_EQ (countChildrenOfType (*editor, typeid (juce::ResizableCornerComponent)), corner ? 1 : 0);
        closeEditor (*processor, editor);
    }
}

TEST (EditorShell, SizeStepsOfBothViews)
{
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);

    // Desktop steps: n / (n + 1) of 1752 x 960, truncated; outside 1..5 the step is 5.
    const juce::Rectangle<int> desktop[] = {{1460, 800}, {876, 480},  {1168, 640}, {1314, 720},
                                            {1401, 768}, {1460, 800}, {1460, 800}, {1460, 800}};
    for (int step = 0; step < 8; ++step)
    {
        processor->setDesktopEditorSize (step);
        EXPECT_EQ (sizeOf (*editor), desktop[step]) << "step " << step;
        EXPECT_EQ (shownArea (*editor), desktop[step]) << "step " << step;
    }

    processor->setMobileEditor (true);
    for (const auto& [size, expected] :
         {std::pair{2, juce::Rectangle<int> (1136, 640)}, std::pair{1, juce::Rectangle<int> (568, 320)},
          std::pair{0, juce::Rectangle<int> (568, 320)}, std::pair{7, juce::Rectangle<int> (568, 320)}})
    {
        processor->setMobileEditorSize (size);
        EXPECT_EQ (sizeOf (*editor), expected) << "mobile size " << size;
        EXPECT_EQ (shownArea (*editor), expected) << "mobile size " << size;
    }

    // A desktop size change while the mobile view is shown is stored but leaves the size alone.
    processor->setMobileEditorSize (2);
    processor->setDesktopEditorSize (1);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1136, 640));
    processor->setMobileEditor (false);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (876, 480));
    closeEditor (*processor, editor);
}

TEST (EditorShell, ShownViewIsScaledToTheEditorWidth)
{
    auto processor = makeProcessor();
    processor->setDesktopEditorSize (1);
    auto editor = openEditor (*processor);
    ASSERT_EQ (sizeOf (*editor), juce::Rectangle<int> (876, 480));

    // The desktop view keeps its base layout and is drawn at half scale: it covers the whole
    // editor, whose own background is black.
    auto* view = editor->getActiveMainView();
    EXPECT_EQ (sizeOf (*view), juce::Rectangle<int> (1752, 960));
    EXPECT_FLOAT_EQ (view->getTransform().mat00, 0.5f);
    EXPECT_FLOAT_EQ (view->getTransform().mat11, 0.5f);
    settle (*editor);
    auto image = zeltest::paintToImage (*editor);
    zeltest::saveSnapshot (image, "editor-desktop-876");
    const auto viewColour = zeltest::pixelAt (image, 3, 3);
    EXPECT_NE (viewColour, juce::Colour (0xff000000));
    EXPECT_EQ (zeltest::pixelAt (image, 872, 3), viewColour);
    EXPECT_EQ (zeltest::pixelAt (image, 3, 476), viewColour);

    // A host that resizes within the aspect ratio rescales the view.
    editor->setSize (1314, 720);
    EXPECT_FLOAT_EQ (view->getTransform().mat00, 0.75f);
    EXPECT_EQ (processor->getEditorWidth(), 1314);

    processor->setMobileEditor (true);
    processor->setMobileEditorSize (2);
    EXPECT_FLOAT_EQ (editor->getActiveMainView()->getTransform().mat00, 2.0f);
    settle (*editor);
    image = zeltest::paintToImage (*editor);
    zeltest::saveSnapshot (image, "editor-mobile-x2");
    EXPECT_EQ (zeltest::pixelAt (image, 1132, 3), zeltest::pixelAt (image, 3, 3));
    EXPECT_NE (zeltest::pixelAt (image, 3, 3), juce::Colour (0xff000000));
    // The mobile view's bottom band is black itself: check the area it covers instead.
    EXPECT_EQ (shownArea (*editor), juce::Rectangle<int> (1136, 640));
    closeEditor (*processor, editor);
}

TEST (EditorShell, HostSizeOfAnotherAspectRatioShowsTheWholeViewCentred)
{
    // An LV2 host gives the UI's window any size, and the framework's wrapper fits the editor into
    // it through the constrainer: the editor takes that size, and the whole view is shown at the
    // largest scale that fits, centred, with the look-and-feel's background in the bands beside it.
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    processor->setDesktopEditorSize (1);
    auto editor = openEditor (*processor);
    auto* view = editor->getActiveMainView();
    ASSERT_NE (view, nullptr);
    settle (*editor);
    const auto background = editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const int inset = 12;
    const juce::Point<int> corners[] = {{inset, inset},
                                        {view->getWidth() - 1 - inset, inset},
                                        {inset, view->getHeight() - 1 - inset},
                                        {view->getWidth() - 1 - inset, view->getHeight() - 1 - inset}};

    struct Case
    {
        int width, height;
        bool bandsAboveAndBelow;
    };
    for (const Case& c : {Case{1800, 1100, true}, Case{2400, 900, false}, Case{700, 1000, true}})
    {
        const juce::String name = juce::String (c.width) + "x" + juce::String (c.height);
        SCOPED_TRACE (name.toStdString());
        editor->setBoundsConstrained ({c.width, c.height}); // as the LV2 wrapper does
        ASSERT_EQ (sizeOf (*editor), juce::Rectangle<int> (c.width, c.height))
            << "the editor refused the size";
        settle (*editor);
        const auto image = zeltest::paintToImage (*editor);
        zeltest::saveSnapshot (image, "editor-host-" + name);
        // The view painted alone at its own size, in the same state (a loading overlay may still
        // come and go): the colours near its four corners.
        const auto own = zeltest::paintToImage (*view);
        for (const auto& corner : corners)
            ASSERT_NE (zeltest::pixelAt (own, corner.x, corner.y), background)
                << "the view's corner shows the background";

        const double scale = std::min (c.width / 1752.0, c.height / 960.0);
        EXPECT_NEAR (view->getTransform().mat00, scale, 1e-6);
        EXPECT_NEAR (view->getTransform().mat11, scale, 1e-6);
        // Whole and centred: it spans one dimension and has equal bands (to a pixel) in the other.
        const auto shown = shownArea (*editor);
        EXPECT_TRUE (editor->getLocalBounds().contains (shown)) << shown.toString();
        const int before = c.bandsAboveAndBelow ? shown.getY() : shown.getX();
        const int after = c.bandsAboveAndBelow ? c.height - shown.getBottom() : c.width - shown.getRight();
        const int span = c.bandsAboveAndBelow ? shown.getWidth() : shown.getHeight();
        EXPECT_GT (before, 10);
        EXPECT_LE (std::abs (before - after), 1) << shown.toString();
        EXPECT_GE (span, (c.bandsAboveAndBelow ? c.width : c.height) - 1) << shown.toString();

        // The bands show the background; the view's corners are where the transform puts them.
        const juce::Point<int> bands[] = {
            c.bandsAboveAndBelow ? juce::Point<int> (c.width / 2, 2) : juce::Point<int> (2, c.height / 2),
            c.bandsAboveAndBelow ? juce::Point<int> (c.width / 2, c.height - 3)
                                 : juce::Point<int> (c.width - 3, c.height / 2)};
        for (const auto& b : bands)
            EXPECT_EQ (zeltest::pixelAt (image, b.x, b.y), background) << b.toString();
        for (const auto& corner : corners)
        {
            const auto at = editor->getLocalPoint (view, corner);
            EXPECT_EQ (zeltest::pixelAt (image, at.x, at.y), zeltest::pixelAt (own, corner.x, corner.y))
                << corner.toString() << " shown at " << at.toString();
        }
    }
    closeEditor (*processor, editor);
}

TEST (EditorShell, ViewSwitchKeepsBothViewsWithTheirPanels)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getEditorMainComponent(), nullptr);
    auto editor = openEditor (*processor);
    auto* desktop = editor->getDesktopView();
    ASSERT_NE (desktop, nullptr);
    EXPECT_EQ (editor->getMobileView(), nullptr); // built on first use only
    EXPECT_EQ (processor->getEditorMainComponent(), desktop);
    editor->showInfoPanel (true);
    auto* info = editor->getInfoPanel();
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getParentComponent(), desktop);

    processor->setMobileEditor (true);
    auto* mobile = editor->getMobileView();
    ASSERT_NE (mobile, nullptr);
    EXPECT_EQ (processor->getEditorMainComponent(), mobile);
    EXPECT_EQ (mobile->getParentComponent(), editor.get());
    EXPECT_EQ (desktop->getParentComponent(), nullptr); // hidden but alive, with its panel
    EXPECT_EQ (info->getParentComponent(), desktop);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (568, 320));

    processor->setMobileEditor (false);
    EXPECT_EQ (editor->getDesktopView(), desktop);
    EXPECT_EQ (editor->getMobileView(), mobile);
    EXPECT_EQ (desktop->getParentComponent(), editor.get());
    EXPECT_EQ (mobile->getParentComponent(), nullptr);
    EXPECT_EQ (editor->getInfoPanel(), info);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1460, 800));
    // The view that comes back lies behind the corner resizer, which stays reachable.
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor->getChildren().getLast()), nullptr);

    closeEditor (*processor, editor);
    EXPECT_EQ (processor->getEditorMainComponent(), nullptr);
}

TEST (EditorShell, PanelsOpenOnceExceptTheSettingsPageWhichIsReplaced)
{
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    auto* desktop = editor->getDesktopView();

    // Hiding what is not open does nothing.
    editor->showProgramListPanel (false, false);
    editor->showSettingsPanel (false);
    editor->showInfoPanel (false);
    EXPECT_EQ (desktopPanelsOn (*desktop), 0);

    editor->showProgramListPanel (true, false);
    auto* browser = editor->getDesktopProgramList();
    ASSERT_NE (browser, nullptr);
    editor->showProgramListPanel (true, true);
    EXPECT_EQ (editor->getDesktopProgramList(), browser);
    EXPECT_EQ (countChildrenOfType (*desktop, typeid (MacProgramListComponent)), 1);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 1752, 888));

    editor->showInfoPanel (true);
    auto* info = editor->getInfoPanel();
    editor->showInfoPanel (true);
    EXPECT_EQ (editor->getInfoPanel(), info);
    EXPECT_EQ (countChildrenOfType (*desktop, typeid (MacInfoComponent)), 1);

    editor->showSettingsPanel (true);
    juce::Component::SafePointer<juce::Component> firstSettings (editor->getSettingsPanel());
    editor->showSettingsPanel (true);
    EXPECT_EQ (firstSettings.getComponent(), nullptr); // the second replaced (deleted) the first
    EXPECT_EQ (countChildrenOfType (*desktop, typeid (MacSettingsComponent)), 1);
    EXPECT_EQ (editor->getSettingsPanel()->getBounds(), juce::Rectangle<int> (0, 0, 876, 444));
    EXPECT_TRUE (editor->getSettingsPanel()->isVisible());

    editor->showProgramListPanel (false, false);
    editor->showInfoPanel (false);
    editor->showSettingsPanel (false);
    EXPECT_EQ (desktopPanelsOn (*desktop), 0);
    EXPECT_EQ (editor->getDesktopProgramList(), nullptr);

    // The mobile view gets its own browser and the compact settings page.
    processor->setMobileEditor (true);
    auto* mobile = editor->getMobileView();
    editor->showProgramListPanel (true, true);
    editor->showProgramListPanel (true, false);
    editor->showSettingsPanel (true);
    EXPECT_EQ (countChildrenOfType (*mobile, typeid (IphoneProgramList)), 1);
    EXPECT_EQ (countChildrenOfType (*mobile, typeid (MacMiniSettingsComponent)), 1);
    EXPECT_EQ (editor->getSettingsPanel()->getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
    editor->showProgramListPanel (false, false);
    EXPECT_EQ (editor->getMobileProgramList(), nullptr);
    EXPECT_EQ (countChildrenOfType (*mobile, typeid (IphoneProgramList)), 0);
    closeEditor (*processor, editor);
}

TEST (EditorShell, PendingSizeIsAppliedByTheNextTimerTick)
{
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    ASSERT_EQ (sizeOf (*editor), juce::Rectangle<int> (1460, 800));

    processor->setOpenEditorPendingSize (1314, 720);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1460, 800)); // not before the timer
    EXPECT_EQ (editor->getTimerInterval(), 100);
    editor->timerCallback(); // one tick
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1314, 720));
    EXPECT_EQ (processor->getEditorHeight(), 720);

    // Applied once: a later resize by the host stays.
    editor->setSize (876, 480);
    zeltest::pumpFor (250);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (876, 480));
    closeEditor (*processor, editor);
}

TEST (EditorShell, AFitLimitGivesTheLargestSizeOfTheViewThatFitsAndRecordsTheSizeAskedFor)
{
    // Limits of the editor area (a screen less the window's title bar) against the sizes taken;
    // every size taken is one of the view's own.
    const struct
    {
        bool mobile;
        int mobileSize, maxWidth, maxHeight;
        juce::Rectangle<int> expected;
    } cases[] = {
        {false, 1, 1366, 742, {1314, 720}}, // 1366 x 768 less a 26-pixel title bar
        {false, 1, 1280, 694, {1168, 640}}, // 1280 x 720 less a 26-pixel title bar
        {false, 1, 1920, 1174, {1460, 800}},
        {false, 1, 1460, 800, {1460, 800}}, // exactly the size asked for
        {false, 1, 500, 300, {876, 480}},   // nothing fits: the smallest
        {true, 2, 1366, 742, {1136, 640}},
        {true, 2, 1000, 600, {568, 320}},
        {true, 1, 1000, 600, {568, 320}},
    };
    // One processor for every case, its tables loaded first.
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (zeltest::runUntil ([&] { return !processor->isLoading(); }, 120000));
    for (const auto& c : cases)
    {
        processor->setMobileEditor (c.mobile);
        processor->setMobileEditorSize (c.mobileSize);
        auto editor = openEditor (*processor);
        const auto asked = sizeOf (*editor);
        editor->setFitLimit (c.maxWidth, c.maxHeight);
        EXPECT_EQ (sizeOf (*editor), c.expected) << c.maxWidth << " x " << c.maxHeight << " mobile " << c.mobile;
        EXPECT_EQ (juce::Rectangle<int> (processor->getEditorWidth(), processor->getEditorHeight()), asked)
            << "the size asked for is what the state keeps";
        closeEditor (*processor, editor);
    }

    // Sizes asked for later go through the limit too: a restored size and a size step.
    processor->setMobileEditor (false);
    processor->setDesktopEditorSize (5);
    auto editor = openEditor (*processor);
    editor->setFitLimit (1366, 742);
    editor->setPendingSize (1460, 800);
    editor->timerCallback();
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1314, 720));
    EXPECT_EQ (processor->getEditorWidth(), 1460);
    processor->setDesktopEditorSize (2);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1168, 640)) << "a size that fits is taken as it is";
    EXPECT_EQ (processor->getEditorWidth(), 1168);
    editor->setFitLimit (0, 0);
    processor->setDesktopEditorSize (5);
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1460, 800)) << "no limit any more";
    closeEditor (*processor, editor);
}

TEST (EditorShell, RestoredHostStateSizesTheOpenEditorInTwoSteps)
{
    // A state saved with desktop size step 1 and an editor of 1000 x 548.
    juce::MemoryBlock state;
    {
        auto saved = makeProcessor();
        saved->setDesktopEditorSize (1);
        saved->setEditorSize (1000, 548);
        saved->getStateInformation (state);
    }

    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    ASSERT_EQ (sizeOf (*editor), juce::Rectangle<int> (1460, 800));
    // The ticks are given by hand: a slow build could otherwise see both steps in one slice of
    // the message loop.
    editor->stopTimer();
    processor->setStateInformation (state.getData(), (int)state.getSize());

    // First the size of the restored size step, then, at the next tick, the stored size.
    ASSERT_TRUE (zeltest::runUntil ([&] { return editor->getWidth() != 1460; }, 1000));
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (876, 480));
    editor->timerCallback();
    EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1000, 548));
    closeEditor (*processor, editor);
}

TEST (EditorShell, SettersFromAnotherThreadHandTheirWorkToTheMessageThread)
{
    // A host or a settings thread may set the view and the sizes: the call returns without waiting
    // for the message thread (which is not running its loop here), and the editor follows on the
    // message thread.
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    auto* raw = editor.get();
    auto returned = std::async (std::launch::async,
                                [&]
                                {
                                    processor->setDesktopEditorSize (2);
                                    processor->setMobileEditor (true);
                                    processor->setMobileEditorSize (2);
                                    raw->applyMobileEditorSize (1); // straight to the editor
                                    raw->applyMobileEditorSize (2);
                                });
    const bool returnedAtOnce = returned.wait_for (std::chrono::seconds (2)) == std::future_status::ready;
    EXPECT_TRUE (returnedAtOnce) << "a setter waited for the message thread";
    // (A setter that waits for the message manager lock gets it while the loop runs.)
    ASSERT_TRUE (zeltest::runUntil (
        [&] { return returned.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ (processor->getDesktopEditorSize(), 2);
    EXPECT_TRUE (processor->isMobileEditor());
    ASSERT_TRUE (zeltest::runUntil (
        [&]
        {
            return editor->getActiveMainView() == editor->getMobileView() &&
                   sizeOf (*editor) == juce::Rectangle<int> (1136, 640);
        },
        2000));
    EXPECT_EQ (shownArea (*editor), juce::Rectangle<int> (1136, 640));

    // A call still posted when the editor goes finds no editor.
    std::thread ([&] { processor->setMobileEditor (false); }).join();
    closeEditor (*processor, editor);
    zeltest::pumpFor (20);
    EXPECT_FALSE (processor->isMobileEditor());
}

namespace
{
struct UpdateCheckCall
{
    juce::Component* editor;
    juce::String baseUrl, productId;
};
std::vector<UpdateCheckCall> updateCheckCalls;
void countUpdateCheck (juce::Component* editor, const juce::String& baseUrl, const juce::String& productId)
{
    updateCheckCalls.push_back ({editor, baseUrl, productId});
}
} // namespace

TEST (EditorShell, OnlyTheFirstEditorOfAProcessorStartsTheUpdateCheck)
{
    const auto saved = ZelAudioProcessorEditor::updateCheckStarter;
    ZelAudioProcessorEditor::updateCheckStarter = &countUpdateCheck;
    updateCheckCalls.clear();

    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    ASSERT_EQ (updateCheckCalls.size(), 1u);
    EXPECT_EQ (updateCheckCalls[0].editor, editor.get());
    EXPECT_EQ (updateCheckCalls[0].baseUrl, "");
    EXPECT_EQ (updateCheckCalls[0].productId, "zel-subscription");
    closeEditor (*processor, editor);

    editor = openEditor (*processor);
    EXPECT_EQ (updateCheckCalls.size(), 1u);
    closeEditor (*processor, editor);

    auto other = makeProcessor();
    auto otherEditor = openEditor (*other);
    EXPECT_EQ (updateCheckCalls.size(), 2u);
    closeEditor (*other, otherEditor);

    ZelAudioProcessorEditor::updateCheckStarter = saved;
}

TEST (EditorShell, KioskModeOnlyInTheApplication)
{
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    editor->setStandaloneKioskMode (true);
    EXPECT_FALSE (editor->isKioskMode());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    closeEditor (*processor, editor);
}

TEST (EditorShell, LookAndFeelIsTheDefaultWhileTheEditorLives)
{
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    auto* ours = dynamic_cast<ZelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_NE (ours, nullptr);
    EXPECT_EQ (&editor->getDesktopView()->getLookAndFeel(), ours);

    // Closing the editor hands the default back before its look-and-feel goes; a component made
    // afterwards draws with the framework's.
    closeEditor (*processor, editor);
    EXPECT_EQ (dynamic_cast<ZelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    juce::TextButton later ("later");
    later.setSize (60, 20);
    EXPECT_TRUE (zeltest::paintToImage (later).isValid());
}
