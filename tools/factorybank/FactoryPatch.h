#pragma once
// A small builder for factory sounds: a recipe starts from a neutral voice (two saws through the
// breath-opened low-pass, every effect bypassed) and states only what makes its sound. Choice
// values are given by their names, so a recipe reads like the front panel and a misspelt name
// stops the generator instead of silently picking another value.
#include "engine/ParameterTable.h"

#include <array>
#include <string>

namespace factory
{
/** Effect slots in chain order. */
enum FxUnit : int
{
    Phaser = 0,
    Chorus,
    Delay1,
    Delay2,
    Reverb,
    numFxUnits
};

class Patch
{
public:
    Patch();

    std::string name;
    std::array<float, kNumParameters> values{};
    /** Plain values per unit in its parameter order; index 0 is Bypass. */
    std::array<std::array<float, 6>, numFxUnits> fx{};

    // Raw access by parameter index (param::Index or a computed row).
    Patch& set (int index, float value);
    /** A Choice row by its choice name (exact text); aborts on an unknown name. */
    Patch& choice (int index, const char* name);

    // Oscillators (n = 1..4). Levels and widths on the 0..10 panel scale.
    Patch& osc (int n, float saw, float wave = 0.0f, float pulse = 0.0f, float width = 5.0f);
    Patch& wave (int n, const char* waveform); // Waveform 2: "TRI", "SIN", "Clarinet", ...
    Patch& pitch (int n, int semitones, float cents = 0.0f);
    Patch& route (int n, bool toFilter1, bool toFilter2);
    Patch& sync (int n, bool on = true);
    Patch& noise (float level, float loFi = 0.0f); // OSC 4 noise, routed to Filter 1
    Patch& off (int n);                            // silence oscillator n

    // Filters (n = 1, 2): type "LPF24", "LPF12", "HPF12", "BPF12".
    Patch& filter (int n, const char* type, float cutoff, float resonance, float breath,
                   float keyTrack = 0.0f);
    Patch& filterEnvelope (int n, int eg); // breath sub-modulation of filter n: breath x EG eg (0: gate)
    Patch& connection (const char* mode);  // "Serial", "Parallel 1", "Parallel 2"
    Patch& allpass (int stages, float frequency, float resonance, float mix); // Filter 3 on
    Patch& allpassOff();

    // Amplifiers (n = 1, 2).
    Patch& amp (int n, float level, float breath);
    Patch& ampEnvelope (int n, int eg); // breath x EG eg (0: gate)

    // Envelopes (n = 1..4) on the 0..10 panel scale.
    Patch& eg (int n, float attack, float decay, float sustain, float release, bool retrigger = false);

    // LFOs (n = 1, 2): waveform "SAW", "TRI", "SQU"; free speed on the panel scale.
    Patch& lfo (int n, const char* waveform, float speed, bool keySync = false);
    Patch& lfoBeat (int n, const char* waveform, const char* beat);

    // Modulation slots (k = 1..8), sources and destinations by name.
    Patch& mod (int k, const char* source1, const char* destination, float depth,
                const char* source2 = "None");

    Patch& glide (float minimumSpeed, float speed = 0.0f, const char* mode = "Time");
    Patch& bendRange (float semitones);
    Patch& transpose (int semitones);
    Patch& eq (float lowDb, float highDb);
    Patch& exciter (float frequency, float mix);
    Patch& enhancer (float delayL, float delayR, float mix);
    Patch& analog (float amount);
    Patch& level (float masterLevel);
    Patch& breathSmooth (float ms);

    // Effects: each call switches the unit on with the given settings.
    Patch& phaser (float stereo, float speed, float feedback, float lowpass, float wetDry);
    Patch& chorus (float rate, float depth, float mix);
    Patch& delay (int which, float seconds, float feedback, float lowpassHz, float highpassHz, float wet);
    Patch& reverb (float size, float width, float highDamp, float wetDry);
};
} // namespace factory
