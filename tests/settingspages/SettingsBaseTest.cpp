// The settings base on a page of our own making (any set of slots): tuning clamp, controller
// choosers, program-change inversion, bypass overrides, the knob-mode pair, the always-hidden
// controls, full screen outside the application, a page without slots, and the Wi-Fi overlay with
// its deferred delete.
#include "engine/ZelCore.h"
#include "nxjuce/widgets/NxWiFiSelector.h"
#include "ui/settings/SettingsComponentBase.h"

#include "SettingsTestSupport.h"

#include <cmath>
#include <limits>

using settingstest::Session;

namespace
{
/** A settings page whose controls the test decides on. */
struct TestPage : public SettingsComponentBase
{
    explicit TestPage (ZelAudioProcessor& p) : SettingsComponentBase (p) {}

    // Slot is taken by reference to pointer, so the base's own member ends up pointing at the new
    // control. The page's array keeps ownership and the slot is only an alias. Visibility is
    // switched on here, so a control found hidden later was hidden by the page.
    juce::ToggleButton& toggle (juce::Button*& slot)
    {
        auto& b = *new juce::ToggleButton ("t");
        owned.add (&b);
        addAndMakeVisible (b);
        slot = &b;
        return b;
    }
    juce::TextButton& button (juce::Button*& slot)
    {
        auto& b = *new juce::TextButton ("b");
        owned.add (&b);
        addAndMakeVisible (b);
        slot = &b;
        return b;
    }
    juce::ComboBox& chooser (juce::ComboBox*& slot)
    {
        auto& c = *new juce::ComboBox();
        owned.add (&c);
        addAndMakeVisible (c);
        slot = &c;
        return c;
    }
    /** The toggle's own state changes as a click would, then the page's dispatcher runs. */
    void click (juce::Button& b)
    {
        // Only buttons that toggle on a click are flipped. JUCE's ToggleButton does so by default
        // and a plain TextButton does not. Without notification, listeners stay quiet and the
        // dispatcher below runs exactly once per click.
        if (b.getClickingTogglesState())
            b.setToggleState (!b.getToggleState(), juce::dontSendNotification);
        handleButtonClicked (&b);
    }

    // Members of the derived class go before the base destructor runs, so the controls are already
    // deleted by then while the slots still hold their addresses. A base destructor that read a
    // slot would touch freed memory.
    juce::OwnedArray<juce::Component> owned;
};
} // namespace

TEST (SettingsBase, TuningIsClampedAndStoredAsReferenceAndOffset)
{
    Session session;
    auto& engine = session.processor->getEngine();
    TestPage page (*session.processor);
    juce::Slider slider;
    // The range is far wider than the tuning limits and has no step, so 430 and 445.7 reach the
    // page unaltered and any clamping seen below is the page's own.
    slider.setRange (0.0, 1000.0, 0.0);
    page.tuningSlider = &slider;

    struct Case
    {
        double set, hz;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Accepted references run from 435 to 445 Hz. 430 is raised to 435, 445.7 is lowered to 445,
    // 441.5 passes without rounding, and not-a-number falls to the lower limit instead of reaching
    // the engine.
    for (const Case c :
         {Case{430.0, 435.0}, Case{440.0, 440.0}, Case{445.7, 445.0}, Case{441.5, 441.5}, Case{nan, 435.0}})
    {
        SCOPED_TRACE (c.set);
        slider.setValue (c.set, juce::dontSendNotification);
        if (std::isnan (c.set))
            slider.getValueObject() = nan; // a value the slider's own range never holds
        page.handleSliderValueChanged (&slider);
        EXPECT_EQ (engine.getMasterTuneHz(), c.hz);
        // The offset is counted from 440 Hz in semitones, twelve to the octave: 440 gives 0, 435
        // gives about -0.198 and 445 about +0.196. It must follow the clamped value, not the one
        // set on the slider.
        EXPECT_FLOAT_EQ (engine.getMasterTuneSemitones(), (float)(12.0 * std::log2 (c.hz / 440.0)));
    }
    // Another slider changes nothing.
    juce::Slider other;
    other.setValue (500.0, juce::dontSendNotification);
    page.handleSliderValueChanged (&other);
    // 435 is what the not-a-number case, the last one in the list, left in the engine.
    EXPECT_EQ (engine.getMasterTuneHz(), 435.0);

    // A page built now shows the stored reference.
    TestPage fresh (*session.processor);
    juce::Slider shown;
    shown.setRange (435.0, 445.0, 0.1);
    // The slot has to be filled before refreshControls, which copies the engine's value into
    // whatever control it finds there.
    fresh.tuningSlider = &shown;
    fresh.refreshControls();
    EXPECT_DOUBLE_EQ (shown.getValue(), 435.0);
}

TEST (SettingsBase, ControllerChoosersListEveryNameAndStoreTheirOwnRole)
{
    Session session;
    auto& engine = session.processor->getEngine();
    TestPage page (*session.processor);
    auto& breath = page.chooser (page.breathControlChooser);
    auto& vibrato = page.chooser (page.vibratoControlChooser);
    auto& glide = page.chooser (page.glideControlChooser);
    // Vibrato and glide get different numbers, and breath keeps its default, so a chooser wired to
    // the wrong role would show the wrong entry.
    engine.setVibratoCC (1);
    engine.setGlideCC (5);
    page.refreshControls();

    ASSERT_EQ (breath.getNumItems(), 97);
    EXPECT_EQ (breath.getText(), "02:BREATH"); // a fresh engine's breath controller
    // Item ids are the index plus one, because a ComboBox reserves id 0 for "nothing selected".
    // The index itself is the stored controller number, with 96, the last entry, standing for
    // aftertouch.
    EXPECT_EQ (breath.getItemId (0), 1);
    EXPECT_EQ (breath.getItemId (96), 97);
    EXPECT_EQ (breath.getItemText (96), "AFT TOUCH");
    EXPECT_EQ (vibrato.getSelectedItemIndex(), 1);
    EXPECT_EQ (glide.getSelectedItemIndex(), 5);

    struct Case
    {
        juce::ComboBox* chooser;
        int index;
        int breathCC, vibratoCC, glideCC;
    };
    // Rows build on each other: the 96 stored for breath must survive the vibrato and glide
    // changes after it. The last row picks index 0, which is a real controller number and must be
    // stored, not taken for an empty choice.
    const Case cases[] = {
        {&breath, 96, 96, 1, 5},
        {&vibrato, 11, 96, 11, 5},
        {&glide, 0, 96, 11, 0},
    };
    for (const auto& c : cases)
    {
        c.chooser->setSelectedItemIndex (c.index, juce::dontSendNotification);
        page.handleComboBoxChanged (c.chooser);
        EXPECT_EQ (engine.getBreathCC(), c.breathCC);
        EXPECT_EQ (engine.getVibratoCC(), c.vibratoCC);
        EXPECT_EQ (engine.getGlideCC(), c.glideCC);
    }
    // No selection changes nothing.
    glide.setSelectedId (0, juce::dontSendNotification);
    // With no item selected the index is -1. The page has to drop it, so glide keeps the 0 from
    // the last row.
    page.handleComboBoxChanged (&glide);
    EXPECT_EQ (engine.getGlideCC(), 0);
}

TEST (SettingsBase, ProgramChangeToggleIsTheInverseOfTheFilter)
{
    Session session (juce::AudioProcessor::wrapperType_VST3); // a plug-in starts with the filter on
    auto& processor = *session.processor;
    ASSERT_TRUE (processor.getMidiProgramChangeFilter());
    TestPage page (processor);
    auto& toggle = page.toggle (page.programChangeToggle);
    page.refreshControls();
    // Filter on means program changes are ignored, so the toggle, which says "receive", must start
    // off.
    EXPECT_FALSE (toggle.getToggleState());

    page.click (toggle); // on: receive program changes
    EXPECT_FALSE (processor.getMidiProgramChangeFilter());
    page.click (toggle);
    EXPECT_TRUE (processor.getMidiProgramChangeFilter());

    // The two clicks left the filter on. Turning it off behind the page's back tests the reading
    // direction with the other value.
    processor.setMidiProgramChangeFilter (false);
    TestPage rebuilt (processor);
    auto& shown = rebuilt.toggle (rebuilt.programChangeToggle);
    rebuilt.refreshControls();
    EXPECT_TRUE (shown.getToggleState());
}

TEST (SettingsBase, BypassTogglesShowAndSetTheirOwnUnitOnly)
{
    Session session;
    auto& processor = *session.processor;
    for (int unit = 0; unit < 5; ++unit)
    {
        SCOPED_TRACE (unit);
        // Each round writes the five units afresh, so nothing carries over from the previous one.
        // One unit is off among four that are on, which exposes a toggle that reads its neighbour.
        for (int u = 0; u < 5; ++u)
            processor.setFxBypass (u, u != unit);
        TestPage page (processor);
        std::array<juce::ToggleButton*, 5> toggles{};
        for (int u = 0; u < 5; ++u)
            toggles[(size_t)u] = &page.toggle (page.fxBypassToggles[(size_t)u]);
        page.refreshControls();
        for (int u = 0; u < 5; ++u)
            EXPECT_EQ (toggles[(size_t)u]->getToggleState(), u != unit);

        page.click (*toggles[(size_t)unit]); // on
        for (int u = 0; u < 5; ++u)
            EXPECT_TRUE (processor.getFxBypass (u));
        // The modulo wraps the last unit round to the first: for unit 4 the toggle clicked here is
        // 0. Since the five were on just before, exactly this one must now be off.
        page.click (*toggles[(size_t)((unit + 1) % 5)]); // the next one off
        for (int u = 0; u < 5; ++u)
            EXPECT_EQ (processor.getFxBypass (u), u != (unit + 1) % 5);
    }
}

TEST (SettingsBase, KnobModePairStaysExclusive)
{
    Session session;
    auto& processor = *session.processor;
    // Mode 0 is Rotary and mode 1 is Vertical. Starting from 1 makes the first step below a real
    // change.
    processor.setKnobMode (1);
    TestPage page (processor);
    auto& rotary = page.toggle (page.knobModeRotaryToggle);
    auto& vertical = page.toggle (page.knobModeVerticalToggle);
    page.refreshControls();
    EXPECT_FALSE (rotary.getToggleState());
    EXPECT_TRUE (vertical.getToggleState());

    struct Step
    {
        juce::ToggleButton* clicked;
        int mode;
        bool rotaryOn, verticalOn;
    };
    // Each step starts from the state the one before it left. Clicking the toggle that is already
    // on selects the other mode, so the pair can neither be both on nor both off.
    const Step steps[] = {
        {&rotary, 0, true, false},   // Rotary on
        {&rotary, 1, false, true},   // Rotary off again: Vertical
        {&vertical, 0, true, false}, // Vertical off: Rotary
        {&vertical, 1, false, true}, // Vertical on
    };
    for (const auto& s : steps)
    {
        page.click (*s.clicked);
        EXPECT_EQ (processor.getKnobMode(), s.mode);
        EXPECT_EQ (rotary.getToggleState(), s.rotaryOn);
        EXPECT_EQ (vertical.getToggleState(), s.verticalOn);
    }
}

TEST (SettingsBase, VisibilityRulesPerWrapper)
{
    struct Case
    {
        settingstest::Wrapper wrapper;
        bool standaloneButtonsShown;
    };
    for (const Case c : {Case{juce::AudioProcessor::wrapperType_Standalone, true},
                         Case{juce::AudioProcessor::wrapperType_VST3, false}})
    {
        SCOPED_TRACE (c.standaloneButtonsShown);
        Session session (c.wrapper);
        TestPage page (*session.processor);
        juce::Button *audio = &page.button (page.audioSetupButton),
                     *backup = &page.button (page.backupPresetsButton),
                     *load = &page.button (page.loadPresetsButton);
        // Hidden whatever the platform and wrapper.
        juce::Button* alwaysHidden[] = {&page.button (page.bluetoothMidiButton),
                                        &page.toggle (page.saveOnCloudToggle),
                                        &page.button (page.switchToMobileButton),
                                        &page.toggle (page.fullscreenToggle), &page.button (page.wifiButton)};
        juce::Label viewSizeLabel;
        page.addAndMakeVisible (viewSizeLabel);
        page.viewSizeLabel = &viewSizeLabel;
        // The chooser is handed over without items, so the refresh must cope with an empty one.
        auto& viewSizeChooser = page.chooser (page.viewSizeChooser);
        // Never hidden by the base.
        auto& small = page.button (page.viewSizeSmallToggle);
        page.refreshControls();

        for (auto* b : {audio, backup, load})
            EXPECT_EQ (b->isVisible(), c.standaloneButtonsShown);
        for (auto* b : alwaysHidden)
            EXPECT_FALSE (b->isVisible());
        EXPECT_FALSE (viewSizeLabel.isVisible());
        EXPECT_FALSE (viewSizeChooser.isVisible());
        EXPECT_TRUE (small.isVisible());

        // Outside the application the full-screen switch does nothing.
        auto* fullscreen = page.fullscreenToggle;
        // The switch is set on without notification and the handler is then called directly,
        // because the page has hidden the button. The handler sees a request for full screen and
        // must leave both the editor and the desktop alone.
        fullscreen->setToggleState (true, juce::dontSendNotification);
        page.fullscreenToggled();
        EXPECT_FALSE (session.editor->isKioskMode());
        EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    }
}

TEST (SettingsBase, PageWithoutSlotsRefreshesAndDispatchesWithoutEffect)
{
    Session session;
    auto& processor = *session.processor;
    // Values are taken before the page exists, so a change made by building or refreshing it would
    // be noticed too.
    const int knobMode = processor.getKnobMode();
    const bool filter = processor.getMidiProgramChangeFilter();
    const double tune = processor.getEngine().getMasterTuneHz();

    TestPage page (processor);
    page.refreshControls();
    juce::ToggleButton stray;
    juce::ComboBox strayChooser;
    strayChooser.addItem ("a", 1);
    strayChooser.setSelectedId (1);
    juce::Slider straySlider;
    page.handleButtonClicked (&stray);
    // No slot was filled, so a bare pointer comparison would find a null button equal to an empty
    // slot. The dispatcher must not act on such a match.
    page.handleButtonClicked (nullptr);
    page.handleComboBoxChanged (&strayChooser);
    // The stray slider stands at 0. Taken for the tuning slider, it would be clamped and stored as
    // 435.
    page.handleSliderValueChanged (&straySlider);
    EXPECT_EQ (processor.getKnobMode(), knobMode);
    EXPECT_EQ (processor.getMidiProgramChangeFilter(), filter);
    EXPECT_EQ (processor.getEngine().getMasterTuneHz(), tune);
    for (int u = 0; u < 5; ++u)
        EXPECT_FALSE (processor.getFxBypass (u));
    EXPECT_TRUE (settingstest::alertsIn (session.mainView()).empty());
    EXPECT_EQ (page.getWiFiSelector(), nullptr);
}

TEST (SettingsBase, WiFiOverlayCoversTheMainViewAndIsDeletedAfterItsOwnClose)
{
    // The program must be set before the overlay opens, because opening starts a scan. A path that
    // cannot be run makes the scan fail, which gives the status text a known value.
    nxjuce::NxWiFiSelector::setElevationProgram ("/nonexistent/zel-elevate");
    Session session;
    auto& view = session.mainView();
    juce::Component::SafePointer<juce::Component> closed;
    {
        TestPage page (*session.processor);
        auto& wifi = page.button (page.wifiButton);
        page.refreshControls();
        // The refresh has hidden this button, but the dispatcher goes by the slot and not by
        // visibility, so the overlay still opens.
        page.click (wifi);

        auto* selector = page.getWiFiSelector();
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getParentComponent(), &view);
        // The selector is a child of the view, so covering it means having the view's local
        // bounds, with the origin at 0, 0.
        EXPECT_EQ (selector->getBounds(), view.getLocalBounds());
        EXPECT_TRUE (selector->isVisible());
        EXPECT_EQ (selector->getStatusText(), "Failed to rescan WiFi");

        // A second opening replaces the first.
        juce::Component::SafePointer<juce::Component> first (selector);
        page.click (wifi);
        EXPECT_EQ (first, nullptr);
        selector = page.getWiFiSelector();

        // The selector's own "X": it leaves the view at once and is deleted once its click is over.
        closed = selector;
        ASSERT_TRUE (zeltest::clickButton (selector->getCloseButton()));
        EXPECT_EQ (view.getIndexOfChildComponent (closed.getComponent()), -1);
        // Deletion waits for the message loop, so the test pumps it for up to two seconds.
        // Deleting earlier would destroy the close button while its own click is still being
        // handled.
        EXPECT_TRUE (zeltest::runUntil ([&] { return closed == nullptr; }, 2000));
        // The page must forget the deleted selector too, or its getter would return a dangling
        // pointer.
        EXPECT_EQ (page.getWiFiSelector(), nullptr);
    }
    // The setting is static and outlives this test, so it is put back for whatever runs next in
    // the process.
    nxjuce::NxWiFiSelector::setElevationProgram ("sudo");
}
