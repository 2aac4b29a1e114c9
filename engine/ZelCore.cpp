// ZelCore: construction, life cycle, sample-rate set-up, the two rings and the ramp slots.
#include "engine/ZelCore.h"
#include "engine/EnginePaths.h"
#include "engine/WaveBank.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr uint32_t noLimit = std::numeric_limits<uint32_t>::max();
} // namespace

ProgramRecord::ProgramRecord() noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        values[i] = getParameterDefault (i);
}

LiveProgram::LiveProgram() noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        values[i].store (getParameterDefault (i), std::memory_order_relaxed);
}

void LiveProgram::assign (const ProgramRecord& record)
{
    for (int i = 0; i < kNumParameters; ++i)
        values[i].store (record.values[i], std::memory_order_relaxed);
    name = record.name;
    author = record.author;
    comment = record.comment;
    patchMD5 = record.patchMD5;
}

ProgramRecord LiveProgram::snapshot() const
{
    ProgramRecord record;
    for (int i = 0; i < kNumParameters; ++i)
        record.values[i] = value (i);
    record.name = name;
    record.author = author;
    record.comment = comment;
    record.patchMD5 = patchMD5;
    return record;
}

ZelCore::ZelCore()
    : dspState (new DspState()), // value-initialised: every byte starts at zero
      engineTables (std::make_unique<EngineTables>()),
      dataQueue (std::make_unique<LockFreeQueue<DataQueueEntry>> (queueCapacity)),
      eventQueue (std::make_unique<LockFreeQueue<EventQueueEntry>> (queueCapacity)),
      exciterBuffer (std::make_unique<float[]> (2 * (size_t)exciterSize)),
      enhancerBuffer (std::make_unique<float[]> ((size_t)enhancerSize))
{
    noteIncrementTable = engineTables->noteIncrement;
    cutoffWarpTable = engineTables->cutoffWarp;
    ladderGainTable = engineTables->ladderGain;
    resonanceCompensationTable = engineTables->resonanceCompensation;
    attackRateTable = engineTables->attackRate;
    decayRateTable = engineTables->decayRate;
    lfoRateTable = engineTables->lfoRate;
    glideRateTable = engineTables->glideRate;
    parkAllRamps();
    // The wave status text is the bank's, shared by every engine: another engine's loading thread
    // may be writing it, so a new engine leaves it alone.
}

ZelCore::~ZelCore()
{
    // The last counted engine of the process frees the shared wave tables.
    WaveBank::releaseInstance (countedInWaveBank);
}

// ---- life cycle ----------------------------------------------------------------------------

void ZelCore::initialise()
{
    DspState& d = *dspState;
    d.constZero = 0.0f;
    d.constOne = 1.0f;
    d.shapeAttack = 0.0f;
    d.shapeOther = 0.75f;
    for (float& drive : d.driveConstant)
        drive = 6.1905f;

    d.currentNote = 60;
    d.glidePitch = d.glideTarget = 60.0f;
    d.pitchBendRangeSet = d.pitchBendRange = 2.0f;
    d.gateOpenTime = 0.008f;
    d.gateCloseTime = 0.008f;
    d.pitchBendTime = 0.005f;
    d.breathTime = 0.008f;
    d.glideTime = 0.015f;
    d.tailLength = 1 + (int32_t)(0.2 * sampleRate);

    for (ModSlot& slot : d.modSlots)
    {
        slot.source1 = &d.constZero;
        slot.source1Scale = 1.0f;
        slot.source1Offset = 0.0f;
        slot.source2 = &d.constOne;
        slot.source2Scale = 1.0f;
        slot.source2Offset = 0.0f;
        slot.destination = &d.mod.sink;
        slot.destinationScale = 0.0f;
        slot.destinationOffset = 0.0f;
        slot.depthSet = slot.depth = 0.0f;
    }

    // Oscillators: no lane synced, so OSC 1 follows the sync master and OSC n its left neighbour.
    for (int n = 0; n < 4; ++n)
    {
        d.oscSyncSourceTime[n] = n == 0 ? &d.syncMasterTimeSinceWrap : d.oscTimeSinceWrap.lanePtr (n - 1);
        d.oscSyncSourceWrap[n] = n == 0 ? &d.syncMasterWrapped : d.oscWrapped.lanePtr (n - 1);
    }
    d.analogDetune = Vec4::set (0.01f, -0.5f, 0.9f, -0.8f);

    // Filters: LPF12 into the serial connection, breath scaled by the gate.
    for (int n = 0; n < 2; ++n)
    {
        d.filterBreathMultiplier[n] = &d.gateLevel;
        d.filterDrive[n] = &d.driveConstant[1];
        d.filterTap[n] = d.ladderLpf12.lanePtr (n);
        d.ampBreathMultiplier[n] = &d.gateLevel;
    }
    d.filter2Input = d.filter1OutDelayed;
    d.path2Source = d.silentBuffer;
    d.path1Weight1 = 0.0f;
    d.path1Weight2 = 1.0f;

    // Envelope stage tables: start level, end level and curve shape per state and lane.
    for (int e = 0; e < 4; ++e)
    {
        d.egStartLevel[0][e] = d.egAttackStart.lanePtr (e);
        d.egEndLevel[0][e] = &d.constOne;
        d.egShape[0][e] = &d.shapeAttack;
        d.egStartLevel[1][e] = &d.constOne;
        d.egEndLevel[1][e] = d.egSustain.lanePtr (e);
        d.egStartLevel[2][e] = d.egSustain.lanePtr (e);
        d.egEndLevel[2][e] = d.egSustain.lanePtr (e);
        d.egStartLevel[3][e] = d.egReleaseStart.lanePtr (e);
        d.egEndLevel[3][e] = &d.constZero;
        d.egStartLevel[4][e] = &d.constZero;
        d.egEndLevel[4][e] = &d.constZero;
        for (int s = 1; s < 5; ++s)
            d.egShape[s][e] = &d.shapeOther;
    }
    for (int s = 0; s < 5; ++s)
    {
        d.egRateTable[s] = s == 0 ? attackRateTable : decayRateTable;
        d.egRateMultiplier[s] = (s == 2 || s == 4) ? 0.0f : 1.0f;
    }

    d.eqLowFrequency = 250.0;
    d.eqHighFrequency = 5000.0;
    d.eqLowB0 = d.eqHighB0 = 1.0f;
    d.filter3StageCount = 4.0f;

    d.exciterBuffer = exciterBuffer.get();
    d.exciterSize = exciterSize;
    d.enhancerBuffer = enhancerBuffer.get();

    computeRateCoefficients();
}

void ZelCore::parkAllRamps() noexcept
{
    for (ParameterRamp& r : ramps)
        r = {&parkTarget, parkValue, 0.0f, 0};
}

int32_t ZelCore::takeConsumerRole() noexcept
{
    // Another non-render thread holds the role only for one drain or one reset; a block in
    // flight ends by itself. Neither runs on the audio thread, so waiting here is allowed.
    for (;;)
    {
        int32_t state = consumer.load (std::memory_order_relaxed);
        if ((state == consumerFree || state == consumerRenderIdle) &&
            consumer.compare_exchange_weak (state, consumerDraining, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            return state;
        std::this_thread::yield();
    }
}

void ZelCore::reset()
{
    // This thread becomes the consumer (a block that starts meanwhile stays silent). First settle
    // what is still queued: data entries are applied, ramp requests and running ramps jump to
    // their ends, stale note events are dropped (the voice is silenced below). The rings then
    // have room for the re-application at the end. Afterwards the role is free, so program loads
    // drain again until the next block claims it.
    takeConsumerRole();
    processDataQueue (noLimit);
    // Every row is converted again below, and the note state is silenced: only lost controller
    // values still need the render.
    for (auto& rows : lostParameters)
        rows.store (0, std::memory_order_relaxed);
    lostNotes.store (false, std::memory_order_relaxed);
    noteSummary.store (0, std::memory_order_relaxed);
    changesLost.store (lostControllers.load (std::memory_order_relaxed), std::memory_order_relaxed);
    while (const EventQueueEntry* e = eventQueue->front())
    {
        const EventQueueEntry entry = *e;
        eventQueue->pop();
        if (entry.rampTarget != nullptr)
            startRamp (entry.value, entry.rampTarget, 0.0f);
    }
    for (ParameterRamp& r : ramps)
        if (r.samplesLeft > 0)
            r.samplesLeft = 0;
    finishRamps();

    DspState& d = *dspState;
    d.egOutput = Vec4::zero();
    d.egState = Vec4i::splat (4);
    d.egProgress = Vec4::splat (1.0f);
    d.egAttackStart = d.egReleaseStart = Vec4::zero();
    d.allEnvelopesIdle = 1;

    d.lfoPhase = d.lfoOutput = d.lfoSaw = d.lfoTriangle = d.lfoSquare = Vec4::zero();
    for (LfoOutputMeter& meter : d.lfoMeter)
    {
        meter.sumAndCount.store (0, std::memory_order_relaxed);
        meter.previousMean.store (0.0f, std::memory_order_relaxed);
    }
    d.mod = ModAccumulators{};

    d.noiseA = Vec4i::splat ((int32_t)0xefcdab89u); // word b keeps running
    d.loFiCounter = d.heldNoise = Vec4::zero();
    d.oscPhase = d.oscIncrement = d.oscPitchFrac = d.oscReadPhase = Vec4::zero();
    d.oscTimeSinceWrap = d.oscWrapped = Vec4::zero();
    d.oscPitchInt = Vec4i::splat (0);
    d.oscOutSaw = d.oscOutWave2 = d.oscOutPulse = d.oscOutNoise = d.oscOutSum = Vec4::zero();
    d.syncMasterPitch = d.syncMasterIncrement = d.syncMasterPhase = 0.0f;
    d.syncMasterTimeSinceWrap = d.syncMasterWrapped = 0.0f;
    d.syncMasterPitchInt = 0;

    for (Vec4& v : d.ladderY)
        v = Vec4::zero();
    for (Vec4& v : d.ladderS)
        v = Vec4::zero();
    d.ladderPreviousY4 = d.ladderFeedback = Vec4::zero();
    d.ladderLpf24 = d.ladderLpf12 = d.ladderHpf12 = d.ladderBpf12 = Vec4::zero();
    for (float* buffer : {d.bus1, d.bus2, d.filter1Out, d.filter2Out, d.filter1OutDelayed, d.bus2Delayed,
                          d.path1, d.path2, d.silentBuffer})
        std::fill (buffer, buffer + 4, 0.0f);
    d.decimX1 = d.decimX2 = d.decimY1 = d.decimY2 = Vec4::zero();
    d.decimatedPath1 = d.decimatedPath2 = 0.0f;
    std::fill (std::begin (d.filter3State), std::end (d.filter3State), 0.0f);
    d.filter3Output = 0.0f;
    d.eqPreviousInput = d.eqPreviousHigh = d.eqPreviousLow = 0.0f;
    std::fill (exciterBuffer.get(), exciterBuffer.get() + 2 * (size_t)exciterSize, 0.0f);
    std::fill (enhancerBuffer.get(), enhancerBuffer.get() + enhancerSize, 0.0f);
    d.exciterWrite = d.enhancerWrite = 0;
    d.dcPreviousInput = d.dcPreviousOutput = Vec4::zero();

    d.breathSmoothed = d.breathRaw;
    d.glideControllerSmoothed = d.glideControllerRaw;
    d.pitchBendSmoothed = d.pitchBendRaw;
    d.vibratoPreviousRaw = d.vibratoHighPassed = d.vibratoOutput = 0.0f;
    vibratoMonitor.store (0.0f, std::memory_order_relaxed);
    std::fill (std::begin (d.keyTable), std::end (d.keyTable), 0);
    d.heldCount = 0;
    d.currentNote = 60;
    d.glidePitch = d.glideTarget = 60.0f;
    d.glideDistance = d.glideDirection = 0.0f;
    d.velocityRaw = d.velocitySmoothed = 0.0f;
    d.gateSet = d.gateLevel = 0.0f;
    d.glideSwitch = 1.0f;
    d.tailCountdown = 0;

    queueAllParameters();
    processDataQueue (noLimit);
    consumer.store (consumerFree, std::memory_order_release);
}

void ZelCore::resetAll()
{
    initialise();
    parkAllRamps();
    reset();
}

// ---- sample rate and tuning ----------------------------------------------------------------

void ZelCore::computeRateCoefficients() noexcept
{
    DspState& d = *dspState;
    const double fs = sampleRate;
    const double os = oversampling;

    d.eqLowWarp = std::tan (pi * d.eqLowFrequency / fs);
    // Shelf corners are kept below the host Nyquist frequency so that very low rates stay stable.
    d.eqHighWarp = std::tan (pi / 2.0 - pi * std::min (d.eqHighFrequency, 0.45 * fs) / fs);
    d.dcCoefficient = Vec4::splat ((float)(1.0 - 16.0 / fs));

    const double omega = 2.0 * pi * std::min (20000.0, 0.45 * os * fs) / (os * fs);
    const double alpha = std::sin (omega) / 2.0;
    const double a0 = 1.0 + alpha;
    const double b1 = (1.0 - std::cos (omega)) / a0;
    d.decimB0 = d.decimB2 = Vec4::splat ((float)(b1 / 2.0));
    d.decimB1 = Vec4::splat ((float)b1);
    d.decimA1 = Vec4::splat ((float)(-2.0 * std::cos (omega) / a0));
    d.decimA2 = Vec4::splat ((float)((1.0 - alpha) / (1.0 + alpha)));

    const double t = std::tan (2.0 * pi / fs);
    const double a = (1.0 - t) / (1.0 + t);
    d.vibratoA = (float)a;
    d.vibratoB0 = (float)((1.0 + a) / 2.0);
    d.vibratoB1 = (float)(-(1.0 + a) / 2.0);
    d.vibratoSmooth = (float)std::pow (std::pow (2.0, -15.0), 10.0 / fs);
}

void ZelCore::setSampleRate (double rate)
{
    if (!(std::isfinite (rate) && rate > 0.0))
        return; // not a rate: keep the present set-up
    const int32_t previous = takeConsumerRole();
    // The same rate again (a host that prepares repeatedly) leaves the tables and coefficients as
    // they are, so the producers that read them on other threads never see them rewritten.
    if (rate != sampleRate)
    {
        sampleRate = rate;
        oversampling = engine_tables::oversamplingFor (rate);
        engineTables->fill (sampleRate, oversampling);
        computeRateCoefficients();
    }
    queueAllParameters(); // the following reset() drains
    DspState& d = *dspState;
    d.tailLength = 1 + (int32_t)(0.2 * rate);
    portamentoValue.store (127, std::memory_order_relaxed);
    d.glideSwitch = 1.0f;
    consumer.store (previous, std::memory_order_release);
}

void ZelCore::setMasterTuneHz (double hz) noexcept
{
    const double a4 = hz >= 435.0 ? std::min (hz, 445.0) : 435.0; // NaN gives 435
    masterTuneHz.store (a4, std::memory_order_relaxed);
    masterTuneSemitones.store ((float)(12.0 * std::log2 (a4 / 440.0)), std::memory_order_relaxed);
}

// ---- program values ------------------------------------------------------------------------

float ZelCore::getParameter (int index) const noexcept
{
    return (index >= 0 && index < kNumParameters) ? program.value (index) : 0.0f;
}

std::string ZelCore::getParameterText (int index) const
{
    return ::getParameterText (index, getParameter (index));
}

void ZelCore::queueAllParameters() noexcept
{
    for (uint32_t i = 0; i < (uint32_t)kNumParameters; ++i)
        setParameter (i, program.value ((int)i));
}

void ZelCore::applyAllParameters() noexcept
{
    queueAllParameters();
    // Drain only while nobody holds the consumer role: once a block has claimed it the render
    // applies the entries at its next chunk, and a reset in progress drains them itself.
    int32_t expected = consumerFree;
    if (consumer.compare_exchange_strong (expected, consumerDraining, std::memory_order_acquire,
                                          std::memory_order_relaxed))
    {
        processDataQueue (noLimit);
        consumer.store (consumerFree, std::memory_order_release);
    }
}

void ZelCore::setProgramValues (const ProgramRecord& record)
{
    program.assign (record);
    applyAllParameters();
}

// ---- producers -----------------------------------------------------------------------------

// A refused push is counted, never reported from here: the producer may be the audio thread (host
// automation), where printing is a system call, and the caller makes sure the change still arrives.
void ZelCore::queueValue (float* target, float value, uint32_t time) noexcept
{
    if (!dataQueue->push ({target, nullptr, value, time}))
        notePushRefused();
}

void ZelCore::queuePointer (const float** target, const float* pointer) noexcept
{
    if (!dataQueue->push ({(void*)target, (void*)pointer, 0.0f, 0}))
        notePushRefused();
}

void ZelCore::queuePointer (float** target, float* pointer) noexcept
{
    if (!dataQueue->push ({(void*)target, (void*)pointer, 0.0f, 0}))
        notePushRefused();
}

void ZelCore::queueRamp (float value, float* target, float seconds, uint32_t time) noexcept
{
    if (!eventQueue->push ({time, 0, 0, 0, target, value, seconds}))
        notePushRefused();
}

void ZelCore::queueNoteEvent (int channel, int note, int velocity, uint32_t time) noexcept
{
    // Notes 0..127 and 128 (all notes off); anything else would index past the key table.
    if (note >= 0 && note <= 128)
    {
        foldNoteSummary (note, velocity);
        if (!eventQueue->push ({time, channel, note, velocity, nullptr, 0.0f, 0.0f}))
        {
            lostNotes.store (true, std::memory_order_relaxed);
            changesLost.store (true, std::memory_order_release);
        }
    }
    dspState->notePending.store (1, std::memory_order_release); // wakes an idle engine even when full
}

void ZelCore::foldNoteSummary (int note, int velocity) noexcept
{
    uint32_t state = noteSummary.load (std::memory_order_relaxed);
    uint32_t next;
    do
    {
        if (note < 128 && velocity > 0) // the newest key is held
            next = (uint32_t)note | (uint32_t)(velocity > 127 ? 127 : velocity) << 8 | noteHeldBit;
        else if (note == 128 || (int)(state & 0xffu) == note) // all notes off, or the newest key up
            next = state & ~noteHeldBit;
        else // an older key up: the newest stays held
            return;
    } while (!noteSummary.compare_exchange_weak (state, next, std::memory_order_relaxed));
}

void ZelCore::markParameterLost (int i) noexcept
{
    lostParameters[i >> 6].fetch_or (uint64_t{1} << (i & 63), std::memory_order_relaxed);
    changesLost.store (true, std::memory_order_release);
}

void ZelCore::markControllersLost() noexcept
{
    lostControllers.store (true, std::memory_order_relaxed);
    changesLost.store (true, std::memory_order_release);
}

void ZelCore::settleLostChanges() noexcept
{
    changesLost.store (false, std::memory_order_relaxed);
    // Everything that reached the rings first, then what they refused, from the latest values.
    processEvents (noLimit);
    processDataQueue (noLimit);
    if (dataQueue->size() != 0 || eventQueue->size() != 0)
    {
        // A producer is between its claim and its publish: its entry could be older than the
        // latest value, so settle at the next block, once it has landed.
        changesLost.store (true, std::memory_order_relaxed);
        return;
    }
    for (int word = 0; word < (int)std::size (lostParameters); ++word)
    {
        uint64_t rows = lostParameters[word].exchange (0, std::memory_order_acquire);
        for (int bit = 0; rows != 0; ++bit, rows >>= 1)
            if ((rows & 1) != 0) // marked again when producers filled the rings meanwhile
                convertOrMarkLost (word * 64 + bit, program.value (word * 64 + bit));
    }
    processEvents (noLimit);
    processDataQueue (noLimit);
    if (lostControllers.exchange (false, std::memory_order_acquire))
        settleControllers();
    if (lostNotes.exchange (false, std::memory_order_acquire))
        settleNotes();
}

// ---- consumers -----------------------------------------------------------------------------

void ZelCore::processDataQueue (uint32_t limit) noexcept
{
    while (const DataQueueEntry* e = dataQueue->front())
    {
        if (e->time > limit)
            break; // entries behind one that is not yet due wait for it
        if (e->pointerValue != nullptr)
            std::memcpy (e->target, &e->pointerValue, sizeof (void*));
        else // relaxed atomic: the same plain store, and producers may read a value (smoothing times)
            std::atomic_ref<float> (*static_cast<float*> (e->target))
                .store (e->floatValue, std::memory_order_relaxed);
        dataQueue->pop();
    }
}

void ZelCore::processEvents (uint32_t limit) noexcept
{
    while (const EventQueueEntry* e = eventQueue->front())
    {
        if (e->time > limit)
            break;
        const EventQueueEntry entry = *e;
        eventQueue->pop(); // the slot is free before the action runs
        if (entry.rampTarget != nullptr)
            startRamp (entry.value, entry.rampTarget, entry.seconds);
        else if (entry.note == 128)
            allNotesOff();
        else
            noteOn (entry.note, entry.velocity);
    }
}

// ---- ramps ---------------------------------------------------------------------------------

void ZelCore::startRamp (float value, float* target, float seconds) noexcept
{
    int found = -1;
    for (int s = 0; s < numRamps; ++s)
        if (ramps[s].target == target)
        {
            found = s;
            break;
        }

    const double length = (double)seconds * sampleRate;
    const int32_t samples = length >= 1.0 ? (int32_t)std::min (length, 2147483647.0) : 0; // NaN gives 0
    if (samples <= 0)
    {
        *target = value;
        if (found >= 0)
            ramps[found] = {&parkTarget, parkValue, 0.0f, 0};
        return;
    }

    int slot = found;
    if (slot < 0)
    {
        slot = 0;
        int32_t fewest = std::numeric_limits<int32_t>::max();
        for (int s = 0; s < numRamps; ++s)
        {
            if (ramps[s].samplesLeft <= fewest) // among equals the later slot wins
            {
                fewest = ramps[s].samplesLeft;
                slot = s;
            }
            if (ramps[s].samplesLeft <= 0)
                break; // an idle slot is taken at once
        }
        if (ramps[slot].samplesLeft > 0)
            *ramps[slot].target = ramps[slot].end; // the ousted ramp jumps to its end
    }

    ParameterRamp& r = ramps[slot];
    r.target = target;
    r.end = value;
    r.step = (value - *target) / (float)samples;
    r.samplesLeft = samples;
}

void ZelCore::stepRamps() noexcept
{
    for (ParameterRamp& r : ramps)
        if (r.samplesLeft > 0)
        {
            *r.target += r.step;
            if (--r.samplesLeft == 0)
                r.step = 0.0f;
        }
}

void ZelCore::finishRamps() noexcept
{
    for (ParameterRamp& r : ramps)
        if (r.samplesLeft <= 0 && r.target != &parkTarget)
        {
            *r.target = r.end; // exact end, whatever float error the steps collected
            r = {&parkTarget, parkValue, 0.0f, 0};
        }
}
