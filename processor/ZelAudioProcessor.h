#pragma once
// ZelAudioProcessor: the plug-in processor at the centre of the instrument. It owns the engine,
// its loading thread, the fixed effect chain (phaser, chorus, delay 1, delay 2, reverb), the 227
// host parameters with their modified tracking, the user settings and the listener list through
// which every user interface component learns of changes.
//
// Threads:
// - message thread: construction, destruction, every public operation except processBlock, all
//   listener notifications except audioBlockProcessed;
// - audio thread: processBlock and through it handleMidiEvent, the engine render and the chain.
//   In real time it never allocates, waits or makes a system call (an offline render waits for
//   the wave tables, bounded): MIDI program changes travel to the message
//   thread through a one-entry atomic mailbox, the listener tap only try-locks the listener lock,
//   and every control change reaches the engine and the units through their lock-free rings.
// - parameterValueChanged runs on whichever thread changes a host parameter (the message thread
//   in the standalone application; a host's audio or worker threads too). There it only hands
//   the value to the engine or the unit; off the message thread the modified mark and the
//   listeners follow on the message thread within a timer period.
#include "processor/ZelCommunityClient.h"
#include "processor/ZelUserSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZelCore;
class NxfxCore;
class LoadingThread;
class ZelAudioProcessorEditor;
namespace usermessages
{
class Presenter;
}

/** Receiver of the messages of a switch and encoder panel. */
class SwitchEncListener
{
public:
    virtual ~SwitchEncListener() = default;
    /** text: "F<n>1" reports switch n pressed; the sender argument is not used. */
    virtual void handleSwitchEncMessage (void* sender, const char* text) = 0;
};

class ZelAudioProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorParameter::Listener,
                          public SwitchEncListener
{
public:
    //==============================================================================================
    /** Every notification has an empty default; a listener overrides only what it needs, adds
        itself when built and removes itself before it is destroyed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Audio thread: the final output of a block; skipped when the listener lock is busy. */
        virtual void audioBlockProcessed (const juce::AudioBuffer<float>&) {}
        virtual void currentProgramChanged (int /*index*/) {}
        virtual void programOrderChanged() {}
        virtual void programNameChanged (int /*index*/) {}
        virtual void programLoaded() {}
        virtual void knobModeChanged (int /*mode*/) {}
        virtual void programModifiedChanged (bool /*modified*/) {}
        virtual void switchPressed (int /*number*/) {}
        virtual void fxBypassChanged (int /*unit*/, bool /*bypassed*/) {}
        virtual void patchListChanged() {}
        virtual void patchDownloaded (int /*index*/) {}
        virtual void patchDownloadFailed (int /*index*/, juce::String /*message*/) {}
        virtual void patchDeleted (juce::String /*uuid*/) {}
        virtual void patchDeleteFailed (juce::String /*uuid*/, juce::String /*message*/) {}
    };

    static constexpr int numSynthParameters = 200;
    static constexpr int numFxUnits = 5;
    static constexpr int monoScratchSize = 2048;
    /** How often the message thread looks for a MIDI program change while the filter is off. */
    static constexpr int programChangePollMs = 10;

    ZelAudioProcessor();
    ~ZelAudioProcessor() override;

    //==============================================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return "ZEL3"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgramIndex; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // juce::AudioProcessorParameter::Listener
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // SwitchEncListener
    void handleSwitchEncMessage (void* sender, const char* text) override;

    //==============================================================================================
    // Listeners (message thread)
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    /** The lock that guards the listener list; the audio thread only ever try-locks it. */
    const juce::CriticalSection& getListenerLock() const noexcept { return listenerLock; }

    //==============================================================================================
    // MIDI
    /** One MIDI event into the engine: the audio callback calls it for every event of a block,
        the on-screen keyboards on the message thread. Data bytes are taken as 7-bit values. */
    void handleMidiEvent (uint8_t status, uint8_t data1, uint8_t data2, int samplePosition) noexcept;
    bool getMidiProgramChangeFilter() const noexcept
    {
        return midiProgramChangeFilter.load (std::memory_order_relaxed);
    }
    /** true: incoming MIDI program changes are ignored. Message thread. */
    void setMidiProgramChangeFilter (bool filter);

    //==============================================================================================
    // Host parameters (message thread unless said otherwise)
    int getParameterCount() const noexcept { return parameterCount; }
    /** Snaps the plain value to the parameter's range, normalises it and sets it with
        notification. Indices outside 0..226 set nothing. */
    void setParameterValue (int index, float plainValue);
    /** The snapped plain value of the parameter; 0 for an index outside 0..226. */
    float getParameterValue (int index) const;
    /** Host index of the named unit's first parameter (200, 206, 210, 216, 222); -1 if none. */
    int getFxParameterOffset (const juce::String& unitName) const;
    /** Sets the named unit's Bypass host parameter to on; an unknown name does nothing. */
    void bypassFxUnit (const juce::String& unitName);
    /** Snapshot := the present values of engine and units; every differs flag cleared. */
    void takeValueSnapshot();
    /** Sets every host parameter from the engine's and the units' present values. */
    void pushValuesToHost();
    /** Recomputes every differs flag and the modified flags; tells no listener. */
    bool updateModifiedState();
    bool isModified() const noexcept { return modified; }
    bool isParametersModified() const noexcept { return parametersModified; }
    bool isNameModified() const noexcept { return nameModified; }
    /** Whether parameter index differs from its value at the last program load. */
    bool parameterDiffers (int index) const noexcept;

    //==============================================================================================
    // Effect units
    int getNumFxUnits() const noexcept { return numFxUnits; }
    NxfxCore* getFxUnit (int unit) const noexcept;
    /** Forces the unit's Bypass on for every block while set, without touching its stored Bypass
        or its host parameter; any unit number tells the listeners. */
    void setFxBypass (int unit, bool bypass);
    bool getFxBypass (int unit) const noexcept;
    /** The built-in effect program of unit 0..4 (used when a program has no effect part). */
    const juce::XmlElement* getDefaultFxProgram (int unit) const noexcept;
    /** The text that getDefaultFxProgram(unit) was parsed from. */
    static const char* getDefaultFxProgramText (int unit) noexcept;

    ZelCore& getEngine() noexcept { return *engine; }
    const ZelCore& getEngine() const noexcept { return *engine; }
    /** True while the wave tables are being built or loaded (blocks are silent then). */
    bool isLoading() const noexcept;
    /** True while the wave tables are being computed (a first start, or a cache that could not be
        read), false while the cache is read. */
    static bool isBuildingWaveTables() noexcept;

    //==============================================================================================
    // View settings kept for the editor (the view and the sizes may be set on any thread)
    void setKnobMode (int mode);
    int getKnobMode() const noexcept { return knobMode; }
    void setMobileEditor (bool mobile);
    bool isMobileEditor() const noexcept { return mobileEditor; }
    void setMobileEditorSize (int size);
    int getMobileEditorSize() const noexcept { return mobileEditorSize; }
    void setDesktopEditorSize (int size);
    int getDesktopEditorSize() const noexcept { return desktopEditorSize; }
    void setEditorSize (int width, int height);
    int getEditorWidth() const noexcept { return editorWidth; }
    int getEditorHeight() const noexcept { return editorHeight; }
    void setBackgroundAudio (bool on) { backgroundAudio = on; }
    bool getBackgroundAudio() const noexcept { return backgroundAudio; }
    /** The main view that the open editor shows; null while no editor is open. */
    juce::Component* getEditorMainComponent();

    //==============================================================================================
    // User settings (message thread; forwarded to the one ZelUserSettings the processor owns)
    void setUserName (const juce::String& name) { userSettings.setUserName (name); }
    bool setTripKey (const juce::String& key) { return userSettings.setTripKey (key); }
    void setLanguage (const juce::String& code, bool save) { userSettings.setLanguage (code, save); }
    void setSaveStatusOnIcloud (bool on) { userSettings.setSaveStatusOnIcloud (on); }
    bool getSaveStatusOnIcloud() const { return userSettings.getSaveStatusOnIcloud(); }
    const juce::String& getUserName() const noexcept { return userSettings.getUserName(); }
    const juce::String& getTripKey() const noexcept { return userSettings.getTripKey(); }
    const juce::String& getTripKeyMD5() const noexcept { return userSettings.getTripKeyMD5(); }
    const juce::String& getLanguage() const noexcept { return userSettings.getLanguage(); }
    ZelUserSettings& getUserSettings() noexcept { return userSettings; }

    //==============================================================================================
    // Program bank (the program store fills in loading, storing and the bank file)
    juce::XmlElement& getUserBank() noexcept { return *userBank; }
    const juce::String& getLoadedProgramName() const noexcept { return loadedProgramName; }

    // ---- programs (processor/ZelAudioProcessorPrograms.cpp, processor/ZelAudioProcessorState.cpp) ----
    // The program store and the host state; message thread only. Bank program n is child n of the
    // user bank. The digest and text helpers are free functions in processor/PatchDigest.h.

    /** A new ZELState element of the current sound (engine part and FXProgram), carrying the
        digest the engine recorded when the program was loaded. */
    std::unique_ptr<juce::XmlElement> createCurrentProgramXml() const;
    /** Makes the element the current sound: engine part, then the effect part (or the default
        effect programs with every unit bypassed when it has none). With notifyHost every host
        parameter follows and the listeners get programLoaded; without it (a preview) the host
        parameters, the modified flags and the listeners are left alone. */
    void loadProgramXml (const juce::XmlElement& program, bool notifyHost);
    /** Applies one Fx element (or default effect program) to the units of its FxName. */
    void loadFxProgramXml (const juce::XmlElement& fx);

    /** The held program's name while one is held, else the engine's. */
    juce::String getCurrentProgramName() const;
    /** Renames the current program (nothing while a program is held) and tells the listeners. */
    void setCurrentProgramName (const juce::String& name);
    juce::String getCurrentProgramComment() const;
    void setCurrentProgramComment (const juce::String& comment);
    void setCurrentProgramAuthor (const juce::String& author);
    juce::String getProgramAuthor (int index) const;
    juce::String getProgramComment (int index) const;
    /** Whether the current sound has the digest of bank program currentProgramIndex. */
    bool currentProgramMatchesBank() const;
    /** Bank program index, or null outside the bank. */
    const juce::XmlElement* getBankProgram (int index) const;

    // Browsing: hold on opening, preview each selection, release to commit or cancel.
    void holdCurrentProgram();
    /** Plays bank program (or user preset) index without telling the host or any listener. */
    void previewProgram (int index, bool fromUserPresets);
    /** restore: reload the held program (cancel); then forget it either way. */
    void releaseHeldProgram (bool restore);
    bool isHoldingProgram() const noexcept { return holding; }
    const juce::XmlElement* getHeldProgram() const noexcept { return heldProgram.get(); }

    void loadUserPreset (int index);
    int getNumUserPresets() const;
    juce::String getUserPresetName (int index) const;
    juce::XmlElement& getUserPresets() noexcept { return *userPresets; }

    /** Stores the current sound in bank slot index (the user becomes its author when the sound
        changed since it was loaded) and saves the bank. */
    void writeCurrentProgramToBank (int index);
    /** Moves the bank programs of rows together to insertIndex; returns the rows they now fill. */
    juce::SparseSet<int> moveBankPrograms (const juce::SparseSet<int>& rows, int insertIndex);

private:
    struct RestoredUiSettings;
    /** Message thread, posted by setStateInformation: the view settings and bypass overrides. */
    void applyRestoredUiSettings (const RestoredUiSettings& settings);

public:
    // ---- end programs ----

    // ---- editor shell (processor/ZelAudioProcessorEditorShell.cpp) ----
    /** Swapped from false to true by the first editor of this processor, which then starts the
        update check; any thread. */
    std::atomic<bool>& getUpdateCheckStartedFlag() noexcept { return updateCheckStarted; }
    /** Message thread: the open editor takes the size at its next timer tick (a size restored
        from the host state); nothing happens while no editor is open. */
    void setOpenEditorPendingSize (int width, int height);

private:
    /** Runs fn on the open editor, if any. On the message thread at once; from another thread it
        is posted there (it runs while this processor exists) and the caller does not wait. */
    void withOpenEditor (const std::function<void (ZelAudioProcessorEditor&)>& fn);

public:
    // ---- end editor shell ----

    // ---- bank (processor/ZelAudioProcessorBank.cpp) ----
    // The bank file "Default.zelpresets" in the application folder, the user presets of the sound
    // folder and single program files. Message thread only. The file is written atomically, so
    // another instance (or a crash) never sees a half-written bank; an unreadable file is kept
    // under a backup name before a new bank is made.

    /** The local file URL of application folder + "Default.zelpresets". */
    juce::URL getUserBankUrl() const;
    /** Reads the bank file when force is set, when no bank was read yet, or when the file is newer
        than what this processor last read or wrote; makes the factory bank when the file is
        missing or empty (or unreadable, after keeping it as a backup); completes every program and
        saves the bank when that changed a program's sound. */
    void loadUserBank (bool force);
    /** Writes the bank to its file; returns false (the old file stays and the failure is reported)
        when it could not be written. */
    bool saveUserBank();
    /** The bank becomes a copy of the 128 factory programs, then saveUserBank. */
    void createDefaultUserBank();
    /** Rebuilds the user presets from every "*.xml" program file below the sound folder. */
    void scanUserPresets();
    /** Loads the program element in file (without touching the program number, the held program
        or the snapshot); returns false, changes nothing and tells the user when the file is not a
        program. */
    bool loadProgramFile (const juce::File& file);
    /** Opens the asynchronous chooser whose chosen file goes to loadProgramFile. */
    void showLoadProgramFileDialog();

    juce::int64 getBankFileTime() const noexcept { return bankFileTime; }

private:
    /** Queues an error for the alert overlay (processor/UserMessages.h) and writes it to the log. */
    void reportBankProblem (const juce::String& title, const juce::String& message);
    bool bankRead = false;                              // a bank was read or made (message thread)
    bool copyBankBeforeSave = false; // the bank file read held bytes that are not UTF-8 (message thread)
    std::unique_ptr<usermessages::Presenter> messagePresenter; // shows the queued messages in the editor
    std::unique_ptr<juce::FileChooser> loadFileChooser; // kept alive while the chooser is open

public:
    // ---- end bank ----

    // ---- community (processor/ZelAudioProcessorCommunity.cpp) ----
    // The community client (processor/ZelCommunityClient.h) that the processor owns. Message
    // thread unless said otherwise; the browsers read shownPatches through getShownPatches.
    using FetchPatchDataThread = ::FetchPatchDataThread;
    ZelCommunityClient& getCommunityClient() noexcept { return *community; }
    const juce::Array<PatchData>& getAllPatches() const noexcept;
    const juce::Array<PatchData>& getShownPatches() const noexcept;
    const juce::String& getPatchSearchText() const noexcept;
    /** Any thread. */
    juce::int64 getLastFetchMs() const noexcept;
    /** Replaces the service addresses and the list token (the build's values by default). */
    void setCommunityConfig (const ZelCommunityClient::Config& config);
    void refreshPatchListIfStale();
    /** Any thread; blocks for the list request. */
    juce::String fetchPatchListJson() const;
    void parsePatchList (const juce::String& json);
    void setPatchSearchText (const juce::String& text);
    void sortPatchList (const juce::String& column, bool ascending);
    void downloadPatch (int index);
    bool loadDownloadedPatch (int index);
    void deletePatch (int index);
    /** The upload window's thread; blocks; onResult is called once before the return. */
    void uploadPatch (std::function<void (bool)> onResult);
    /** Any thread: a one-button alert over the editor's main view, shown on the message thread. */
    void showMessageAsync (const juce::String& title, const juce::String& message);
    static void removePatchByUuid (juce::Array<PatchData>& patches, const juce::String& uuid);

private:
    class CommunityHost;
    /** Constructor: the client with its fetch thread (not started). */
    void createCommunityClient();
    std::unique_ptr<ZelCommunityClient::Host> communityHost; // message thread
    std::unique_ptr<ZelCommunityClient> community; // built by the constructor, reset first by the destructor

public:
    // ---- end community ----

    // ---- settings pages (processor/ZelAudioProcessorSettingsPages.cpp) ----
    /** Message thread: when bank is a "Programs" element holding at least one program element,
        its program elements (other children are skipped) become the user bank, each completed the
        way a bank read from the bank file is. The bank file is not written. Returns false and
        keeps the bank otherwise. */
    bool replaceUserBank (const juce::XmlElement& bank);
    // ---- end settings pages ----

private:
    class ProgramChangeMailbox;
    struct HostTarget
    {
        NxfxCore* unit; // null: the engine
        int index;      // parameter index within the engine or the unit
    };
    struct ListenerIteration
    {
        int index;
        ListenerIteration* outer;
    };

    void createParameters();
    /** Audio thread: engine, chain and clamp over samples [start, start + n) of the block. */
    void renderSpan (juce::AudioBuffer<float>& buffer, juce::MidiBufferIterator& event,
                     juce::MidiBufferIterator end, int start, int n, int numInputs, int numOutputs) noexcept;
    /** Message thread: calls fn for every listener; a listener may remove itself (or another)
        from inside its notification. */
    template <typename Fn> void callListeners (Fn&& fn)
    {
        ListenerIteration iteration{0, messageIterations};
        messageIterations = &iteration;
        for (; iteration.index < listeners.size(); ++iteration.index)
            fn (*listeners.getUnchecked (iteration.index));
        messageIterations = iteration.outer;
    }
    void applyPendingProgramChange (int program);
    float currentValueOf (int index) const;
    /** The host parameter's own value, clamped, converted to its range and snapped. */
    float plainValueOf (int index) const;

    //==============================================================================================
    bool ready = false;                                           // message thread
    std::unique_ptr<ZelCore> engine;                              // built first, destroyed last
    std::vector<std::unique_ptr<NxfxCore>> effectUnits;           // chain order
    std::array<std::atomic<uint8_t>, numFxUnits> bypassOverrides; // message thread writes, audio thread reads
    std::unique_ptr<LoadingThread> loadingThread;
    /** Audio thread, offline rendering only (isNonRealtime): waits while the tables load, at most
        offlineTablesWaitMs; after one wait that ran out it no longer waits (and says so once). */
    void waitForTablesOffline();
    static constexpr int offlineTablesWaitMs = 60000;
    bool offlineWaitGaveUp = false; // audio thread
    std::unique_ptr<juce::XmlElement> userPresets; // "UserPresets"
    std::unique_ptr<juce::XmlElement> userBank;    // "Programs"
    std::array<std::unique_ptr<juce::XmlElement>, numFxUnits> defaultFxPrograms;
    int currentProgramIndex = 0;                                             // message thread
    bool modified = false, nameModified = false, parametersModified = false; // message thread
    int parameterCount = 0;
    std::vector<juce::RangedAudioParameter*> hostParameters; // owned by the base class
    std::vector<HostTarget> hostTargets;                     // per host index, fixed after construction
    std::vector<float> snapshot;                             // message thread
    std::vector<uint8_t> differs;                            // message thread
    juce::String loadedProgramName;                          // message thread
    int64_t bankFileTime = 0;                                // kept for the bank file
    std::unique_ptr<float[]> monoScratch;                    // audio thread; monoScratchSize floats
    std::unique_ptr<juce::XmlElement> heldProgram;           // program browsing
    bool holding = false;
    std::atomic<bool> midiProgramChangeFilter{true}; // message thread writes, audio thread reads
    std::atomic<bool> mobileEditor{false}; // the view and size settings may be set on any thread
    std::atomic<int> mobileEditorSize{1};
    std::atomic<int> desktopEditorSize{5};
    int editorWidth = -1, editorHeight = -1;
    int knobMode = 1;
    bool backgroundAudio = false;
    juce::CriticalSection listenerLock; // guards listeners; audio thread only try-locks
    juce::Array<Listener*> listeners;
    ListenerIteration* messageIterations = nullptr; // message thread
    ListenerIteration* tapIteration = nullptr;      // under listenerLock
    ZelUserSettings userSettings;                   // message thread
    std::atomic<bool> updateCheckStarted{false};
    std::unique_ptr<ProgramChangeMailbox> programChangeMailbox; // audio thread posts, message thread takes
    class HostChangeWatch;
    std::unique_ptr<HostChangeWatch> hostChangeWatch;    // message thread
    std::atomic<bool> hostThreadChangedParameter{false}; // any thread sets, the watch takes
    /** Message thread (construction): remembers which thread is the message thread, once. */
    static void rememberMessageThread();
    /** Any thread, without a lock or a system call (the framework's own test locks a mutex):
        whether the calling thread is the message thread remembered at construction. */
    static bool onMessageThread() noexcept;
    /** Message thread: the modified flags of parameter index (or of every one, index -1) against
        the snapshot, the modified mark, and the listeners told. */
    void updateModifiedMark (int index);

    /** Any thread: hands fn to the message thread, where it runs unless this processor has gone
        meanwhile. A plug-in host may destroy the processor on its own thread while the message
        thread is about to run fn, so the check and the call hold the guard's lock, which the
        destructor takes too (a weak reference is not safe across threads). */
    void callOnMessageThreadWhileAlive (std::function<void (ZelAudioProcessor&)> fn);
    struct LifeGuard
    {
        explicit LifeGuard (ZelAudioProcessor* p) : processor (p) {}
        std::mutex lock;
        ZelAudioProcessor* processor; // null once the processor goes
    };
    const std::shared_ptr<LifeGuard> lifeGuard = std::make_shared<LifeGuard> (this);

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZelAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAudioProcessor)
};
