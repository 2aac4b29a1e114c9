// Under a real X server: the mobile PRESETS fields and the desktop trip-key label edited with the
// keyboard focus and keys typed through the window, and pictures of both views with their
// settings open.
#include "ui/IphoneMainComponent.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/settings/IphoneSettingsTabs.h"
#include "ui/settings/MacSettingsComponent.h"

#include "SettingsTestSupport.h"

using settingstest::Session;

namespace
{
// The component only serves to find its window; the keys go to whichever component has the focus
// there. Each character is sent with key code 0 and its text. False means there was no window, not
// that a key was refused.
bool typeText (juce::Component& anyOnWindow, const juce::String& text)
{
    auto* peer = anyOnWindow.getPeer();
    if (peer == nullptr)
        return false;
    for (auto c : text)
        peer->handleKeyPress (juce::KeyPress (0, juce::ModifierKeys(), c));
    return true;
}

// Unlike typeText, the result also tells whether something on the window consumed the key.
bool typeKey (juce::Component& anyOnWindow, int keyCode)
{
    auto* peer = anyOnWindow.getPeer();
    return peer != nullptr && peer->handleKeyPress (juce::KeyPress (keyCode));
}

/** Opens the mobile view's settings on the PRESETS page; nullptr when a step fails. */
IphonePresetsSettingsComponent* openMobilePresetsPage (ZelAudioProcessorEditor& editor)
{
    auto* view = editor.getMobileView();
    if (view == nullptr)
        return nullptr;
    view->showSettings (true);
    auto* panel = dynamic_cast<IphoneSettingsComponent*> (view->getSettingsOverlay());
    if (panel == nullptr)
        return nullptr;
    // Tab 2 must be the current one, since a field on a page that is not showing cannot take the
    // keyboard focus.
    panel->getTabs().setCurrentTabIndex (2);
    return dynamic_cast<IphonePresetsSettingsComponent*> (panel->getTabs().getCurrentContentComponent());
}
} // namespace

TEST (SettingsFocus, MobileTripKeyAndNameFieldsCommitWhenTheFocusLeaves)
{
    ZELTEST_REQUIRE_DISPLAY();
    Session session (juce::AudioProcessor::wrapperType_Standalone, true);
    auto& processor = *session.processor;
    // Both values are stored before the panel opens, so its fields start from them.
    processor.setUserName ("Ann");
    processor.setTripKey ("secret-1");
    zeltest::DesktopWindow window (*session.editor);
    ASSERT_TRUE (window.isShowing());

    auto* presets = openMobilePresetsPage (*session.editor);
    ASSERT_NE (presets, nullptr);
    auto& key = presets->getTripKeyField();
    EXPECT_EQ (key.getText(), "********");

    ASSERT_TRUE (zeltest::grabFocusAndWait (key));
    EXPECT_EQ (key.getText(), "secret-1"); // the real key under the mask characters
    // The whole text is selected so that typing replaces the old key instead of adding to it.
    key.selectAll();
    ASSERT_TRUE (typeText (key, "fresh"));
    ASSERT_TRUE (typeKey (key, juce::KeyPress::escapeKey)); // Escape also stores
    // The message loop gets a short time to deliver the focus change, which is what stores the
    // text.
    zeltest::pumpFor (50);
    EXPECT_FALSE (key.hasKeyboardFocus (false));
    EXPECT_EQ (processor.getTripKey(), "fresh");
    EXPECT_EQ (key.getText(), "********");

    auto& name = presets->getUserNameField();
    ASSERT_TRUE (zeltest::grabFocusAndWait (name));
    name.selectAll();
    ASSERT_TRUE (typeText (name, "Bea"));
    EXPECT_EQ (processor.getUserName(), "Ann"); // not per keystroke
    ASSERT_TRUE (typeKey (name, juce::KeyPress::returnKey));
    zeltest::pumpFor (50);
    EXPECT_EQ (processor.getUserName(), "Bea");

    zeltest::saveSnapshot (session.editor->createComponentSnapshot (session.editor->getLocalBounds()),
                           "settings-xvfb-mobile-view-with-panel");
}

TEST (SettingsFocus, MobilePanelClosedWhileAFieldHasTheFocusKeepsTheTypedText)
{
    ZELTEST_REQUIRE_DISPLAY();
    // A fresh session for each field keeps one round's focus and stored text out of the other.
    for (bool tripKey : {false, true})
    {
        SCOPED_TRACE (tripKey ? "trip key" : "name");
        Session session (juce::AudioProcessor::wrapperType_Standalone, true);
        auto& processor = *session.processor;
        zeltest::DesktopWindow window (*session.editor);
        ASSERT_TRUE (window.isShowing());
        auto* presets = openMobilePresetsPage (*session.editor);
        ASSERT_NE (presets, nullptr);
        auto* view = session.editor->getMobileView();
        auto& field = tripKey ? presets->getTripKeyField() : presets->getUserNameField();
        ASSERT_TRUE (zeltest::grabFocusAndWait (field));
        field.selectAll();
        ASSERT_TRUE (typeText (field, "typed"));

        // Closing destroys the panel with the field still focused, so its text must be stored on
        // the way down. The field and page references are dead from here on, and the checks below
        // ask only the view and the processor.
        view->showSettings (false);
        zeltest::pumpFor (30);
        EXPECT_EQ (view->getSettingsOverlay(), nullptr);
        EXPECT_EQ (tripKey ? processor.getTripKey() : processor.getUserName(), "typed");
    }
}

TEST (SettingsFocus, DesktopTripKeyLabelTypedThroughTheWindow)
{
    ZELTEST_REQUIRE_DISPLAY();
    Session session;
    auto& processor = *session.processor;
    processor.setTripKey ("secret-1");
    zeltest::DesktopWindow window (*session.editor);
    ASSERT_TRUE (window.isShowing());
    session.editor->showSettingsPanel (true);
    auto* page = dynamic_cast<MacSettingsComponent*> (session.editor->getSettingsPanel());
    ASSERT_NE (page, nullptr);
    auto& label = *page->tripKeyLabel;

    struct Step
    {
        const char* typed;
        int endKey;
        const char* stored;
        const char* shown;
    };
    // Steps share one processor, so the k2 of the second row is still there for the third. Return
    // stores and Escape discards here, unlike in the mobile field, where both store. The mask has
    // eight characters whatever the key's length: k2 shows as eight too.
    const Step steps[] = {
        {"", juce::KeyPress::escapeKey, "secret-1", "********"},
        {"k2", juce::KeyPress::returnKey, "k2", "********"},
        {"dropped", juce::KeyPress::escapeKey, "k2", "********"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.typed);
        label.showEditor();
        // The label makes a new text editor each time it is opened, so the pointer has to be
        // fetched again in each round.
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (zeltest::grabFocusAndWait (*editor));
        // Editing starts from the real key, not from the mask shown in the label; otherwise an
        // untouched edit could store asterisks.
        EXPECT_EQ (editor->getText(), processor.getTripKey());
        // An empty string in the table means that nothing is typed, not that the key is cleared.
        if (*s.typed != 0)
        {
            editor->selectAll();
            ASSERT_TRUE (typeText (*editor, s.typed));
        }
        ASSERT_TRUE (typeKey (*editor, s.endKey));
        // The editor is removed by the label when the edit ends, so the test waits for that and
        // does not use the editor pointer again.
        ASSERT_TRUE (zeltest::runUntil ([&] { return label.getCurrentTextEditor() == nullptr; }, 2000));
        EXPECT_EQ (processor.getTripKey(), juce::String (s.stored));
        EXPECT_EQ (label.getText(), juce::String (s.shown));
    }
    zeltest::saveSnapshot (session.editor->createComponentSnapshot (session.editor->getLocalBounds()),
                           "settings-xvfb-desktop-view-with-page");
}
