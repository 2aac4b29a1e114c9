#pragma once
// MainComponentBase: the common base of the main views (desktop card, mobile view, live view) and,
// through IphoneEditorBase, of every section page. It keeps the program number and name labels in
// step with the processor, drives the five controller monitor lamps and the oscilloscope, plays the
// processor from the on-screen keyboard and implements the buttons both views share: program
// browser, previous / next program, comment panel, settings, write list, upload, keyboard toggle,
// octave shift and live view, plus the export of the current program to a file.
//
// The base owns none of these widgets: a derived class builds those it shows and points the
// widget slots below at them; every operation skips a slot that is null.
//
// Threads: everything runs on the message thread except audioBlockProcessed (audio thread, under
// the processor's listener try-lock), which only pushes into the oscilloscope. The notifications
// currentProgramChanged, programLoaded and programModifiedChanged may come from any thread; they
// only mark the labels and trigger the asynchronous update.
#include "processor/ZelAudioProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace nxjuce
{
class NxLed;
}
class IphoneLiveViewComponent;

class MainComponentBase : public juce::Component,
                          public juce::Timer,
                          public juce::MidiKeyboardState::Listener,
                          public juce::AsyncUpdater,
                          public ZelAudioProcessor::Listener
{
public:
    static constexpr int timerIntervalMs = 20;
    static constexpr int initialLowestNote = 48, initialHighestNote = 72;
    static constexpr int keysPerKeyboardWidth = 15;
    static constexpr int visualiserBufferSize = 128;
    static constexpr int screenKeyboardBreath = 100;

    explicit MainComponentBase (ZelAudioProcessor& processor);
    ~MainComponentBase() override;

    /** The last step of every derived constructor, once the widget slots are filled: wires the
        name label and the program buttons, sets up keyboard, oscilloscope and version label,
        registers with the processor, starts the 20 ms timer and refreshes the labels at once. */
    virtual void initialise();

    /** The shared reaction to a click on one of the slot buttons; other buttons are ignored. */
    void handleButtonClick (juce::Button* button);

    /** Overlays over this component (built on show, replacing an open one; deleted on hide). */
    void showWriteList (bool show);
    void showSettings (bool show);
    void showLiveView (bool show);
    juce::Component* getWriteListOverlay() const noexcept { return writeListOverlay.get(); }
    juce::Component* getSettingsOverlay() const noexcept { return settingsOverlay.get(); }
    IphoneLiveViewComponent* getLiveViewOverlay() const noexcept { return liveViewOverlay.get(); }
    bool isLiveViewOpen() const noexcept { return liveViewOpen.load (std::memory_order_relaxed); }

    /** Shows or hides the on-screen keyboard with its octave buttons. */
    void toggleKeyboard();

    /** Writes the current program to a temporary file and opens the save dialog; the chosen file
        then replaces its destination atomically (finishProgramExport). */
    void exportCurrentProgram();
    /** First half of the export: the current program in a new temporary folder, named after the
        program. Returns the file, or an invalid file when the folder or the file could not be
        made (a failed write has told the user). */
    juce::File prepareProgramExport();
    /** Second half: the temporary file replaces destination (an empty path does nothing). The
        destination is replaced atomically, so a failure keeps an existing file. Returns success. */
    bool finishProgramExport (const juce::File& temporaryFile, const juce::File& destination);
    /** The file name an export of a program of that name proposes. */
    static juce::String exportFileNameFor (const juce::String& programName);

    /** Asks whether to upload; the answer goes to startUpload. */
    void confirmUpload();
    /** answer 1 (Yes): uploads the current program on a thread with a progress window. */
    void startUpload (int answer);
    void showUploadResult (bool ok);

    /** The name label's edit: renames the current program (nothing while a program is held). */
    void renameCurrentProgram();

    ZelAudioProcessor& getProcessor() const noexcept { return processor; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    // ZelAudioProcessor::Listener
    void audioBlockProcessed (const juce::AudioBuffer<float>& buffer) override;
    void currentProgramChanged (int index) override;
    void programLoaded() override;
    void knobModeChanged (int mode) override;
    void programModifiedChanged (bool modified) override;

    // juce::AsyncUpdater: the program labels
    void handleAsyncUpdate() override;
    // juce::Timer: the monitor lamps
    void timerCallback() override;
    // juce::MidiKeyboardState::Listener (the on-screen keyboard; message thread)
    void handleNoteOn (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber,
                       float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber,
                        float velocity) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

    /** The upload window's thread: runs one upload and deletes itself once its result has been
        delivered on the message thread. */
    class UploadTask : public juce::ThreadWithProgressWindow
    {
    public:
        UploadTask (ZelAudioProcessor& processor, std::function<void (bool)> completion);
        ~UploadTask() override;
        void run() override;
        void threadComplete (bool userPressedCancel) override;

    private:
        /** Upload thread: hands the result to the message thread. */
        void postResult (bool ok);
        /** Message thread: completion, end of the window's modal state, deletion. */
        void deliverResult (bool ok);

        ZelAudioProcessor& processor;
        std::function<void (bool)> completion;
        std::atomic<bool> resultPosted{false}; // set by the upload thread before it posts
    };

protected:
    /** The first step of a derived destructor: no more notifications (in particular no more audio
        pushed into the oscilloscope, which the derived class is about to delete) and no more ticks.
        Safe to call more than once. */
    void detachFromProcessor();

    ZelAudioProcessor& processor;
    juce::MidiKeyboardState keyboardState; // this object is its listener

    // Widget slots, filled by the derived class before initialise (not owned).
    juce::Label* programNumberLabel = nullptr;
    juce::Label* programNameLabel = nullptr;
    juce::Button* listButton = nullptr;
    juce::Button* prevProgramButton = nullptr;
    juce::Button* nextProgramButton = nullptr;
    juce::Button* infoButton = nullptr;
    juce::Button* settingsButton = nullptr;
    juce::Button* writeButton = nullptr;
    juce::Button* uploadButton = nullptr;
    juce::Button* keyboardButton = nullptr;
    nxjuce::NxLed* breathLamp = nullptr;
    nxjuce::NxLed* vibratoLamp = nullptr;
    nxjuce::NxLed* vibratoRawLamp = nullptr;
    nxjuce::NxLed* glideLamp = nullptr;
    nxjuce::NxLed* pitchBendLamp = nullptr;
    juce::MidiKeyboardComponent* keyboard = nullptr;
    juce::Button* octaveUpButton = nullptr;
    juce::Button* octaveDownButton = nullptr;
    /** Read by the audio thread in audioBlockProcessed, hence atomic. */
    std::atomic<juce::AudioVisualiserComponent*> visualiser{nullptr};
    juce::Label* versionLabel = nullptr;
    juce::Button* liveViewButton = nullptr;

    /** Any thread, lock-free: asks for handleAsyncUpdate. The message thread triggers it at once;
        another thread (host automation on the audio thread) only sets a flag, which the next
        timer tick or an update already pending turns into the update. */
    void requestRefresh() noexcept;

private:
    void setLamp (nxjuce::NxLed* lamp, float value);
    void shiftOctave (bool up);

    std::unique_ptr<juce::Component> writeListOverlay;        // the write list (message thread)
    std::unique_ptr<juce::Component> settingsOverlay;         // the mobile settings panel
    std::unique_ptr<IphoneLiveViewComponent> liveViewOverlay; // the live view
    std::atomic<bool> programLabelsDirty{true};               // any thread sets, message thread clears
    std::atomic<bool> liveViewOpen{false};                    // message thread writes, audio thread reads
    std::atomic<bool> refreshRequested{false};                // any thread sets, message thread clears
    std::unique_ptr<juce::FileChooser> exportChooser;         // alive while its dialog runs

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponentBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponentBase)
};
