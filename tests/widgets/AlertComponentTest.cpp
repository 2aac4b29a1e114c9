// The alert overlay without a display: geometry, keys, answer order, lifetime and pixels.
#include "GuiTestSupport.h"
#include "nxjuce/widgets/NxAlertComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using juce::KeyPress;
using juce::ModifierKeys;
using nxjuce::NxAlertComponent;

namespace
{
using Rect = juce::Rectangle<int>;

/** Sets uiScale for one test and puts it back to its start value. */
struct ScopedUiScale
{
    // The scale is a global that alerts use for their layout, so it must be set before the alert
    // is made.
    explicit ScopedUiScale (float s) { nxjuce::uiScale = s; }
    // The destructor also runs when a failed ASSERT leaves the test early, so the scale cannot
    // leak into later tests.
    ~ScopedUiScale() { nxjuce::uiScale = 1.0f; }
};

/** A parent with a visible pattern, so the dimming shows in snapshots. */
struct Backdrop : juce::Component
{
    Backdrop (int w, int h) { setSize (w, h); }
    void paint (juce::Graphics& g) override
    {
        // Opaque stripes of two colours, 24 pixels wide and repeating every 48, cover the whole
        // parent.
        g.fillAll (juce::Colour (0xff2a6f97));
        g.setColour (juce::Colour (0xfff2c14e));
        for (int x = 0; x < getWidth(); x += 48)
            g.fillRect (x, 0, 24, getHeight());
    }
};

/** The alert that a show function just put on parent (its front-most child). */
NxAlertComponent* openAlert (juce::Component& parent)
{
    // JUCE keeps children from back to front, so the last one is in front. A parent without
    // children, or with another kind of component in front, gives null.
    const int n = parent.getNumChildComponents();
    return n == 0 ? nullptr : dynamic_cast<NxAlertComponent*> (parent.getChildComponent (n - 1));
}

juce::StringArray captions (int n)
{
    juce::StringArray all{"Yes", "No", "Cancel"};
    // removeRange stops at the end of the array, so n = 2 leaves "Yes" and "No", and n = 3 removes
    // nothing.
    all.removeRange (n, 3);
    return all;
}

bool isGrey (juce::Colour c)
{
    // Equal channels are enough, because the button's look may lighten or darken the base grey.
    return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
}

bool isBlue (juce::Colour c)
{
    // The margins leave room for shading: the highlight 3c69aa has blue 110 above red and 65 above
    // green.
    return c.getBlue() > c.getRed() + 40 && c.getBlue() > c.getGreen() + 20;
}

/** The colour a button is painted with, read left of its caption. */
juce::Colour buttonPixel (const juce::Image& img, const juce::Component& b)
{
    // A tenth of the width from the left edge avoids the centred caption. The button's position is
    // used directly as an image position, which holds because the alert starts at 0, 0 of the
    // painted parent.
    return zeltest::pixelAt (img, b.getX() + b.getWidth() / 10, b.getY() + b.getHeight() / 2);
}
} // namespace

// --- geometry ----------------------------------------------------------------------------------

TEST (AlertGeometry, DesktopEditorAtScaleTwoMatchesGoldenLayout)
{
    // The next call changes the global scale to 2; this object is here to put it back to 1
    // afterwards.
    ScopedUiScale reset (1.0f);
    nxjuce::setUiScale();
    ASSERT_EQ (nxjuce::getUiScale(), 2.0f);

    struct Case
    {
        int buttons;
        std::vector<int> xs;
    };
    // Each row is centred on 1752 / 2 = 876. One button of width 240 starts at 876 - 120 = 756,
    // two are 80 apart, and three are 48 apart.
    for (const Case& c : {Case{1, {756}}, Case{2, {596, 916}}, Case{3, {468, 756, 1044}}})
    {
        SCOPED_TRACE (c.buttons);
        juce::Component parent;
        parent.setSize (1752, 960);
        // Nothing here deletes the alert: it adds itself to the parent and deletes itself once it
        // is answered.
        auto* alert =
            new NxAlertComponent (&parent, "Title", "Message", captions (c.buttons), false, nullptr);

        EXPECT_EQ (alert->getBounds(), Rect (0, 0, 1752, 960));
        // The base panel of 520 x 168 is doubled and centred: (1752 - 1040) / 2 = 356 and (960 -
        // 336) / 2 = 312.
        EXPECT_EQ (alert->getPanelBounds(), Rect (356, 312, 1040, 336));
        EXPECT_EQ (alert->getTitleLabel().getBounds(), Rect (388, 320, 976, 64));
        EXPECT_EQ (alert->getMessageLabel().getBounds(), Rect (388, 400, 976, 160));
        EXPECT_FLOAT_EQ (alert->getTitleLabel().getFont().getHeight(), 40.0f);
        EXPECT_FLOAT_EQ (alert->getMessageLabel().getFont().getHeight(), 30.0f);
        for (int i = 1; i <= 3; ++i)
        {
            // Buttons are numbered from 1 and all three can be reached, but only as many as there
            // are captions are visible.
            auto& b = alert->getButton (i);
            EXPECT_EQ (b.isVisible(), i <= c.buttons) << "button " << i;
            if (i <= c.buttons)
            {
                EXPECT_EQ (b.getBounds(), Rect (c.xs[(size_t)i - 1], 576, 240, 48)) << "button " << i;
            }
        }
        // The pointer is dangling after this call, so the check that follows looks only at the
        // parent.
        alert->closeWithResult (1);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST (AlertGeometry, BaseScaleAndNonFiniteScaleUseBaseSize)
{
    // NaN and infinity must give the same layout as scale 1, so that one set of expected numbers
    // serves all three.
    for (float s : {1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE (s);
        ScopedUiScale scale (s);
        juce::Component parent;
        parent.setSize (876, 444);
        nxjuce::showAlertOk (&parent, "T", "M", nullptr);
        auto* alert = openAlert (parent);
        ASSERT_NE (alert, nullptr);

        // The panel at base size is centred: (876 - 520) / 2 = 178 and (444 - 168) / 2 = 138.
        EXPECT_EQ (alert->getPanelBounds(), Rect (178, 138, 520, 168));
        EXPECT_EQ (alert->getButton (1).getBounds(), Rect (378, 270, 120, 24));
        EXPECT_EQ (alert->getTitleLabel().getBounds(), Rect (194, 142, 488, 32));
        EXPECT_EQ (alert->getMessageLabel().getBounds(), Rect (194, 182, 488, 80));
        EXPECT_FLOAT_EQ (alert->getTitleLabel().getFont().getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (alert->getMessageLabel().getFont().getHeight(), 15.0f);
        EXPECT_EQ (alert->getButton (1).getButtonText(), "OK");
        alert->closeWithResult (1);
    }
}

TEST (AlertGeometry, PanelNeverExceedsParent)
{
    struct Case
    {
        int w, h;
        float scale;
    };
    // The mobile view at the editor's scale, a parent too small even at base size, one that only
    // limits the height, and one where scale 2 just fits and is kept.
    for (const Case& c :
         {Case{568, 320, 2.0f}, Case{300, 100, 1.0f}, Case{1400, 200, 2.0f}, Case{1040, 336, 2.0f}})
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " at " + juce::String (c.scale));
        ScopedUiScale scale (c.scale);
        juce::Component parent;
        parent.setSize (c.w, c.h);
        auto* alert = new NxAlertComponent (&parent, "Quit", "Are you sure to quit from the app?",
                                            captions (3), true, nullptr);
        // At scale 2 the panel would be 1040 x 336. A parent of 568 x 320 limits it by width to a
        // factor of 568 / 520 = 1.09, and one of 1400 x 200 by height to 200 / 168 = 1.19.
        const Rect panel = alert->getPanelBounds();
        EXPECT_TRUE (parent.getLocalBounds().contains (panel)) << panel.toString();
        EXPECT_TRUE (panel.contains (alert->getTitleLabel().getBounds()));
        EXPECT_TRUE (panel.contains (alert->getMessageLabel().getBounds()));
        // The true passed after the captions asks for the progress bar; it has to fit into the
        // shrunken panel too.
        ASSERT_NE (alert->getProgressBar(), nullptr);
        EXPECT_TRUE (panel.contains (alert->getProgressBar()->getBounds()));
        for (int i = 1; i <= 3; ++i)
        {
            EXPECT_TRUE (panel.contains (alert->getButton (i).getBounds())) << "button " << i;
            if (i > 1)
            {
                // Shrinking must not push neighbouring buttons into each other, or a click could
                // answer with the wrong one.
                EXPECT_FALSE (
                    alert->getButton (i).getBounds().intersects (alert->getButton (i - 1).getBounds()));
            }
        }
        // The panel is as large as the parent allows in at least one direction, and the text keeps
        // the proportions of the panel.
        EXPECT_TRUE (panel.getWidth() == c.w || panel.getHeight() == c.h ||
                     panel.getWidth() == juce::roundToInt (520 * c.scale));
        // The title is 20 high in a panel of 168, a ratio of 0.119 at any scale; the tolerance
        // covers rounding to whole pixels.
        const float ratio = alert->getTitleLabel().getFont().getHeight() / (float)panel.getHeight();
        EXPECT_NEAR (ratio, 20.0f / 168.0f, 0.01f);
        alert->closeWithResult (1);
    }

    // The mobile view at the editor's scale is still drawn larger than the base size.
    ScopedUiScale scale (2.0f);
    juce::Component mobile;
    mobile.setSize (568, 320);
    nxjuce::showAlertYesNo (&mobile, "Upload your program", "You can upload your program only.", nullptr);
    auto* alert = openAlert (mobile);
    ASSERT_NE (alert, nullptr);
    // The width is the limit here, so the panel spans the parent completely.
    EXPECT_EQ (alert->getPanelBounds().getWidth(), 568);
    // The factor 568 / 520 makes the title about 21.8 high.
    EXPECT_GT (alert->getTitleLabel().getFont().getHeight(), 20.0f);
    alert->closeWithResult (2);
}

// --- keys and buttons --------------------------------------------------------------------------

TEST (AlertKeys, KeyTableForOneTwoAndThreeButtons)
{
    struct Case
    {
        int buttons;
        // The keys are sent in this order to one alert, so a row can move the selection before it
        // answers.
        std::vector<KeyPress> keys;
        int expected; // 0: still open
        // Compared only in rows that leave the alert open, as an answered alert no longer exists.
        int selectedAfter;
    };
    const KeyPress esc (KeyPress::escapeKey), ret (KeyPress::returnKey), space (KeyPress::spaceKey);
    const KeyPress left (KeyPress::leftKey), right (KeyPress::rightKey);
    const auto mod = [] (int code, int flags) { return zeltest::key (code, flags); };

    // The first button starts selected. Left and Right move the selection and wrap at both ends,
    // so Left on button 1 of 3 selects 3. Return and Space answer the selected button, while
    // Escape answers the last one: with two buttons it gives 2 although 1 is selected.
    const std::vector<Case> cases{
        {1, {esc}, 1, 1},
        {1, {space}, 1, 1},
        {1, {ret}, 1, 1},
        {1, {left}, 0, 1},
        {1, {right, left, ret}, 1, 1},
        {2, {esc}, 2, 1},
        {2, {ret}, 1, 1},
        {2, {right, space}, 2, 2},
        {2, {left, ret}, 2, 2},
        {2, {right, right}, 0, 1},
        {3, {esc}, 3, 1},
        {3, {left}, 0, 3},
        {3, {left, ret}, 3, 3},
        {3, {left, right}, 0, 1},
        {3, {right, right, right}, 0, 1},
        {3, {right, right, esc}, 3, 3},
        {3, {right, space}, 2, 2},
        // With Shift, Ctrl or Alt held the keys do nothing (and are still consumed).
        {2, {mod (KeyPress::returnKey, ModifierKeys::ctrlModifier)}, 0, 1},
        {2, {mod (KeyPress::escapeKey, ModifierKeys::shiftModifier)}, 0, 1},
        {3, {mod (KeyPress::leftKey, ModifierKeys::altModifier)}, 0, 1},
        {3, {mod (KeyPress::rightKey, ModifierKeys::shiftModifier)}, 0, 1},
        {1, {mod (KeyPress::spaceKey, ModifierKeys::altModifier)}, 0, 1},
        // Other keys do nothing.
        {2, {KeyPress ('y'), KeyPress (KeyPress::tabKey), KeyPress (KeyPress::upKey)}, 0, 1},
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE ("case " + std::to_string (i));
        juce::Component parent;
        parent.setSize (876, 444);
        // A list rather than a single value, so that a second answer would show.
        std::vector<int> answers;
        auto* alert = new NxAlertComponent (&parent, "T", "M", captions (c.buttons), false,
                                            [&] (int r) { answers.push_back (r); });
        // An answering key deletes the alert, so from here on only this pointer is used; it turns
        // null at that moment.
        juce::Component::SafePointer<NxAlertComponent> safe (alert);
        for (const auto& k : c.keys)
        {
            // Only the last key of a row may answer, otherwise the remaining keys would go to a
            // deleted alert.
            ASSERT_NE (safe, nullptr) << "answered before the last key";
            // Even keys without effect are consumed, so they do not reach what lies beneath the
            // alert.
            EXPECT_TRUE (zeltest::sendKey (*safe, k)) << "not consumed: " << k.getTextDescription();
        }
        if (c.expected == 0)
        {
            EXPECT_TRUE (answers.empty());
            ASSERT_NE (safe, nullptr);
            EXPECT_EQ (safe->getSelectedButton(), c.selectedAfter);
            EXPECT_EQ (parent.getNumChildComponents(), 1);
            // The alert is still open in these rows; the answer 1 that this adds comes after the
            // check for no answers.
            safe->closeWithResult (1);
        }
        else
        {
            // Comparing the whole list proves the right answer and that it came exactly once.
            EXPECT_EQ (answers, std::vector<int>{c.expected});
            EXPECT_EQ (safe, nullptr) << "the alert did not delete itself";
            EXPECT_EQ (parent.getNumChildComponents(), 0);
        }
    }
}

TEST (AlertKeys, ShowFunctionsCaptionsAndEscapeAnswer)
{
    using Show =
        void (*) (juce::Component*, const juce::String&, const juce::String&, std::function<void (int)>);
    struct Case
    {
        Show show;
        juce::StringArray captions;
        // Escape stands for the last caption, so this equals the number of captions.
        int escapeAnswer;
    };
    for (const Case& c :
         {Case{nxjuce::showAlertOk, {"OK"}, 1}, Case{nxjuce::showAlertYesNo, {"Yes", "No"}, 2},
          Case{nxjuce::showAlertYesNoCancel, {"Yes", "No", "Cancel"}, 3}})
    {
        SCOPED_TRACE (c.captions.joinIntoString (","));
        juce::Component parent;
        parent.setSize (876, 444);
        int answer = 0;
        // The show functions return no pointer, so the alert is looked up as the parent's
        // front-most child.
        c.show (&parent, "Title", "Message", [&] (int r) { answer = r; });
        auto* alert = openAlert (parent);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitleLabel().getText(), "Title");
        EXPECT_EQ (alert->getMessageLabel().getText(), "Message");
        EXPECT_EQ (alert->getNumButtons(), c.captions.size());
        // Captions count from 0 and buttons from 1.
        for (int i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ (alert->getButton (i + 1).getButtonText(), c.captions[i]);
        // The alert is deleted during this call and must not be touched after it.
        zeltest::sendKey (*alert, KeyPress (KeyPress::escapeKey));
        EXPECT_EQ (answer, c.escapeAnswer);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST (AlertKeys, ButtonClickAnswersItsIndex)
{
    for (int index = 1; index <= 3; ++index)
    {
        // Each click closes the alert, so every index gets a new parent and a new alert.
        juce::Component parent;
        parent.setSize (876, 444);
        int answer = 0, calls = 0;
        nxjuce::showAlertYesNoCancel (&parent, "T", "M",
                                      [&] (int r)
                                      {
                                          answer = r;
                                          // The count tells a single answer from a repeated one,
                                          // which the stored value alone would hide.
                                          ++calls;
                                      });
        auto* alert = openAlert (parent);
        ASSERT_NE (alert, nullptr);
        // The click goes through the button itself, so it tests the wiring from each button to its
        // number.
        EXPECT_TRUE (zeltest::clickButton (alert->getButton (index)));
        EXPECT_EQ (answer, index);
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST (AlertKeys, ClickOutsideTheButtonsDoesNothing)
{
    juce::Component parent;
    parent.setSize (876, 444);
    bool answered = false;
    nxjuce::showAlertYesNo (&parent, "T", "M", [&] (int) { answered = true; });
    auto* alert = openAlert (parent);
    ASSERT_NE (alert, nullptr);
    // The dimmed area and the empty part of the panel belong to the alert, not to what is beneath.
    EXPECT_EQ (zeltest::clickAt (parent, {5, 5}), alert);
    // The panel covers x 178 to 697 and y 138 to 305, so this point is inside it, at the height of
    // the buttons but left of the first one.
    EXPECT_EQ (zeltest::clickAt (parent, {190, 290}), alert);
    // Running the message loop for a moment gives an answer sent with a delay the chance to
    // appear.
    zeltest::pumpFor (20);
    EXPECT_FALSE (answered);
    EXPECT_EQ (openAlert (parent), alert);
    alert->closeWithResult (2);
}

// --- answer order and lifetime -----------------------------------------------------------------

TEST (AlertLifetime, CallbackRunsWhileAttachedAndAlertIsGoneAfterwards)
{
    juce::Component parent;
    parent.setSize (876, 444);
    // Both are declared before the callback that captures them by reference; first is filled in
    // after the alert is shown, which is early enough because the callback runs only on an answer.
    juce::Component::SafePointer<NxAlertComponent> first, second;
    bool attachedDuringCallback = false;
    nxjuce::showAlertYesNo (&parent, "First", "M",
                            [&] (int answer)
                            {
                                // While the callback runs the alert must still exist, be visible
                                // and hang on its parent.
                                attachedDuringCallback = first != nullptr &&
                                                         first->getParentComponent() == &parent &&
                                                         first->isVisible();
                                // An answer may open the next alert on the same parent.
                                nxjuce::showAlertOk (&parent, "Second", "M", nullptr);
                                // The new alert is in front of the one being answered, so the
                                // lookup finds the right one.
                                second = openAlert (parent);
                            });
    first = openAlert (parent);
    ASSERT_NE (first, nullptr);
    zeltest::sendKey (*first, KeyPress (KeyPress::returnKey));

    EXPECT_TRUE (attachedDuringCallback);
    EXPECT_EQ (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Closing the first alert must remove that one only, although the second was added while it
    // was being answered.
    EXPECT_EQ (parent.getNumChildComponents(), 1);
    EXPECT_EQ (parent.getChildComponent (0), second.getComponent());
    second->closeWithResult (1);
}

TEST (AlertLifetime, StackedAlertsNewestInFront)
{
    juce::Component parent;
    parent.setSize (876, 444);
    std::vector<juce::String> order;
    nxjuce::showAlertOk (&parent, "A", "M", [&] (int) { order.push_back ("A"); });
    // Plain pointers are enough here, as each alert lives until its own key is sent.
    auto* a = openAlert (parent);
    nxjuce::showAlertOk (&parent, "B", "M", [&] (int) { order.push_back ("B"); });
    auto* b = openAlert (parent);
    ASSERT_NE (a, b);
    // Every alert covers the whole parent, so a click anywhere lands on the newest.
    EXPECT_EQ (zeltest::clickAt (parent, {5, 5}), b);
    zeltest::sendKey (*b, KeyPress (KeyPress::returnKey));
    // The older alert is still there and becomes the front-most child again.
    EXPECT_EQ (openAlert (parent), a);
    zeltest::sendKey (*a, KeyPress (KeyPress::returnKey));
    EXPECT_EQ (order, (std::vector<juce::String>{"B", "A"}));
}

TEST (AlertLifetime, NullParentShowsNothingAndNeverCallsBack)
{
    int calls = 0;
    // One counter serves all four alerts, since none of them may ever call back.
    const auto count = [&] (int) { ++calls; };
    nxjuce::showAlertOk (nullptr, "T", "M", count);
    nxjuce::showAlertYesNo (nullptr, "T", "M", count);
    nxjuce::showAlertYesNoCancel (nullptr, "T", "M", count);

    // Built directly (as the settings pages do), the alert deletes itself from the message loop.
    juce::Component::SafePointer<NxAlertComponent> direct (
        new NxAlertComponent (nullptr, "T", "M", captions (3), false, count));
    // The alert still exists when its constructor returns, so the caller can use the pointer until
    // the message loop runs.
    ASSERT_NE (direct, nullptr);
    EXPECT_FALSE (direct->isVisible());
    // The deletion needs the message loop, so this runs it until the pointer turns null or 2000 ms
    // have passed.
    EXPECT_TRUE (zeltest::runUntil ([&] { return direct == nullptr; }, 2000));
    EXPECT_EQ (calls, 0);
}

TEST (AlertLifetime, ParentDeletedWhileOpenTakesTheAlertsWithIt)
{
    int calls = 0;
    // The parent is on the heap so that the test can delete it while both alerts are open.
    auto parent = std::make_unique<Backdrop> (876, 444);
    nxjuce::showAlertYesNo (parent.get(), "A", "M", [&] (int) { ++calls; });
    juce::Component::SafePointer<NxAlertComponent> a (openAlert (*parent));
    nxjuce::showAlertOk (parent.get(), "B", "M", [&] (int) { ++calls; });
    juce::Component::SafePointer<NxAlertComponent> b (openAlert (*parent));
    ASSERT_TRUE (a != nullptr && b != nullptr);

    // The parent does not own its children in JUCE, so the alerts have to notice its deletion and
    // go with it.
    parent.reset();
    EXPECT_EQ (a, nullptr);
    EXPECT_EQ (b, nullptr);
    // This also catches a callback that was queued before the deletion and would arrive late.
    zeltest::pumpFor (20);
    EXPECT_EQ (calls, 0);
}

TEST (AlertLifetime, CallbackThatDeletesTheParent)
{
    // A plain pointer, because the callback deletes the parent; an owning pointer or a local
    // object would delete it twice.
    auto* parent = new Backdrop (876, 444);
    juce::Component::SafePointer<juce::Component> parentAlive (parent);
    int answer = 0;
    nxjuce::showAlertYesNo (parent, "Quit", "Are you sure to quit from the app?",
                            [&] (int r)
                            {
                                answer = r;
                                delete parent; // e.g. the editor closing on "Yes"
                            });
    // The parent is still alive here, and the pointer follows the alert through the nested
    // deletion.
    juce::Component::SafePointer<NxAlertComponent> alert (openAlert (*parent));
    ASSERT_NE (alert, nullptr);
    // The key handler is still running when its callback deletes the parent and the alert with it.
    // After the callback returns, the alert must not use its own members unless it has checked
    // that it still exists.
    zeltest::sendKey (*alert, KeyPress (KeyPress::returnKey));
    EXPECT_EQ (answer, 1);
    EXPECT_EQ (parentAlive, nullptr);
    EXPECT_EQ (alert, nullptr);
}

TEST (AlertLifetime, DoesNotFollowLaterParentResizes)
{
    juce::Component parent;
    parent.setSize (876, 444);
    nxjuce::showAlertOk (&parent, "T", "M", nullptr);
    auto* alert = openAlert (parent);
    // The alert takes its bounds from the parent once, when it is made, and keeps them although
    // the parent grows.
    parent.setSize (1000, 600);
    EXPECT_EQ (alert->getBounds(), Rect (0, 0, 876, 444));
    alert->closeWithResult (1);
}

// --- pixels and snapshots ----------------------------------------------------------------------

TEST (AlertPaint, DimPanelAndHighlightedButtonByPixel)
{
    ScopedUiScale scale (2.0f);
    juce::Component parent; // paints nothing: what shows is the alert alone
    parent.setSize (1752, 960);
    auto* alert = new NxAlertComponent (&parent, "T", "M", captions (3), false, nullptr);

    // Left on the first button selects the third.
    zeltest::sendKey (*alert, KeyPress (KeyPress::leftKey));
    const auto img = zeltest::paintToImage (parent);
    // The dimming is black with alpha c0, 192 of 255 or about three quarters, and shows unmixed
    // because the parent paints nothing.
    EXPECT_EQ (zeltest::pixelAt (img, 10, 10).getARGB(), 0xc0000000u);
    // The panel at 356, 312 is 1040 x 336, so its last pixel is 1395, 647. The four checks sit on
    // both sides of two opposite corners and catch a shift by one pixel.
    EXPECT_EQ (zeltest::pixelAt (img, 355, 311).getARGB(), 0xc0000000u);
    EXPECT_EQ (zeltest::pixelAt (img, 356, 312).getARGB(), 0xff323e44u);
    EXPECT_EQ (zeltest::pixelAt (img, 1395, 647).getARGB(), 0xff323e44u);
    EXPECT_EQ (zeltest::pixelAt (img, 1396, 648).getARGB(), 0xc0000000u);

    EXPECT_TRUE (isGrey (buttonPixel (img, alert->getButton (1))))
        << buttonPixel (img, alert->getButton (1)).toString();
    EXPECT_TRUE (isGrey (buttonPixel (img, alert->getButton (2))));
    EXPECT_TRUE (isBlue (buttonPixel (img, alert->getButton (3))))
        << buttonPixel (img, alert->getButton (3)).toString();
    // The set colours are compared exactly, while the painted pixels above are only judged by
    // their hue.
    EXPECT_EQ (alert->getButton (3).findColour (juce::TextButton::buttonColourId).getARGB(), 0xff3c69aau);
    EXPECT_EQ (alert->getButton (1).findColour (juce::TextButton::buttonColourId).getARGB(), 0xff808080u);

    // Right on the third wraps to the first.
    zeltest::sendKey (*alert, KeyPress (KeyPress::rightKey));
    // A second image is needed to see that the highlight moved and that the button it left is grey
    // again.
    const auto img2 = zeltest::paintToImage (parent);
    EXPECT_TRUE (isBlue (buttonPixel (img2, alert->getButton (1))));
    EXPECT_TRUE (isGrey (buttonPixel (img2, alert->getButton (3))));
    alert->closeWithResult (1);
}

TEST (AlertPaint, SnapshotsOnDesktopAndMobileParents)
{
    ScopedUiScale scale (2.0f);
    struct Size
    {
        int w, h;
        const char* name;
    };
    for (const Size& size : {Size{1752, 960, "desktop"}, Size{568, 320, "mobile"}})
        for (int n = 1; n <= 3; ++n)
        {
            // Each of the six pictures gets its own parent, so no earlier alert shows through the
            // dimming.
            Backdrop parent (size.w, size.h);
            auto* alert = new NxAlertComponent (&parent, "Upload your program",
                                                "You can upload your program only. Do you agree?",
                                                captions (n), false, nullptr);
            const auto img = zeltest::paintToImage (parent);
            // The name holds the parent kind and the button count, such as alert-mobile-2-button,
            // so no picture replaces another.
            const auto file = zeltest::saveSnapshot (img, juce::String ("alert-") + size.name + "-" +
                                                              juce::String (n) + "-button");
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_GT (file.getSize(), 0);

            // The panel colour reaches both ends of the panel; nothing of it outside.
            const Rect p = alert->getPanelBounds();
            // Right and bottom lie just past the last pixel, so subtracting 2 gives a point one
            // pixel inside the edge, as adding 1 does at the left and top.
            EXPECT_EQ (zeltest::pixelAt (img, p.getX() + 1, p.getBottom() - 2).getARGB(), 0xff323e44u);
            EXPECT_EQ (zeltest::pixelAt (img, p.getRight() - 2, p.getY() + 1).getARGB(), 0xff323e44u);
            alert->closeWithResult (1);
        }
}
