// The view base on a small test view that fills every slot it can: the program labels and their
// mark against the bank, program stepping at the ends, the octave shift sequence, the screen
// keyboard measured in the engine's output, knob mode on direct children only, renaming while a
// program is held, the live view freezing lamps and oscilloscope, and the two halves of the export.
#include "ViewsTestUtil.h"

#include "engine/ZelCore.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "nxjuce/widgets/NxLed.h"
#include "processor/PatchDigest.h"
#include "ui/IphoneLiveViewComponent.h"
#include "ui/MainComponentBase.h"
#include "ui/ZelImages.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A view with labels, program and octave buttons, keyboard, lamps and oscilloscope. */
class TestView : public MainComponentBase
{
public:
    // The order matters: the widgets are added and the base's slots filled before initialise(),
    // which works on the slots and already puts the program into the labels.
    explicit TestView (ZelAudioProcessor& p) : MainComponentBase (p)
    {
        // These eleven children are the view's full set; the live view test counts on that number
        // after the overlay has closed.
        for (auto* c : std::initializer_list<juce::Component*>{&number, &name, &prev, &next, &up, &down,
                                                               &keys, &scope, &breath, &bend, &liveButton})
            addAndMakeVisible (c);
        keys.setBounds (0, 0, 450, 64);
        scope.setBounds (0, 100, 300, 60);
        programNumberLabel = &number;
        programNameLabel = &name;
        prevProgramButton = &prev;
        nextProgramButton = &next;
        octaveUpButton = &up;
        octaveDownButton = &down;
        keyboard = &keys;
        visualiser = &scope;
        breathLamp = &breath;
        pitchBendLamp = &bend;
        liveViewButton = &liveButton;
        setSize (568, 320);
        initialise();
    }
    // The widgets are members of this class and are gone before the base's destructor runs.
    // Detaching here happens while the base's slot pointers are still valid.
    ~TestView() override { detachFromProcessor(); }

    juce::Label number, name;
    juce::TextButton prev, next, up, down, liveButton;
    // Built on the base's keyboard state, which exists before this member, so keys pressed on
    // screen and notes sent to the state take the same path.
    juce::MidiKeyboardComponent keys{keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard};
    juce::AudioVisualiserComponent scope{1};
    nxjuce::NxLed breath{zelui::embeddedImage ("HorizontalMeter140u@2x.png"), 101};
    nxjuce::NxLed bend{zelui::embeddedImage ("HorizontalMeter140b@2x.png"), 101};
};

// Runs the pending label update and joins both texts with a bar. The number is three digits
// followed by its mark, a space when unchanged and a star when changed, so an edited program 0
// begins with "000*|".
juce::String labelsOf (TestView& view)
{
    view.handleUpdateNowIfNeeded();
    return view.number.getText() + "|" + view.name.getText();
}

/** Rows of the painted oscilloscope that hold any waveform pixel (differ from its background). */
int tracedRows (juce::AudioVisualiserComponent& scope)
{
    // The top left pixel is taken as the background, so the waveform must not reach that corner. A
    // flat trace covers few rows and a loud one many, which makes the row count a measure of the
    // displayed level.
    const auto image = zeltest::paintToImage (scope);
    const auto background = zeltest::pixelAt (image, 0, 0);
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool traced = false;
        for (int x = 0; x < image.getWidth() && !traced; ++x)
            traced = zeltest::pixelAt (image, x, y) != background;
        rows += traced ? 1 : 0;
    }
    return rows;
}

// A stereo block with a peak of 0.9. At 0.05 radians per sample a cycle takes about 126 samples,
// so 1024 samples hold about eight cycles and the trace swings far both ways.
juce::AudioBuffer<float> loudSine()
{
    juce::AudioBuffer<float> buffer (2, 1024);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.9f * std::sin (0.05f * (float)i));
    buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    return buffer;
}

// Counts the alert boxes that are direct children of the view.
int alertsOver (juce::Component& view)
{
    int n = 0;
    for (auto* child : view.getChildren())
        n += dynamic_cast<nxjuce::NxAlertComponent*> (child) != nullptr ? 1 : 0;
    return n;
}
} // namespace

TEST (MainComponentBase, ProgramLabelsMarkWhatDiffersFromTheBank)
{
    auto processor = viewtest::makeProcessor();
    processor->setCurrentProgram (0);
    TestView view (*processor);
    const auto name = processor->getCurrentProgramName();

    // Right after initialise the labels show the loaded program, unchanged: a trailing space.
    EXPECT_EQ (view.number.getText() + "|" + view.name.getText(), "000 |" + name);

    // Changes a sound parameter without saving, so the current state no longer matches the bank
    // and the mark appears.
    processor->setParameterValue (128, 17.0f); // an edit of the sound
    EXPECT_EQ (labelsOf (view), "000*|" + name);

    processor->setCurrentProgram (5);
    EXPECT_EQ (labelsOf (view), "005 |" + processor->getProgramName (5));

    // No bank program at the current index: always marked.
    processor->getUserBank().deleteAllChildElements();
    // Emptying the bank's XML notifies nobody, so the view is told by hand to compare again.
    view.programLoaded();
    EXPECT_TRUE (labelsOf (view).startsWith ("005*|"));
}

TEST (MainComponentBase, ProgramButtonsStopAtBothEnds)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    const int last = processor->getNumPrograms() - 1;
    // With at least three programs, the step back from the last one lands on a program that is not
    // the first, so the four cases stay distinct.
    ASSERT_GT (last, 1);

    struct Case
    {
        int start;
        bool next;
        int expected;
    };
    // At each end one step leads outwards and must leave the program where it is, and one leads
    // inwards and must move it by exactly one.
    for (const auto c :
         {Case{0, false, 0}, Case{0, true, 1}, Case{last, true, last}, Case{last, false, last - 1}})
    {
        processor->setCurrentProgram (c.start);
        view.handleButtonClick (c.next ? &view.next : &view.prev);
        EXPECT_EQ (processor->getCurrentProgram(), c.expected)
            << "from " << c.start << (c.next ? " next" : " prev");
    }
}

TEST (MainComponentBase, OctaveButtonsShiftTwoOctavesFromTheMovingEdgeAndStop)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    // The keyboard's available range as a pair of lowest and highest note.
    const auto range = [&] { return juce::Range<int> (view.keys.getRangeStart(), view.keys.getRangeEnd()); };
    ASSERT_EQ (range(), juce::Range<int> (48, 72));

    // Each press moves the two-octave window up by 12. From 96 to 120 another step would need note
    // 132, beyond MIDI's 127, so the fifth press must change nothing.
    for (int lowest : {60, 72, 84, 96, 96})
    {
        view.handleButtonClick (&view.up);
        EXPECT_EQ (range(), juce::Range<int> (lowest, lowest + 24));
    }
    // Puts the window back to its starting place, so the way down is measured from 48 and not from
    // the top.
    view.keys.setAvailableRange (48, 72);
    // The way down ends at 0; the repeated 0 shows that a further press does not go below the
    // lowest note.
    for (int lowest : {36, 24, 12, 0, 0})
    {
        view.handleButtonClick (&view.down);
        EXPECT_EQ (range(), juce::Range<int> (lowest, lowest + 24));
    }
}

TEST (MainComponentBase, ScreenKeyboardPlaysWithBreathAndSilencesTheBreathOnRelease)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    auto& engine = processor->getEngine();
    // Confirms silence first, so that the peak measured later can be put down to the key.
    EXPECT_LT (viewtest::renderPeak (*processor, 4), 1.0e-4f);

    view.getKeyboardState().noteOn (1, 60, 1.0f);
    const float peak = viewtest::renderPeak (*processor, 20);
    // No breath controller was sent, so this value comes from the screen keyboard's own handling
    // of the key press.
    EXPECT_EQ (engine.getBreathMsb(), 100);
    EXPECT_GT (peak, 0.01f);

    EXPECT_FLOAT_EQ (engine.getDspState().velocityRaw, 127.0f / 127.0f);

    view.getKeyboardState().noteOff (1, 60, 0.5f);
    // The release takes effect while blocks are rendered, so the breath is read after rendering,
    // not straight after the note off.
    viewtest::renderPeak (*processor, 2);
    EXPECT_EQ (engine.getBreathMsb(), 0);

    // The key's velocity is truncated to 7 bits: 0.5 plays at 63.
    view.getKeyboardState().noteOn (1, 62, 0.5f);
    viewtest::renderPeak (*processor, 2);
    EXPECT_FLOAT_EQ (engine.getDspState().velocityRaw, 63.0f / 127.0f);
    view.getKeyboardState().noteOff (1, 62, 0.0f);
}

TEST (MainComponentBase, KnobModeRestylesOnlyDirectRotaryChildren)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    // Declared after the view and therefore destroyed before it; a JUCE component removes itself
    // from its parent when it is destroyed.
    juce::Slider rotary (juce::Slider::Rotary, juce::Slider::NoTextBox);
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Component holder;
    juce::Slider nested (juce::Slider::Rotary, juce::Slider::NoTextBox);
    // The nested slider is a grandchild of the view. It must keep its style, which shows that the
    // change does not descend into child components.
    holder.addAndMakeVisible (nested);
    for (auto* c : std::initializer_list<juce::Component*>{&rotary, &linear, &holder})
        view.addAndMakeVisible (c);

    // Mode 1 selects dragging in both directions and mode 0 returns to the plain rotary style. The
    // linear slider has to stay linear, or it would turn into a knob.
    view.knobModeChanged (1);
    EXPECT_EQ (rotary.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (linear.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (nested.getSliderStyle(), juce::Slider::Rotary);
    view.knobModeChanged (0);
    EXPECT_EQ (rotary.getSliderStyle(), juce::Slider::Rotary);
}

TEST (MainComponentBase, RenamingChangesTheProgramUnlessABrowserHoldsOne)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    const auto original = processor->getCurrentProgramName();

    processor->holdCurrentProgram();
    // A synchronous notification makes the label behave as if the user had finished editing, so
    // the view's rename code runs inside this call.
    view.name.setText ("Held Rename", juce::sendNotificationSync);
    EXPECT_EQ (juce::String (processor->getEngine().getName()), original);
    // Ends the hold, so the same kind of edit that was ignored above must now reach the engine.
    processor->releaseHeldProgram (true);

    view.name.setText ("My Lead", juce::sendNotificationSync);
    EXPECT_EQ (juce::String (processor->getEngine().getName()), "My Lead");
    EXPECT_TRUE (processor->isNameModified());
    // The mark compares the sound only: a new name leaves it clear.
    EXPECT_EQ (labelsOf (view), "000 |My Lead");
}

TEST (MainComponentBase, LiveViewFreezesLampsAndScopeAndClosingClearsTheScope)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    // Measured before any audio arrives, as the reference for both the loud and the cleared
    // oscilloscope.
    const int flatRows = tracedRows (view.scope);

    view.audioBlockProcessed (loudSine());
    EXPECT_GT (tracedRows (view.scope), flatRows + 10);

    // Breath 64 of 127: the lamp shows (64 << 7) / 16383.
    processor->handleMidiEvent (0xb0, (uint8_t)processor->getEngine().getBreathCC(), 64, 0);
    // The controller value is read after a block has been rendered, and the timer callback then
    // carries it to the lamp: 64 << 7 is 8192, and 8192 / 16383 is just over 0.5.
    viewtest::renderPeak (*processor, 1);
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.breath.getValue(), (float)(64 << 7) * (1.0f / 16383.0f));

    view.handleButtonClick (&view.liveButton);
    ASSERT_NE (view.getLiveViewOverlay(), nullptr);
    EXPECT_TRUE (view.isLiveViewOpen());
    // The breath drops to zero behind the open live view. The lamp has to keep its old reading of
    // about 0.5, although a block is rendered and the timer callback is called as before.
    processor->handleMidiEvent (0xb0, (uint8_t)processor->getEngine().getBreathCC(), 0, 0);
    viewtest::renderPeak (*processor, 1);
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.breath.getValue(), (float)(64 << 7) * (1.0f / 16383.0f)) << "frozen";

    view.showLiveView (false);
    EXPECT_EQ (view.getLiveViewOverlay(), nullptr);
    EXPECT_EQ (view.getNumChildComponents(), 11);
    EXPECT_LE (tracedRows (view.scope), flatRows) << "cleared when the live view closes";
    // The first tick after closing picks up the zero that was sent while the live view was open.
    view.timerCallback();
    EXPECT_EQ (view.breath.getValue(), 0.0f) << "the lamps run again";
}

TEST (MainComponentBase, ExportWritesTheProgramUnderASafeNameAndReplacesTheTargetAtomically)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    // Contains four characters that do not belong in a file name: slash, question mark, star and
    // backslash. Each becomes an underscore, while the program's own name is not what is checked
    // here.
    view.name.setText ("a/b?c*d\\e", juce::sendNotificationSync);

    const auto file = view.prepareProgramExport();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "a_b_c_d_e.zelprog");
    EXPECT_TRUE (file.getParentDirectory().getFileName().startsWith ("temp_"));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text.substring (0, 40);
    auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("ZELState"));
    auto current = processor->createCurrentProgramXml();
    // Compares the patch digests of the exported program and the current one, so the check does
    // not depend on how the XML text is laid out.
    EXPECT_EQ (computePatchMd5 (*element), computePatchMd5 (*current));

    // Cancel: nothing written, the temporary file stays.
    EXPECT_FALSE (view.finishProgramExport (file, juce::File()));
    EXPECT_TRUE (file.existsAsFile());

    // A failed replacement keeps the user's file as it was and says so.
    const auto target = zeltest::freshFolder ("export").getChildFile ("mine.zelprog");
    ASSERT_TRUE (target.replaceWithText ("old contents"));
    // A sibling that is never created: with no source file, the replacement has to fail.
    const auto missing = file.getSiblingFile ("gone.zelprog");
    EXPECT_FALSE (view.finishProgramExport (missing, target));
    EXPECT_EQ (target.loadFileAsString(), "old contents");
    EXPECT_EQ (alertsOver (view), 1);

    // Success replaces the existing file with the exported program.
    EXPECT_TRUE (view.finishProgramExport (file, target));
    EXPECT_EQ (target.loadFileAsString(), text);
}

TEST (MainComponentBase, OverlaysOpenOverTheViewReplaceEachOtherAndCloseOnHide)
{
    auto processor = viewtest::makeProcessor();
    TestView view (*processor);
    // Taken before anything opens, so the checks below count overlays and not the view's own
    // widgets.
    const int ownChildren = view.getNumChildComponents();

    using Show = void (MainComponentBase::*) (bool);
    using Get = juce::Component* (MainComponentBase::*)() const noexcept;
    // Pointers to member functions let one sequence of steps run for both overlays; the name is
    // there for the failure messages.
    struct Case
    {
        const char* what;
        Show show;
        Get get;
    };
    const Case cases[] = {
        {"settings", &MainComponentBase::showSettings, &MainComponentBase::getSettingsOverlay},
        {"write list", &MainComponentBase::showWriteList, &MainComponentBase::getWriteListOverlay},
    };
    for (const auto& c : cases)
    {
        (view.*c.show) (false); // nothing open: nothing happens
        EXPECT_EQ (view.getNumChildComponents(), ownChildren) << c.what;

        (view.*c.show) (true);
        // Follows the first overlay without keeping it alive, so the second opening can be seen to
        // delete it and not just cover it.
        juce::Component::SafePointer<juce::Component> first ((view.*c.get)());
        ASSERT_NE (first.getComponent(), nullptr) << c.what;
        EXPECT_EQ (first->getParentComponent(), &view) << c.what;
        EXPECT_TRUE (first->isVisible()) << c.what;
        EXPECT_EQ (first->getPosition(), juce::Point<int>()) << c.what;

        (view.*c.show) (true);
        EXPECT_EQ (first.getComponent(), nullptr) << c.what << ": the second replaced the first";
        // Exactly one more child than at the start: two would mean that the overlays had been
        // stacked.
        EXPECT_EQ (view.getNumChildComponents(), ownChildren + 1) << c.what;

        (view.*c.show) (false);
        EXPECT_EQ ((view.*c.get)(), nullptr) << c.what;
        EXPECT_EQ (view.getNumChildComponents(), ownChildren) << c.what;
    }
}
