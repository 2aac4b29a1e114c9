// The mobile view, headless: its layout and stacking, the variants inside a host and as the
// application, the pages in each tab's frame, the keyboard toggle, the buttons it serves itself,
// its painting, the loading overlay, and snapshots of every tab and of an alert over the view.
#include "ui/IphoneMainComponent.h"

#include "app/ZelStandAloneApp.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "nxjuce/widgets/NxLed.h"
#include "ui/IphoneMiniProgramList.h"
#include "ui/IphoneProgramList.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/frames/IphoneEditorFrames.h"

#include "MobileTestSupport.h"

#include <cxxabi.h>

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

// Has the three-argument signature that ZelAudioProcessorEditor::updateCheckStarter is assigned,
// and an empty body, so that an editor built by a test starts no update check through that
// pointer.
void noUpdateCheck (juce::Component*, const juce::String&, const juce::String&) {}
// GoogleTest runs SetUp once, before the first test, so the pointer is already replaced when
// ButtonsReachTheirActionsInTheEditor builds an editor. There is no TearDown: the replacement
// stays in place for the rest of the process.
struct NoUpdateCheckEnvironment : public ::testing::Environment
{
    void SetUp() override { ZelAudioProcessorEditor::updateCheckStarter = &noUpdateCheck; }
};
// The initialiser runs the registration during static initialisation, ahead of RUN_ALL_TESTS.
// GoogleTest takes ownership of the environment, so this pointer must not be deleted.
const auto* const noUpdateCheckEnvironment =
    ::testing::AddGlobalTestEnvironment (new NoUpdateCheckEnvironment);

/** The application object, with its holder factory reachable. */
struct TestApp : public ZelStandAloneApp
{
    using ZelStandAloneApp::createPluginHolder;
};

// JUCE's findChildWithID searches direct children and does not descend, so an id must belong to a
// component added to the view itself. The reference is valid no longer than the view.
juce::Component& widget (IphoneMainComponent& view, const char* id)
{
    // A missing widget fails the test; the view stands in (a cast to the widget's type then throws).
    auto* c = view.findChildWithID (id);
    // A fatal ASSERT needs a function returning void, so the failure is recorded with ADD_FAILURE
    // and control goes on to the fallback below.
    if (c == nullptr)
        ADD_FAILURE() << "no widget " << id;
    return c != nullptr ? *c : view;
}

juce::StringArray tabNames (IphoneMainComponent& view)
{
    return view.getTabs().getTabNames();
}

// Turns a type_info into a readable name such as "IphoneOscEditor". Callers pass typeid of a
// dereferenced polymorphic pointer, which gives the object's dynamic type rather than the declared
// base.
std::string className (const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter instead of delete.
    // The returned string copies the text before the buffer is released. If demangling fails,
    // status is not 0 and the mangled name is returned, which then shows up in the failed
    // comparison.
    std::unique_ptr<char, void (*) (void*)> name (
        abi::__cxa_demangle (type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 ? name.get() : type.name();
}

// Finds the smallest parameter index among a page's bindings; -1 means none has been taken yet and
// is also the result for a page without bindings. Indices 12, 9 and 15 give 9: 12 is taken first
// because lowest is negative, 9 replaces it, and 15 is not smaller.
int lowestBoundParameter (const IphoneEditorBase& page)
{
    int lowest = -1;
    for (const auto& binding : page.getBindings())
        if (lowest < 0 || binding->parameterIndex < lowest)
            lowest = binding->parameterIndex;
    return lowest;
}
} // namespace

TEST (MobileView, LayoutAndStackingAtTheBaseSize)
{
    auto processor = mobiletest::makeReadyProcessor();
    IphoneMainComponent view (*processor);
    // Fatal, because each rectangle in the table below is given for this size. For example, the
    // keyboard row fills the width exactly: 29 + 510 + 29 = 568.
    ASSERT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
    EXPECT_EQ (view.getLoadingOverlay(), nullptr); // built after the loader finished

    struct Row
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // In the order they were made: each lies above the ones before it.
    const Row rows[] = {
        {"visualiserDisplay", {0, 216, 352, 104}}, {"pitchBendCaption", {352, 296, 56, 24}},
        {"pitchBendMeter", {400, 304, 152, 8}},    {"glideCaption", {352, 280, 56, 24}},
        {"glideMeter", {400, 288, 152, 8}},        {"vibratoRawCaption", {352, 264, 56, 24}},
        {"vibratoRawMeter", {400, 272, 152, 8}},   {"vibratoCaption", {352, 248, 56, 24}},
        {"vibratoMeter", {400, 256, 152, 8}},      {"breathMeter", {400, 240, 152, 8}},
        {"breathCaption", {352, 232, 56, 24}},     {"monitorCaption", {400, 216, 152, 24}},
        {"nameLabel", {144, 184, 184, 24}},        {"tabs", {0, 0, 568, 175}},
        {"sizeCaption", {0, 0, 88, 16}},           {"settingsIcon", {536, 8, 24, 24}},
        {"keyboardIcon", {536, 184, 24, 24}},      {"shareIcon", {440, 184, 24, 24}},
        {"importIcon", {408, 184, 24, 24}},        {"previousButton", {8, 184, 40, 24}},
        {"nextButton", {56, 184, 40, 24}},         {"writeIcon", {472, 184, 24, 24}},
        {"numberLabel", {104, 184, 40, 24}},       {"versionCaption", {0, 304, 240, 16}},
        {"infoIcon", {376, 184, 24, 24}},          {"screenKeyboard", {29, 216, 510, 64}},
        {"octaveUp", {539, 216, 29, 64}},          {"octaveDown", {0, 216, 29, 64}},
        {"numberButton", {104, 184, 40, 24}},      {"liveView", {8, 280, 72, 24}},
        {"uploadIcon", {504, 184, 24, 24}},        {"listIcon", {344, 184, 24, 24}},
    };
    // Starting at -1 lets the first row sit at child index 0. The indices must rise strictly but
    // need not be adjacent, so a child missing from the table may lie between two rows. A widget
    // that was not found gets index -1 and fails here too, since the view is not its own child.
    int previousIndex = -1;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto& c = widget (view, row.id);
        EXPECT_EQ (c.getBounds(), row.bounds);
        const int index = view.getChildren().indexOf (&c);
        EXPECT_GT (index, previousIndex);
        previousIndex = index;
    }

    auto text = [&] (const char* id) { return dynamic_cast<juce::Label&> (widget (view, id)).getText(); };
    EXPECT_EQ (text ("sizeCaption"), "568 x 320");
    EXPECT_EQ (text ("versionCaption"), "ver. 1.50.91");
    EXPECT_EQ (text ("nameLabel"), processor->getCurrentProgramName());
    EXPECT_TRUE (text ("numberLabel").startsWith ("000"));
    EXPECT_EQ (text ("monitorCaption"), "MIDI MONITOR");

    // The lamps show 101-frame strips of 280 x 1212.
    for (const char* id : {"pitchBendMeter", "glideMeter", "vibratoRawMeter", "vibratoMeter", "breathMeter"})
    {
        auto& lamp = dynamic_cast<nxjuce::NxLed&> (widget (view, id));
        EXPECT_EQ (lamp.getNumFrames(), 101) << id;
        EXPECT_EQ (lamp.getFilmstrip().getBounds(), juce::Rectangle<int> (0, 0, 280, 1212)) << id;
    }
    auto& tabs = view.getTabs();
    // The depth is taken from the tab set's height of 175, which leaves 175 - 29 = 146 for the
    // pages. HostAndApplicationVariants expects that height of the frame.
    EXPECT_EQ (tabs.getTabBarDepth(), 29);
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
}

TEST (MobileView, HostAndApplicationVariants)
{
    struct Case
    {
        const char* what;
        Wrapper wrapper;
        bool application; // built inside the application's stand-alone holder
        bool fileButtons; // share and import shown
        juce::StringArray tabs;
        // Position of the OSC tab, which is the one shown at the start in each variant: 1 behind
        // LIST, 0 where LIST is absent.
        int oscIndex;
    };
    const juce::StringArray all{"LIST", "OSC", "FLT", "AMP", "EG/LFO", "MOD", "FX", "MASTER"};
    const juce::StringArray withoutList{"OSC", "FLT", "AMP", "EG/LFO", "MOD", "FX", "MASTER"};
    // The second and third rows have the same wrapper type and differ in the holder alone.
    // Together they show that the file buttons go with the stand-alone wrapper, while dropping the
    // LIST tab takes the application's holder.
    const Case cases[] = {
        {"in a plug-in host", juce::AudioProcessor::wrapperType_VST3, false, false, all, 1},
        {"stand-alone wrapper without the holder", juce::AudioProcessor::wrapperType_Standalone, false, true,
         all, 1},
        {"in the application", juce::AudioProcessor::wrapperType_Standalone, true, true, withoutList, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Exactly one of own and holder owns the processor in a given row; the raw pointer just
        // refers to it. The declaration order also matters when an ASSERT returns early: locals
        // are destroyed in reverse, so the holder goes before the application object that made it.
        std::unique_ptr<ZelAudioProcessor> own;
        std::unique_ptr<TestApp> app;
        std::unique_ptr<juce::StandalonePluginHolder> holder;
        ZelAudioProcessor* processor = nullptr;
        if (c.application)
        {
            // Comes before the holder is created, because the holder builds the processor and with
            // it starts the loading. makeReadyProcessor keeps the same order for the other two
            // rows.
            ASSERT_TRUE (zeltest::linkSharedWaveCache());
            app = std::make_unique<TestApp>();
            holder = app->createPluginHolder();
            processor = dynamic_cast<ZelAudioProcessor*> (holder->processor.get());
            ASSERT_NE (processor, nullptr);
            ASSERT_TRUE (zeltest::runUntil ([&] { return !processor->isLoading(); }, 60000));
        }
        else
        {
            own = mobiletest::makeReadyProcessor (c.wrapper);
            processor = own.get();
        }
        // Guards the row's premise. makeReadyProcessor sets the type for the first two rows,
        // whereas the application row gets it through the holder; with a wrong type the checks
        // below would describe another variant.
        ASSERT_EQ (processor->wrapperType, c.wrapper);

        {
            // The view lives in its own block so that it is destroyed before the processor it was
            // built on, which the holder releases right after the block.
            IphoneMainComponent view (*processor);
            EXPECT_EQ (widget (view, "shareIcon").isVisible(), c.fileButtons);
            EXPECT_EQ (widget (view, "importIcon").isVisible(), c.fileButtons);
            EXPECT_EQ (tabNames (view), c.tabs);
            EXPECT_EQ (view.getTabs().getCurrentTabIndex(), c.oscIndex);
            EXPECT_EQ (view.getTabs().getCurrentTabName(), "OSC");
            // The shown tab's frame is in the view, sized to the content area.
            auto* frame = dynamic_cast<IphoneOscEditorFrame*> (view.getTabs().getCurrentContentComponent());
            ASSERT_NE (frame, nullptr);
            EXPECT_EQ (frame->getParentComponent(), &view.getTabs());
            EXPECT_EQ (frame->getBounds(), juce::Rectangle<int> (0, 0, 568, 146));
        }
        holder = nullptr;
        app = nullptr;
    }
}

TEST (MobileView, EachTabHoldsItsPagesInOrder)
{
    auto processor = mobiletest::makeReadyProcessor();
    IphoneMainComponent view (*processor);
    // The offsets of the named effect units are asked of the processor, so those rows of the table
    // hold wherever each unit's parameters begin.
    auto fx = [&] (const char* unit) { return processor->getFxParameterOffset (unit); };

    struct PageRow
    {
        const char* type;
        int lowestParameter; // the page's index shows in the parameters it binds
    };
    struct TabRow
    {
        const char* tab;
        const char* frameType;
        std::vector<PageRow> pages;
    };
    // Several pages of a tab share one class, so the type alone could not reveal swapped pages.
    // The four IphoneOscEditor pages are told apart by their lowest parameters 0, 9, 18 and 27.
    // The LIST tab has no row because its content is a program list, not a page frame.
    const TabRow rows[] = {
        {"OSC",
         "IphoneOscEditorFrame",
         {{"IphoneOscEditor", 0},
          {"IphoneOscEditor", 9},
          {"IphoneOscEditor", 18},
          {"IphoneOscEditor", 27},
          {"IphonePitchGlideEditor", 116}}},
        {"FLT",
         "IphoneFilterEditorFrame",
         {{"IphoneFilterEditor", 36},
          {"IphoneFilterEditor", 41},
          {"IphoneFilter3Editor", 47},
          {"IphoneRoutingEditor", 46}}},
        {"AMP", "IphoneAmpEditorFrame", {{"IphoneAmpEditor", 52}}},
        {"EG/LFO",
         "IphoneEgLfoEditorFrame",
         {{"IphoneEgEditor", 56},
          {"IphoneEgEditor", 61},
          {"IphoneEgEditor", 66},
          {"IphoneEgEditor", 71},
          {"IphoneLfoEditor", 76}}},
        {"MOD",
         "IphoneModEditorFrame",
         {{"IphoneModEditor", 84},
          {"IphoneModEditor", 92},
          {"IphoneModEditor", 100},
          {"IphoneModEditor", 108}}},
        {"FX",
         "IphoneFxEditorFrame",
         {{"IphoneExciterEditor", 123},
          {"IphonePhaserEditor", fx ("ZEL Phaser")},
          {"IphoneChorusEditor", fx ("ZEL Chorus")},
          {"IphoneDelayEditor", fx ("ZEL Delay1")},
          {"IphoneDelayEditor", fx ("ZEL Delay2")},
          {"IphoneReverbEditor", fx ("ZEL Reverb")}}},
        {"MASTER", "IphoneMasterEditorFrame", {{"IphoneMasterEditor", 121}}},
    };

    auto& tabs = view.getTabs();
    // Fatal, because the loop uses the tab number to index the table: tabs 1 to 7 read rows 0 to
    // 6, and a ninth tab would read past its end.
    ASSERT_EQ (tabs.getNumTabs(), 8);
    EXPECT_NE (dynamic_cast<IphoneMiniProgramList*> (tabs.getTabContentComponent (0)), nullptr);
    for (int t = 1; t < tabs.getNumTabs(); ++t)
    {
        const auto& row = rows[t - 1];
        SCOPED_TRACE (row.tab);
        EXPECT_EQ (tabs.getTabNames()[t], row.tab);
        EXPECT_EQ (tabs.getTabBackgroundColour (t), juce::Colour (0xffd3d3d3));
        auto* frame = dynamic_cast<IphoneEditorFrameBase*> (tabs.getTabContentComponent (t));
        ASSERT_NE (frame, nullptr);
        EXPECT_EQ (className (typeid (*frame)), row.frameType);
        // Fatal for the same reason: the loop below runs over the frame's pages and indexes
        // row.pages with the same number.
        ASSERT_EQ (frame->getNumPages(), (int)row.pages.size());
        EXPECT_EQ (frame->getCurrentPageIndex(), 0);
        for (int i = 0; i < frame->getNumPages(); ++i)
        {
            auto* page = frame->getPage (i);
            EXPECT_EQ (className (typeid (*page)), row.pages[(size_t)i].type) << "page " << i;
            EXPECT_EQ (lowestBoundParameter (*page), row.pages[(size_t)i].lowestParameter) << "page " << i;
            // Each page must report its flicks to the frame that holds it, otherwise a swipe begun
            // on that page would not reach the frame.
            EXPECT_EQ (page->getFlickListener(), frame) << "page " << i;
            // Compares two truth values, so it checks both directions: page 0 must be a child of
            // the frame, and the later pages must not be while page 0 is the current one.
            EXPECT_EQ (page->getParentComponent() == frame, i == 0) << "page " << i;
        }
    }
}

TEST (MobileView, KeyboardStartsHiddenAndTheButtonShowsIt)
{
    // Declared before the view so that it is destroyed after it: the destructor resets the default
    // look-and-feel, and the view must not be left drawing with one that has gone.
    mobiletest::ShippedLookAndFeel lookAndFeel;
    auto processor = mobiletest::makeReadyProcessor();
    IphoneMainComponent view (*processor);
    auto& keyboard = dynamic_cast<juce::MidiKeyboardComponent&> (widget (view, "screenKeyboard"));
    auto& up = widget (view, "octaveUp");
    auto& down = widget (view, "octaveDown");
    EXPECT_FALSE (keyboard.isVisible());
    EXPECT_FALSE (up.isVisible());
    EXPECT_FALSE (down.isVisible());

    ASSERT_TRUE (zeltest::clickButton (dynamic_cast<juce::Button&> (widget (view, "keyboardIcon"))));
    EXPECT_TRUE (keyboard.isVisible());
    EXPECT_TRUE (up.isVisible());
    EXPECT_TRUE (down.isVisible());
    // The width follows from the range. Notes 48 to 72, both included, are two octaves plus one
    // note, that is 7 + 7 + 1 = 15 white keys, and 15 x 34 = 510, the width of the screen keyboard
    // in the layout test.
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 34.0f);
    EXPECT_EQ (keyboard.getRangeStart(), 48);
    EXPECT_EQ (keyboard.getRangeEnd(), 72);
    zeltest::saveSnapshot (zeltest::paintToImage (view), "mobile-keyboard");

    // The previous / next buttons repeat while held: at once, after 500 ms, then every 100 ms.
    for (const char* id : {"previousButton", "nextButton"})
        EXPECT_TRUE (dynamic_cast<juce::Button&> (widget (view, id)).getTriggeredOnMouseDown()) << id;
}

TEST (MobileView, ButtonsReachTheirActionsInTheEditor)
{
    auto processor = mobiletest::makeReadyProcessor();
    // Both settings are made before the editor is created, since the mobile view is expected to be
    // there as soon as the editor exists.
    processor->setMobileEditor (true);
    processor->setMobileEditorSize (2);
    std::unique_ptr<ZelAudioProcessorEditor> editor (
        dynamic_cast<ZelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto* view = editor->getMobileView();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (editor->getActiveMainView(), view);
    zeltest::pumpFor (30); // the pages' first refresh
    zeltest::saveSnapshot (zeltest::paintToImage (*editor), "mobile-osc-1136x640");

    // Returns the first alert among the view's direct children, or null. It searches afresh at
    // each call, so it also tells when an alert has gone.
    const auto alertOnView = [view]
    {
        for (auto* child : view->getChildren())
            if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
                return alert;
        // The cast gives this return the same type as the one in the loop; a plain nullptr would
        // make the lambda's deduced return types disagree.
        return static_cast<nxjuce::NxAlertComponent*> (nullptr);
    };
    struct Case
    {
        const char* button;
        // Evaluated three times per row: before the click, after it and after close. The lambdas
        // capture by reference, so each call sees the state of that moment.
        std::function<bool()> opened; // the button's effect is there
        std::function<void()> close;
    };
    const Case cases[] = {
        {"listIcon", [&] { return editor->getMobileProgramList() != nullptr; },
         [&] { editor->showProgramListPanel (false, false); }},
        {"numberButton", [&] { return editor->getMobileProgramList() != nullptr; },
         [&] { editor->showProgramListPanel (false, false); }},
        {"infoIcon", [&] { return editor->getInfoPanel() != nullptr; },
         [&] { editor->showInfoPanel (false); }},
        {"settingsIcon",
         [&]
         {
             auto* panel = view->getSettingsOverlay();
             return panel != nullptr && panel->getParentComponent() == view &&
                    panel->getPosition().isOrigin();
         },
         [&] { view->showSettings (false); }},
        {"writeIcon", [&] { return view->getWriteListOverlay() != nullptr; },
         [&] { view->showWriteList (false); }},
        {"liveView", [&] { return view->isLiveViewOpen(); }, [&] { view->showLiveView (false); }},
        {"uploadIcon", [&] { return alertOnView() != nullptr; }, [&] { alertOnView()->closeWithResult (2); }},
        {"nextButton", [&] { return processor->getCurrentProgram() == 1; },
         [&] { processor->setCurrentProgram (0); }},
    };
    // The rows share one editor, so each must undo its effect before the next. The first check is
    // fatal because an effect left over from an earlier row would let a dead button pass. The last
    // row goes back to program 0, on which the previousButton check after the loop depends.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        ASSERT_FALSE (c.opened());
        ASSERT_TRUE (zeltest::clickButton (dynamic_cast<juce::Button&> (widget (*view, c.button))));
        EXPECT_TRUE (c.opened());
        c.close();
        // The message loop is not pumped in between, so closing has to take effect within the call
        // itself.
        EXPECT_FALSE (c.opened());
    }

    // Program 0 has no previous one.
    ASSERT_TRUE (zeltest::clickButton (dynamic_cast<juce::Button&> (widget (*view, "previousButton"))));
    // The click must leave the program at 0, neither wrapping round to the last one nor going
    // negative.
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // An edit of the name label renames the current program.
    auto& name = dynamic_cast<juce::Label&> (widget (*view, "nameLabel"));
    // Opens the label's in-place text editor as a user's edit would. In hideEditor the argument
    // false means that the typed text is kept; true would discard it and the program would keep
    // its old name.
    name.showEditor();
    ASSERT_NE (name.getCurrentTextEditor(), nullptr);
    name.getCurrentTextEditor()->setText ("Renamed On The Phone");
    name.hideEditor (false);
    EXPECT_EQ (processor->getCurrentProgramName(), "Renamed On The Phone");

    // A JUCE processor remembers its active editor and must be told before that editor is deleted,
    // or it would keep a dangling pointer. The editor also has to go before the processor it
    // refers to.
    processor->editorBeingDeleted (editor.get());
    editor = nullptr;
}

TEST (MobileView, PaintsBlackWithTheProgramRowBand)
{
    auto processor = mobiletest::makeReadyProcessor();
    IphoneMainComponent view (*processor);
    // The sample points avoid the widgets. The name label ends at x = 144 + 184 = 328 and the list
    // icon starts at 344, so x = 340 falls in the gap; the row's widgets span y 184 to 208, so 178
    // lies above them and 214 below.
    const auto image = zeltest::paintToImage (view);
    // Between the controls of the program row (175..216) and below it.
    EXPECT_EQ (zeltest::pixelAt (image, 340, 178), juce::Colour (0xff303030));
    EXPECT_EQ (zeltest::pixelAt (image, 2, 214), juce::Colour (0xff303030));
    // Row 215 is the last one of the band; the visualiser starts directly beneath it at 216.
    EXPECT_EQ (zeltest::pixelAt (image, 340, 216 - 1), juce::Colour (0xff303030));
    // The performance band's background right of the lamps.
    EXPECT_EQ (zeltest::pixelAt (image, 560, 318), juce::Colour (0xff000000));
}

TEST (MobileView, LoadingOverlayOnlyWhileTheTablesAreBeingPrepared)
{
    // No shared cache here: the first processor of this process builds the wave tables on its
    // loading thread, which takes long enough to see the overlay.
    auto processor = std::make_unique<ZelAudioProcessor>();
    ASSERT_TRUE (processor->isLoading());
    auto view = std::make_unique<IphoneMainComponent> (*processor);
    auto* overlay = view->getLoadingOverlay();
    // A slow (sanitizer) build can take longer to build the view than the loading thread takes
    // to build the tables; then there is nothing left to see.
    if (overlay == nullptr && !processor->isLoading())
        GTEST_SKIP() << "the tables were ready before the view was built";
    // Reached with a null overlay just when the processor is still loading, which is a real
    // failure and not the slow-build case skipped above.
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), view->getLocalBounds());
    EXPECT_EQ (view->getChildren().getLast(), overlay); // above everything
    EXPECT_TRUE (overlay->isVisible());

    ASSERT_TRUE (zeltest::runUntil ([&] { return !processor->isLoading(); }, 120000));
    // The view's own 20 ms timer hides it at once and removes it 500 ms after that.
    const auto stopped = juce::Time::getMillisecondCounter();
    // The null test must come first: once the view has removed the overlay, the local pointer
    // dangles, and the short-circuit keeps isVisible from being called on it.
    ASSERT_TRUE (
        zeltest::runUntil ([&] { return view->getLoadingOverlay() == nullptr || !overlay->isVisible(); }));
    ASSERT_TRUE (zeltest::runUntil ([&] { return view->getLoadingOverlay() == nullptr; }, 3000));
    // The bound is 50 ms below the nominal 500 because the view's timer and this test's polling
    // notice the end of loading at different moments. The counter is unsigned 32-bit, so the
    // difference stays right even if it wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - stopped, 450u);

    // A view built now never gets one.
    IphoneMainComponent later (*processor);
    EXPECT_EQ (later.getLoadingOverlay(), nullptr);
}

TEST (MobileView, SnapshotsOfEveryTabAndOfAnAlert)
{
    mobiletest::ShippedLookAndFeel lookAndFeel;
    auto processor = mobiletest::makeReadyProcessor();
    IphoneMainComponent view (*processor);
    auto& tabs = view.getTabs();
    for (int t = 0; t < tabs.getNumTabs(); ++t)
    {
        tabs.setCurrentTabIndex (t);
        zeltest::pumpFor (30);
        // Delivers an update still pending on the view immediately, so that the picture shows the
        // newly selected tab's state and does not depend on message timing.
        view.handleUpdateNowIfNeeded();
        const auto image = zeltest::paintToImage (view);
        ASSERT_TRUE (image.isValid());
        // The name becomes part of a file name, where a slash would act as a directory separator:
        // "EG/LFO" turns into "eg-lfo" and the picture is mobile-eg-lfo.
        auto name = tabs.getTabNames()[t].toLowerCase().replace ("/", "-");
        EXPECT_TRUE (zeltest::saveSnapshot (image, "mobile-" + name).existsAsFile());
        // The tab bar at the bottom of the tab set.
        EXPECT_NE (zeltest::pixelAt (image, 284, 160), juce::Colour (0xff303030));
    }

    // Mid-swipe on the OSC tab: page 2 comes in from the right, 200 px of it showing.
    tabs.setCurrentTabIndex (1);
    auto* frame = dynamic_cast<IphoneEditorFrameBase*> (tabs.getCurrentContentComponent());
    ASSERT_NE (frame, nullptr);
    // The test plays the part of a page and calls the frame's flick methods in gesture order:
    // started, moved, ended. The picture is taken before the end, while the drag offset of -200
    // still holds both pages in view.
    frame->flickStarted();
    frame->flickMoved (-200);
    zeltest::pumpFor (30);
    zeltest::saveSnapshot (zeltest::paintToImage (view), "mobile-osc-swipe");
    // Dragging 200 of the 568 px to the left is enough to turn to the next page here, with 0 as
    // the second argument. The slide is waited out so that the alert picture below does not catch
    // the pages in motion.
    frame->flickEnded (-200, 0.0f);
    ASSERT_TRUE (mobiletest::slidesFinished (*frame));
    EXPECT_EQ (frame->getCurrentPageIndex(), 1);

    // An alert over the mobile view at the editor's alert scale keeps its panel within the view.
    const float savedScale = nxjuce::uiScale;
    nxjuce::setUiScale();
    auto* alert = new nxjuce::NxAlertComponent (&view, "Upload your program",
                                                "You can upload your program only. Do you agree?",
                                                {"Yes", "No"}, false, nullptr);
    const auto panel = alert->getPanelBounds();
    EXPECT_TRUE (view.getLocalBounds().contains (panel)) << panel.toString();
    EXPECT_TRUE (panel.contains (alert->getButton (2).getBounds()));
    const auto image = zeltest::paintToImage (view);
    EXPECT_TRUE (zeltest::saveSnapshot (image, "mobile-alert").existsAsFile());
    EXPECT_EQ (zeltest::pixelAt (image, panel.getX() + 2, panel.getCentreY()), juce::Colour (0xff323e44));
    // The panel's bounds and button were read earlier, and the alert pointer is not used after
    // this call.
    alert->closeWithResult (2);
    nxjuce::uiScale = savedScale;
}
