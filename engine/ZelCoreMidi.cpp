// MIDI decoding, controller roles and the mono note logic of ZelCore.
//
// The decoding side (processMidiMessage, processController, setPitchBend, setBreath) runs on the
// producer's thread and only touches the atomic controller members and the rings. The note logic
// (noteOn, noteOff, allNotesOff) runs on the audio thread, called by processEvents.
#include "engine/ZelCore.h"

#include <atomic>

namespace
{
constexpr float controllerScale = 0.007874016f; // 1 / 127
constexpr float breathScale = 0.00006103888f;   // 1 / 16383
constexpr int numKeys = 128;

/** A smoothing time that a producer reads from the render state: written by the data queue
    drain on the audio thread, read here on the producer's thread. */
float smoothingTime (float& time) noexcept
{
    return std::atomic_ref<float> (time).load (std::memory_order_relaxed);
}
} // namespace

void ZelCore::processMidiMessage (int status, int data1, int data2, uint32_t time) noexcept
{
    const int kind = status & 0xf0;
    const int channel = status & 0x0f;
    switch (kind)
    {
    case 0x80:
        queueNoteEvent (channel, data1 & 0x7f, 0, time);
        break;
    case 0x90:
        queueNoteEvent (channel, data1 & 0x7f, data2 & 0x7f, time);
        break;
    case 0xb0:
        if (data1 >= 0 && data1 < 96)
            processController (data1, data2, time);
        break;
    case 0xd0:
        processController (96, data1, time);
        break;
    case 0xe0:
        setPitchBend ((((data2 & 0x7f) << 7) | (data1 & 0x7f)) - 8192, time);
        break;
    default:
        break;
    }
}

void ZelCore::processController (int controller, int value, uint32_t time) noexcept
{
    // The atomics below keep every role's latest value: what a full ring refuses, the render
    // takes from them (settleControllers).
    const uint32_t refused = refusedPushCount();
    decodeController (controller, value, time);
    if (refusedPushCount() != refused)
        markControllersLost();
}

void ZelCore::decodeController (int controller, int value, uint32_t time) noexcept
{
    value = value < 0 ? 0 : (value > 127 ? 127 : value);
    const float v = static_cast<float> (value) * controllerScale;
    DspState& d = *dspState;

    // One controller number may serve several roles: every matching step runs, in this order.
    if (controller == vibratoCC.load (std::memory_order_relaxed))
    {
        vibratoValue.store (value, std::memory_order_relaxed);
        queueValue (&d.vibratoRaw, v, time);
        queueRamp (v, &d.vibratoSmoothed, smoothingTime (d.breathTime), time);
    }
    if (controller == glideCC.load (std::memory_order_relaxed))
    {
        glideValue.store (value, std::memory_order_relaxed);
        queueValue (&d.glideControllerRaw, v, time);
        queueRamp (v, &d.glideControllerSmoothed, smoothingTime (d.glideTime), time);
    }
    if (controller == 65)
    {
        portamentoValue.store (value, std::memory_order_relaxed);
        queueValue (&d.glideSwitch, value >= 64 ? 1.0f : 0.0f, time);
    }
    const int breath = breathCC.load (std::memory_order_relaxed);
    if (controller == breath)
        setBreath (value, time);
    if (controller < 64 && controller == breath + 32)
        setBreathLsb (value);
}

void ZelCore::setBreath (int value, uint32_t time) noexcept
{
    value = value < 0 ? 0 : (value > 127 ? 127 : value);
    DspState& d = *dspState;
    breathMsb.store (value, std::memory_order_relaxed);
    const int fine = breathLsb.load (std::memory_order_relaxed) & 0x7f;
    const float breath = static_cast<float> ((value << 7) | fine) * breathScale;
    queueValue (&d.breathRaw, breath, time);
    queueRamp (breath, &d.breathSmoothed, smoothingTime (d.breathTime), time);
}

void ZelCore::setBreathLsb (int value) noexcept
{
    breathLsb.store (value < 0 ? 0 : (value > 127 ? 127 : value), std::memory_order_relaxed);
}

void ZelCore::setPitchBend (int value, uint32_t time) noexcept
{
    value = value < -8192 ? -8192 : (value > 8191 ? 8191 : value);
    DspState& d = *dspState;
    bendValue.store (value, std::memory_order_relaxed);
    const float bend = static_cast<float> (value) / 8192.0f;
    const uint32_t refused = refusedPushCount();
    queueValue (&d.pitchBendRaw, bend, time);
    queueRamp (bend, &d.pitchBendSmoothed, smoothingTime (d.pitchBendTime), time);
    if (refusedPushCount() != refused)
        markControllersLost();
}

// ---- what full rings refused (render side) ------------------------------------------------

void ZelCore::settleControllers() noexcept
{
    // Every role from its latest value, as the decoders convert it (smoothing from here).
    DspState& d = *dspState;
    const float vibrato =
        static_cast<float> (vibratoValue.load (std::memory_order_relaxed)) * controllerScale;
    d.vibratoRaw = vibrato;
    startRamp (vibrato, &d.vibratoSmoothed, d.breathTime);
    const float glide = static_cast<float> (glideValue.load (std::memory_order_relaxed)) * controllerScale;
    d.glideControllerRaw = glide;
    startRamp (glide, &d.glideControllerSmoothed, d.glideTime);
    d.glideSwitch = portamentoValue.load (std::memory_order_relaxed) >= 64 ? 1.0f : 0.0f;
    const int breath = (breathMsb.load (std::memory_order_relaxed) << 7) |
                       (breathLsb.load (std::memory_order_relaxed) & 0x7f);
    d.breathRaw = static_cast<float> (breath) * breathScale;
    startRamp (d.breathRaw, &d.breathSmoothed, d.breathTime);
    const float bend = static_cast<float> (bendValue.load (std::memory_order_relaxed)) / 8192.0f;
    d.pitchBendRaw = bend;
    startRamp (bend, &d.pitchBendSmoothed, d.pitchBendTime);
}

void ZelCore::settleNotes() noexcept
{
    // The note state every note event so far leads to: the newest key held, or all released.
    DspState& d = *dspState;
    const uint32_t state = noteSummary.load (std::memory_order_relaxed);
    const int note = static_cast<int> (state & 0xffu);
    if ((state & noteHeldBit) != 0)
    {
        if (d.heldCount == 0 || d.currentNote != note)
        {
            noteOn (note, static_cast<int> ((state >> 8) & 0xffu));
            d.notePending.store (1, std::memory_order_relaxed);
        }
    }
    else if (d.heldCount > 0)
        allNotesOff();
}

// ---- note logic (audio thread) ------------------------------------------------------------

namespace
{
/** Puts the envelope lanes selected by restart (1.0 per lane) into attack from their present output. */
void restartEnvelopes (DspState& d, const bool restart[4]) noexcept
{
    for (int e = 0; e < 4; ++e)
    {
        if (!restart[e])
            continue;
        d.egAttackStart[e] = d.egOutput[e];
        d.egState[e] = 0;
        d.egProgress[e] = 1.0f;
    }
}
} // namespace

void ZelCore::noteOn (int note, int velocity) noexcept
{
    if (velocity <= 0)
    {
        noteOff (note);
        return;
    }
    if (note < 0 || note >= numKeys) // never index past the key table
        return;

    DspState& d = *dspState;
    const bool wasIdle = d.heldCount == 0;
    if (wasIdle)
        d.glidePitch = static_cast<float> (note); // the pitch jumps: glide only while a key is held

    d.currentNote = note;
    d.glideTarget = static_cast<float> (note);
    d.glideDistance = d.glideTarget - d.glidePitch;
    d.glideDirection = d.glideDistance > 0.0f ? 1.0f : (d.glideDistance < 0.0f ? -1.0f : 0.0f);

    const float vel = static_cast<float> (velocity > 127 ? 127 : velocity) * controllerScale;
    d.velocityRaw = vel;
    startRamp (vel, &d.velocitySmoothed, 0.005f);

    d.gateSet = 1.0f;
    startRamp (1.0f, &d.gateLevel, d.gateOpenTime);

    bool restart[4];
    for (int e = 0; e < 4; ++e)
        restart[e] = wasIdle || d.egRetrigger[e] >= 0.5f;
    restartEnvelopes (d, restart);

    if (wasIdle)
        for (int l = 0; l < 2; ++l)
            if (d.lfoKeySync[l] >= 0.5f)
                d.lfoPhase[l] = 0.0f;

    // The table only ever holds the newest key.
    for (int k = 0; k < numKeys; ++k)
        d.keyTable[k] = 0;
    d.keyTable[note] = 1;
    d.heldCount = 1;
}

void ZelCore::noteOff (int note) noexcept
{
    if (note < 0 || note >= numKeys)
        return;

    DspState& d = *dspState;
    if (d.keyTable[note] > 0)
        --d.keyTable[note];
    int held = 0;
    int lowest = -1;
    for (int k = 0; k < numKeys; ++k)
    {
        held += d.keyTable[k];
        if (lowest < 0 && d.keyTable[k] >= 1)
            lowest = k;
    }
    d.heldCount = held;

    if (held == 0)
    {
        allNotesOff();
        return;
    }

    // An older key went up while the newest is held: keep the note, restart retriggering envelopes.
    d.currentNote = lowest;
    d.glideTarget = static_cast<float> (lowest);
    d.glideDistance = d.glideTarget - d.glidePitch;
    bool restart[4];
    for (int e = 0; e < 4; ++e)
        restart[e] = d.egRetrigger[e] >= 0.5f;
    restartEnvelopes (d, restart);
}

void ZelCore::allNotesOff() noexcept
{
    DspState& d = *dspState;
    for (int k = 0; k < numKeys; ++k)
        d.keyTable[k] = 0;
    d.heldCount = 0;

    for (int e = 0; e < 4; ++e)
    {
        d.egReleaseStart[e] = d.egOutput[e];
        d.egState[e] = 3;
        d.egProgress[e] = 1.0f;
    }
    d.gateSet = 0.0f;
    startRamp (0.0f, &d.gateLevel, d.gateCloseTime);
}

float ZelCore::getLfoMean (int lfo) noexcept
{
    if (lfo < 0 || lfo > 1)
        return 0.0f;
    return dspState->lfoMeter[lfo].takeMean();
}
