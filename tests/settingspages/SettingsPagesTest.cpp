// The settings pages in their places: the desktop page over the desktop view (2x scale, visible
// controls per wrapper, close and reopen, view size), the compact page over the mobile view, the
// mobile panel with its four tabs (AUDIO first, close and reopen with current values, the quit
// prompt), the PRESETS fields (focus commits, masked key, blanks), the UI page's hidden controls
// and links, the inert Background toggle, and the audio device panel. Snapshots of every page go
// to the snapshot folder.
#include "engine/ZelCore.h"
#include "platform/LinkLauncher.h"
#include "ui/IphoneMainComponent.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/settings/IphoneSettingsTabs.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"
#include "ui/settings/MobileAudioSettingsComponent.h"

#include "SettingsTestSupport.h"

using settingstest::Session;
using settingstest::visibleCaptions;

namespace
{
// The sort is case-sensitive and keeps duplicates, so comparing two sorted lists ignores order but
// still counts repeats: the four "<chooser>" entries of the desktop page need exactly four
// matches.
juce::StringArray sorted (juce::StringArray a)
{
    a.sort (false);
    return a;
}

// Opens the mobile settings through the view, then fetches the overlay that the view now holds.
// Gives null when the editor has no mobile view or the overlay is of another type, so callers
// assert on the result first. The pointer is borrowed: pressing the panel's close button destroys
// the panel and leaves the pointer dangling.
IphoneSettingsComponent* openMobilePanel (Session& session)
{
    auto* view = session.editor->getMobileView();
    if (view == nullptr)
        return nullptr;
    view->showSettings (true);
    return dynamic_cast<IphoneSettingsComponent*> (view->getSettingsOverlay());
}

// Looks a page up by tab index without making that tab current. The order is 0 AUDIO, 1 MIDI, 2
// PRESETS, 3 UI, and an index paired with the wrong page type gives null from the cast.
template <typename Page> Page* tabPage (IphoneSettingsComponent& panel, int index)
{
    return dynamic_cast<Page*> (panel.getTabs().getTabContentComponent (index));
}
} // namespace

// Runs the same checks for a standalone and a plug-in session. The two caption lists differ by the
// three entries added for the standalone program, so a control that shows up in the wrong wrapper
// fails the comparison.
TEST (DesktopSettingsPage, CoversTheDesktopViewAtTwiceItsSizeAndShowsTheSettingsOfItsWrapper)
{
    struct Case
    {
        settingstest::Wrapper wrapper;
        const char* name;
        juce::StringArray shown;
    };
    // Captions are compared as a sorted list, so their order here is free, but each repeat counts.
    // The eight stars stand for the one-letter key stored below: the mask has a fixed length and
    // does not give away the length of the key.
    const juce::StringArray common = {"SETTINGS",
                                      "X",
                                      "Rotary",
                                      "Vertical",
                                      "Knob Mode",
                                      "Receive MIDI Program Change",
                                      "<chooser>",
                                      "Breath Control",
                                      "Restore Factory Presets",
                                      "<slider>",
                                      "Hz",
                                      "Tuning",
                                      "Vibrato Control",
                                      "<chooser>",
                                      "Glide Control",
                                      "<chooser>",
                                      "Chorus",
                                      "Phaser",
                                      "Delay 1",
                                      "Delay 2",
                                      "Reverb",
                                      "FX Bypass",
                                      "User Name:",
                                      "Trip Key:",
                                      "",
                                      "********",
                                      "?",
                                      "<chooser>",
                                      "Language",
                                      "PRESETS",
                                      "MIDI",
                                      "AUDIO",
                                      "UI",
                                      "* Restart is required to apply the setting"};
    auto standalone = common;
    standalone.addArray ({"Open Audio and MIDI Setup...", "Load Presets...", "Backup Presets..."});
    const Case cases[] = {
        {juce::AudioProcessor::wrapperType_Standalone, "standalone", standalone},
        {juce::AudioProcessor::wrapperType_VST3, "plug-in", common},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new session for each case, because the wrapper type is given at construction. Nothing
        // stored by one case reaches the next.
        Session session (c.wrapper);
        // The name and the key must be stored before the page opens, because the expected captions
        // describe what the page shows from its first moment.
        session.processor->setUserName ({});
        session.processor->setTripKey ("k");
        session.editor->showSettingsPanel (true);
        auto* page = dynamic_cast<MacSettingsComponent*> (session.editor->getSettingsPanel());
        ASSERT_NE (page, nullptr);
        auto& view = session.mainView();
        EXPECT_EQ (page->getParentComponent(), &view);
        // getLocalArea maps the page's own bounds through its transform into the view's
        // coordinates. A page laid out at 876 x 444 and scaled by 2 gives the 1752 x 888 expected
        // here; without the scale it would cover a quarter of that area.
        EXPECT_EQ (view.getLocalArea (page, page->getLocalBounds()), juce::Rectangle<int> (0, 0, 1752, 888));
        EXPECT_EQ (sorted (visibleCaptions (*page)), sorted (c.shown));

        // Painted: the page's colour and the two column separators.
        const auto image = zeltest::paintToImage (*page);
        // The background's largest channel is 0x44, a brightness of 68 / 255, or about 0.27. The
        // separators must exceed 0.6, so a column line that is not drawn cannot pass as one.
        EXPECT_EQ (zeltest::pixelAt (image, 450, 20).getARGB(), 0xff323e44u);
        EXPECT_GT (zeltest::pixelAt (image, 296, 300).getBrightness(), 0.6f);
        EXPECT_GT (zeltest::pixelAt (image, 576, 300).getBrightness(), 0.6f);
        zeltest::saveSnapshot (image, juce::String ("settings-desktop-") + c.name);
    }
}

TEST (DesktopSettingsPage, CloseRemovesThePageAndReopeningShowsCurrentValues)
{
    Session session;
    auto& processor = *session.processor;
    session.editor->showSettingsPanel (true);
    auto* page = dynamic_cast<MacSettingsComponent*> (session.editor->getSettingsPanel());
    ASSERT_NE (page, nullptr);

    // View size chooser: the stored size, and a choice stores its id.
    EXPECT_EQ (page->viewSizeChooser->getSelectedId(), processor.getDesktopEditorSize());
    // The synchronous notification runs the listeners before the call returns, so the processor
    // can be read on the next line. An asynchronous one would still show the old size there.
    page->viewSizeChooser->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getDesktopEditorSize(), 2);

    // Toggle index and effect index are the same zero-based number. The value is set before
    // closing so that the reopened page has something other than a default to show.
    page->fxBypassToggles[2]->setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (processor.getFxBypass (2));
    // A SafePointer turns null when its component is destroyed, so this proves that closing
    // deletes the page instead of just hiding it. From the click until the next assignment, page
    // must not be dereferenced.
    juce::Component::SafePointer<juce::Component> watch (page);
    ASSERT_TRUE (zeltest::clickButton (page->getCloseButton()));
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (session.editor->getSettingsPanel(), nullptr);

    // The tuning changes while no page exists, so the new page can only show 442 by reading the
    // engine when it is built. A value remembered from the old page would fail.
    processor.getEngine().setMasterTuneHz (442.0);
    session.editor->showSettingsPanel (true);
    page = dynamic_cast<MacSettingsComponent*> (session.editor->getSettingsPanel());
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->fxBypassToggles[2]->getToggleState());
    // A neighbouring toggle must stay off; otherwise a page that switched on every toggle would
    // pass the line above.
    EXPECT_FALSE (page->fxBypassToggles[1]->getToggleState());
    EXPECT_DOUBLE_EQ (page->tuningSlider->getValue(), 442.0);
}

// Measures contrast in the painted pixels instead of comparing colour settings, so text drawn dark
// on dark fails whatever the cause. Both the desktop and the compact page are covered through
// their shared base class.
TEST (DesktopSettingsPages, TypedTextInTheNameAndTripKeyFieldsIsReadable)
{
    for (bool compact : {false, true})
    {
        SCOPED_TRACE (compact ? "compact" : "desktop");
        Session session (juce::AudioProcessor::wrapperType_Standalone, compact);
        session.editor->showSettingsPanel (true);
        auto* page = dynamic_cast<SettingsComponentBase*> (session.editor->getSettingsPanel());
        ASSERT_NE (page, nullptr);
        for (auto* label : {page->userNameLabel, page->tripKeyLabel})
        {
            // The label has a text editor only between showEditor and hideEditor, so the editor is
            // fetched after this call and not used after the label hides it.
            label->showEditor();
            auto* editor = label->getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            editor->setText ("WWWWWW", false);
            // The brightest pixel of the field against its background.
            const auto image = zeltest::paintToImage (*page);
            // Two pixels are trimmed from each side so that a bright outline around the field is
            // not mistaken for text.
            const auto field = label->getBounds().reduced (2);
            // For this grey the perceived brightness is 32 / 255, about 0.13. A darker pixel can
            // differ by no more than that, so passing the 0.5 limit takes a pixel of about 0.63 or
            // brighter.
            const float background = juce::Colour (0xff202020).getPerceivedBrightness();
            float contrast = 0.0f;
            for (int y = field.getY(); y < field.getBottom(); ++y)
                for (int x = field.getX(); x < field.getRight(); ++x)
                    contrast = std::max (
                        contrast,
                        std::abs (zeltest::pixelAt (image, x, y).getPerceivedBrightness() - background));
            EXPECT_GT (contrast, 0.5f) << label->getBounds().toString();
            // Passing true discards the typed text, so the sample letters are not committed
            // through the label.
            label->hideEditor (true);
        }
    }
}

// Covers four combinations, two pages by two fields. The edit is still open when the page goes
// away, so the text survives only if tearing down the page commits it.
TEST (DesktopSettingsPages, APageDeletedWhileAFieldIsEditedKeepsTheTypedText)
{
    for (bool compact : {false, true})
        for (bool tripKey : {false, true})
        {
            SCOPED_TRACE (juce::String (compact ? "compact" : "desktop") +
                          (tripKey ? ", trip key" : ", name"));
            Session session (juce::AudioProcessor::wrapperType_Standalone, compact);
            auto& processor = *session.processor;
            session.editor->showSettingsPanel (true);
            auto* page = dynamic_cast<SettingsComponentBase*> (session.editor->getSettingsPanel());
            ASSERT_NE (page, nullptr);
            auto* label = tripKey ? page->tripKeyLabel : page->userNameLabel;
            label->showEditor();
            ASSERT_NE (label->getCurrentTextEditor(), nullptr);
            // The false argument suppresses the change message. The processor is therefore not
            // told of the text here, and the value checked at the end has to come from the closing
            // of the page.
            label->getCurrentTextEditor()->setText ("typed-before-close", false);

            session.editor->showSettingsPanel (false); // e.g. the view switches away
            EXPECT_EQ (session.editor->getSettingsPanel(), nullptr);
            // The result is read from the processor because label and page no longer exist at this
            // point.
            EXPECT_EQ (tripKey ? processor.getTripKey() : processor.getUserName(), "typed-before-close");
        }
}

TEST (CompactSettingsPage, LayoutCloseAndMobileViewButtons)
{
    Session session (juce::AudioProcessor::wrapperType_Standalone, true);
    auto& processor = *session.processor;
    session.editor->showSettingsPanel (true);
    auto* page = dynamic_cast<MacMiniSettingsComponent*> (session.editor->getSettingsPanel());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
    // The button ends at 536 + 24 = 560, which leaves 8 pixels to the right edge of the 568 wide
    // page, the same as its distance from the top.
    EXPECT_EQ (page->getCloseButton().getBounds(), juce::Rectangle<int> (536, 8, 24, 24));
    EXPECT_EQ (page->loadPresetsButton->getBounds(), juce::Rectangle<int> (296, 144, 248, 24));
    EXPECT_FALSE (page->saveOnCloudToggle->isVisible());
    EXPECT_TRUE (page->loadPresetsButton->isVisible());
    EXPECT_EQ (page->loadPresetsButton->getButtonText(), "Load all programs...");
    zeltest::saveSnapshot (zeltest::paintToImage (*page), "settings-compact");

    // Small and Large size the editor that shows the mobile view.
    ASSERT_TRUE (zeltest::clickButton (*page->viewSizeLargeToggle));
    // Size id 2 doubles the 568 pixel base width to 1136, and id 1 restores it. Large is pressed
    // first so that Small has a visible change to undo.
    EXPECT_EQ (processor.getMobileEditorSize(), 2);
    EXPECT_EQ (session.editor->getWidth(), 1136);
    ASSERT_TRUE (zeltest::clickButton (*page->viewSizeSmallToggle));
    EXPECT_EQ (processor.getMobileEditorSize(), 1);
    EXPECT_EQ (session.editor->getWidth(), 568);

    juce::Component::SafePointer<juce::Component> watch (page);
    ASSERT_TRUE (zeltest::clickButton (page->getCloseButton()));
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (session.editor->getSettingsPanel(), nullptr);

    // The close button destroyed the first page, so the desktop switch is tried on a newly opened
    // one.
    session.editor->showSettingsPanel (true);
    page = dynamic_cast<MacMiniSettingsComponent*> (session.editor->getSettingsPanel());
    ASSERT_NE (page, nullptr);
    // Leaving the mobile view may take this page with it, so the outcome is read from the
    // processor and page is not touched again.
    ASSERT_TRUE (zeltest::clickButton (*page->switchToDesktopButton));
    EXPECT_FALSE (processor.isMobileEditor());
}

TEST (MobileSettingsPanel, FourTabsAudioFirstCloseAndReopenWithCurrentValues)
{
    Session session (juce::AudioProcessor::wrapperType_Standalone, true);
    auto& processor = *session.processor;
    auto* panel = openMobilePanel (session);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 568, 175));
    auto& tabs = panel->getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({"AUDIO", "MIDI", "PRESETS", "UI"}));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_FALSE (panel->getQuitButton().isVisible());
    EXPECT_EQ (panel->getCloseButton().getBounds(), juce::Rectangle<int> (536, 8, 24, 24));
    // The tabs start below the 32 pixel header and fill the rest of the panel: 32 + 143 = 175.
    // With pages 114 high, 29 pixels remain for the tab bar.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 32, 568, 143));

    const char* const names[] = {"audio", "midi", "presets", "ui"};
    for (int i = 0; i < 4; ++i)
    {
        tabs.setCurrentTabIndex (i);
        auto* content = tabs.getCurrentContentComponent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getWidth(), 568);
        EXPECT_EQ (content->getHeight(), 114);
        // The sample sits four pixels above the bottom of the 114 high page, so a background that
        // stops short of the lower edge is caught as well as a wrong colour.
        EXPECT_EQ (zeltest::pixelAt (zeltest::paintToImage (*content), 2, 110).getARGB(), 0xff202020u);
        zeltest::saveSnapshot (zeltest::paintToImage (*panel), juce::String ("settings-mobile-") + names[i]);
    }

    // The quit prompt: "No" leaves everything running and the panel open.
    panel->quitAnswered (2);
    EXPECT_EQ (session.editor->getMobileView()->getSettingsOverlay(), panel);

    // A change on a tab, close, reopen: the new panel shows the value, on the AUDIO tab.
    auto* audio = tabPage<IphoneAudioSettingsComponent> (*panel, 0);
    ASSERT_NE (audio, nullptr);
    audio->fxBypassToggles[4]->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor.getFxBypass (4));
    // The tab pages go with the panel, so audio is as invalid as panel once the close button has
    // been pressed.
    juce::Component::SafePointer<juce::Component> watch (panel);
    ASSERT_TRUE (zeltest::clickButton (panel->getCloseButton()));
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (session.editor->getMobileView()->getSettingsOverlay(), nullptr);

    // Set while no panel is open, so the chooser on the new panel must take its text from the
    // engine when the panel is built.
    processor.getEngine().setBreathCC (96);
    panel = openMobilePanel (session);
    ASSERT_NE (panel, nullptr);
    // The loop above left the old panel on tab 3, so index 0 shows that a new panel starts on
    // AUDIO and does not take over the last tab used.
    EXPECT_EQ (panel->getTabs().getCurrentTabIndex(), 0);
    EXPECT_TRUE (tabPage<IphoneAudioSettingsComponent> (*panel, 0)->fxBypassToggles[4]->getToggleState());
    EXPECT_EQ (tabPage<IphoneMidiSettingsComponent> (*panel, 1)->breathControlChooser->getText(),
               "AFT TOUCH");
}

TEST (MobileSettingsTabs, VisibleControlsPerPageAndWrapper)
{
    struct Case
    {
        settingstest::Wrapper wrapper;
        const char* name;
        bool standalone;
    };
    for (const Case c : {Case{juce::AudioProcessor::wrapperType_Standalone, "standalone", true},
                         Case{juce::AudioProcessor::wrapperType_VST3, "plug-in", false}})
    {
        SCOPED_TRACE (c.name);
        Session session (c.wrapper, true);
        auto* panel = openMobilePanel (session);
        ASSERT_NE (panel, nullptr);
        juce::StringArray audio = {"<slider>", "Hz",     "Tuning",  "Background", "FX Bypass",
                                   "Chorus",   "Phaser", "Delay 1", "Delay 2",    "Reverb"};
        juce::StringArray presets = {
            "Restore Factory Presets", "User Name:", "Trip Key:", "?", "<field>", "<field>"};
        // The standalone program adds one button to the audio page and two to the presets page.
        // The MIDI and UI lists are the same for both wrappers.
        if (c.standalone)
        {
            audio.add ("Audio Device Settings...");
            presets.addArray ({"Load Presets...", "Backup Presets..."});
        }
        const juce::StringArray midi = {"Receive MIDI Program Change",
                                        "<chooser>",
                                        "Breath Control",
                                        "Vibrato Control",
                                        "<chooser>",
                                        "Glide Control",
                                        "<chooser>"};
        const juce::StringArray ui = {"Knob Mode",
                                      "Rotary",
                                      "Vertical",
                                      "Switch to Desktop View",
                                      "Small",
                                      "Large",
                                      "<chooser>",
                                      "Language",
                                      "End User License Agreement",
                                      "Privacy Policy",
                                      "* Restart is required"};
        // This order must follow the tab indices, not the order of the declarations above, because
        // entry i is compared with the page of tab i.
        const juce::StringArray* expected[] = {&audio, &midi, &presets, &ui};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (sorted (visibleCaptions (*panel->getTabs().getTabContentComponent (i))),
                       sorted (*expected[i]))
                << "tab " << i;

        // The MIDI choosers sit left of the centre, the audio button right of it.
        auto* midiPage = tabPage<IphoneMidiSettingsComponent> (*panel, 1);
        // The chooser ends at 128 + 136 = 264, to the left of the centre at 568 / 2 = 284.
        EXPECT_EQ (midiPage->breathControlChooser->getBounds(), juce::Rectangle<int> (128, 8, 136, 24));
    }
}

// The focus handlers are called directly with true for gained and false for lost, so the test does
// not depend on the test window receiving real keyboard focus.
TEST (MobileSettingsTabs, PresetsFieldsCommitOnFocusLossWithAMaskedKey)
{
    Session session (juce::AudioProcessor::wrapperType_Standalone, true);
    auto& processor = *session.processor;
    processor.setUserName ("Ann");
    processor.setTripKey ("secret-1");
    auto* panel = openMobilePanel (session);
    ASSERT_NE (panel, nullptr);
    auto* presets = tabPage<IphonePresetsSettingsComponent> (*panel, 2);
    ASSERT_NE (presets, nullptr);
    auto& name = presets->getUserNameField();
    auto& key = presets->getTripKeyField();
    EXPECT_EQ (name.getText(), "Ann");
    EXPECT_EQ (key.getText(), "********");
    EXPECT_EQ (presets->getKeyboardParent(), &session.mainView());

    // The name is stored on focus loss only, whatever ended the edit.
    name.setText ("Bea");
    // Changing the field's text must not reach the processor by itself; the old name stays until
    // the focus loss below.
    EXPECT_EQ (processor.getUserName(), "Ann");
    presets->userNameFocusChanged (false);
    EXPECT_EQ (processor.getUserName(), "Bea");

    // One focus visit to the key field: gain focus, perhaps type, lose focus, then compare the
    // stored key with what the field shows. Each step starts from the key left by the step before,
    // so the order of the table matters.
    struct Step
    {
        const char* name;
        const char* typed; // null: unchanged
        const char* storedKey;
        const char* shown;
    };
    // In the "unchanged" row, a field still holding its stars would store "********" as the key on
    // focus loss, so the real key has to be swapped in on focus gain. In the "blanks" row, two
    // spaces replace "secret-2": the stored key becomes empty and the stars vanish, because stars
    // are shown just while a key exists.
    const Step steps[] = {
        {"unchanged", nullptr, "secret-1", "********"},
        {"new key", "secret-2", "secret-2", "********"},
        {"blanks", "  ", "", ""},
        {"cleared again", "", "", ""},
        {"a key again", "k3", "k3", "********"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        presets->tripKeyFocusChanged (true);
        // While focused, the field holds the real text, and the password character keeps it
        // unreadable on screen. Both halves are needed: the text for editing, the character for
        // hiding it.
        EXPECT_EQ (key.getText(), processor.getTripKey()); // the real key, drawn masked
        EXPECT_NE (key.getPasswordCharacter(), 0);
        if (s.typed != nullptr)
            key.setText (s.typed);
        presets->tripKeyFocusChanged (false);
        EXPECT_EQ (processor.getTripKey(), juce::String (s.storedKey));
        EXPECT_EQ (key.getText(), juce::String (s.shown));
    }
    // The last step stored "k3", so the digest has a key to be made from.
    EXPECT_EQ (processor.getTripKeyMD5().isEmpty(), false);
}

TEST (MobileSettingsTabs, LinksBackgroundToggleAndUiButtons)
{
    Session session (juce::AudioProcessor::wrapperType_Standalone, true);
    auto& processor = *session.processor;
    auto* panel = openMobilePanel (session);
    ASSERT_NE (panel, nullptr);
    auto* ui = tabPage<IphoneUISerttingsComponent> (*panel, 3);
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getLicenceLink().getURL().getSubPath(), "legal/internet-services/itunes/dev/stdeula/");
    EXPECT_EQ (ui->getPrivacyLink().getURL().getSubPath(), "products/zel/privacypolicy.html");
    EXPECT_EQ (ui->getPrivacyLink().getTooltip(), ui->getPrivacyLink().getURL().toString (true));

    // A click opens the page through the system's launcher, never through a shell.
    std::vector<std::string> opened;
    {
        // The replacement opener lasts for this block, so the click is recorded and no browser
        // starts. The list is declared outside because the lambda writes to it by reference and
        // the checks read it after the opener is gone.
        platform::ScopedLinkOpener opener (
            [&] (const std::string& url)
            {
                opened.push_back (url);
                return true;
            });
        ASSERT_TRUE (zeltest::clickButton (ui->getPrivacyLink()));
    }
    // Exactly one entry is required before index 0 is read; two entries would mean that one click
    // opened the page twice.
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (juce::String (opened[0]), MobileSettingsLinks::privacyPolicyUrl().toString (true));

    // Background: its own tick only.
    auto* audio = tabPage<IphoneAudioSettingsComponent> (*panel, 0);
    // Both values are read before the click, so the checks compare with the actual starting state
    // and do not assume a default.
    const int knobMode = processor.getKnobMode();
    const bool background = processor.getBackgroundAudio();
    ASSERT_TRUE (zeltest::clickButton (audio->getBackgroundToggle()));
    EXPECT_TRUE (audio->getBackgroundToggle().getToggleState());
    EXPECT_EQ (processor.getBackgroundAudio(), background);
    EXPECT_EQ (processor.getKnobMode(), knobMode);
    // None of the five bypass flags may move, which would happen if the click were handled as one
    // of the effect toggles on the same page.
    for (int u = 0; u < 5; ++u)
        EXPECT_FALSE (processor.getFxBypass (u));

    // Large makes the mobile editor twice its size; the desktop switch leaves the mobile view.
    ASSERT_TRUE (zeltest::clickButton (*ui->viewSizeLargeToggle));
    EXPECT_EQ (processor.getMobileEditorSize(), 2);
    ASSERT_TRUE (zeltest::clickButton (*ui->switchToDesktopButton));
    EXPECT_FALSE (processor.isMobileEditor());
}

// Checks the layout in two ways: the rectangles of visible controls must not overlap, then each
// pixel of the two size buttons is hit-tested. Controls are paired by address order, so a pair is
// tested once and no control meets itself. The second check stops at the first bad pixel, which
// keeps a failure from printing thousands of messages.
TEST (MobileSettingsTabs, UiPageLinksLeaveTheViewSizeButtonsTheirPresses)
{
    Session session (juce::AudioProcessor::wrapperType_Standalone, true);
    auto* panel = openMobilePanel (session);
    ASSERT_NE (panel, nullptr);
    // The UI page must be the current tab, because getComponentAt finds nothing on an invisible
    // component and the pixel checks would fail for that reason alone.
    panel->getTabs().setCurrentTabIndex (3);
    auto* ui = tabPage<IphoneUISerttingsComponent> (*panel, 3);
    ASSERT_NE (ui, nullptr);
    ASSERT_TRUE (ui->isVisible());

    // No two showing controls of the page share a pixel.
    for (auto* a : ui->getChildren())
        for (auto* b : ui->getChildren())
            if (a < b && a->isVisible() && b->isVisible())
                EXPECT_FALSE (a->getBounds().intersects (b->getBounds()))
                    << a->getTitle() << a->getName() << " " << a->getBounds().toString() << " and "
                    << b->getName() << " " << b->getBounds().toString();

    // Every pixel of "Small" and "Large" takes its own press; each link still shows its whole text.
    for (auto* button : {ui->viewSizeSmallToggle, ui->viewSizeLargeToggle})
        for (int y = button->getY(); y < button->getBottom(); ++y)
            for (int x = button->getX(); x < button->getRight(); ++x)
                ASSERT_EQ (ui->getComponentAt (x, y), button)
                    << button->getButtonText() << " at " << x << ", " << y;
    for (auto* link : {&ui->getLicenceLink(), &ui->getPrivacyLink()})
    {
        const juce::Font font (juce::FontOptions (11.2f, juce::Font::underlined));
        // A link cut down to clear the buttons must still be as wide as its own text, measured
        // here in an 11.2 point underlined font.
        EXPECT_GE (link->getWidth(), juce::GlyphArrangement::getStringWidthInt (font, link->getButtonText()))
            << link->getButtonText();
        EXPECT_GE (link->getHeight(), 11) << link->getButtonText();
    }
    zeltest::saveSnapshot (zeltest::paintToImage (*ui), "settings-mobile-ui-links");
}

// Unlike the settings pages above, this panel is owned by its creator. Its close button just
// removes it from the parent; deleting it there would make the unique_ptr free it a second time.
TEST (MobileAudioSettingsPanel, CloseDetachesWithoutDeleting)
{
    juce::Component parent;
    parent.setSize (568, 320);
    auto panel = std::make_unique<MobileAudioSettingsComponent> (nullptr);
    parent.addAndMakeVisible (*panel);
    EXPECT_EQ (panel->getCloseButton().getBounds(), juce::Rectangle<int> (536, 8, 24, 24));
    EXPECT_EQ (zeltest::pixelAt (zeltest::paintToImage (*panel), 200, 20).getARGB(), 0xff323e44u);

    // A click reported for an unrelated button must leave the panel attached, so the handler has
    // to look at which button was pressed.
    juce::TextButton other ("other");
    panel->buttonClicked (&other);
    EXPECT_EQ (panel->getParentComponent(), &parent);

    ASSERT_TRUE (zeltest::clickButton (panel->getCloseButton()));
    // Reading the panel after the close is valid because the unique_ptr still holds it.
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

//==================================================================================================
// A plain MIDI keyboard (notes, the modulation wheel, key pressure; no breath) against the factory
// program the processor starts with: silent with the default Breath Control, sounding once the
// desktop settings page's "Breath Control" is "01:MODULATION" (wheel up) or "AFT TOUCH" (keys
// pressed in), as the README tells a keyboard player.
namespace
{
/** The RMS of the second half of a 0.5 s note 69 played with the given controller message. */
float keyboardNoteRms (ZelAudioProcessor& processor, const juce::MidiMessage& controller)
{
    // 94 blocks of 256 are 24064 samples, or 0.501 s at 48 kHz. The block size and rate must agree
    // with the prepareToPlay call in the test below.
    constexpr int block = 256, blocks = 94; // about 0.5 s at 48 kHz
    juce::AudioBuffer<float> buffer (2, block);
    double sum = 0.0;
    long count = 0;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        // Note and controller go into the first block alone, with the controller one sample after
        // the note. Later blocks carry no events, so the note is simply held.
        if (b == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8)100), 0);
            if (controller.getRawDataSize() > 0)
                midi.addEvent (controller, 1);
        }
        buffer.clear();
        processor.processBlock (buffer, midi);
        // Blocks 0 to 46 are played but not measured, which keeps the attack out of the result.
        // The other 47 blocks give 12032 samples of the left channel.
        if (b >= blocks / 2)
            for (int i = 0; i < block; ++i)
            {
                sum += (double)buffer.getSample (0, i) * buffer.getSample (0, i);
                ++count;
            }
    }
    // The next case uses the same processor, so the wheel and the pressure go back to 0 along with
    // the note off. A wheel left at 127 would make a later "notes only" case sound.
    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    release.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 0);
    release.addEvent (juce::MidiMessage::channelPressureChange (1, 0), 0);
    // 500 blocks are 128000 samples, about 2.7 s at 48 kHz. The events are cleared after the first
    // pass so that they are sent once.
    for (int b = 0; b < 500; ++b) // the release and the effect tails die away
    {
        buffer.clear();
        processor.processBlock (buffer, release);
        release.clear();
    }
    return (float)std::sqrt (sum / (double)count);
}
} // namespace

TEST (DesktopSettingsPage, AKeyboardSoundsOnceItsWheelOrPressureIsTheBreathControl)
{
    Session session;
    auto& processor = *session.processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // Playing before loading has finished could give silence for the wrong reason, and the silent
    // cases would then pass without testing the Breath Control setting.
    ASSERT_TRUE (zeltest::runUntil ([&] { return !processor.isLoading(); }, 60000));
    session.editor->showSettingsPanel (true);
    auto* page = dynamic_cast<MacSettingsComponent*> (session.editor->getSettingsPanel());
    ASSERT_NE (page, nullptr);
    auto& chooser = *page->breathControlChooser;

    const auto wheel = juce::MidiMessage::controllerEvent (1, 1, 127);
    const auto pressure = juce::MidiMessage::channelPressureChange (1, 127);
    // An empty name keeps the current choice, so the default rows must come first; after
    // "01:MODULATION" they would test that setting instead. A null controller means a note without
    // any wheel or pressure.
    const struct
    {
        const char* breathControl; // "" leaves the default
        const juce::MidiMessage* controller;
        bool sounds;
    } cases[] = {
        {"", nullptr, false},
        {"", &wheel, false},
        {"", &pressure, false},
        {"01:MODULATION", nullptr, false},
        {"01:MODULATION", &wheel, true},
        {"01:MODULATION", &pressure, false},
        {"AFT TOUCH", &wheel, false},
        {"AFT TOUCH", &pressure, true},
    };
    // Confirms the default before the table relies on it. If another source were selected at the
    // start, the first three rows would test something else.
    EXPECT_EQ (chooser.getText(), "02:BREATH");
    for (const auto& c : cases)
    {
        // The entry is found by its text, so the table does not depend on item ids or positions.
        // The synchronous notification applies the choice before the note below is played.
        if (juce::String (c.breathControl).isNotEmpty())
            for (int i = 0; i < chooser.getNumItems(); ++i)
                if (chooser.getItemText (i) == c.breathControl)
                    chooser.setSelectedItemIndex (i, juce::sendNotificationSync);
        const auto rms = keyboardNoteRms (processor, c.controller != nullptr ? *c.controller : juce::MidiMessage());
        // The label compares addresses, not message contents, so the table must point at these
        // same two message objects.
        const auto what = juce::String (c.breathControl) + " with " +
                          (c.controller == &wheel ? "the wheel" : c.controller == &pressure ? "pressure" : "notes only");
        // The limits lie a factor of ten apart: silence must stay below 0.001 and sound must
        // exceed 0.01. A normal note near 0.1 clears the upper limit by another factor of ten, so
        // small level changes do not tip the result.
        if (c.sounds)
            EXPECT_GT (rms, 0.01f) << what;
        else
            EXPECT_LT (rms, 1.0e-3f) << what; // a sounding note is about 0.1
    }
}
