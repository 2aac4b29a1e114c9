// The page base on a test page binding one control of each kind: user moves reach the processor
// (with one gesture per drag), processor values come back snapped and without feedback, combo
// boxes take the parameter's choices, lamps scale by their frames, labels let presses through,
// and the swipe reports with their velocities.
#include "ViewsTestUtil.h"

#include "nxjuce/widgets/NxLed.h"
#include "ui/IphoneEditorBase.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr int tuneIndex = 128;      // Master Tune, cents -50..50
constexpr int semiIndex = 1;        // OSC 1 Semi, integer -36..36
constexpr int syncIndex = 0;        // OSC 1 Sync, switch
constexpr int filterTypeIndex = 36; // Filter 1 Type, choice of 4

// Keeps the swipe callbacks as short texts in arrival order, so a test can compare a whole gesture
// with one string such as "start,move 30,end 40". The listener has to outlive the page that
// reports to it, which is why the tests declare it before the page.
struct FlickLog : public IphoneEditorBase::FlickListener
{
    void flickStarted() override { events.add ("start"); }
    void flickMoved (int dx) override { events.add ("move " + juce::String (dx)); }
    void flickEnded (int dx, float v) override
    {
        events.add ("end " + juce::String (dx));
        velocity = v;
    }
    juce::StringArray events;
    // Starts at a value that none of the velocity cases expects, so a missing flickEnded cannot
    // pass as the zero-speed case.
    float velocity = -1.0f;
};

// The page is itself the JUCE listener of its slider, button and combo box controls and hands each
// callback to the base handler of the same name. A change made with a synchronous notification has
// therefore gone through the base before the setter returns.
class TestPage : public IphoneEditorBase,
                 public juce::Slider::Listener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener
{
public:
    TestPage (ZelAudioProcessor& p, FlickListener* flicks) : IphoneEditorBase (p, flicks)
    {
        tune.setRange (-50.0, 50.0, 1.0);
        // The 0.1 interval is finer than the parameter's whole steps, so the knob can hold 12.3
        // and the test can see who does the rounding.
        semi.setRange (-36.0, 36.0, 0.1);
        for (int id = 1; id <= 4; ++id) // placeholder items, replaced by the parameter's choices
            combo.addItem ("placeholder " + juce::String (id), id);
        for (auto* c :
             std::initializer_list<juce::Component*>{&tune, &semi, &sync, &combo, &lamp3, &lamp1, &caption})
            addAndMakeVisible (c);
        // The knob covers 10 to 66 on both axes. Its centre is (38, 38) on the page and (28, 28)
        // in its own coordinates; the press and drag tests rely on both.
        tune.setBounds (10, 10, 56, 56);
        // The label's centre is (150, 110), the point pressed in the label test; moving it means
        // changing that test too.
        caption.setBounds (100, 100, 100, 20);
        tune.addListener (this);
        semi.addListener (this);
        sync.addListener (this);
        combo.addListener (this);
        registerControl (tuneIndex, &tune);
        registerControl (semiIndex, &semi);
        registerControl (syncIndex, &sync);
        // Three controls share this index, so a single parameter change has to reach the combo box
        // and both lamps, not just one control found for the index.
        registerControl (filterTypeIndex, &combo);
        registerControl (filterTypeIndex, &lamp3);
        registerControl (filterTypeIndex, &lamp1);
        setSize (568, 143);
        // Comes last, when the controls are registered and the page has its size; UnboundPage
        // keeps the same order.
        initialise();
    }

    void sliderValueChanged (juce::Slider* s) override { IphoneEditorBase::sliderValueChanged (s); }
    void sliderDragStarted (juce::Slider* s) override { IphoneEditorBase::sliderDragStarted (s); }
    void sliderDragEnded (juce::Slider* s) override { IphoneEditorBase::sliderDragEnded (s); }
    void buttonClicked (juce::Button* b) override { IphoneEditorBase::buttonClicked (b); }
    void comboBoxChanged (juce::ComboBox* c) override { IphoneEditorBase::comboBoxChanged (c); }

    juce::Slider tune{juce::Slider::Rotary, juce::Slider::NoTextBox};
    juce::Slider semi{juce::Slider::Rotary, juce::Slider::NoTextBox};
    juce::ToggleButton sync{"SYNC"};
    juce::ComboBox combo;
    // The second argument is the frame count: with 3 frames the values 0, 1 and 2 give 0, 0.5 and
    // 1, while the single-frame lamp below stays at 0.
    nxjuce::NxLed lamp3{juce::Image(), 3};
    nxjuce::NxLed lamp1{juce::Image(), 1};
    juce::Label caption{{}, "caption"};
};

/** Counts what reaches one host parameter. */
struct ParameterLog : public juce::AudioProcessorParameter::Listener
{
    explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++values; }
    // A drag that is reported correctly leaves both counters at 1; unequal counts mean a gesture
    // left open or closed twice.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    juce::AudioProcessorParameter& parameter;
    int values = 0, begins = 0, ends = 0;
};
} // namespace

TEST (IphoneEditorBase, ADragIsOneGestureAndTheKnobShowsTheSnappedValue)
{
    auto processor = viewtest::makeProcessor();
    TestPage page (*processor, nullptr);
    ParameterLog log (*processor->getParameters()[tuneIndex]);

    // Builds a left-button event in the knob's own coordinates. The press position (28, 28) and
    // press time 1000 stay the same for the whole drag, as JUCE expects of events belonging to one
    // press.
    const auto at = [&] (float y, juce::int64 ms)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {28.0f, y},
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &page.tune, &page.tune, juce::Time (ms), {28.0f, 28.0f}, juce::Time (1000),
                                 1, false);
    };
    page.tune.mouseDown (at (28.0f, 1000));
    // Five steps of 8 px upwards, from y 28 to y -12. The last ones lie outside the knob, as
    // happens when a real drag leaves the control.
    for (int step = 1; step <= 5; ++step)
        page.tune.mouseDrag (at (28.0f - 8.0f * (float)step, 1000 + 10 * step));
    page.tune.mouseUp (at (-12.0f, 1060));

    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_GT (log.values, 0);
    EXPECT_GT (processor->getParameterValue (tuneIndex), 0.0f);
    // Exact equality is intended: the knob must show the very value the processor holds, not one
    // close to it.
    EXPECT_EQ (processor->getParameterValue (tuneIndex), (float)page.tune.getValue());

    // Between two steps of an integer parameter: the processor keeps the whole number and the
    // knob follows it after the refresh.
    page.semi.setValue (12.3, juce::sendNotificationSync);
    // The handler has already run inside setValue, so the parameter is at 12 here while the knob
    // is corrected by the refresh that follows.
    EXPECT_EQ (processor->getParameterValue (semiIndex), 12.0f);
    page.handleUpdateNowIfNeeded();
    EXPECT_EQ (page.semi.getValue(), 12.0);
}

TEST (IphoneEditorBase, ProcessorChangesComeBackWithoutFeedback)
{
    auto processor = viewtest::makeProcessor();
    // Set before the log and the page exist, so the page opens on a value given beforehand and the
    // log does not count this write.
    processor->setParameterValue (filterTypeIndex, 1.0f);
    auto opening = std::make_unique<ParameterLog> (*processor->getParameters()[filterTypeIndex]);
    TestPage page (*processor, nullptr);
    // Runs a pending refresh at once instead of waiting for the message loop; the pump after it
    // gives timers and late messages their chance to write something.
    page.handleUpdateNowIfNeeded();
    zeltest::pumpFor (50);
    EXPECT_EQ (page.combo.getSelectedItemIndex(), 1);
    EXPECT_EQ (opening->values, 0) << "building the page wrote nothing to the host";
    // Detaches the log before the parameter is written again; the later counts use fresh logs.
    opening = nullptr;

    // The combo box took the parameter's choices in place of its placeholder item.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor->getParameters()[filterTypeIndex]);
    ASSERT_NE (choice, nullptr);
    // There are as many placeholders as choices, so the count alone would not reveal a list left
    // unreplaced; the text comparison in the loop does.
    ASSERT_EQ (page.combo.getNumItems(), choice->choices.size());
    for (int k = 0; k < page.combo.getNumItems(); ++k)
    {
        // Ids start at 1 because a JUCE combo box uses id 0 for "nothing selected".
        EXPECT_EQ (page.combo.getItemId (k), k + 1);
        EXPECT_EQ (page.combo.getItemText (k), choice->choices[k]);
    }

    ParameterLog tuneLog (*processor->getParameters()[tuneIndex]);
    ParameterLog syncLog (*processor->getParameters()[syncIndex]);
    ParameterLog typeLog (*processor->getParameters()[filterTypeIndex]);
    processor->setParameterValue (tuneIndex, -23.0f);
    processor->setParameterValue (syncIndex, 1.0f);
    processor->setParameterValue (filterTypeIndex, 2.0f);
    page.handleUpdateNowIfNeeded();
    // A write-back could also arrive as a later message, so the loop runs briefly before the
    // counts are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (page.tune.getValue(), -23.0);
    EXPECT_TRUE (page.sync.getToggleState());
    EXPECT_EQ (page.combo.getSelectedItemIndex(), 2);
    // Lamps: value / (frames - 1), and 0 for a single frame.
    EXPECT_FLOAT_EQ (page.lamp3.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (page.lamp1.getValue(), 0.0f);
    // The refresh wrote nothing back to the processor.
    EXPECT_EQ (tuneLog.values, 1);
    EXPECT_EQ (syncLog.values, 1);
    EXPECT_EQ (typeLog.values, 1);

    processor->setParameterValue (filterTypeIndex, 1.0f);
    page.handleUpdateNowIfNeeded();
    // Value 1 of a three-frame lamp: 1 / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ (page.lamp3.getValue(), 0.5f);

    // User moves: the toggle and the combo box write their parameters.
    page.sync.setToggleState (false, juce::dontSendNotification);
    // The toggle was set silently and the handler is called by hand, so the parameter is written
    // through this call alone.
    page.buttonClicked (&page.sync);
    EXPECT_EQ (processor->getParameterValue (syncIndex), 0.0f);
    page.combo.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (processor->getParameterValue (filterTypeIndex), 3.0f);
}

TEST (IphoneEditorBase, HostAutomationOnTheAudioThreadOnlySetsFlagsThatTheTimerTurnsIntoRefreshes)
{
    // A host automates parameters from its audio thread: the page's notifications there post no
    // message (no lock, no system call), and its 20 ms timer shows the values.
    auto processor = viewtest::makeProcessor();
    TestPage page (*processor, nullptr);
    page.handleUpdateNowIfNeeded();
    auto* tune = processor->getParameters()[tuneIndex];
    auto* type = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[filterTypeIndex]);
    ASSERT_NE (type, nullptr);
    // Listeners are called on the thread that sets the value, so these writes bring the page's
    // notifications onto a thread that is not the message thread.
    std::thread audio (
        [&]
        {
            // The knob's values rise to 40 / 80 = 0.5, which is 0 cents, so the loop never
            // produces the 25 awaited below. The filter type ends on 40 % 4 = 0.
            for (int i = 1; i <= 40; ++i)
            {
                tune->setValueNotifyingHost ((float)i / 80.0f);
                type->setValueNotifyingHost (type->convertTo0to1 ((float)(i % 4)));
            }
            // On the range -50 to 50, 0.75 gives -50 + 0.75 * 100 = 25.
            tune->setValueNotifyingHost (0.75f); // 25 cents
        });
    // Joining first means all writes are done before the checks, and the message loop has not run
    // since, so the timer cannot have refreshed the knob yet.
    audio.join();
    EXPECT_FALSE (page.isUpdatePending()) << "a notification off the message thread posted a message";
    EXPECT_NE (page.tune.getValue(), 25.0);
    // Waiting runs the message loop, which the timer needs in order to fire; a plain sleep would
    // block it.
    ASSERT_TRUE (zeltest::runUntil ([&] { return page.tune.getValue() == 25.0; }, 1000));
    EXPECT_EQ (page.combo.getSelectedItemIndex(), 0);
    EXPECT_FLOAT_EQ (page.lamp3.getValue(), 0.0f);
}

TEST (IphoneEditorBase, ABindingWithANegativeIndexIsIgnoredByEveryHandler)
{
    // Adds no listeners, so the test calls the handlers itself and controls which of them run. The
    // same three control kinds as on a bound page are registered with index -1.
    struct UnboundPage : IphoneEditorBase
    {
        explicit UnboundPage (ZelAudioProcessor& p) : IphoneEditorBase (p, nullptr)
        {
            // An interval of 0 makes the range continuous, so a changed value comes from a refresh
            // and not from snapping.
            knob.setRange (0.0, 10.0, 0.0);
            knob.setValue (7.0, juce::dontSendNotification);
            combo.addItem ("kept", 1);
            combo.setSelectedId (1, juce::dontSendNotification);
            for (auto* c : std::initializer_list<juce::Component*>{&knob, &toggle, &combo})
                addAndMakeVisible (c);
            registerControl (-1, &knob);
            registerControl (-1, &toggle);
            registerControl (-1, &combo);
            setSize (568, 143);
            initialise();
        }
        juce::Slider knob{juce::Slider::Rotary, juce::Slider::NoTextBox};
        juce::ToggleButton toggle{"T"};
        juce::ComboBox combo;
    };
    auto processor = viewtest::makeProcessor();
    // Normalised values of the whole parameter list. A handler that used -1 as an index, or fell
    // back to some other parameter, would show up as a difference.
    std::vector<float> before;
    for (auto* parameter : processor->getParameters())
        before.push_back (parameter->getValue());

    UnboundPage page (*processor);
    page.handleUpdateNowIfNeeded();
    EXPECT_EQ (page.getParameterIndexOf (&page.knob), -1);
    page.sliderDragStarted (&page.knob);
    // Changed silently to a value other than the initial 7, so the final check can tell a kept
    // value from a restored one.
    page.knob.setValue (3.0, juce::dontSendNotification);
    page.sliderValueChanged (&page.knob);
    page.sliderDragEnded (&page.knob);
    page.toggle.setToggleState (true, juce::dontSendNotification);
    page.buttonClicked (&page.toggle);
    page.comboBoxChanged (&page.combo);
    // Asks for a refresh of the whole page, the path most likely to overwrite a control that has
    // no parameter.
    page.refreshAllControls();
    page.handleUpdateNowIfNeeded();

    EXPECT_EQ (page.knob.getValue(), 3.0) << "no refresh from a parameter it does not have";
    EXPECT_EQ (page.combo.getNumItems(), 1) << "its items are its own";
    EXPECT_TRUE (page.toggle.getToggleState());
    int changed = 0;
    for (int i = 0; i < (int)before.size(); ++i)
        changed += processor->getParameters()[i]->getValue() != before[(size_t)i] ? 1 : 0;
    EXPECT_EQ (changed, 0);
}

TEST (IphoneEditorBase, LabelsLetPressesThroughToThePage)
{
    auto processor = viewtest::makeProcessor();
    TestPage page (*processor, nullptr);
    // The point lies on the label, yet the page must be the component that receives the press, so
    // that a swipe can begin on a caption. The second press shows that a real control still takes
    // its own.
    EXPECT_EQ (zeltest::clickAt (page, {150, 110}), &page);
    EXPECT_EQ (zeltest::clickAt (page, {38, 38}), &page.tune);
}

TEST (IphoneEditorBase, FlickVelocityIsTheMeanSpeedOfTheNewestHundredMilliseconds)
{
    auto processor = viewtest::makeProcessor();
    FlickLog flicks;
    TestPage page (*processor, &flicks);
    using viewtest::mouseAt;

    struct Step
    {
        float x;
        juce::int64 ms;
    };
    struct Case
    {
        const char* what;
        Step down;
        std::vector<Step> drags;
        Step up;
        float velocity;
    };
    // Velocities are in px per ms, signed by direction. The first case gives (135 - 100) / 15; the
    // leftward one gives (240 - 300) / 50 = -1.2. With press and release at the same time there is
    // no duration to divide by, and the expected result is 0.
    std::vector<Case> cases = {
        {"one drag step, then the release", {100, 0}, {{130, 10}}, {135, 15}, 35.0f / 15.0f},
        {"press and release only", {100, 0}, {}, {106, 3}, 2.0f},
        {"press and release at the same time", {100, 0}, {}, {106, 0}, 0.0f},
        {"leftward", {300, 0}, {{280, 20}, {250, 40}}, {240, 50}, -60.0f / 50.0f},
    };
    // A slow drag of many steps: only the newest steps reaching 100 ms count (the last ten
    // steps of 10 ms move 2 px each, the earlier ones 10 px each).
    Case slow{"slow drag", {0, 0}, {}, {0, 0}, 20.0f / 100.0f};
    float x = 0.0f;
    juce::int64 t = 0;
    // Steps 0 to 30 bring x to 310 at 310 ms, and nine steps of 2 px bring it to 328 at 400 ms.
    // The release at 330 and 410 ms is the tenth slow step: (330 - 310) / 100 = 0.2, whereas the
    // mean of the whole drag would be about 0.8.
    for (int i = 0; i < 40; ++i)
        slow.drags.push_back ({x += (i < 31 ? 10.0f : 2.0f), t += 10});
    slow.up = {x += 2.0f, t += 10};
    cases.push_back (slow);

    for (const auto& c : cases)
    {
        // Clears the texts but not the velocity, which the next flickEnded overwrites.
        flicks.events.clear();
        page.mouseDown (mouseAt (page, c.down.x, c.down.ms, c.down.x));
        for (const auto& d : c.drags)
            page.mouseDrag (mouseAt (page, d.x, d.ms, c.down.x));
        page.mouseUp (mouseAt (page, c.up.x, c.up.ms, c.down.x));
        EXPECT_NEAR (flicks.velocity, c.velocity, 1.0e-5f) << c.what;
        EXPECT_EQ (flicks.events[0], "start") << c.what;
        // One text per drag step, plus the start and the end.
        EXPECT_EQ (flicks.events.size(), (int)c.drags.size() + 2) << c.what;
        // The end reports the whole distance from the press, rounded to an integer, not the
        // distance since the last drag step.
        EXPECT_EQ (flicks.events[flicks.events.size() - 1],
                   "end " + juce::String (juce::roundToInt (c.up.x - c.down.x)))
            << c.what;
    }

    // A second, short gesture does not count the steps of the first one.
    page.mouseDown (mouseAt (page, 0, 0, 0));
    for (int i = 1; i <= 20; ++i)
        page.mouseDrag (mouseAt (page, 50.0f * (float)i, 10 * i, 0));
    page.mouseUp (mouseAt (page, 1000, 210, 0));
    // This gesture lasts 20 ms, less than the 100 ms window, so steps kept from the first one
    // would be drawn into the mean. Counted alone it gives (210 - 200) / 20 = 0.5.
    page.mouseDown (mouseAt (page, 200, 1000, 200));
    page.mouseUp (mouseAt (page, 210, 1020, 200));
    EXPECT_FLOAT_EQ (flicks.velocity, 0.5f);
}

TEST (IphoneEditorBase, WithoutAFlickListenerThePageIgnoresTheMouse)
{
    auto processor = viewtest::makeProcessor();
    FlickLog flicks;
    TestPage swiping (*processor, &flicks);
    TestPage desktop (*processor, nullptr);
    for (auto* page : {&swiping, &desktop})
    {
        page->mouseDown (viewtest::mouseAt (*page, 10, 0, 10));
        page->mouseDrag (viewtest::mouseAt (*page, 40, 10, 10));
        page->mouseUp (viewtest::mouseAt (*page, 50, 20, 10));
    }
    // Distances are measured from the press at x 10: 40 - 10 = 30 and 50 - 10 = 40. The page
    // without a listener gets the same events and must get through them without calling one.
    EXPECT_EQ (flicks.events.joinIntoString (","), "start,move 30,end 40");
}

TEST (IphoneEditorBase, FlickVelocityHoldsWhileTheFrameDragsThePageWithTheFinger)
{
    // A frame that moves the page with the finger, as the mobile page frames do: every event then
    // arrives relative to where the page is at that moment.
    struct FollowingFrame : public juce::Component, public IphoneEditorBase::FlickListener
    {
        // Moving the page inside the callback shifts the origin of the next event's coordinates,
        // which is the condition this test needs.
        void flickMoved (int dx) override { page->setTopLeftPosition (dx, 0); }
        void flickEnded (int, float v) override { velocity = v; }
        juce::Component* page = nullptr;
        float velocity = 0.0f;
    };
    auto processor = viewtest::makeProcessor();
    FollowingFrame frame;
    frame.setSize (568, 143);
    TestPage page (*processor, &frame);
    // The page takes the frame in its constructor, so the frame learns of the page afterwards; it
    // must do so before the first drag, since flickMoved uses the pointer unchecked.
    frame.page = &page;
    frame.addAndMakeVisible (page);

    // The finger moves 10 px to the left every 5 ms, from x 400 to x 300, then lifts.
    const auto at = [&] (float fingerX, juce::int64 ms)
    {
        // Read anew for each event, because the previous drag step has moved the page. With the
        // finger at 380 and the page at -10, the event has x 390 and a press position of 410,
        // still a distance of -20.
        const float pageX = (float)page.getX();
        return viewtest::mouseAt (page, fingerX - pageX, ms, 400.0f - pageX);
    };
    page.mouseDown (at (400.0f, 0));
    for (int step = 1; step <= 10; ++step)
        page.mouseDrag (at (400.0f - 10.0f * (float)step, 5 * step));
    EXPECT_EQ (page.getX(), -100);
    page.mouseUp (at (300.0f, 55));
    // The page ends at -100, so the release has the local x 300 + 100 = 400, the same as the
    // press. A velocity taken from local positions alone would be 0; the finger's real path gives
    // -100 px in 55 ms.
    EXPECT_NEAR (frame.velocity, -100.0f / 55.0f, 1.0e-5f);
}
