#include "processor/ZelAudioProcessor.h"

#include "effects/NxfxCore.h"
#include "engine/EnginePaths.h"
#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"
#include "platform/UserFolders.h"
#include "processor/ProgramElement.h"
#include "processor/UserMessages.h"

#include <algorithm>
#include <cstdio>

//==================================================================================================
/** Hands a MIDI program change from the audio thread to the message thread without allocating,
    locking or making a system call there: the audio thread stores the number in one atomic slot
    (several changes within one poll collapse to the last), a timer on the message thread takes it.
    The timer runs only while program changes are accepted. */
class ZelAudioProcessor::ProgramChangeMailbox : private juce::Timer
{
public:
    explicit ProgramChangeMailbox (ZelAudioProcessor& p) : processor (p) {}
    ~ProgramChangeMailbox() override { stopTimer(); }

    /** Audio thread. */
    void post (int program) noexcept { pending.store (program, std::memory_order_release); }

    /** Message thread. */
    void setAccepting (bool accepting)
    {
        if (accepting)
            startTimer (programChangePollMs);
        else
        {
            stopTimer();
            pending.store (-1, std::memory_order_relaxed);
        }
    }

private:
    void timerCallback() override
    {
        const int program = pending.exchange (-1, std::memory_order_acquire);
        if (program >= 0)
            processor.applyPendingProgramChange (program);
    }

    ZelAudioProcessor& processor;
    std::atomic<int> pending{-1}; // audio thread stores, message thread takes
};

namespace
{
/** How long a processor that goes waits for its loading thread before it leaves it running. */
constexpr int loadingThreadQuitWaitMs = 20000;
} // namespace

//==================================================================================================
/** Brings the modified mark up to date on the message thread after a host changed parameters
    from one of its own threads (the audio thread, for automation), where nothing may lock, wait
    or reach the user interface. */
class ZelAudioProcessor::HostChangeWatch : private juce::Timer
{
public:
    explicit HostChangeWatch (ZelAudioProcessor& p) : processor (p) { startTimer (hostChangePollMs); }
    ~HostChangeWatch() override { stopTimer(); }

private:
    static constexpr int hostChangePollMs = 50;

    void timerCallback() override
    {
        if (processor.hostThreadChangedParameter.exchange (false, std::memory_order_acquire))
            processor.updateModifiedMark (-1);
    }

    ZelAudioProcessor& processor;
};

//==================================================================================================
// Stereo in (the oscillators' external input) and stereo out, both active from the start: a bus that
// is off by default is an optional one, whose ports an LV2 host may leave unconnected.
ZelAudioProcessor::ZelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& flag : bypassOverrides)
        flag.store (0, std::memory_order_relaxed);
    rememberMessageThread();

    // The community client with its fetch thread (not started).
    createCommunityClient();

    // What killed writes of earlier runs left behind goes before this run writes anything.
    removeStaleTemporaryFilesOnce();

    // What goes wrong with a user file from here on waits for the first editor to be shown.
    messagePresenter = std::make_unique<usermessages::Presenter> ([this] { return getEditorMainComponent(); });
    userSettings.setReporter (usermessages::post);
    userSettings.loadUserSettings();

    // A wave cache name the engine cannot use is told like any other damaged file.
    setFileProblemReporter ([] (const char* text)
                            { usermessages::post (TRANS ("Wave cache"), juce::String::fromUTF8 (text)); });
    engine = std::make_unique<ZelCore>();
    engine->resetAll();

    loadingThread = std::make_unique<LoadingThread> (engine.get());
    loadingThread->startThread();

    monoScratch = std::make_unique<float[]> (monoScratchSize); // zeroed

    effectUnits = makeFxChain();

    createParameters();

    for (int u = 0; u < numFxUnits; ++u)
        defaultFxPrograms[(size_t)u] = juce::parseXML (juce::String::fromUTF8 (getDefaultFxProgramText (u)));

    // The user presets, then the user bank (made from the factory programs on the first start),
    // and the bank's first program becomes the current one.
    userPresets = std::make_unique<juce::XmlElement> ("UserPresets");
    scanUserPresets();
    loadUserBank (false);
    currentProgramIndex = 0;
    setCurrentProgram (0);
    if (getNumPrograms() == 0)
    {
        // An empty bank selects nothing: the host, the snapshot and the name follow the engine's
        // table defaults.
        pushValuesToHost();
        takeValueSnapshot();
        loadedProgramName = juce::String::fromUTF8 (engine->getName().c_str());
    }

    heldProgram.reset();
    holding = false;
    modified = nameModified = parametersModified = false;

    // Their timers start last: a plug-in's message thread may run them while the host's thread
    // is still inside this constructor.
    programChangeMailbox = std::make_unique<ProgramChangeMailbox> (*this);
    hostChangeWatch = std::make_unique<HostChangeWatch> (*this);
    setMidiProgramChangeFilter (wrapperType != wrapperType_Standalone);
    ready = true;
}

ZelAudioProcessor::~ZelAudioProcessor()
{
    // Nothing may reach this object from the message thread or the audio thread any more.
    programChangeMailbox.reset();
    hostChangeWatch.reset();
    messagePresenter.reset();

    userSettings.saveUserSettings();

    {
        const std::lock_guard<std::mutex> hold (lifeGuard->lock); // no hand-over runs now, or later
        lifeGuard->processor = nullptr;
    }
    masterReference.clear();

    // The community fetch is aborted and joined, uploads in flight are cancelled; then the lists go.
    community.reset();
    communityHost.reset();

    // The build of the wave tables is never cut short, so that another engine waiting for the
    // same bank is never left without one; the thread ends when it is done. It opens nothing that
    // can block (a FIFO in the cache's place is never opened), but a quit must not wait without
    // bound for a disk that does not answer either: after the bound, neither the thread nor the
    // engine it works on is destroyed (the process is ending, and nothing is freed under it).
    loadingThread->signalThreadShouldExit();
    if (!loadingThread->waitForThreadToExit (loadingThreadQuitWaitMs))
    {
        std::fprintf (stderr,
                      "ZEL3: the wave tables are still being loaded; the quit does not wait for them.\n");
        [[maybe_unused]] auto* leftRunning = loadingThread.release();
        [[maybe_unused]] auto* itsEngine = engine.release();
    }
    loadingThread.reset();
    for (auto* p : hostParameters)
        p->removeListener (this);
    effectUnits.clear();
    engine.reset();
}

//==================================================================================================
bool ZelAudioProcessor::isLoading() const noexcept
{
    return !loadingThread->isDone() || !WaveBank::isReady();
}

void ZelAudioProcessor::callOnMessageThreadWhileAlive (std::function<void (ZelAudioProcessor&)> fn)
{
    juce::MessageManager::callAsync (
        [guard = lifeGuard, fn = std::move (fn)]
        {
            const std::lock_guard<std::mutex> hold (guard->lock);
            if (guard->processor != nullptr)
                fn (*guard->processor);
        });
}

bool ZelAudioProcessor::isBuildingWaveTables() noexcept
{
    return WaveBank::isBuilding();
}

void ZelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine->setSampleRate (sampleRate);
    engine->reset();
    for (auto& unit : effectUnits)
    {
        unit->setSampleRate (sampleRate);
        unit->reset();
    }
}

void ZelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const int numInputs = std::min (getTotalNumInputChannels(), channels);
    const int numOutputs = std::min (getTotalNumOutputChannels(), channels);

    if (isLoading() && isNonRealtime())
        waitForTablesOffline();
    if (isLoading())
    {
        // The block stays silent, but its MIDI reaches the engine's controller and note state
        // (due at once), so that the first block after loading plays what the MIDI so far asks for.
        for (int ch = 0; ch < numOutputs; ++ch)
            buffer.clear (ch, 0, n);
        for (const auto m : midi)
            handleMidiEvent (m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0, 0);
        return;
    }

    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, n);

    if (numOutputs == 0)
        return;

    // With one output channel the right channel lives in the fixed scratch buffer, so a longer
    // block is rendered in spans that fit it, each with the MIDI events that fall inside it.
    const int span = numOutputs == 1 ? monoScratchSize : std::max (n, 1);
    auto event = midi.cbegin();
    for (int start = 0; start < n; start += span)
        renderSpan (buffer, event, midi.cend(), start, std::min (span, n - start), numInputs, numOutputs);

    // The events of an empty block still reach the engine (at the start of the next block).
    for (; event != midi.cend(); ++event)
    {
        const auto m = *event;
        handleMidiEvent (m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0, 0);
    }

    const juce::ScopedTryLock tapLock (listenerLock);
    if (tapLock.isLocked())
    {
        ListenerIteration iteration{0, nullptr};
        tapIteration = &iteration;
        for (; iteration.index < listeners.size(); ++iteration.index)
            listeners.getUnchecked (iteration.index)->audioBlockProcessed (buffer);
        tapIteration = nullptr;
    }
}

void ZelAudioProcessor::waitForTablesOffline()
{
    // An offline render (a host's export) has no deadline: it waits for the tables so that it
    // sounds from its first note, but not without end.
    if (offlineWaitGaveUp)
        return;
    const double until = juce::Time::getMillisecondCounterHiRes() + offlineTablesWaitMs;
    while (isLoading() && juce::Time::getMillisecondCounterHiRes() < until)
        juce::Thread::sleep (5);
    if (isLoading())
    {
        offlineWaitGaveUp = true;
        juce::Logger::writeToLog ("Offline render: the wave tables were not ready within " +
                                  juce::String (offlineTablesWaitMs / 1000) +
                                  " s; the blocks stay silent until they are.");
    }
}

void ZelAudioProcessor::renderSpan (juce::AudioBuffer<float>& buffer, juce::MidiBufferIterator& event,
                                    juce::MidiBufferIterator end, int start, int n, int numInputs,
                                    int numOutputs) noexcept
{
    float* left = buffer.getWritePointer (0) + start;
    float* right;
    if (numOutputs == 1)
    {
        right = monoScratch.get();
        std::fill (right, right + n, 0.0f);
    }
    else
        right = buffer.getWritePointer (1) + start;

    float* const outputs[2] = {left, right};
    const float* inputs[2] = {left, right};
    if (numInputs == 1)
        inputs[0] = inputs[1] = buffer.getReadPointer (0) + start;
    else if (numInputs >= 2)
    {
        inputs[0] = buffer.getReadPointer (0) + start;
        inputs[1] = buffer.getReadPointer (1) + start;
    }

    // Each event goes to the span that holds its sample position; the last span also takes any
    // event placed at or beyond the block's end.
    const int spanEnd = start + n;
    const bool lastSpan = spanEnd >= buffer.getNumSamples();
    for (; event != end; ++event)
    {
        const auto m = *event;
        if (m.samplePosition >= spanEnd && !lastSpan)
            break;
        const int position = juce::jlimit (0, n - 1, m.samplePosition - start);
        handleMidiEvent (m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0, position);
    }

    engine->renderBlock (inputs, outputs, n);

    for (size_t u = 0; u < effectUnits.size(); ++u)
        effectUnits[u]->process (outputs, outputs, n,
                                 bypassOverrides[u].load (std::memory_order_relaxed) != 0);

    if (numOutputs == 1)
    {
        for (int i = 0; i < n; ++i)
            left[i] = juce::jlimit (-1.0f, 1.0f, 0.5f * right[i] + 0.5f * left[i]);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = juce::jlimit (-1.0f, 1.0f, left[i]);
            right[i] = juce::jlimit (-1.0f, 1.0f, right[i]);
        }
    }
}

void ZelAudioProcessor::handleMidiEvent (uint8_t status, uint8_t data1, uint8_t data2,
                                         int samplePosition) noexcept
{
    // Data bytes are seven bits wide; a stray high bit must not turn into a note or controller
    // number outside 0..127.
    const int d1 = data1 & 0x7f;
    const int d2 = data2 & 0x7f;
    const int channel = status & 0x0f;
    const auto time = (uint32_t)std::max (0, samplePosition);

    switch (status & 0xf0)
    {
    case 0x80:
        engine->queueNoteEvent (channel, d1, 0, time);
        break;
    case 0x90:
        engine->queueNoteEvent (channel, d1, d2, time);
        break;
    case 0xb0:
        if (d1 < 96)
            engine->processController (d1, d2, time);
        break;
    case 0xd0:
        engine->processController (96, d1, time);
        break;
    case 0xe0:
        engine->setPitchBend (d2 * 128 + d1 - 8192, time);
        break;
    case 0xc0:
        if (!midiProgramChangeFilter.load (std::memory_order_relaxed))
            programChangeMailbox->post (d1);
        break;
    default:
        break;
    }
}

void ZelAudioProcessor::setMidiProgramChangeFilter (bool filter)
{
    midiProgramChangeFilter.store (filter, std::memory_order_relaxed);
    programChangeMailbox->setAccepting (!filter);
}

void ZelAudioProcessor::applyPendingProgramChange (int program)
{
    if (!midiProgramChangeFilter.load (std::memory_order_relaxed))
        setCurrentProgram (program);
}

//==================================================================================================
// Program bank. Loading, storing and the host state are in ZelAudioProcessorPrograms.cpp and
// ZelAudioProcessorState.cpp.

int ZelAudioProcessor::getNumPrograms()
{
    return userBank != nullptr ? userBank->getNumChildElements() : 0;
}

//==================================================================================================
// The editor: createEditor, getEditorMainComponent and the view setters are in
// ZelAudioProcessorEditorShell.cpp.

//==================================================================================================
void ZelAudioProcessor::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void ZelAudioProcessor::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    const int index = listeners.indexOf (listener);
    if (index < 0)
        return;
    listeners.remove (index);
    // A walk in progress that has passed the removed entry steps back, so the listener that moved
    // into its place is still called and none is called twice.
    for (auto* it = messageIterations; it != nullptr; it = it->outer)
        if (index <= it->index)
            --it->index;
    if (tapIteration != nullptr && index <= tapIteration->index)
        --tapIteration->index;
}

//==================================================================================================
void ZelAudioProcessor::setFxBypass (int unit, bool bypass)
{
    if (unit >= 0 && unit < numFxUnits)
        bypassOverrides[(size_t)unit].store (bypass ? 1 : 0, std::memory_order_relaxed);
    callListeners ([unit, bypass] (Listener& l) { l.fxBypassChanged (unit, bypass); });
}

bool ZelAudioProcessor::getFxBypass (int unit) const noexcept
{
    return unit >= 0 && unit < numFxUnits &&
           bypassOverrides[(size_t)unit].load (std::memory_order_relaxed) != 0;
}

NxfxCore* ZelAudioProcessor::getFxUnit (int unit) const noexcept
{
    return unit >= 0 && unit < (int)effectUnits.size() ? effectUnits[(size_t)unit].get() : nullptr;
}

const juce::XmlElement* ZelAudioProcessor::getDefaultFxProgram (int unit) const noexcept
{
    return unit >= 0 && unit < numFxUnits ? defaultFxPrograms[(size_t)unit].get() : nullptr;
}

//==================================================================================================
void ZelAudioProcessor::setKnobMode (int mode)
{
    knobMode = (mode == 0 || mode == 1) ? mode : 0;
    const int stored = knobMode;
    callListeners ([stored] (Listener& l) { l.knobModeChanged (stored); });
}

void ZelAudioProcessor::setEditorSize (int width, int height)
{
    editorWidth = width;
    editorHeight = height;
}

void ZelAudioProcessor::handleSwitchEncMessage (void*, const char* text)
{
    if (text == nullptr || text[0] != 'F' || text[1] == '\0' || text[2] != '1')
        return;
    const int number = text[1] - '0';
    callListeners ([number] (Listener& l) { l.switchPressed (number); });
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelAudioProcessor();
}
