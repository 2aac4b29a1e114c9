// The live view over a main view: its widgets in construction order and place, the keyboard shown
// at once with working octave buttons, the name label not editable, "MAIN VIEW" closing it so the
// view below resumes, and a snapshot to look at.
#include "ViewsTestUtil.h"

#include "nxjuce/widgets/NxLed.h"
#include "ui/IphoneLiveViewComponent.h"
#include "ui/ZelLookAndFeel.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The main view the live view opens over. */
struct HostView : public MainComponentBase
{
    explicit HostView (ZelAudioProcessor& p) : MainComponentBase (p)
    {
        setSize (568, 320);
        initialise();
    }
};

// Expected kind and place of one child. Rows are matched by child index, so their order is part of
// what is tested.
struct Row
{
    const char* type;
    juce::Rectangle<int> bounds;
};

// The row index equals the child index, and the tests below use those indices directly: 1 is the
// "MAIN VIEW" button, 14 the name, 15 the number, 16 the keyboard, 17 octave up and 18 octave
// down. A row inserted earlier shifts them all. The bottom strip spans the full width: 29 + 510 +
// 29 = 568.
const Row rows[] = {
    {"scope", {0, 264, 568, 56}},    {"button", {8, 280, 72, 24}},     {"button", {16, 72, 120, 112}},
    {"button", {152, 72, 120, 112}}, {"label", {296, 168, 72, 16}},    {"lamp", {376, 168, 176, 16}},
    {"label", {296, 144, 72, 16}},   {"lamp", {376, 144, 176, 16}},    {"label", {296, 120, 72, 16}},
    {"lamp", {376, 120, 176, 16}},   {"label", {296, 96, 72, 16}},     {"lamp", {376, 96, 176, 16}},
    {"lamp", {376, 72, 176, 16}},    {"label", {296, 72, 72, 16}},     {"label", {120, 8, 432, 56}},
    {"label", {16, 8, 104, 56}},     {"keyboard", {29, 200, 510, 64}}, {"button", {539, 200, 29, 64}},
    {"button", {0, 200, 29, 64}},
};

// Reduces a child to the word used in the table by trying one cast after another; the first match
// wins.
juce::String typeOf (juce::Component* c)
{
    if (dynamic_cast<juce::AudioVisualiserComponent*> (c) != nullptr)
        return "scope";
    if (dynamic_cast<juce::Button*> (c) != nullptr)
        return "button";
    if (dynamic_cast<juce::Label*> (c) != nullptr)
        return "label";
    if (dynamic_cast<nxjuce::NxLed*> (c) != nullptr)
        return "lamp";
    if (dynamic_cast<juce::MidiKeyboardComponent*> (c) != nullptr)
        return "keyboard";
    // No row holds this word, so a child of an unexpected class fails the comparison instead of
    // passing unnoticed.
    return "?";
}
} // namespace

TEST (IphoneLiveViewComponent, LaysOutItsWidgetsAndPlaysAtOnce)
{
    // Declared outside the inner block so that it outlives the processor and the view, which are
    // destroyed at the block's end.
    ZelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        auto processor = viewtest::makeProcessor();
        IphoneLiveViewComponent live (*processor);
        // This has to stop the test on a mismatch, because the loop below indexes the table by
        // child number and one child too many would read past its end.
        ASSERT_EQ (live.getNumChildComponents(), (int)std::size (rows));
        EXPECT_EQ (live.getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
        for (int i = 0; i < live.getNumChildComponents(); ++i)
        {
            auto* child = live.getChildComponent (i);
            EXPECT_EQ (typeOf (child), rows[i].type) << "row " << i + 1;
            EXPECT_EQ (child->getBounds(), rows[i].bounds) << "row " << i + 1;
            EXPECT_TRUE (child->isVisible()) << "row " << i + 1;
        }
        EXPECT_EQ (dynamic_cast<juce::Button*> (live.getChildComponent (1))->getButtonText(), "MAIN VIEW");

        // Number and name show the program; the name cannot be edited here.
        live.handleUpdateNowIfNeeded();
        auto* name = dynamic_cast<juce::Label*> (live.getChildComponent (14));
        EXPECT_EQ (name->getText(), processor->getCurrentProgramName());
        EXPECT_FALSE (name->isEditableOnSingleClick() || name->isEditableOnDoubleClick());
        EXPECT_EQ (dynamic_cast<juce::Label*> (live.getChildComponent (15))->getText(), "000 ");

        auto* keys = dynamic_cast<juce::MidiKeyboardComponent*> (live.getChildComponent (16));
        EXPECT_EQ (keys->getRangeStart(), 48);
        // The click handler is called directly, so no mouse event is needed. One step is an octave
        // of 12 notes: 48 goes up to 60, then two steps down give 36.
        live.buttonClicked (dynamic_cast<juce::Button*> (live.getChildComponent (17)));
        EXPECT_EQ (keys->getRangeStart(), 60);
        live.buttonClicked (dynamic_cast<juce::Button*> (live.getChildComponent (18)));
        live.buttonClicked (dynamic_cast<juce::Button*> (live.getChildComponent (18)));
        EXPECT_EQ (keys->getRangeStart(), 36);

        live.timerCallback(); // the lamps' first tick, as the view first appears
        zeltest::saveSnapshot (zeltest::paintToImage (live), "liveview");
    }
    // JUCE keeps a bare pointer to the default look and feel, so it is cleared before the local
    // object goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (IphoneLiveViewComponent, MainViewButtonClosesItAndTheViewBelowResumes)
{
    auto processor = viewtest::makeProcessor();
    HostView host (*processor);
    host.showLiveView (true);
    auto* live = host.getLiveViewOverlay();
    ASSERT_NE (live, nullptr);
    EXPECT_EQ (live->getParentComponent(), &host);
    EXPECT_TRUE (host.isLiveViewOpen());

    // A SafePointer turns null when its component is deleted, which tells a view that was
    // destroyed from one that was merely hidden or detached.
    juce::Component::SafePointer<juce::Component> watch (live);
    // Child 1 is "MAIN VIEW". The click deletes the live view itself, so the raw pointer must not
    // be used after this line.
    live->buttonClicked (dynamic_cast<juce::Button*> (live->getChildComponent (1)));
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (host.getLiveViewOverlay(), nullptr);
    EXPECT_FALSE (host.isLiveViewOpen());
    // The host adds no widgets of its own, so a count of zero shows that the overlay left nothing
    // behind.
    EXPECT_EQ (host.getNumChildComponents(), 0);
}
