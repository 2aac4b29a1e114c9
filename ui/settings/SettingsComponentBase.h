#pragma once
// SettingsComponentBase: the behaviour shared by every settings page. A page builds its widgets
// into `controls` (the base owns them), points the control slots below at those it has, calls
// refreshControls once at the end of its constructor and forwards its button, chooser and slider
// callbacks to the three dispatchers.
// The base fills every present slot from the processor and engine, carries out every action
// (bank backup, load and factory restore, user name, trip key, language, controller numbers,
// tuning, effect bypass overrides, knob mode, view switches, full screen, Wi-Fi) and shows its
// messages in the alert overlay over the editor's main view.
//
// Message thread only. Every value the base sets on a widget is set without a change
// notification, so refreshing never runs the dispatchers or the installed handlers.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class ZelAudioProcessor;
namespace nxjuce
{
class NxWiFiSelector;
}

class SettingsComponentBase : public juce::Component, public juce::Timer
{
public:
    explicit SettingsComponentBase (ZelAudioProcessor& processor);
    ~SettingsComponentBase() override;

    /** Ends an in-place edit of the user name or trip key label, keeping the typed text (as a
        focus loss would). A page calls it first in its destructor, while it is still whole: the
        labels notify the page and the base as they commit. */
    void commitOpenEdits();
    /** Fills and synchronises every present slot from the current state. */
    void refreshControls();
    void handleButtonClicked (juce::Button* button);
    void handleComboBoxChanged (juce::ComboBox* comboBox);
    void handleSliderValueChanged (juce::Slider* slider);
    /** Shows the cloud-save toggle with the stored option where the platform has the service. */
    void refreshICloudToggle();
    void refreshKnobModeButtons();

    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override {}

    //==============================================================================================
    // Actions. The chooser results are thin shells over the *File functions, which tests call
    // with a file of their choosing.
    void backupPresets();
    void backupFileChosen (const juce::FileChooser& chooser);
    /** Writes the bank to a temporary file and moves it onto target; alerts on failure. */
    bool backupPresetsToFile (const juce::File& target);
    /** The bank in the presets file form, in a new temporary folder; false when it failed. */
    bool writePresetsToTempFile (juce::File& out);
    void loadPresets();
    void presetsFileChosen (const juce::FileChooser& chooser);
    /** Reads a presets file into the user bank and loads program 0; alerts and keeps the bank when
        the file is not a bank. */
    bool loadPresetsFromFile (const juce::File& file);
    void factoryRestore();
    void factoryRestoreAnswered (int result);
    void iCloudPromptAnswered (int result);
    void userNameLabelChanged();
    void tripKeyEditorShown (juce::TextEditor& editor);
    void tripKeyEditorHidden (juce::TextEditor& editor);
    void showTripHelp();
    void languageChanged();
    void fullscreenToggled();
    void openWiFiSelector();
    void wifiSelectorClosed();

    /** "5 Mar 2025 9-07-30": day, month name, year, hour-minutes-seconds of time (local). */
    static juce::String backupDateText (juce::Time time);
    /** "ZELPresets " + the date text + ".zelpresets". */
    static juce::String defaultBackupFileName (juce::Time time);
    /** The language code of a chooser text: "" for "System Default" and any unknown text. */
    static juce::String languageCodeForChoice (const juce::String& choiceText);

    /** What the trip-key field and label show for a stored key. */
    static constexpr const char* tripKeyMask = "********";
    /** The character that hides a trip key while it is edited. */
    static constexpr juce::juce_wchar secretCharacter = 0x2022;

    nxjuce::NxWiFiSelector* getWiFiSelector() const noexcept { return wifiSelector.get(); }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

protected:
    /** The parent of every alert and of the Wi-Fi overlay; null while no editor is open. */
    juce::Component* getAlertParent() const;

    ZelAudioProcessor& processor;
    std::vector<std::unique_ptr<juce::Component>> controls; // the page's widgets, deleted in build order
    std::unique_ptr<juce::FileChooser> fileChooser;         // the last backup or load chooser
    std::unique_ptr<nxjuce::NxWiFiSelector> wifiSelector;

public:
    // Control slots: non-owning, null when the page has no such control.
    juce::Button* closeButton = nullptr;
    juce::Button* audioSetupButton = nullptr;
    juce::Slider* tuningSlider = nullptr;
    std::array<juce::Button*, 5>
        fxBypassToggles{}; // by effect unit: phaser, chorus, delay 1, delay 2, reverb
    juce::Button* programChangeToggle = nullptr;
    juce::ComboBox* breathControlChooser = nullptr;
    juce::ComboBox* vibratoControlChooser = nullptr;
    juce::ComboBox* glideControlChooser = nullptr;
    juce::Button* bluetoothMidiButton = nullptr;
    juce::Button* backupPresetsButton = nullptr;
    juce::Button* loadPresetsButton = nullptr;
    juce::Button* restoreFactoryButton = nullptr;
    juce::Button* saveOnCloudToggle = nullptr;
    juce::Label* userNameLabel = nullptr;
    juce::Label* tripKeyLabel = nullptr;
    juce::Button* tripHelpButton = nullptr;
    juce::Button* knobModeRotaryToggle = nullptr;
    juce::Button* knobModeVerticalToggle = nullptr;
    juce::ComboBox* languageChooser = nullptr;
    juce::Button* switchToMobileButton = nullptr;
    juce::Button* switchToDesktopButton = nullptr;
    juce::Button* viewSizeSmallToggle = nullptr;
    juce::Button* viewSizeLargeToggle = nullptr;
    juce::Label* viewSizeLabel = nullptr;
    juce::ComboBox* viewSizeChooser = nullptr;
    juce::Button* fullscreenToggle = nullptr;
    juce::Button* wifiButton = nullptr;

private:
    /** Relays the trip-key label's inline editor opening and closing to the base. */
    struct TripKeyLabelWatcher : public juce::Label::Listener
    {
        explicit TripKeyLabelWatcher (SettingsComponentBase& o) : owner (o) {}
        void labelTextChanged (juce::Label*) override {}
        void editorShown (juce::Label*, juce::TextEditor& editor) override
        {
            owner.tripKeyEditorShown (editor);
        }
        void editorHidden (juce::Label*, juce::TextEditor& editor) override
        {
            owner.tripKeyEditorHidden (editor);
        }
        SettingsComponentBase& owner;
    };

    void showError (const juce::String& title, const juce::String& message);
    void fillControllerChooser (juce::ComboBox& chooser, int selectedNumber);

    TripKeyLabelWatcher tripKeyWatcher{*this};
    // The label the watcher is registered with; pages delete their labels before the base.
    juce::Component::SafePointer<juce::Label> watchedTripKeyLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponentBase)
};
