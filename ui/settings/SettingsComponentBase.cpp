/*
 * Carries out the settings pages' work against the processor and the engine, whichever widgets a
 * page happens to have. State flows to the widgets in refreshControls, which skips empty slots,
 * and comes back through the three dispatchers, which recognise a widget by comparing its pointer
 * with the slots. The user name, trip key, language and full-screen controls bypass the
 * dispatchers through handlers installed during the refresh. Alerts, file choosers and the Wi-Fi
 * overlay finish later, so their callbacks hold a SafePointer to the page and do nothing once it
 * is gone. Slots must therefore be set before refreshControls runs, and they dangle once the
 * controls are deleted.
 */
#include "ui/settings/SettingsComponentBase.h"

#include "engine/ZelCore.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "nxjuce/widgets/NxWiFiSelector.h"
#include "platform/AtomicFile.h"
#include "platform/KeptAside.h"
#include "processor/BankFile.h"
#include "processor/ControllerNames.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/MainComponentBase.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/StandaloneHolder.h"

#include <cmath>
#include <cstdio>

namespace
{
bool isStandaloneWrapper (const ZelAudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

// Null when no editor is open or the open one is of another type, so callers test the result.
ZelAudioProcessorEditor* activeEditorOf (ZelAudioProcessor& processor)
{
    return dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor());
}

void hide (juce::Component* component)
{
    if (component != nullptr)
        component->setVisible (false);
}

// Sets the state without a notification, so showing a stored value does not count as a click and
// write it back. An empty slot is skipped.
void setToggle (juce::Button* button, bool on)
{
    if (button != nullptr)
        button->setToggleState (on, juce::dontSendNotification);
}
} // namespace

SettingsComponentBase::SettingsComponentBase (ZelAudioProcessor& p) : processor (p)
{
    // Lets the page itself take the focus, which mouseDown relies on to end a text edit.
    setWantsKeyboardFocus (true);
}

SettingsComponentBase::~SettingsComponentBase()
{
    stopTimer();
    // The watcher is a member of this object, so it leaves the label before either of them is
    // destroyed. The pointer is already null if the page deleted its label first.
    if (watchedTripKeyLabel != nullptr)
        watchedTripKeyLabel->removeListener (&tripKeyWatcher);
    // Deletes the widgets explicitly, since a vector does not promise the order in which it
    // destroys its elements. From here on the slots point at deleted objects.
    settingscontrols::deleteInOrder (controls);
    wifiSelector = nullptr;
    fileChooser = nullptr;
}

void SettingsComponentBase::commitOpenEdits()
{
    // Passing false keeps the typed text. The name then reaches the processor through onTextChange
    // and the trip key through the watcher's editorHidden, so both handlers must still be
    // installed at this point.
    for (auto* label : {userNameLabel, tripKeyLabel})
        if (label != nullptr && label->isBeingEdited())
            label->hideEditor (false);
}

void SettingsComponentBase::mouseDown (const juce::MouseEvent&)
{
    // Taking the focus ends an inline text edit in progress.
    grabKeyboardFocus();
}

juce::Component* SettingsComponentBase::getAlertParent() const
{
    return processor.getEditorMainComponent();
}

void SettingsComponentBase::showError (const juce::String& title, const juce::String& message)
{
    nxjuce::showAlertOk (getAlertParent(), TRANS (title), TRANS (message), nullptr);
}

//==================================================================================================
void SettingsComponentBase::fillControllerChooser (juce::ComboBox& chooser, int selectedNumber)
{
    chooser.clear (juce::dontSendNotification);
    for (int index = 0; index < controllerNameCount; ++index)
    {
        // Entries without a name are left out. Ids start at 1 because a ComboBox reserves id 0 for
        // "nothing selected": the entry at index 0 gets id 1.
        const auto name = getControllerName (index);
        if (name.isNotEmpty())
            chooser.addItem (name, index + 1);
    }
    // Selects by position in the list, not by item id, and handleComboBoxChanged reads the choice
    // back the same way. The two have to stay on the same measure.
    chooser.setSelectedItemIndex (selectedNumber, juce::dontSendNotification);
}

void SettingsComponentBase::refreshControls()
{
    auto& engine = processor.getEngine();

    // A plug-in has no use here for device set-up or bank files, so these are shown in the
    // stand-alone application only. Nothing in this function shows them again.
    if (!isStandaloneWrapper (processor))
    {
        hide (audioSetupButton);
        hide (bluetoothMidiButton);
        hide (backupPresetsButton);
        hide (loadPresetsButton);
    }

    if (breathControlChooser != nullptr)
        fillControllerChooser (*breathControlChooser, engine.getBreathCC());
    if (vibratoControlChooser != nullptr)
        fillControllerChooser (*vibratoControlChooser, engine.getVibratoCC());
    if (glideControlChooser != nullptr)
        fillControllerChooser (*glideControlChooser, engine.getGlideCC());

    // Hidden in every wrapper. Only the cloud toggle can come back below, through
    // refreshICloudToggle, so that call has to stay after this block. A page that wants one of the
    // others visible must show it after each refresh.
    hide (bluetoothMidiButton);
    hide (saveOnCloudToggle);
    hide (switchToMobileButton);
    hide (viewSizeLabel);
    hide (viewSizeChooser);
    hide (fullscreenToggle);

    if (fullscreenToggle != nullptr)
    {
        auto* editor = activeEditorOf (processor);
        // Reads the editor's actual state, and shows off while no editor is open.
        setToggle (fullscreenToggle, editor != nullptr && editor->isKioskMode());
        // Assigning onClick replaces the previous handler, so repeated refreshes do not stack up
        // calls.
        fullscreenToggle->onClick = [this] { fullscreenToggled(); };
    }

    hide (wifiButton);
    refreshKnobModeButtons();
    refreshICloudToggle();

    if (tuningSlider != nullptr)
        tuningSlider->setValue (engine.getMasterTuneHz(), juce::dontSendNotification);

    // The toggle is the inverse of the stored flag: filter off means the toggle is on.
    // handleButtonClicked inverts it again on the way back.
    setToggle (programChangeToggle, !processor.getMidiProgramChangeFilter());

    // There are five slots whatever the processor reports. The range test comes first, so
    // getFxBypass is never asked for a unit that does not exist; such a slot shows off.
    for (int unit = 0; unit < (int)fxBypassToggles.size(); ++unit)
        setToggle (fxBypassToggles[(size_t)unit],
                   unit < processor.getNumFxUnits() && processor.getFxBypass (unit));

    if (userNameLabel != nullptr)
    {
        userNameLabel->setText (processor.getUserName(), juce::dontSendNotification);
        userNameLabel->onTextChange = [this] { userNameLabelChanged(); };
    }

    if (tripKeyLabel != nullptr)
    {
        // The label receives the mask, never the key itself, so the key's text and length do not
        // appear on the page.
        tripKeyLabel->setText (processor.getTripKey().isNotEmpty() ? tripKeyMask : "",
                               juce::dontSendNotification);
        // Refreshing can happen many times for one label, so the watcher is registered only when
        // the slot holds a different label from the one being watched, and it leaves the old one
        // first.
        if (watchedTripKeyLabel.getComponent() != tripKeyLabel)
        {
            if (watchedTripKeyLabel != nullptr)
                watchedTripKeyLabel->removeListener (&tripKeyWatcher);
            tripKeyLabel->addListener (&tripKeyWatcher);
            watchedTripKeyLabel = tripKeyLabel;
        }
    }

    if (languageChooser != nullptr)
    {
        languageChooser->clear (juce::dontSendNotification);
        // These texts are compared literally in languageCodeForChoice, so they are not translated,
        // and a change here needs the same change there.
        languageChooser->addItem ("System Default", 1);
        languageChooser->addItem ("English", 2);
        languageChooser->addItem ("Japanese", 3);
        languageChooser->onChange = [this] { languageChanged(); };
        const auto& language = processor.getLanguage();
        // Any stored code other than "en" or "ja", including an empty one, selects id 1, the
        // system default.
        languageChooser->setSelectedId (language == "en"   ? 2
                                        : language == "ja" ? 3
                                                           : 1,
                                        juce::dontSendNotification);
    }
}

void SettingsComponentBase::refreshKnobModeButtons()
{
    // Mode 0 lights rotary and mode 1 lights vertical. Both are derived from the stored mode, so
    // they can't both be on.
    setToggle (knobModeRotaryToggle, processor.getKnobMode() == 0);
    setToggle (knobModeVerticalToggle, processor.getKnobMode() == 1);
}

void SettingsComponentBase::refreshICloudToggle()
{
    if (saveOnCloudToggle == nullptr)
        return;
    const auto os = juce::SystemStats::getOperatingSystemType();
    // macOS versions are reported as the family bit combined with a version number, so the family
    // is tested with a mask instead of equality.
    const bool appleSystem = (os & juce::SystemStats::MacOSX) != 0 || (os & juce::SystemStats::iOS) != 0;
    const bool wrapperAllows = processor.wrapperType == juce::AudioProcessor::wrapperType_AudioUnitv3 ||
                               processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    // Leaves the visibility as it was. The toggle stays hidden here because refreshControls has
    // hidden it beforehand.
    if (!appleSystem || !wrapperAllows)
        return;
    setToggle (saveOnCloudToggle, processor.getSaveStatusOnIcloud());
    saveOnCloudToggle->setVisible (true);
}

//==================================================================================================
void SettingsComponentBase::handleButtonClicked (juce::Button* button)
{
    // Without this test a null button would equal the first empty slot and run that slot's action.
    if (button == nullptr)
        return;

    if (button == closeButton)
    {
        // Works only while the page is a direct child of the main view; under another parent the
        // click does nothing.
        if (auto* view = dynamic_cast<MainComponentBase*> (getParentComponent()))
            view->showSettings (false); // deletes this page: nothing may follow
        return;
    }
    // This and the following view switches return straight from the call, so no member of the page
    // is touched after the processor has acted.
    if (button == switchToDesktopButton)
        return processor.setMobileEditor (false);
    if (button == viewSizeSmallToggle)
        return processor.setMobileEditorSize (1);
    if (button == viewSizeLargeToggle)
        return processor.setMobileEditorSize (2);
    if (button == audioSetupButton)
    {
        if (isStandaloneWrapper (processor))
            standaloneholder::showAudioSettingsDialog();
        return;
    }
    // Toggle on means program changes are let through, so the filter is set to the opposite: on
    // gives false, off gives true.
    if (button == programChangeToggle)
        return processor.setMidiProgramChangeFilter (!button->getToggleState());
    if (button == knobModeRotaryToggle)
    {
        // Switching rotary off selects vertical instead of leaving no mode. The refresh then
        // lights the other toggle, since the click has changed only this one.
        processor.setKnobMode (button->getToggleState() ? 0 : 1);
        return refreshKnobModeButtons();
    }
    if (button == knobModeVerticalToggle)
    {
        processor.setKnobMode (button->getToggleState() ? 1 : 0);
        return refreshKnobModeButtons();
    }
    if (button == saveOnCloudToggle)
    {
        if (!button->getToggleState())
        {
            // The option is stored before the bank is saved, so the save already runs with cloud
            // storage switched off.
            processor.setSaveStatusOnIcloud (false);
            refreshICloudToggle();
            processor.saveUserBank();
            return;
        }
        // Switching on stores nothing yet. The toggle already shows on, but the option changes
        // only in iCloudPromptAnswered, which also sets the toggle back after Cancel. The page may
        // be closed while the question is open, hence the SafePointer.
        juce::Component::SafePointer<SettingsComponentBase> page (this);
        new nxjuce::NxAlertComponent (getAlertParent(),
                                      TRANS ("Do you want to overwrite all programs on iCloud?"),
                                      TRANS ("Select \"Yes\" to copy local to iCloud, \"No\" to copy iCloud "
                                             "to local, or \"Cancel\" to keep "
                                             "iCloud sync disabled."),
                                      {TRANS ("Yes"), TRANS ("No"), TRANS ("Cancel")}, false,
                                      [page] (int result)
                                      {
                                          if (page != nullptr)
                                              page->iCloudPromptAnswered (result);
                                      });
        return;
    }
    if (button == backupPresetsButton)
        return backupPresets();
    if (button == loadPresetsButton)
        return loadPresets();
    if (button == restoreFactoryButton)
        return factoryRestore();
    if (button == bluetoothMidiButton)
        return;
    // The position in the array is the effect unit's number, so the order of the slots has to
    // match the processor's units.
    for (int unit = 0; unit < (int)fxBypassToggles.size(); ++unit)
        if (button == fxBypassToggles[(size_t)unit])
            return processor.setFxBypass (unit, button->getToggleState());
    if (button == tripHelpButton)
        return showTripHelp();
    if (button == wifiButton)
        return openWiFiSelector();
}

void SettingsComponentBase::handleComboBoxChanged (juce::ComboBox* comboBox)
{
    // As with buttons, a null chooser would match an empty slot and set that controller.
    if (comboBox == nullptr)
        return;
    const int index = comboBox->getSelectedItemIndex();
    // The index is -1 when no list item is selected, which is not a controller number.
    if (index < 0)
        return;
    auto& engine = processor.getEngine();
    // A chooser that matches none of these is ignored. The language chooser ends up here too when
    // a page forwards it, and acts through its own onChange instead.
    if (comboBox == breathControlChooser)
        engine.setBreathCC (index);
    else if (comboBox == vibratoControlChooser)
        engine.setVibratoCC (index);
    else if (comboBox == glideControlChooser)
        engine.setGlideCC (index);
}

void SettingsComponentBase::handleSliderValueChanged (juce::Slider* slider)
{
    // The null test matters on pages without a tuning slider, where a null argument would equal
    // the empty slot.
    if (slider == nullptr || slider != tuningSlider)
        return;
    // The engine receives 435 to 445 Hz whatever range the page gave its slider: 440 passes
    // unchanged, 450 becomes 445 and 430 becomes 435.
    const double value = slider->getValue();
    // Not-a-number fails the first comparison and so lands on the low end.
    const double hz = !(value >= 435.0) ? 435.0 : value > 445.0 ? 445.0 : value;
    processor.getEngine().setMasterTuneHz (hz);
}

//==================================================================================================
void SettingsComponentBase::fullscreenToggled()
{
    if (fullscreenToggle == nullptr || !isStandaloneWrapper (processor))
        return;
    if (auto* editor = activeEditorOf (processor))
        editor->setStandaloneKioskMode (fullscreenToggle->getToggleState());
}

void SettingsComponentBase::openWiFiSelector()
{
    // Any earlier selector is destroyed first, which also takes it off its parent, so two overlays
    // never lie on top of each other.
    wifiSelector = nullptr;
    auto* parent = getAlertParent();
    wifiSelector = std::make_unique<nxjuce::NxWiFiSelector> ([this] { wifiSelectorClosed(); });
    wifiSelector->setVisible (true);
    // Without an open editor the selector exists but is not on screen. Its size is taken from the
    // parent once, at opening.
    if (parent != nullptr)
    {
        parent->addAndMakeVisible (*wifiSelector);
        wifiSelector->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    }
}

void SettingsComponentBase::wifiSelectorClosed()
{
    // Called from inside the selector's own close button: it leaves its parent at once and is
    // deleted from the message loop, once its click handler has returned.
    auto* closing = wifiSelector.get();
    if (closing == nullptr)
        return;
    if (auto* parent = closing->getParentComponent())
        parent->removeChildComponent (closing);
    juce::Component::SafePointer<SettingsComponentBase> page (this);
    // Watched rather than compared by address: a selector opened in the meantime may sit where
    // the closed one was.
    juce::Component::SafePointer<juce::Component> closed (closing);
    juce::MessageManager::callAsync (
        [page, closed]
        {
            if (page != nullptr && closed != nullptr && page->wifiSelector.get() == closed.getComponent())
                page->wifiSelector = nullptr;
        });
}

//==================================================================================================
juce::String SettingsComponentBase::backupDateText (juce::Time time)
{
    // Hyphens separate the clock fields because Windows does not accept colons in file names.
    // Hours are not padded, minutes and seconds are.
    char clock[32];
    std::snprintf (clock, sizeof (clock), "%d-%02d-%02d", time.getHours(), time.getMinutes(),
                   time.getSeconds());
    // The month comes as its short name and goes through the translation, so the same moment can
    // give different file names in different languages.
    return juce::String (time.getDayOfMonth()) + " " +
           TRANS (juce::Time::getMonthName (time.getMonth(), true)) + " " + juce::String (time.getYear()) +
           " " + juce::String (clock);
}

juce::String SettingsComponentBase::defaultBackupFileName (juce::Time time)
{
    return "ZELPresets " + backupDateText (time) + ".zelpresets";
}

void SettingsComponentBase::backupPresets()
{
    const auto initial = juce::File::getCurrentWorkingDirectory().getChildFile (
        defaultBackupFileName (juce::Time::getCurrentTime()));
    // The chooser must outlive this function, because launchAsync returns at once and destroying
    // the chooser cancels the dialog. Starting another backup or load therefore replaces one still
    // open.
    fileChooser =
        std::make_unique<juce::FileChooser> (TRANS ("Specify a file to save..."), initial, "*.zelpresets");
    juce::Component::SafePointer<SettingsComponentBase> page (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode |
                                  juce::FileBrowserComponent::canSelectFiles,
                              [page] (const juce::FileChooser& chooser)
                              {
                                  if (page != nullptr)
                                      page->backupFileChosen (chooser);
                              });
}

void SettingsComponentBase::backupFileChosen (const juce::FileChooser& chooser)
{
    const auto results = chooser.getResults();
    // A cancelled dialog gives no result, and nothing is written.
    if (results.size() != 1)
        return;
    backupPresetsToFile (results.getFirst());
}

bool SettingsComponentBase::writePresetsToTempFile (juce::File& out)
{
    // Only yields an unused path; the next step creates it as a folder. The given ending becomes
    // its extension, ".ZELPresets", by which backupPresetsToFile later recognises the folder as
    // its own to delete.
    const auto folder = juce::File::createTempFile ("ZELPresets");
    if (!folder.createDirectory())
        return false;
    // Set only once the folder exists. After a failure above, out is unchanged and there is
    // nothing to clean up; after a later failure it names the file, so the caller can still remove
    // the folder.
    out = folder.getChildFile ("ZELPresets " + backupDateText (juce::Time::getCurrentTime()));
    if (out.exists() && !out.deleteFile())
        return false;
    const auto text = processor.getUserBank().toString(); // declaration, 60-column lines, CR LF
    // The length is the UTF-8 byte count without the terminating zero, not the number of
    // characters, so non-ASCII names are written whole.
    return out.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool SettingsComponentBase::backupPresetsToFile (const juce::File& target)
{
    juce::File temp;
    const bool written = writePresetsToTempFile (temp);
    const auto removeTempFolder = [&temp]
    {
        // The delete is recursive, so it runs only when a temporary file was named and its parent
        // carries the extension given by writePresetsToTempFile. No other folder can be removed by
        // it.
        if (temp != juce::File() && temp.getParentDirectory().getFileExtension() == ".ZELPresets")
            temp.getParentDirectory().deleteRecursively();
    };
    if (!written)
    {
        removeTempFolder();
        showError ("Error", "Failed to write data to file.");
        return false;
    }

    // Only a regular file (or nothing) at the target is replaced: a FIFO, device or socket chosen
    // there, or reached through a link, is neither renamed over nor written through.
    std::string inTheWay;
    // Tested before the rename, because a rename would replace whatever stands at the path.
    // inTheWay receives the detail shown in the alert.
    if (!platform::mayReplace (target.getFullPathName().toStdString(), &inTheWay))
    {
        removeTempFolder();
        showError ("Error", "Failed to write data to file. (" + juce::String::fromUTF8 (inTheWay.c_str()) + ")");
        return false;
    }
    // A file already at the target is replaced only by this last step: a rename within one file
    // system, else an atomic write of the same bytes next to the target.
    bool moved = std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!moved)
    {
        // Reached when the temporary folder lies on another file system, for example, or when the
        // platform's rename refuses an existing target. Each condition guards the next: nothing is
        // written unless the temporary file was read back and the target folder exists.
        juce::MemoryBlock bytes;
        moved = temp.loadFileAsData (bytes) && target.getParentDirectory().isDirectory() &&
                platform::writeFileAtomically (
                    target.getFullPathName().toStdString(),
                    std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    }
    // Must follow the fallback, which still reads the temporary file. After a successful rename it
    // removes the emptied folder.
    removeTempFolder();
    if (!moved)
    {
        showError ("Error", "Failed to write data to file. (Failed to move temp file)");
        return false;
    }
    return true;
}

void SettingsComponentBase::loadPresets()
{
    // Held in the same member as the backup chooser, for the same reason: it has to live until its
    // callback has run.
    fileChooser = std::make_unique<juce::FileChooser> (TRANS ("Select a presets file to load..."),
                                                       juce::File(), "*.zelpresets");
    juce::Component::SafePointer<SettingsComponentBase> page (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectFiles,
                              [page] (const juce::FileChooser& chooser)
                              {
                                  if (page != nullptr)
                                      page->presetsFileChosen (chooser);
                              });
}

void SettingsComponentBase::presetsFileChosen (const juce::FileChooser& chooser)
{
    const auto results = chooser.getResults();
    if (results.isEmpty())
        return;
    loadPresetsFromFile (results.getFirst());
}

bool SettingsComponentBase::loadPresetsFromFile (const juce::File& file)
{
    auto result = bankfile::read (file);
    // The order of the tests matters: the bank is dereferenced only after a good status and a
    // non-null pointer, and the user bank is replaced only then. A refusal by replaceUserBank
    // gives the same alert as an unreadable file.
    if (result.status != bankfile::ReadResult::Status::ok || result.bank == nullptr ||
        !processor.replaceUserBank (*result.bank))
    {
        showError ("Failed to load presets",
                   "The specified file is unable to load or not an ZEL presets file.");
        return false;
    }
    // Selects program 0 after the replacement, so the current program comes from the new bank.
    // After a failure the selection is left alone.
    processor.setCurrentProgram (0);
    return true;
}

void SettingsComponentBase::factoryRestore()
{
    juce::Component::SafePointer<SettingsComponentBase> page (this);
    nxjuce::showAlertYesNo (getAlertParent(), TRANS ("Restore factory presets"),
                            TRANS ("This operation resets all programs. Are you sure to proceed?"),
                            [page] (int result)
                            {
                                if (page != nullptr)
                                    page->factoryRestoreAnswered (result);
                            });
}

void SettingsComponentBase::factoryRestoreAnswered (int result)
{
    // Only 1, the Yes answer, goes on. Any other result leaves the bank untouched.
    if (result != 1)
        return;
    processor.createDefaultUserBank();
    // Has to follow the rebuild, so that program 0 is taken from the default bank.
    processor.setCurrentProgram (0);
}

void SettingsComponentBase::iCloudPromptAnswered (int result)
{
    // Yes copies local to cloud: the option is stored first, then the bank is saved with it on.
    if (result == 1)
    {
        processor.setSaveStatusOnIcloud (true);
        processor.saveUserBank();
    }
    else if (result == 2)
    {
        // No copies cloud to local. The option is again stored first, but the bank is loaded
        // instead of saved, so the local programs do not overwrite the cloud copy.
        processor.setSaveStatusOnIcloud (true);
        processor.loadUserBank (true);
    }
    // After Cancel neither branch has run and the stored option is still off, so this undoes the
    // toggle state left by the click.
    refreshICloudToggle();
}

//==================================================================================================
void SettingsComponentBase::userNameLabelChanged()
{
    if (userNameLabel != nullptr)
        processor.setUserName (userNameLabel->getText());
}

void SettingsComponentBase::tripKeyEditorShown (juce::TextEditor& editor)
{
    // The user edits the real key, but it is never shown: every character is masked, and a
    // password editor refuses to copy its text.
    editor.setPasswordCharacter (secretCharacter);
    // Replaces the mask, which the label has just copied into its editor. False suppresses the
    // change notification, so filling the field does not count as typing.
    editor.setText (processor.getTripKey(), false);
}

void SettingsComponentBase::tripKeyEditorHidden (juce::TextEditor& editor)
{
    const auto edited = editor.getText();
    // Escape makes the label put its own text (the mask) back into the editor before it hides:
    // that is no new key.
    const bool unchanged = edited == tripKeyMask && processor.getTripKey().isNotEmpty();
    if (!unchanged)
        processor.setTripKey (edited);

    // The label copies the editor's text into itself after this call: both get the display text,
    // decided by the key as stored (trimmed), so a blank entry shows no mask.
    const juce::String shown = processor.getTripKey().isNotEmpty() ? tripKeyMask : "";
    editor.setText (shown, false);
    // The label now already holds the text it is about to copy from the editor, so it finds no
    // difference and reports no change.
    if (tripKeyLabel != nullptr)
        tripKeyLabel->setText (shown, juce::dontSendNotification);
}

void SettingsComponentBase::showTripHelp()
{
    nxjuce::showAlertOk (getAlertParent(), TRANS ("What is Trip?"),
                         TRANS ("It is a unique identifier used to identify users. This allows your uploaded "
                                "sounds to be distinguished "
                                "from those of others in ZEL's online services. Please make sure to note "
                                "down the trip string so you "
                                "don't forget it, and be careful not to share it with others."),
                         nullptr);
}

juce::String SettingsComponentBase::languageCodeForChoice (const juce::String& choiceText)
{
    if (choiceText == "English")
        return "en";
    if (choiceText == "Japanese")
        return "ja";
    // An empty code stands for the system default. The comparison is exact, so a translated or
    // differently cased text also ends here.
    return {};
}

void SettingsComponentBase::languageChanged()
{
    if (languageChooser == nullptr)
        return;
    // The code is derived from the item's text, not from its id.
    processor.setLanguage (languageCodeForChoice (languageChooser->getText()), true);
    repaint();
}
