/*
 * Builds one factory sound as two sets of plain numbers: the engine's parameter rows in values and
 * the settings of each effect unit in fx. The constructor fills both with a neutral starting
 * point, then chained calls overwrite rows; the last write to a row wins, so order matters where
 * two methods share one. Voice methods work out row numbers from an oscillator, filter, envelope,
 * LFO or slot number and write through set, which checks the range; names pass through choice
 * first. Effect methods write straight into fx without that check. A bad name or parameter value
 * ends the process.
 */
#include "FactoryPatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace factory
{
namespace
{
// Ends the generator with status 1. Because it never returns, choiceIndex needs no return value
// after it and no caller goes on with a bad index.
[[noreturn]] void fail (const char* what, const char* detail)
{
    std::fprintf (stderr, "zel_factorybank_gen: %s \"%s\"\n", what, detail);
    std::exit (1);
}

// Compares the exact text, case and spaces included, and returns the position in the row's list;
// that position is the number stored for a Choice row.
int choiceIndex (int index, const char* name)
{
    int count = 0;
    const char* const* names = getParameterChoices (index, count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp (names[i], name) == 0)
            return i;
    fail ("unknown choice", name);
}

// First row of oscillator n, nine rows apart: 1 gives 0, 2 gives 9, 4 gives 27. For oscillators 1
// to 3 the offsets 0 to 8 are sync, semitones, cents, saw, waveform level, pulse, width and the
// two filter sends.
int oscBase (int n)
{
    if (n < 1 || n > 4)
        fail ("no such oscillator", std::to_string (n).c_str());
    return 9 * (n - 1);
}
} // namespace

Patch::Patch()
{
    for (int i = 0; i < kNumParameters; ++i)
        values[(size_t)i] = getParameterDefault (i);
    for (auto& unit : fx)
    {
        unit.fill (std::numeric_limits<float>::quiet_NaN()); // NaN: the unit's own default
        unit[0] = 1.0f;                                      // bypassed unless a recipe uses it
    }
    // The neutral voice: no pitch blip from the first modulation slot, the all-pass chain out.
    mod (1, "None", "None", 0.0f);
    allpassOff();
}

Patch& Patch::set (int index, float value)
{
    // NaN is neither below the minimum nor above the maximum, so the limit tests alone would let
    // it through; the finite test catches it.
    const ParameterInfo* info = getParameterInfo (index);
    if (info == nullptr || !std::isfinite (value) || value < info->minValue || value > info->maxValue)
        fail ("value out of range for", info != nullptr ? info->id : "?");
    values[(size_t)index] = value;
    return *this;
}

Patch& Patch::choice (int index, const char* name)
{
    return set (index, (float)choiceIndex (index, name));
}

// Rewrites every level, so an omitted argument silences that part and puts the width back to 5. It
// also turns the Filter 1 send on and keeps the stored Filter 2 send, so a route call has to come
// after it.
Patch& Patch::osc (int n, float saw, float waveLevel, float pulse, float width)
{
    const int b = oscBase (n);
    set (b + 3, saw).set (b + 4, waveLevel);
    // Oscillator 4 ignores the pulse and width arguments.
    if (n < 4)
        set (b + 5, pulse).set (b + 6, width);
    return route (n, true, values[(size_t)(b + 8)] >= 0.5f);
}

Patch& Patch::wave (int n, const char* waveform)
{
    // Called only for its range check; the returned row is not needed.
    oscBase (n);
    return choice (param::Osc1Waveform2 + n - 1, waveform);
}

Patch& Patch::pitch (int n, int semitones, float cents)
{
    const int b = oscBase (n);
    return set (b + 1, (float)semitones).set (b + 2, cents);
}

Patch& Patch::route (int n, bool toFilter1, bool toFilter2)
{
    const int b = oscBase (n);
    return set (b + 7, toFilter1 ? 1.0f : 0.0f).set (b + 8, toFilter2 ? 1.0f : 0.0f);
}

Patch& Patch::sync (int n, bool on)
{
    return set (oscBase (n), on ? 1.0f : 0.0f);
}

Patch& Patch::noise (float level, float loFi)
{
    set (param::Osc4NoiseLevel, level).set (param::Osc4NoiseLoFi, loFi);
    // Row 35 is oscillator 4's Filter 2 send (27 + 8), kept as it stands.
    return route (4, true, values[35] >= 0.5f);
}

Patch& Patch::off (int n)
{
    const int b = oscBase (n);
    set (b + 3, 0.0f).set (b + 4, 0.0f);
    if (n < 4)
        set (b + 5, 0.0f);
    else
        set (param::Osc4NoiseLevel, 0.0f);
    return route (n, false, false);
}

Patch& Patch::filter (int n, const char* type, float cutoff, float resonance, float breath, float keyTrack)
{
    // Five rows per filter from row 36, so filter 2 starts at 41. Key tracking is stored before
    // breath, the reverse of the argument order.
    const int b = 36 + 5 * (n - 1);
    choice (b, type);
    return set (b + 1, cutoff).set (b + 2, resonance).set (b + 4, breath).set (b + 3, keyTrack);
}

// eg has to be 0 to 4, as it indexes the names directly.
Patch& Patch::filterEnvelope (int n, int eg)
{
    static const char* const names[] = {"BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4"};
    return choice (param::Filter1BreathSubMod + n - 1, names[eg]);
}

Patch& Patch::connection (const char* mode)
{
    return choice (param::FilterConnection, mode);
}

Patch& Patch::allpass (int stages, float frequency, float resonance, float mix)
{
    return set (param::Filter3Enabled, 1.0f)
        .set (param::Filter3Stage, (float)stages)
        .set (param::Filter3Frequency, frequency)
        .set (param::Filter3Resonance, resonance)
        .set (param::Filter3Mix, mix);
}

Patch& Patch::allpassOff()
{
    return set (param::Filter3Enabled, 0.0f).set (param::Filter3Mix, 0.0f);
}

Patch& Patch::amp (int n, float level, float breath)
{
    return set (param::Amp1Level + 2 * (n - 1), level).set (param::Amp1Level + 2 * (n - 1) + 1, breath);
}

Patch& Patch::ampEnvelope (int n, int eg)
{
    static const char* const names[] = {"BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4"};
    return choice (param::Amp1BreathSubMod + n - 1, names[eg]);
}

Patch& Patch::eg (int n, float attack, float decay, float sustain, float release, bool retrigger)
{
    const int b = param::Eg1Attack + 5 * (n - 1);
    return set (b, attack)
        .set (b + 1, decay)
        .set (b + 2, sustain)
        .set (b + 3, release)
        .set (b + 4, retrigger ? 1.0f : 0.0f);
}

Patch& Patch::lfo (int n, const char* waveform, float speed, bool keySync)
{
    const int b = param::Lfo1Waveform + 4 * (n - 1);
    choice (b, waveform);
    // Offset 2 is the beat switch: 0 here makes the free speed count, where lfoBeat writes 1.
    return set (b + 1, keySync ? 1.0f : 0.0f).set (b + 2, 0.0f).set (b + 3, speed);
}

Patch& Patch::lfoBeat (int n, const char* waveform, const char* beat)
{
    const int b = param::Lfo1Waveform + 4 * (n - 1);
    choice (b, waveform);
    set (b + 2, 1.0f);
    return choice (param::Lfo1Beat + n - 1, beat);
}

Patch& Patch::mod (int k, const char* source1, const char* destination, float depth, const char* source2)
{
    const int b = param::Mod1Source1 + 4 * (k - 1);
    choice (b, source1).choice (b + 1, source2).choice (b + 2, destination);
    return set (b + 3, depth);
}

Patch& Patch::glide (float minimumSpeed, float speed, const char* mode)
{
    set (param::GlideMinimumSpeed, minimumSpeed).set (param::GlideSpeed, speed);
    return choice (param::GlideMode, mode);
}

Patch& Patch::bendRange (float semitones)
{
    return set (param::PitchBendRange, semitones);
}

Patch& Patch::transpose (int semitones)
{
    return set (param::Transpose, (float)semitones);
}

Patch& Patch::eq (float lowDb, float highDb)
{
    return set (param::EqLowGain, lowDb).set (param::EqHighGain, highDb);
}

Patch& Patch::exciter (float frequency, float mix)
{
    return set (param::ExciterFrequency, frequency).set (param::ExciterMix, mix);
}

Patch& Patch::enhancer (float delayL, float delayR, float mix)
{
    return set (param::EnhancerDelayL, delayL)
        .set (param::EnhancerDelayR, delayR)
        .set (param::EnhancerMix, mix);
}

Patch& Patch::analog (float amount)
{
    return set (param::Analog, amount);
}

Patch& Patch::level (float masterLevel)
{
    return set (param::MasterLevel, masterLevel);
}

Patch& Patch::breathSmooth (float ms)
{
    return set (param::BreathSmoothTime, ms);
}

Patch& Patch::phaser (float stereo, float speed, float feedback, float lowpass, float wetDry)
{
    fx[Phaser] = {0.0f, stereo, speed, feedback, lowpass, wetDry};
    return *this;
}

Patch& Patch::chorus (float rate, float depth, float mix)
{
    fx[Chorus] = {0.0f, rate, depth, mix, 0.0f, 0.0f};
    return *this;
}

Patch& Patch::delay (int which, float seconds, float feedback, float lowpassHz, float highpassHz, float wet)
{
    // Any number other than 1 means the second delay.
    fx[which == 1 ? Delay1 : Delay2] = {0.0f, seconds, feedback, lowpassHz, highpassHz, wet};
    return *this;
}

Patch& Patch::reverb (float size, float width, float highDamp, float wetDry)
{
    fx[Reverb] = {0.0f, size, width, highDamp, wetDry, 0.0f};
    return *this;
}
} // namespace factory
