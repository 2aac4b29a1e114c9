// The desktop card: the layout of every widget against the card's table, the pages in their
// places and tab sets, the effect tab lamps following the Bypass parameters from the host
// (measured in the painted card), import and share only in the standalone application, the master
// knobs writing their parameters, the editable name label, and a snapshot to look at.
#include "ViewsTestUtil.h"

#include "engine/ZelCore.h"
#include "nxjuce/widgets/NxLed.h"
#include "ui/MacCardComponent.h"
#include "ui/MacInfoComponent.h"
#include "ui/MacProgramListComponent.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneReverbEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"
#include "ui/pages/ZelFxTabbedComponent.h"
#include "ui/settings/MacSettingsComponent.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// One row of the expected layout. The id is looked up through Card::child, so a row can name only
// a direct child of the card.
struct Slot
{
    const char* id;
    // Position and size relative to the card's top-left corner, given as x, y, width, height. For
    // example osc1 ends at 16 + 568 = 584 and filter1 begins at 592, which leaves a gap of 8.
    juce::Rectangle<int> bounds;
};

// The card's layout at its base size.
const Slot layout[] = {
    {"osc1", {16, 104, 568, 143}},
    {"osc2", {16, 256, 568, 143}},
    {"osc3", {16, 408, 568, 143}},
    {"osc4", {16, 560, 568, 143}},
    {"filter1", {592, 104, 568, 143}},
    {"filter2", {592, 256, 568, 143}},
    {"filter3", {592, 408, 568, 143}},
    {"amp", {592, 560, 568, 143}},
    {"eg1", {1168, 104, 568, 143}},
    {"eg2", {1168, 256, 568, 143}},
    {"eg3", {1168, 408, 568, 143}},
    {"eg4", {1168, 560, 568, 143}},
    {"fxTabs", {592, 712, 568, 173}},
    {"modTabs", {1168, 712, 568, 173}},
    {"pitchTabs", {16, 712, 568, 173}},
    {"logo", {16, 16, 96, 56}},
    {"tagline", {16, 74, 280, 24}},
    {"programNumber", {136, 24, 72, 40}},
    {"programName", {208, 24, 376, 40}},
    {"version", {304, 74, 96, 24}},
    {"left_arrow", {600, 24, 40, 40}},
    {"right_arrow", {656, 24, 40, 40}},
    {"list", {712, 24, 40, 40}},
    {"info", {768, 24, 40, 40}},
    {"import", {824, 24, 40, 40}},
    {"share", {880, 24, 40, 40}},
    {"write", {936, 24, 40, 40}},
    {"upload", {992, 24, 40, 40}},
    {"settings", {1048, 24, 40, 40}},
    {"breathResponseCaption", {1200, 0, 88, 40}},
    {"breathResponseKnob", {1216, 40, 56, 56}},
    {"analogCaption", {1288, 8, 72, 24}},
    {"analogKnob", {1296, 40, 56, 56}},
    {"eqLowCaption", {1368, 8, 72, 24}},
    {"eqLowKnob", {1376, 40, 56, 56}},
    {"eqHighCaption", {1448, 8, 80, 24}},
    {"eqHighKnob", {1460, 40, 56, 56}},
    {"tuneCaption", {1528, 8, 80, 24}},
    {"tuneKnob", {1540, 40, 56, 56}},
    {"volumeCaption", {1616, 8, 72, 24}},
    {"volumeKnob", {1624, 40, 56, 56}},
    {"octaveDown", {16, 896, 32, 64}},
    {"keyboard", {48, 896, 744, 64}},
    {"octaveUp", {792, 896, 32, 64}},
    {"oscilloscope", {832, 896, 456, 64}},
    {"monitorTitle", {1296, 888, 432, 16}},
    {"breathCaption", {1296, 912, 64, 8}},
    {"breathLamp", {1352, 912, 152, 8}},
    {"vibratoCaption", {1296, 928, 64, 8}},
    {"vibratoLamp", {1352, 928, 152, 8}},
    {"vibratoRawCaption", {1296, 944, 64, 8}},
    {"vibratoRawLamp", {1352, 944, 152, 8}},
    {"glideCaption", {1520, 912, 64, 8}},
    {"glideLamp", {1576, 912, 152, 8}},
    {"pitchBendCaption", {1520, 928, 64, 8}},
    {"pitchBendLamp", {1576, 928, 152, 8}},
};

// Fixture that owns a processor, the look and feel and a card built on them. It installs its look
// and feel as the process-wide default for its lifetime, so two of these must not overlap in one
// test.
struct Card
{
    explicit Card (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
        : processor (viewtest::makeProcessor (wrapper))
    {
        // Installed before the card is built, so that whatever the card's construction looks up
        // already comes from this look and feel.
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        card = std::make_unique<MacCardComponent> (*processor);
        // Runs an update left pending by the construction at once, so a test can read the widgets
        // without running the message loop first.
        card->handleUpdateNowIfNeeded();
    }
    ~Card()
    {
        // The card goes first, while the default look and feel and the processor it refers to
        // still exist. Only then is the default reset, before the member behind it is destroyed.
        card = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    // Searches the card's direct children only. A widget inside a page or a tab has to be reached
    // through that page or tab set.
    juce::Component& child (const char* id) const
    {
        auto* c = card->findChildWithID (id);
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }

    // Declared first and therefore destroyed last, after the card and the processor.
    ZelLookAndFeel lookAndFeel;
    std::unique_ptr<ZelAudioProcessor> processor;
    std::unique_ptr<MacCardComponent> card;
};

// A null pointer gives false, so an absent page fails the expectation instead of being
// dereferenced. A class derived from Page also counts as a match.
template <typename Page> bool pageIs (juce::Component* c)
{
    return dynamic_cast<Page*> (c) != nullptr;
}

// Reads the colour at the middle of a tab's lamp, which is the extra component of the tab's
// button. The lamp's centre is converted to card coordinates and used directly as a pixel
// position, so the image must be a painting of this same card.
juce::Colour lampPixel (MacCardComponent& card, const juce::Image& image, int tab)
{
    auto* lamp = card.getFxTabs().getTabbedButtonBar().getTabButton (tab)->getExtraComponent();
    const auto centre = card.getLocalArea (lamp, lamp->getLocalBounds()).getCentre();
    return zeltest::pixelAt (image, centre.x, centre.y);
}

/** The host changes a parameter as automation would (normalised, with notification). */
void hostSets (ZelAudioProcessor& processor, int index, float plainValue)
{
    // The conversion from a plain value exists only on ranged parameters, hence the cast. A failed
    // ASSERT here leaves this helper but not the test that called it.
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    ASSERT_NE (parameter, nullptr);
    // The host side speaks in 0..1, so the plain value is converted by the parameter's own range.
    // On a linear 0..10 parameter, 5 would be sent as 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

TEST (MacCardComponent, EveryWidgetSitsWhereTheLayoutSays)
{
    Card c;
    // The size follows from the table: the right column ends at 1168 + 568 = 1736, plus the margin
    // of 16 gives 1752, and the bottom row ends at 896 + 64 = 960.
    EXPECT_EQ (c.card->getWidth(), 1752);
    EXPECT_EQ (c.card->getHeight(), 960);
    for (const auto& slot : layout)
        EXPECT_EQ (c.child (slot.id).getBounds(), slot.bounds) << slot.id;

    // The page in each place.
    EXPECT_TRUE (pageIs<IphoneOscEditor> (&c.child ("osc4")));
    EXPECT_TRUE (pageIs<IphoneFilterEditor> (&c.child ("filter2")));
    EXPECT_TRUE (pageIs<IphoneFilter3Editor> (&c.child ("filter3")));
    EXPECT_TRUE (pageIs<IphoneAmpEditor> (&c.child ("amp")));
    EXPECT_TRUE (pageIs<IphoneEgEditor> (&c.child ("eg3")));
    // The oscillator pages are bound to their own oscillator's parameters (9 per oscillator).
    EXPECT_EQ (dynamic_cast<IphoneEditorBase&> (c.child ("osc3")).getBindings().front()->parameterIndex / 9,
               2);

    // Expected state of one tab set on a fresh card: the tab names in order, and the index of the
    // tab that is open at the start.
    struct TabSet
    {
        juce::TabbedComponent& tabs;
        juce::StringArray names;
        int current;
    };
    // The modulation set is the one that does not open on its first tab: index 1 is MOD 1-2, with
    // LFO before it.
    const TabSet sets[] = {
        {c.card->getPitchTabs(), {"PITCH/GLIDE", "ROUTING"}, 0},
        {c.card->getFxTabs(), {"EXCITER", "PHASER", "CHORUS", "DELAY 1", "DELAY 2", "REVERB"}, 0},
        {c.card->getModTabs(), {"LFO", "MOD 1-2", "MOD 3-4", "MOD 5-6", "MOD 7-8"}, 1},
    };
    for (const auto& set : sets)
    {
        EXPECT_EQ (set.tabs.getTabNames(), set.names);
        EXPECT_EQ (set.tabs.getCurrentTabIndex(), set.current) << set.names[0];
        EXPECT_EQ (set.tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
        // The bar takes 30 of the tab set's height of 173, which leaves the 143 expected for the
        // page below.
        EXPECT_EQ (set.tabs.getTabBarDepth(), 30);
        EXPECT_EQ (set.tabs.getTabBackgroundColour (0), juce::Colour (0xffd3d3d3));
        // Each page fills the area above the tab bar.
        EXPECT_EQ (set.tabs.getCurrentContentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 568, 143));
    }
    auto& fx = c.card->getFxTabs();
    EXPECT_TRUE (pageIs<IphoneExciterEditor> (fx.getTabContentComponent (0)));
    EXPECT_TRUE (pageIs<IphonePhaserEditor> (fx.getTabContentComponent (1)));
    // Index 4 is DELAY 2. CHORUS and DELAY 1, at 2 and 3, are checked by name above but not by
    // page type.
    EXPECT_TRUE (pageIs<IphoneDelayEditor> (fx.getTabContentComponent (4)));
    EXPECT_TRUE (pageIs<IphoneReverbEditor> (fx.getTabContentComponent (5)));
    EXPECT_TRUE (pageIs<IphoneLfoEditor> (c.card->getModTabs().getTabContentComponent (0)));
    EXPECT_TRUE (pageIs<IphoneModEditor> (c.card->getModTabs().getTabContentComponent (4)));
    EXPECT_TRUE (pageIs<IphonePitchGlideEditor> (c.card->getPitchTabs().getTabContentComponent (0)));
    EXPECT_TRUE (pageIs<IphoneRoutingEditor> (c.card->getPitchTabs().getTabContentComponent (1)));

    // The tables are ready: no loading overlay.
    EXPECT_EQ (c.card->getLoadingOverlay(), nullptr);

    // The labels the base fills: program number with its mark, the version.
    EXPECT_EQ (dynamic_cast<juce::Label&> (c.child ("programNumber")).getText(), "000 ");
    // Compared literally, so a change of the version shown on the card needs a change here as
    // well.
    EXPECT_EQ (dynamic_cast<juce::Label&> (c.child ("version")).getText(), "ver. 1.50.91");

    // Let every page run its first refresh (the combo boxes take their selections there).
    zeltest::pumpFor (50);
    zeltest::saveSnapshot (zeltest::paintToImage (*c.card), "desktop");
}

// Each check goes the whole way from the host's parameter change through the card's update and
// painting to the colour of a pixel, so a lamp that has the right state but is not painted fails
// too.
TEST (MacCardComponent, EffectTabLampsFollowTheBypassParametersFromTheHost)
{
    Card c;
    // The parameter at an effect's offset is used as its bypass switch: 0 means the effect runs, 1
    // means it is bypassed.
    const int phaserBypass = c.processor->getFxParameterOffset ("ZEL Phaser");
    const int reverbBypass = c.processor->getFxParameterOffset ("ZEL Reverb");
    // Both colours are matched exactly. Any other colour becomes "?" in the string below, so a
    // wrongly painted lamp is not mistaken for a dark one.
    const juce::Colour lit (0xffff0000), dark (0xff8b0000);

    // Paints the card and returns one character per effect tab, in tab order from EXCITER to
    // REVERB. With only the first and last effects running the result is "100001".
    const auto lamps = [&]
    {
        // The message loop does not run between a parameter change and the painting, so the card's
        // pending update has to be carried out here or the picture would show the old lamps.
        c.card->handleUpdateNowIfNeeded();
        const auto image = zeltest::paintToImage (*c.card);
        juce::String s;
        for (int tab = 0; tab < 6; ++tab)
            s << (lampPixel (*c.card, image, tab) == lit    ? "1"
                  : lampPixel (*c.card, image, tab) == dark ? "0"
                                                            : "?");
        return s;
    };

    // Both bypasses are set explicitly, so the first picture does not depend on how the starting
    // program has them.
    hostSets (*c.processor, phaserBypass, 0.0f);
    hostSets (*c.processor, reverbBypass, 0.0f);
    const auto before = lamps();
    // The first two characters are the exciter and the phaser. The exciter's bypass is not set in
    // this test, so its "1" rests on the state a fresh processor starts in.
    EXPECT_EQ (before.substring (0, 2), "11") << before;
    EXPECT_EQ (before.getLastCharacter(), '1') << before;

    hostSets (*c.processor, phaserBypass, 1.0f);
    EXPECT_EQ (lamps().substring (0, 2), "10") << "the phaser tab darkens, the exciter stays lit";
    hostSets (*c.processor, reverbBypass, 1.0f);
    EXPECT_EQ (lamps().getLastCharacter(), '0');
    hostSets (*c.processor, phaserBypass, 0.0f);
    EXPECT_EQ (lamps().substring (0, 2), "11");

    // The processor's bypass override leaves the lamps alone.
    c.processor->setFxBypass (0, true);
    EXPECT_EQ (lamps().substring (0, 2), "11");
}

TEST (MacCardComponent, AudioThreadAndMessageThreadShareTheCardWhileAHostPlaysAndAutomates)
{
    // A host's audio thread renders blocks with breath and pitch-bend messages and automates
    // the volume and the phaser's bypass, while the message thread runs the card's timer (lamps,
    // scope, bound knobs, tab lamps). The ThreadSanitizer build runs this one for its races.
    Card c;
    // Parameters, widgets and the breath controller number are all looked up before the second
    // thread starts. That thread then uses the processor and its parameters and leaves the
    // components to the message thread.
    auto& processor = *c.processor;
    const int phaserBypass = processor.getFxParameterOffset ("ZEL Phaser");
    auto* volume = processor.getParameters()[129];
    auto* bypass = processor.getParameters()[phaserBypass];
    auto* breathLamp = dynamic_cast<nxjuce::NxLed*> (&c.child ("breathLamp"));
    auto* bendLamp = dynamic_cast<nxjuce::NxLed*> (&c.child ("pitchBendLamp"));
    auto* volumeKnob = dynamic_cast<juce::Slider*> (&c.child ("volumeKnob"));
    ASSERT_TRUE (breathLamp != nullptr && bendLamp != nullptr && volumeKnob != nullptr);
    // Asked from the engine instead of written as a constant, so the messages below use the
    // controller the engine listens to.
    const int breathCC = processor.getEngine().getBreathCC();

    constexpr int blocks = 300;
    // Counts finished blocks. It is written by the audio thread and polled by the message thread,
    // hence atomic.
    std::atomic<int> rendered{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, viewtest::blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                // A new buffer for each block. The note-on goes into the first block only and no
                // note-off follows, so the note is held for the whole run.
                juce::MidiBuffer midi;
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
                // The value runs from 20 to 119, inside the MIDI range and never zero. The last
                // block, b = 299, sends 119, so the breath lamp has something to show at the end.
                midi.addEvent (juce::MidiMessage::controllerEvent (1, breathCC, 20 + b % 100), 1);
                // The wheel's centre is 8192 and the highest value sent is 8192 + 16 * 199 =
                // 11376, below the limit of 16383. The last block sends 8192 + 16 * 99 = 9776,
                // still above the centre, which the check of the bend lamp relies on.
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 16 * (b % 200)), 2);
                buffer.clear();
                processor.processBlock (buffer, midi);
                // Sweeps from 0.25 to 0.74 and starts again every 50 blocks, so the knob has a
                // moving value to follow.
                volume->setValueNotifyingHost ((float)(b % 50) / 100.0f + 0.25f);
                bypass->setValueNotifyingHost (b % 2 == 0 ? 1.0f : 0.0f);
                rendered = b + 1;
                std::this_thread::yield();
            }
            // Known final values for the checks after the join. Without them the bypass would end
            // at 0, because the last block has an odd number.
            volume->setValueNotifyingHost (0.5f); // 5 on the 0..10 knob
            bypass->setValueNotifyingHost (1.0f);
        });
    // Waiting here runs the message loop, and with it the card's timer, while the other thread
    // renders. This is an EXPECT on purpose: after a timeout the test must still reach the join,
    // because destroying a joinable std::thread terminates the program.
    EXPECT_TRUE (zeltest::runUntil ([&] { return rendered.load() == blocks; }, 60000));
    // The counter reaches 300 before the two final values are written, so it is the join that
    // guarantees they are in place.
    audio.join();
    // The exact comparison works because 0.5 and 5.0 have exact binary representations. The knob
    // gets its value on the message thread, so the loop has to run until it arrives.
    ASSERT_TRUE (zeltest::runUntil ([&] { return volumeKnob->getValue() == 5.0; }, 2000));
    // Gives the timer a little longer, so that the lamps and the tab indicator also catch up with
    // the final state.
    zeltest::pumpFor (60);
    EXPECT_GT (breathLamp->getValue(), 0.0f);
    EXPECT_GT (bendLamp->getValue(), 0.5f) << "the wheel was bent up";
    EXPECT_FALSE (c.card->getFxTabs().getTabIndicator (1)) << "the phaser ends bypassed";
}

TEST (MacCardComponent, ImportAndShareOnlyInTheStandaloneApplication)
{
    for (auto wrapper :
         {juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone})
    {
        // The wrapper type is fixed when the processor is made, so each case needs its own
        // processor and card. The previous fixture is destroyed at the end of each round, before
        // the next one installs its look and feel.
        Card c (wrapper);
        const bool standalone = wrapper == juce::AudioProcessor::wrapperType_Standalone;
        EXPECT_EQ (c.child ("import").isVisible(), standalone);
        EXPECT_EQ (c.child ("share").isVisible(), standalone);
        // The write button serves as the control: it has to show under both wrappers.
        EXPECT_TRUE (c.child ("write").isVisible());
    }
}

// Tests both directions: moving a knob sets its parameter, and the card then brings the knob to
// the value the parameter really holds.
TEST (MacCardComponent, MasterKnobsWriteTheirParametersAndShowWhatTheProcessorKept)
{
    Card c;
    struct Case
    {
        const char* knob;
        int parameter;
        double moveTo;
        // The plain value the parameter holds after its own rounding, which may differ from the
        // position the knob was moved to.
        float kept;
    };
    // Tune moves in whole cents; the breath response is a continuous parameter, so its 0.1 steps stay.
    const Case cases[] = {
        {"tuneKnob", 128, 12.4, 12.0f}, {"breathResponseKnob", 144, 12.3, 12.3f},
        {"volumeKnob", 129, 7.5, 7.5f}, {"eqLowKnob", 121, -6.2, -6.2f},
        {"eqHighKnob", 122, 3.1, 3.1f}, {"analogKnob", 151, 2.0, 2.0f},
    };
    for (const auto& k : cases)
    {
        auto& knob = dynamic_cast<juce::Slider&> (c.child (k.knob));
        // Synchronous notification: the card's listener has run by the time this returns, so the
        // parameter can be read on the next line.
        knob.setValue (k.moveTo, juce::sendNotificationSync);
        EXPECT_NEAR (c.processor->getParameterValue (k.parameter), k.kept, 1.0e-4f) << k.knob;
        // Puts the knob in a wrong place without telling the card. No expected value is 0, so the
        // last check passes only if the update writes the parameter back. Tune, for example, goes
        // 12.4, then 0, then 12.
        knob.setValue (0.0, juce::dontSendNotification);
        c.card->handleUpdateNowIfNeeded();
        EXPECT_NEAR (knob.getValue(), k.kept, 1.0e-4) << k.knob;
    }
}

TEST (MacCardComponent, OnlyTheProgramNameLabelTakesClicks)
{
    Card c;
    auto& name = dynamic_cast<juce::Label&> (c.child ("programName"));
    EXPECT_TRUE (name.isEditableOnSingleClick());
    // The points come from the layout table. The name label spans x 208 to 584 and y 24 to 64, the
    // tagline holds (100, 86), and the analog caption holds (1320, 20).
    EXPECT_EQ (zeltest::clickAt (*c.card, {300, 44}), &name);
    EXPECT_EQ (zeltest::clickAt (*c.card, {100, 86}), c.card.get()) << "the tagline lets clicks through";
    EXPECT_EQ (zeltest::clickAt (*c.card, {1320, 20}), c.card.get())
        << "a master caption lets clicks through";
}

// Switch read by the replaced loader query. It lives at file scope because the lambda captures
// nothing.
bool loaderHeld = false;

TEST (MacCardComponent, LoadingOverlayCoversTheCardUntilTheTablesAreReadyThenFades)
{
    ZelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        auto processor = viewtest::makeProcessor();
        // The query is static and shared by all cards, so the real one is kept and put back at the
        // end of the test.
        const auto realQuery = MacCardComponent::isLoaderRunning;
        MacCardComponent::isLoaderRunning = [] (const ZelAudioProcessor&) { return loaderHeld; };

        // Has to be set before the card is built, because the overlay is expected straight after
        // construction.
        loaderHeld = true;
        MacCardComponent card (*processor);
        auto* overlay = card.getLoadingOverlay();
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getBounds(), card.getLocalBounds());
        // JUCE draws children in order, so the last child is the topmost.
        EXPECT_EQ (card.getChildren().getLast(), overlay) << "above everything";
        // Called directly instead of waiting for the real timer, which makes each step exactly one
        // tick.
        card.timerCallback();
        EXPECT_TRUE (overlay->isVisible()) << "stays while the loader runs";

        loaderHeld = false;
        card.timerCallback();
        // The overlay is hidden at this tick but the object still exists, so the pointer stays
        // valid for the next check. The card drops it later, which is why the loop then runs until
        // the getter returns null.
        ASSERT_EQ (card.getLoadingOverlay(), overlay);
        EXPECT_FALSE (overlay->isVisible()) << "hidden at the first tick after the loader stopped";
        EXPECT_TRUE (zeltest::runUntil ([&] { return card.getLoadingOverlay() == nullptr; }, 2000));

        // Built once the loader has finished: no overlay at all.
        MacCardComponent later (*processor);
        EXPECT_EQ (later.getLoadingOverlay(), nullptr);
        MacCardComponent::isLoaderRunning = realQuery;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
/** The section titles of the card's pages that are shown, in the card's coordinates. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> shownSectionTitles (MacCardComponent& card)
{
    // Filled by a depth-first walk. The rectangles are converted from each label's own
    // coordinates, so nested pages give positions that fit a picture of the whole card.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> titles;
    // A std::function, because the lambda has to call itself by name.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // The overlay is left out so that its own labels are not taken for titles. A hidden
            // child is skipped together with everything inside it.
            if (dynamic_cast<LoadingComponent*> (child) != nullptr || !child->isVisible())
                continue;
            // Titles are recognised by component ID, not by text. The case is ignored, so an ID
            // such as monitorTitle matches.
            if (auto* label = dynamic_cast<juce::Label*> (child);
                label != nullptr && label->getComponentID().containsIgnoreCase ("title"))
                titles.emplace_back (label->getText(), card.getLocalArea (label, label->getLocalBounds()));
            visit (*child);
        }
    };
    visit (card);
    return titles;
}

// Returns the first label directly inside the overlay, or null if there is none. A label added
// before the message would be returned in its place.
juce::Label* overlayMessage (LoadingComponent& overlay)
{
    for (auto* child : overlay.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

TEST (MacCardComponent, TheLoadingMessageCoversNoSectionTitle)
{
    ZelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        auto processor = viewtest::makeProcessor();
        const auto realQuery = MacCardComponent::isLoaderRunning;
        const auto realBuildQuery = MacCardComponent::isBuildingTables;
        // The two replaced queries hold the card in one state: the loader never finishes, so the
        // overlay stays, and the tables count as being built, which selects the building text.
        MacCardComponent::isLoaderRunning = [] (const ZelAudioProcessor&) { return true; };
        MacCardComponent::isBuildingTables = [] { return true; };

        MacCardComponent card (*processor);
        auto* overlay = card.getLoadingOverlay();
        ASSERT_NE (overlay, nullptr);
        auto* message = overlayMessage (*overlay);
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->getText(), LoadingComponent::buildingText());
        // Lets the pages do their first refresh before the pictures are taken, so that a later
        // change of theirs is not mistaken for the overlay.
        zeltest::pumpFor (50);

        // The card is painted without and then with the overlay. The message loop does not run in
        // between, so the overlay is the only intended difference.
        overlay->setVisible (false);
        const auto plain = zeltest::paintToImage (card);
        overlay->setVisible (true);
        const auto shaded = zeltest::paintToImage (card);
        zeltest::saveSnapshot (shaded, "loading-over-desktop-card");

        // Every title that shows (FILTER 3 among them) is only darkened by the shade: no pixel of
        // the message or its panel lies on it.
        const auto titles = shownSectionTitles (card);
        // Keeps the loop below from passing on an empty or nearly empty list.
        ASSERT_GE (titles.size(), 15u);
        bool sawFilter3 = false;
        for (const auto& [text, area] : titles)
        {
            sawFilter3 = sawFilter3 || text == "FILTER 3";
            int changed = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto under = zeltest::pixelAt (plain, x, y), over = zeltest::pixelAt (shaded, x, y);
                    // The shade alone leaves 63/255 of the green value: 200 becomes 49, and 47 to
                    // 51 is accepted to allow for rounding. A larger difference means that
                    // something besides the shade was drawn on this pixel.
                    changed += std::abs ((int)over.getGreen() - under.getGreen() * 63 / 255) > 2 ? 1 : 0;
                }
            EXPECT_EQ (changed, 0) << text << " at " << area.toString();
        }
        EXPECT_TRUE (sawFilter3);

        // The message is drawn: light text on the panel.
        const auto box = card.getLocalArea (message, message->getLocalBounds());
        // Counts pixels brighter than 0.6. Under the shade even white drops to 63/255, about 0.25,
        // so the card beneath cannot add to this count.
        int bright = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                bright += zeltest::pixelAt (shaded, x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (bright, 300);

        MacCardComponent::isLoaderRunning = realQuery;
        MacCardComponent::isBuildingTables = realBuildQuery;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
// While true, the replaced loader query reports a running loader even if the tables have already
// been read.
bool loaderHeldForAFewTicks = true;
} // namespace

TEST (MacCardComponent, AWarmStartNeverShowsTheOneTimeSetupText)
{
    loaderHeldForAFewTicks = true; // (a repeated run starts afresh)
    // A process whose first processor reads the tables from a valid cache (the shared one). The
    // card is made at once; so that it gets its overlay even when the read is over first, the
    // overlay is held for a few ticks (its text still follows the real build query). From the
    // card's first frame until the overlay goes, the build phase never comes and the message
    // never says "one-time setup".
    ZelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        // Comes before the processor is made, because the processor has to find the cache when it
        // reads its tables.
        ASSERT_TRUE (zeltest::linkSharedWaveCache());
        const auto realQuery = MacCardComponent::isLoaderRunning;
        MacCardComponent::isLoaderRunning = [] (const ZelAudioProcessor& p)
        { return loaderHeldForAFewTicks || p.isLoading(); };
        // There is no wait between this and the card, so the card may be built while the read is
        // still going on.
        auto processor = std::make_unique<ZelAudioProcessor>();
        MacCardComponent card (*processor);
        ASSERT_NE (card.getLoadingOverlay(), nullptr);
        bool built = false;
        int ticks = 0;
        juce::StringArray shown;
        // Serves as the wait condition and also drives the card: each poll is one tick that
        // samples the build state, calls the timer and notes the text on show.
        const auto look = [&]
        {
            // Latched, so a build phase seen at a single poll is enough to fail the test.
            built = built || ZelAudioProcessor::isBuildingWaveTables();
            // The hold lasts for ticks 1 to 4. At tick 5 it ends, and from then on the processor's
            // own loading state decides.
            loaderHeldForAFewTicks = ++ticks < 5;
            card.timerCallback();
            // The overlay is fetched again after each tick, because the timer may have removed it.
            // Text is noted only while the overlay is visible, and each text once.
            if (auto* overlay = card.getLoadingOverlay(); overlay != nullptr && overlay->isVisible())
                shown.addIfNotAlreadyThere (overlayMessage (*overlay)->getText());
            return !processor->isLoading() && card.getLoadingOverlay() == nullptr;
        };
        ASSERT_TRUE (zeltest::runUntil (look, 60000));
        EXPECT_FALSE (built);
        // Also proves that the overlay was seen with a text, without which the next check would
        // pass for lack of anything to look at.
        EXPECT_TRUE (shown.contains (LoadingComponent::readingText())) << shown.joinIntoString (" | ");
        EXPECT_FALSE (shown.contains (LoadingComponent::buildingText())) << shown.joinIntoString (" | ");
        MacCardComponent::isLoaderRunning = realQuery;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (MacCardComponent, ItsOwnButtonsOpenTheEditorsPanels)
{
    // Replaced before the editor is created, so that an update check started by the editor does
    // nothing.
    ZelAudioProcessorEditor::updateCheckStarter = [] (juce::Component*, const juce::String&,
                                                      const juce::String&) {};
    auto processor = viewtest::makeProcessor();
    std::unique_ptr<ZelAudioProcessorEditor> editor (
        dynamic_cast<ZelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto* card = editor->getDesktopView();
    ASSERT_NE (card, nullptr);
    // Calls the card's click handler directly with the real button, so no mouse event or message
    // loop is needed and the result can be checked straight away.
    const auto press = [card] (const char* id)
    { card->buttonClicked (dynamic_cast<juce::Button*> (card->findChildWithID (id))); };

    press ("list");
    ASSERT_NE (editor->getDesktopProgramList(), nullptr);
    EXPECT_EQ (editor->getDesktopProgramList()->getParentComponent(), card);
    EXPECT_TRUE (processor->isHoldingProgram()) << "the browser holds the program it opened on";
    // Closed before the next press, because write mode is reached through the same getter and the
    // hold of the browser would otherwise still be in force there.
    editor->showProgramListPanel (false, false);

    press ("write");
    ASSERT_NE (editor->getDesktopProgramList(), nullptr);
    EXPECT_FALSE (processor->isHoldingProgram()) << "write mode holds nothing";
    editor->showProgramListPanel (false, false);

    press ("info");
    EXPECT_NE (editor->getInfoPanel(), nullptr);
    editor->showInfoPanel (false);

    press ("settings");
    EXPECT_NE (dynamic_cast<MacSettingsComponent*> (editor->getSettingsPanel()), nullptr);
    editor->showSettingsPanel (false);

    // Program stepping goes through the base.
    processor->setCurrentProgram (3);
    press ("right_arrow");
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    press ("left_arrow");
    EXPECT_EQ (processor->getCurrentProgram(), 3);

    // The processor remembers the editor it created as its active one. The test owns that editor,
    // so it has to report the deletion itself before destroying it.
    processor->editorBeingDeleted (editor.get());
    editor = nullptr;
}
