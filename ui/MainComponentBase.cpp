/*
 * Connects the widgets of a view to the processor. A derived class fills the widget slots and then
 * calls initialise; empty slots are skipped, so small pages and the whole card share this code.
 * Processor callbacks mark the labels as dirty and trigger an asynchronous refresh, a timer copies
 * controller values to the lamps, audio blocks feed the oscilloscope, and the screen keyboard
 * sends MIDI the other way. Buttons change programs, open overlays or start an upload, and an
 * export goes through a temporary file. detachFromProcessor ends the callbacks before the widgets
 * disappear.
 */
#include "ui/MainComponentBase.h"

#include "engine/DspState.h"
#include "engine/ZelCore.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "nxjuce/widgets/NxLed.h"
#include "platform/AtomicFile.h"
#include "processor/PatchDigest.h"
#include "ui/IphoneLiveViewComponent.h"
#include "ui/IphoneProgramListForWrite.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/settings/IphoneSettingsComponent.h"

namespace
{
constexpr const char* programVersion = "1.50.91";

ZelAudioProcessorEditor* activeEditorOf (ZelAudioProcessor& processor)
{
    // Null when no editor is open or it has another type, so callers test the result.
    return dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor());
}

/** Adds overlay as a visible child of parent at its own bounds. */
void showOverlay (juce::Component& parent, juce::Component& overlay)
{
    overlay.setVisible (true);
    parent.addAndMakeVisible (overlay);
}

template <typename Overlay> void closeOverlay (juce::Component& parent, std::unique_ptr<Overlay>& overlay)
{
    // An empty pointer is accepted, so callers can close without knowing whether the overlay is
    // open.
    if (overlay == nullptr)
        return;
    parent.removeChildComponent (overlay.get());
    overlay = nullptr;
}
} // namespace

//==================================================================================================
MainComponentBase::MainComponentBase (ZelAudioProcessor& p) : processor (p)
{
    keyboardState.addListener (this);
    setWantsKeyboardFocus (true);
}

MainComponentBase::~MainComponentBase()
{
    // Comes first so that neither the timer nor an audio block reaches this object while its
    // overlays are taken down.
    detachFromProcessor();
    keyboardState.removeListener (this);
    writeListOverlay = nullptr;
    settingsOverlay = nullptr;
    liveViewOverlay = nullptr;
    exportChooser = nullptr;
}

void MainComponentBase::detachFromProcessor()
{
    processor.removeListener (this);
    stopTimer();
    // removeListener takes the listener lock, so no audio block is inside audioBlockProcessed now.
    visualiser.store (nullptr);
}

void MainComponentBase::initialise()
{
    // Needs the slots filled beforehand: a widget assigned after this call gets no rename
    // callback, repeat speed or key range.
    if (programNameLabel != nullptr)
        programNameLabel->onTextChange = [this] { renameCurrentProgram(); };

    for (auto* button : {prevProgramButton, nextProgramButton})
    {
        if (button != nullptr)
        {
            // A held button repeats after 500 ms and then every 100 ms. Triggering on mouse down
            // makes the first step immediate.
            button->setRepeatSpeed (500, 100, -1);
            button->setTriggeredOnMouseDown (true);
        }
    }

    if (keyboard != nullptr)
    {
        keyboard->setAvailableRange (initialLowestNote, initialHighestNote);
        // A keyboard without a width has not been laid out yet; resized sets its key width later.
        if (keyboard->getWidth() > 0)
            keyboard->setKeyWidth ((float)keyboard->getWidth() / (float)keysPerKeyboardWidth);
    }

    if (auto* scope = visualiser.load())
        scope->setBufferSize (visualiserBufferSize);

    if (versionLabel != nullptr)
        versionLabel->setText (juce::String ("ver. ") + programVersion, juce::dontSendNotification);

    // Marked by hand and refreshed by a direct call, so the labels are filled when initialise
    // returns and do not wait for a program change.
    programLabelsDirty = true;
    processor.addListener (this);
    startTimer (timerIntervalMs);
    handleAsyncUpdate();
}

//==================================================================================================
// Buttons

void MainComponentBase::handleButtonClick (juce::Button* button)
{
    // Unused slots are null, so a null button would match the first empty one, beginning with
    // listButton.
    if (button == nullptr)
        return;

    if (button == listButton)
    {
        if (auto* editor = activeEditorOf (processor))
            editor->showProgramListPanel (true, false);
    }
    else if (button == prevProgramButton)
    {
        // The program number stops at both ends of the bank and does not wrap round; repeated
        // clicks from a held button end there as well.
        const int current = processor.getCurrentProgram();
        if (current > 0)
            processor.setCurrentProgram (current - 1);
    }
    else if (button == nextProgramButton)
    {
        const int current = processor.getCurrentProgram();
        if (current < processor.getNumPrograms() - 1)
            processor.setCurrentProgram (current + 1);
    }
    else if (button == infoButton)
    {
        if (auto* editor = activeEditorOf (processor))
            editor->showInfoPanel (true);
    }
    else if (button == writeButton)
        showWriteList (true);
    else if (button == settingsButton)
        showSettings (true);
    else if (button == uploadButton)
        confirmUpload();
    else if (button == keyboardButton)
        toggleKeyboard();
    else if (button == octaveUpButton)
        shiftOctave (true);
    else if (button == octaveDownButton)
        shiftOctave (false);
    else if (button == liveViewButton)
        showLiveView (true);
}

void MainComponentBase::shiftOctave (bool up)
{
    if (keyboard == nullptr)
        return;
    // The shown span is always two octaves, measured from the edge that moves.
    if (up)
    {
        // A range of 48 to 72 becomes 60 to 84. With the top at 120 the next step would reach 132,
        // beyond the last MIDI note 127, so the range stays.
        const int highest = keyboard->getRangeEnd();
        if (highest + 12 <= 127)
            keyboard->setAvailableRange (highest - 12, highest + 12);
    }
    else
    {
        // Mirrors the upward step: 48 to 72 becomes 36 to 60, and a bottom note below 12 blocks
        // the move because the result would be negative.
        const int lowest = keyboard->getRangeStart();
        if (lowest - 12 >= 0)
            keyboard->setAvailableRange (lowest - 12, lowest + 12);
    }
}

void MainComponentBase::toggleKeyboard()
{
    if (keyboard == nullptr)
        return;
    const int width = keyboard->getWidth();
    if (width > 0)
    {
        // The same formula as in initialise and resized, so an unchanged width compares equal and
        // the key width is left alone.
        const float keyWidth = (float)width / (float)keysPerKeyboardWidth;
        if (keyboard->getKeyWidth() != keyWidth)
            keyboard->setKeyWidth (keyWidth);
    }
    const bool nowVisible = !keyboard->isVisible();
    keyboard->setVisible (nowVisible);
    // The octave buttons follow the keyboard, since they act on nothing else.
    for (auto* button : {octaveUpButton, octaveDownButton})
        if (button != nullptr)
            button->setVisible (nowVisible);
}

//==================================================================================================
// Overlays

void MainComponentBase::showWriteList (bool show)
{
    // Closing first means that showing an open list replaces it with a newly built one, and two
    // never lie on top of each other. The settings and the live view follow the same pattern.
    closeOverlay (*this, writeListOverlay);
    if (!show)
        return;
    writeListOverlay = std::make_unique<IphoneProgramListForWrite> (processor);
    showOverlay (*this, *writeListOverlay);
}

void MainComponentBase::showSettings (bool show)
{
    closeOverlay (*this, settingsOverlay);
    if (!show)
        return;
    settingsOverlay = std::make_unique<IphoneSettingsComponent> (processor);
    showOverlay (*this, *settingsOverlay);
}

void MainComponentBase::showLiveView (bool show)
{
    closeOverlay (*this, liveViewOverlay);
    if (show)
    {
        liveViewOverlay = std::make_unique<IphoneLiveViewComponent> (processor);
        showOverlay (*this, *liveViewOverlay);
        // While this is set, audioBlockProcessed and timerCallback return early, so the
        // oscilloscope and the lamps behind the live view rest.
        liveViewOpen = true;
        return;
    }
    // Cleared before the flag is lifted, so the trace restarts empty and does not join old samples
    // to new ones.
    if (auto* scope = visualiser.load())
        scope->clear();
    liveViewOpen = false;
}

//==================================================================================================
// Export

juce::String MainComponentBase::exportFileNameFor (const juce::String& programName)
{
    // Each of the four characters maps to an underscore, because they would act as path separators
    // or wildcards: "A/B?" becomes "A_B_.zelprog".
    return programName.replaceCharacters ("\\/?*", "____") + ".zelprog";
}

juce::File MainComponentBase::prepareProgramExport()
{
    // The unused temporary name becomes a folder, which lets the file inside carry the plain
    // program name that the save dialog proposes. If the folder cannot be made, the empty result
    // ends the export without an alert.
    const auto folder = juce::File::createTempFile ("ZELState");
    if (!folder.createDirectory())
        return {};

    // The engine's name, which is the name inside the file (a browser's held program is not it).
    const auto name = juce::String::fromUTF8 (processor.getEngine().getName().c_str());
    const auto file = folder.getChildFile (exportFileNameFor (name));
    file.deleteFile();

    bool written = false;
    if (auto element = processor.createCurrentProgramXml())
    {
        // Has to run before writeTo, so that the digest update is part of the written file.
        updatePatchMd5 (*element);
        written = element->writeTo (file);
    }
    if (!written)
    {
        nxjuce::showAlertOk (this, TRANS ("Unexpected Error"),
                             TRANS ("Error happened when creating temporary file."), {});
        return {};
    }
    return file;
}

void MainComponentBase::exportCurrentProgram()
{
    const auto file = prepareProgramExport();
    if (file == juce::File())
        return;

    // Kept in a member because the dialog is asynchronous and the chooser must outlive this call.
    exportChooser = std::make_unique<juce::FileChooser> (
        "Choose a file to save...",
        juce::File::getCurrentWorkingDirectory().getChildFile (file.getFileName()), "*.zelprog");
    juce::Component::SafePointer<MainComponentBase> self (this);
    // The temporary file is captured by value, and the safe pointer drops the result if this view
    // has been deleted while the dialog was open.
    exportChooser->launchAsync (juce::FileBrowserComponent::saveMode |
                                    juce::FileBrowserComponent::canSelectFiles,
                                [self, file] (const juce::FileChooser& chooser)
                                {
                                    if (self != nullptr)
                                        self->finishProgramExport (file, chooser.getResult());
                                });
}

bool MainComponentBase::finishProgramExport (const juce::File& temporaryFile, const juce::File& destination)
{
    if (destination.getFullPathName().isEmpty())
        return false; // cancelled: the temporary file stays

    // The chosen file is replaced atomically, so a failure never loses a file the user already had.
    juce::MemoryBlock bytes;
    std::string error;
    // The write is tried only if the temporary file could be read, so a failed read cannot replace
    // the destination with empty data.
    const bool ok =
        temporaryFile.loadFileAsData (bytes) &&
        platform::writeFileAtomically (
            destination.getFullPathName().toStdString(),
            std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()), &error);
    if (!ok)
    {
        nxjuce::showAlertOk (this, TRANS ("Failed to save file"),
                             TRANS ("Failed to save file. Please choose a different name and retry."), {});
        return false;
    }
    // Deletes the whole parent folder, which prepareProgramExport made for this export alone.
    // Passing a file from elsewhere would delete everything beside it.
    temporaryFile.getParentDirectory().deleteRecursively();
    return true;
}

//==================================================================================================
// Upload

void MainComponentBase::confirmUpload()
{
    juce::Component::SafePointer<MainComponentBase> self (this);
    nxjuce::showAlertYesNo (this, TRANS ("Upload your program"),
                            TRANS ("You can upload your program only. Do you agree?"),
                            [self] (int answer)
                            {
                                if (self != nullptr)
                                    self->startUpload (answer);
                            });
}

void MainComponentBase::startUpload (int answer)
{
    // Only the answer 1 starts the upload; any other value counts as a refusal.
    if (answer != 1)
        return;
    juce::Component::SafePointer<MainComponentBase> self (this);
    // The task belongs to nobody and deletes itself, either when its result is delivered or after
    // a cancel without a result. It can outlive this view, hence the safe pointer in the callback.
    auto* task = new UploadTask (processor,
                                 [self] (bool ok)
                                 {
                                     if (self != nullptr)
                                         self->showUploadResult (ok);
                                 });
    task->launchThread();
}

void MainComponentBase::showUploadResult (bool ok)
{
    if (ok)
        nxjuce::showAlertOk (this, TRANS ("Upload Successful"),
                             TRANS ("The program has been uploaded successfully!"), {});
}

MainComponentBase::UploadTask::UploadTask (ZelAudioProcessor& p, std::function<void (bool)> onDone)
    : juce::ThreadWithProgressWindow (TRANS ("Uploading..."), false, true, 10000, TRANS ("Cancel"), nullptr),
      processor (p), completion (std::move (onDone))
{
}

MainComponentBase::UploadTask::~UploadTask() = default;

void MainComponentBase::UploadTask::run()
{
    setStatusMessage (TRANS ("Uploading..."));
    processor.uploadPatch ([this] (bool ok) { postResult (ok); });
}

void MainComponentBase::UploadTask::postResult (bool ok)
{
    // Set before the message is queued, so threadComplete can see that deliverResult is going to
    // delete the task and leaves it alone.
    resultPosted = true;
    // Moves to the message thread, where the completion may open an alert and the progress window
    // may be closed.
    juce::MessageManager::callAsync ([this, ok] { deliverResult (ok); });
}

void MainComponentBase::UploadTask::deliverResult (bool ok)
{
    // The order matters: the completion and the window are still members of a living task, so the
    // deletion comes last and nothing may touch the object after it.
    if (completion)
        completion (ok);
    if (auto* window = getAlertWindow())
        window->exitModalState (0);
    delete this;
}

void MainComponentBase::UploadTask::threadComplete (bool userPressedCancel)
{
    // A cancelled upload whose thread has stopped without posting a result will never be
    // delivered: nothing else would delete the task. (A posted result deletes it on delivery.)
    if (userPressedCancel && !isThreadRunning() && !resultPosted)
        delete this;
}

//==================================================================================================
// Renaming and labels

void MainComponentBase::renameCurrentProgram()
{
    // During a hold the label can show a previewed program, and its text must not become the name
    // of the current one.
    if (programNameLabel == nullptr || processor.isHoldingProgram())
        return;
    processor.setCurrentProgramName (programNameLabel->getText());
}

void MainComponentBase::currentProgramChanged (int)
{
    // The flag is set before the trigger, so the update that follows finds it. Several changes in
    // a row merge into one refresh, and programLoaded and programModifiedChanged work the same
    // way.
    programLabelsDirty = true;
    triggerAsyncUpdate();
}

void MainComponentBase::programLoaded()
{
    programLabelsDirty = true;
    triggerAsyncUpdate();
}

void MainComponentBase::programModifiedChanged (bool)
{
    programLabelsDirty = true;
    triggerAsyncUpdate();
}

void MainComponentBase::knobModeChanged (int mode)
{
    // Mode 0 means turning in a circle, any other value means dragging horizontally or vertically.
    // Only rotary sliders that are direct children are switched; linear ones keep their style.
    const auto target = mode != 0 ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::Rotary;
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            if (slider->isRotary() && slider->getSliderStyle() != target)
                slider->setSliderStyle (target);
}

void MainComponentBase::audioBlockProcessed (const juce::AudioBuffer<float>& buffer)
{
    // Relaxed order is enough, since a late view of the flag costs no more than a few extra blocks
    // drawn or dropped.
    if (liveViewOpen.load (std::memory_order_relaxed))
        return;
    // The pointer is loaded once and tested, because detachFromProcessor sets it to null.
    if (auto* scope = visualiser.load (std::memory_order_acquire))
        scope->pushBuffer (buffer);
}

void MainComponentBase::handleAsyncUpdate()
{
    // The flag is cleared before the state is read, so a change that arrives during the refresh
    // sets it again and is picked up by the next update. Updates triggered for other reasons end
    // here.
    if (!programLabelsDirty.exchange (false))
        return;
    // The comparison with the bank costs two digests: skip it where there are no labels (pages).
    if (programNumberLabel == nullptr && programNameLabel == nullptr)
        return;

    // Program 7 shows as "007 " when it matches the bank and as "007*" when it differs.
    const juce::String mark = processor.currentProgramMatchesBank() ? " " : "*";
    if (programNumberLabel != nullptr)
        programNumberLabel->setText (juce::String::formatted ("%03d", processor.getCurrentProgram()) + mark,
                                     juce::dontSendNotification);
    // Without a notification, because onTextChange would call renameCurrentProgram and treat the
    // refresh as an edit by the user.
    if (programNameLabel != nullptr)
        programNameLabel->setText (processor.getCurrentProgramName(), juce::dontSendNotification);
}

//==================================================================================================
// Lamps

void MainComponentBase::setLamp (nxjuce::NxLed* lamp, float value)
{
    // Accepts an empty slot and passes on only changed values, so a controller at rest causes no
    // calls at each tick.
    if (lamp != nullptr && lamp->getValue() != value)
        lamp->setValue (value);
}

void MainComponentBase::timerCallback()
{
    if (liveViewOpen.load (std::memory_order_relaxed))
        return;
    if (breathLamp == nullptr && vibratoLamp == nullptr && vibratoRawLamp == nullptr &&
        glideLamp == nullptr && pitchBendLamp == nullptr)
        return;

    const auto& engine = processor.getEngine();
    constexpr float perBreathStep = 1.0f / 16383.0f;
    constexpr float perControllerStep = 1.0f / 127.0f;
    // The two 7-bit halves form a 14-bit value: MSB 64 and LSB 0 give 8192 / 16383, about 0.5, and
    // 127 with 127 gives exactly full scale.
    setLamp (breathLamp, (float)((engine.getBreathMsb() << 7) | engine.getBreathLsb()) * perBreathStep);
    // Shifts a signed value to the lamp's scale: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
    setLamp (vibratoLamp, engine.getVibratoOutput() * 0.5f + 0.5f);
    setLamp (vibratoRawLamp, (float)engine.getVibratoValue() * perControllerStep);
    setLamp (glideLamp, (float)engine.getGlideValue() * perControllerStep);
    // The centre position 0 lights the lamp half way; -8192 gives 0 and 8191 gives just under 1.
    setLamp (pitchBendLamp, (float)engine.getBendValue() * (1.0f / 16384.0f) + 0.5f);
}

//==================================================================================================
// On-screen keyboard

void MainComponentBase::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float velocity)
{
    const auto channel = (uint8_t)(midiChannel & 0x0f);
    const auto breathCC = (uint8_t)processor.getEngine().getBreathCC();
    // A mouse click carries no breath, so a fixed amount is sent on the engine's breath
    // controller. It goes before the note, so the note starts with breath already present.
    processor.handleMidiEvent ((uint8_t)(0xb0 | channel), breathCC, screenKeyboardBreath, 0);
    // Velocity runs from 0 to 1 and is cut down to a whole number: 0.5 gives 63 and 1 gives 127.
    processor.handleMidiEvent ((uint8_t)(0x90 | channel), (uint8_t)note, (uint8_t)(int)(velocity * 127.0f),
                               0);
}

void MainComponentBase::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int note, float velocity)
{
    const auto channel = (uint8_t)(midiChannel & 0x0f);
    const auto breathCC = (uint8_t)processor.getEngine().getBreathCC();
    processor.handleMidiEvent ((uint8_t)(0x80 | channel), (uint8_t)note, (uint8_t)(int)(velocity * 127.0f),
                               0);
    // Breath returns to 0 after the note off, in the reverse order of handleNoteOn. Releasing one
    // key therefore takes the breath from other keys still held.
    processor.handleMidiEvent ((uint8_t)(0xb0 | channel), breathCC, 0, 0);
}

//==================================================================================================

void MainComponentBase::mouseDown (const juce::MouseEvent&)
{
    // A click on the background takes the keyboard focus, for example away from a text field; the
    // constructor allows this with setWantsKeyboardFocus.
    grabKeyboardFocus();
}

void MainComponentBase::resized()
{
    // Keeps the same number of keys across the new width. A width of 0 is skipped, since a key
    // width must be positive.
    if (keyboard != nullptr && keyboard->getWidth() > 0)
        keyboard->setKeyWidth ((float)keyboard->getWidth() / (float)keysPerKeyboardWidth);
}
