#pragma once
// The synthesizer's 200 parameters: one constant ParameterInfo row each, the choice lists, and
// the text forms of values. Constant, process-wide data; every function may be called from any
// thread, but the ones that return std::string allocate (keep them off the audio thread).
// Numbers are written and read in the "C" locale whatever the process locale is.
#include "engine/ParameterInfo.h"
#include <string>

constexpr int kNumParameters = 200;

/** Indices of the rows the engine and its callers name directly. */
namespace param
{
enum Index : int
{
    Osc1Sync = 0, // OSC n: 9n + 0 .. 9n + 8 (Sync, Semi, Tune, Saw, Tri, Pwm Level, Pwm Width, Output 1, 2)
    Osc4NoiseLevel = 32,
    Osc4NoiseLoFi = 33,
    Filter1Type = 36, // Filter n: 36 + 5n .. 40 + 5n (Type, Cutoff, Resonance, Key Track, Breath)
    Filter1Frequency = 37,
    FilterConnection = 46,
    Filter3Enabled = 47,
    Filter3Stage = 48,
    Filter3Frequency = 49,
    Filter3Resonance = 50,
    Filter3Mix = 51,
    Amp1Level = 52,    // AMP n: 52 + 2n (Level), 53 + 2n (Breath)
    Eg1Attack = 56,    // EG n: 56 + 5n .. 60 + 5n (Attack, Decay, Sustain, Release, Retrigger)
    Lfo1Waveform = 76, // LFO n: 76 + 4n .. 79 + 4n (Waveform, Key Sync, BPM Sync, Speed)
    Lfo1BpmSync = 78,
    Lfo1Speed = 79,
    Mod1Source1 = 84, // MOD k: 84 + 4k .. 87 + 4k (Source 1, Source 2, Destination, Depth)
    Transpose = 116,
    PitchBendRange = 117,
    GlideMidiEnabled = 118,
    GlideMode = 119,
    GlideSpeed = 120,
    EqLowGain = 121,
    EqHighGain = 122,
    ExciterFrequency = 123,
    ExciterMix = 124,
    EnhancerDelayL = 125,
    EnhancerDelayR = 126,
    EnhancerMix = 127,
    MasterTune = 128,
    MasterLevel = 129,
    Osc1Waveform2 = 130, // 130 + n
    Osc1Waveform3 = 134, // 134 + n, stored only
    Lfo1Beat = 138,      // 138 + n
    Dummy140 = 140,
    GateOpenSmoothTime = 141,
    GateCloseSmoothTime = 142,
    PitchBendSmoothTime = 143,
    BreathSmoothTime = 144,
    GlideSmoothTime = 145,
    Filter1BreathSubMod = 146, // 146 + n
    Amp1BreathSubMod = 148,    // 148 + n
    GlideMinimumSpeed = 150,
    Analog = 151,
    FirstDummy = 152 // 152..199 are placeholders
};
} // namespace param

/** 200. */
int getNumParameters() noexcept;

/** The row of parameter index, or null when index is outside 0..199. */
const ParameterInfo* getParameterInfo (int index) noexcept;

/** The choice list of a Choice row (count set to its length); null and count 0 for any other row
    or an index outside 0..199. */
const char* const* getParameterChoices (int index, int& count) noexcept;

/** Text form of value for parameter index: a choice name, "On"/"Off", an integer, or a number with
    two decimals. Empty for an index outside 0..199. */
std::string getParameterText (int index, float value);

/** The value that text stands for (the inverse of getParameterText). A number that is not finite
    gives the row's default. Returns 0 for an index outside 0..199. */
float parameterValueFromText (int index, const char* text) noexcept;

/** The row's default value, for any in-range index; 0 otherwise. */
float getParameterDefault (int index) noexcept;

/** The row index whose id equals id exactly (case-sensitive), or -1. */
int findParameterById (const char* id) noexcept;

/** min(max(value, row min), row max); a value that is not a number gives the row default. */
float clampParameterValue (int index, float value) noexcept;

namespace param_text
{
/** Fixed-point text with two decimals in the "C" locale (e.g. "1.70", "-0.50"). */
std::string formatTwoDecimals (float value);

/** The leading decimal number of text as atof reads it, in the "C" locale (0 when there is none). */
double parseLeadingNumber (const char* text) noexcept;
} // namespace param_text
