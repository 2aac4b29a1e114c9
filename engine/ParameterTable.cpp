// The synthesizer's parameter table, its choice lists and the text forms of values.
#include "engine/ParameterTable.h"
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>
#include <unordered_map>

namespace
{
// Row order is the parameter numbering: the functions below use an index straight as the row
// position, so a row moved or inserted renumbers everything after it. Each row reads name, id,
// unit, type, minimum, maximum, default, step and reserved. A Choice row starts at 0, and its
// maximum is the length of its list minus one. The array is sized by kNumParameters, so a missing
// row would still compile, as zeros with a null id, which findParameterById cannot take.
const ParameterInfo parameterTable[kNumParameters] = {
    {"OSC 1 Sync", "Osc1Sync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                                // 0
    {"OSC 1 Semi", "Osc1Semi", "Semitones", Integer, -36.0f, 36.0f, 0.0f, 1.0f, 0},                   // 1
    {"OSC 1 Tune", "Osc1Tune", "Cents", Cents, -50.0f, 50.0f, 0.0f, 1.0f, 0},                         // 2
    {"OSC 1 SAW Level", "Osc1SawLevel", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                 // 3
    {"OSC 1 TRI Level", "Osc1TriLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 4
    {"OSC 1 PWM Level", "Osc1PwmLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 5
    {"OSC 1 PWM Width", "Osc1PwmWidth", "%", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},                 // 6
    {"OSC 1 Output 1", "Osc1Output1", "", Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0},                         // 7
    {"OSC 1 Output 2", "Osc1Output2", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 8
    {"OSC 2 Sync", "Osc2Sync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                                // 9
    {"OSC 2 Semi", "Osc2Semi", "Semitones", Integer, -36.0f, 36.0f, 0.0f, 1.0f, 0},                   // 10
    {"OSC 2 Tune", "Osc2Tune", "Cents", Cents, -50.0f, 50.0f, 5.0f, 1.0f, 0},                         // 11
    {"OSC 2 SAW Level", "Osc2SawLevel", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                 // 12
    {"OSC 2 TRI Level", "Osc2TriLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 13
    {"OSC 2 PWM Level", "Osc2PwmLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 14
    {"OSC 2 PWM Width", "Osc2PwmWidth", "%", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},                 // 15
    {"OSC 2 Output 1", "Osc2Output1", "", Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0},                         // 16
    {"OSC 2 Output 2", "Osc2Output2", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 17
    {"OSC 3 Sync", "Osc3Sync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                                // 18
    {"OSC 3 Semi", "Osc3Semi", "Semitones", Integer, -36.0f, 36.0f, 0.0f, 1.0f, 0},                   // 19
    {"OSC 3 Tune", "Osc3Tune", "Cents", Cents, -50.0f, 50.0f, 0.0f, 1.0f, 0},                         // 20
    {"OSC 3 SAW Level", "Osc3SawLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 21
    {"OSC 3 TRI Level", "Osc3TriLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 22
    {"OSC 3 PWM Level", "Osc3PwmLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 23
    {"OSC 3 PWM Width", "Osc3PwmWidth", "%", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},                 // 24
    {"OSC 3 Output 1", "Osc3Output1", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 25
    {"OSC 3 Output 2", "Osc3Output2", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 26
    {"OSC 4 Sync", "Osc4Sync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                                // 27
    {"OSC 4 Semi", "Osc4Semi", "Semitones", Integer, -36.0f, 36.0f, 0.0f, 1.0f, 0},                   // 28
    {"OSC 4 Tune", "Osc4Tune", "Cents", Cents, -50.0f, 50.0f, 0.0f, 1.0f, 0},                         // 29
    {"OSC 4 SAW Level", "Osc4SawLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 30
    {"OSC 4 TRI Level", "Osc4TriLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                  // 31
    {"OSC 4 Noise Level", "Osc4NoiseLevel", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},              // 32
    {"OSC 4 Noise Lo-Fi", "Osc4NoiseLoFi", "%", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},              // 33
    {"OSC 4 Output 1", "Osc4Output1", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 34
    {"OSC 4 Output 2", "Osc4Output2", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 35
    {"Filter 1 Type", "Filter1Type", "", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0},                          // 36
    {"Filter 1 Cutoff", "Filter1Frequency", "", Continuous, 0.0f, 10.0f, 1.7f, 0.1f, 0},              // 37
    {"Filter 1 Resonance", "Filter1Resonance", "", Continuous, 0.0f, 10.0f, 2.0f, 0.1f, 0},           // 38
    {"Filter 1 Key Track", "Filter1KeyTrack", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},          // 39
    {"Filter 1 Breath", "Filter1Breath", "", Continuous, -10.0f, 10.0f, 7.0f, 0.1f, 0},               // 40
    {"Filter 2 Type", "Filter2Type", "", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0},                          // 41
    {"Filter 2 Cutoff", "Filter2Frequency", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},             // 42
    {"Filter 2 Resonance", "Filter2Resonance", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},           // 43
    {"Filter 2 Key Track", "Filter2KeyTrack", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},          // 44
    {"Filter 2 Breath", "Filter2Breath", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},               // 45
    {"Filter Connection", "FilterConnection", "", Choice, 0.0f, 2.0f, 0.0f, 1.0f, 0},                 // 46
    {"Filter 3 Enabled", "Filter3Enabled", "", Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0},                    // 47
    {"Filter 3 Stage", "Filter3Stage", "", Integer, 2.0f, 24.0f, 22.0f, 1.0f, 0},                     // 48
    {"Filter 3 Frequency", "Filter3Frequency", "", Continuous, 0.0f, 10.0f, 7.0f, 0.1f, 0},           // 49
    {"Filter 3 Resonance", "Filter3Resonance", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},         // 50
    {"Filter 3 Mix", "Filter3Mix", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                     // 51
    {"AMP 1 Level", "Amp1Level", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                        // 52
    {"AMP 1 Breath", "Amp1Breath", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                      // 53
    {"AMP 2 Level", "Amp2Level", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                        // 54
    {"AMP 2 Breath", "Amp2Breath", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                      // 55
    {"EG 1 Attack", "Eg1Attack", "", Continuous, 0.0f, 10.0f, 2.6f, 0.1f, 0},                         // 56
    {"EG 1 Decay", "Eg1Decay", "", Continuous, 0.0f, 10.0f, 3.1f, 0.1f, 0},                           // 57
    {"EG 1 Sustain", "Eg1Sustain", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                       // 58
    {"EG 1 Release", "Eg1Release", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                       // 59
    {"EG 1 Retrigger", "Eg1Retrigger", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                        // 60
    {"EG 2 Attack", "Eg2Attack", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                         // 61
    {"EG 2 Decay", "Eg2Decay", "", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},                           // 62
    {"EG 2 Sustain", "Eg2Sustain", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                      // 63
    {"EG 2 Release", "Eg2Release", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                       // 64
    {"EG 2 Retrigger", "Eg2Retrigger", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                        // 65
    {"EG 3 Attack", "Eg3Attack", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                         // 66
    {"EG 3 Decay", "Eg3Decay", "", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},                           // 67
    {"EG 3 Sustain", "Eg3Sustain", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                      // 68
    {"EG 3 Release", "Eg3Release", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                       // 69
    {"EG 3 Retrigger", "Eg3Retrigger", "", Switch, 0.0f, 1.0f, 0.0f, 0.1f, 0},                        // 70
    {"EG 4 Attack", "Eg4Attack", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                         // 71
    {"EG 4 Decay", "Eg4Decay", "", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},                           // 72
    {"EG 4 Sustain", "Eg4Sustain", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                      // 73
    {"EG 4 Release", "Eg4Release", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                       // 74
    {"EG 4 Retrigger", "Eg4Retrigger", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                        // 75
    {"LFO 1 Waveform", "Lfo1Waveform", "", Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0},                        // 76
    {"LFO 1 Key Sync", "Lfo1KeySync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 77
    {"LFO 1 BPM Sync", "Lfo1BPMSync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 78
    {"LFO 1 Speed", "Lfo1Speed", "", Continuous, 0.0f, 10.0f, 2.0f, 0.1f, 0},                         // 79
    {"LFO 2 Waveform", "Lfo2Waveform", "", Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0},                        // 80
    {"LFO 2 Key Sync", "Lfo2KeySync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 81
    {"LFO 2 BPM Sync", "Lfo2BpmSync", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},                         // 82
    {"LFO 2 Speed", "Lfo2Speed", "", Continuous, 0.0f, 10.0f, 2.0f, 0.1f, 0},                         // 83
    {"MOD 1 Source 1", "Mod1Source1", "", Choice, 0.0f, 55.0f, 12.0f, 1.0f, 0},                       // 84
    {"MOD 1 Source 2", "Mod1Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 85
    {"MOD 1 Destination", "Mod1Destination", "", Choice, 0.0f, 44.0f, 3.0f, 1.0f, 0},                 // 86
    {"MOD 1 Depth", "Mod1Depth", "", Continuous, -10.0f, 10.0f, 1.0f, 0.1f, 0},                       // 87
    {"MOD 2 Source 1", "Mod2Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 88
    {"MOD 2 Source 2", "Mod2Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 89
    {"MOD 2 Destination", "Mod2Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 90
    {"MOD 2 Depth", "Mod2Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 91
    {"MOD 3 Source 1", "Mod3Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 92
    {"MOD 3 Source 2", "Mod3Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 93
    {"MOD 3 Destination", "Mod3Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 94
    {"MOD 3 Depth", "Mod3Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 95
    {"MOD 4 Source 1", "Mod4Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 96
    {"MOD 4 Source 2", "Mod4Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 97
    {"MOD 4 Destination", "Mod4Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 98
    {"MOD 4 Depth", "Mod4Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 99
    {"MOD 5 Source 1", "Mod5Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 100
    {"MOD 5 Source 2", "Mod5Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 101
    {"MOD 5 Destination", "Mod5Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 102
    {"MOD 5 Depth", "Mod5Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 103
    {"MOD 6 Source 1", "Mod6Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 104
    {"MOD 6 Source 2", "Mod6Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 105
    {"MOD 6 Destination", "Mod6Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 106
    {"MOD 6 Depth", "Mod6Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 107
    {"MOD 7 Source 1", "Mod7Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 108
    {"MOD 7 Source 2", "Mod7Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 109
    {"MOD 7 Destination", "Mod7Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 110
    {"MOD 7 Depth", "Mod7Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 111
    {"MOD 8 Source 1", "Mod8Source1", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 112
    {"MOD 8 Source 2", "Mod8Source2", "", Choice, 0.0f, 55.0f, 0.0f, 1.0f, 0},                        // 113
    {"MOD 8 Destination", "Mod8Destination", "", Choice, 0.0f, 44.0f, 0.0f, 1.0f, 0},                 // 114
    {"MOD 8 Depth", "Mod8Depth", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                       // 115
    {"Transpose", "Transpose", "Seminotes", Integer, -24.0f, 24.0f, 0.0f, 1.0f, 0},                   // 116
    {"Pitch Bend Range", "PitchBendRange", "Seminotes", Continuous, 0.0f, 24.0f, 2.0f, 0.5f, 0},      // 117
    {"Glide MIDI Enabled", "GlideMidiEnabled", "", Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0},                // 118
    {"Glide Mode", "GlideMode", "", Choice, 0.0f, 1.0f, 0.0f, 1.0f, 0},                               // 119
    {"Glide Speed", "GlideSpeed", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                        // 120
    {"EQ Low Gain", "EqLowGain", "dB", Continuous, -18.0f, 18.0f, 0.0f, 0.1f, 0},                     // 121
    {"EQ High Gain", "EqHighGain", "dB", Continuous, -18.0f, 18.0f, 0.0f, 0.1f, 0},                   // 122
    {"Exciter Frequency", "ExciterFrequency", "", Continuous, 0.0f, 10.0f, 9.0f, 0.1f, 0},            // 123
    {"Exciter Mix", "ExciterMix", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                      // 124
    {"Enhancer Delay L", "EnhancerDelayL", "ms", Continuous, 0.0f, 50.0f, 10.0f, 0.1f, 0},            // 125
    {"Enhancer Delay R", "EnhancerDelayR", "ms", Continuous, 0.0f, 50.0f, 20.0f, 0.1f, 0},            // 126
    {"Enhancer Mix", "EnhancerMix", "", Continuous, -10.0f, 10.0f, 0.0f, 0.1f, 0},                    // 127
    {"Master Tune", "MasterTune", "Cents", Cents, -50.0f, 50.0f, 0.0f, 1.0f, 0},                      // 128
    {"Master Level", "MasterLevel", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},                     // 129
    {"OSC 1 Waveform 2", "Osc1Waveform2", "", Choice, 0.0f, 61.0f, 3.0f, 1.0f, 0},                    // 130
    {"OSC 2 Waveform 2", "Osc2Waveform2", "", Choice, 0.0f, 61.0f, 3.0f, 1.0f, 0},                    // 131
    {"OSC 3 Waveform 2", "Osc3Waveform2", "", Choice, 0.0f, 61.0f, 3.0f, 1.0f, 0},                    // 132
    {"OSC 4 Waveform 2", "Osc4Waveform2", "", Choice, 0.0f, 61.0f, 3.0f, 1.0f, 0},                    // 133
    {"OSC 1 Waveform 3", "Osc1Waveform3", "", Continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0},                 // 134
    {"OSC 2 Waveform 3", "Osc2Waveform3", "", Continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0},                 // 135
    {"OSC 3 Waveform 3", "Osc3Waveform3", "", Continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0},                 // 136
    {"OSC 4 Waveform 3", "Osc4Waveform3", "", Continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0},                 // 137
    {"LFO 1 Beat", "Lfo1Beat", "", Choice, 0.0f, 22.0f, 8.0f, 1.0f, 0},                               // 138
    {"LFO 2 Beat", "Lfo2Beat", "", Choice, 0.0f, 22.0f, 8.0f, 1.0f, 0},                               // 139
    {"dummy 140", "Dummy140", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 140
    {"Gate Open Smooth Time", "GateOpenSmoothTime", "", Continuous, 0.1f, 1000.0f, 2.0f, 1.0f, 0},    // 141
    {"Gate Close Smooth Time", "GateCloseSmoothTime", "", Continuous, 0.1f, 1000.0f, 15.0f, 1.0f, 0}, // 142
    {"Pitch Bend Smooth Time", "PitchBendSmoothTime", "", Continuous, 0.1f, 1000.0f, 5.0f, 1.0f, 0},  // 143
    {"Breath Smooth Time", "BreathSmoothTime", "", Continuous, 0.0f, 25.0f, 12.0f, 1.0f, 0},          // 144
    {"Glide Smooth Time", "GlideSmoothTime", "", Continuous, 0.1f, 1000.0f, 5.0f, 1.0f, 0},           // 145
    {"Filter 1 Breath Sub Mod", "Filter1BreathSubMod", "", Choice, 0.0f, 4.0f, 0.0f, 1.0f, 0},        // 146
    {"Filter 2 Breath Sub Mod", "Filter2BreathSubMod", "", Choice, 0.0f, 4.0f, 0.0f, 1.0f, 0},        // 147
    {"Amp 1 Breath Sub Mod", "Amp1BreathSubMod", "", Choice, 0.0f, 4.0f, 0.0f, 1.0f, 0},              // 148
    {"Amp 2 Breath Sub Mod", "Amp2BreathSubMod", "", Choice, 0.0f, 4.0f, 0.0f, 1.0f, 0},              // 149
    {"Glide Minimum Speed", "GlideMinimumSpeed", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},         // 150
    {"Analog", "Analog", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                                 // 151
    {"dummy 152", "Dummy152", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 152
    {"dummy 153", "Dummy153", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 153
    {"dummy 154", "Dummy154", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 154
    {"dummy 155", "Dummy155", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 155
    {"dummy 156", "Dummy156", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 156
    {"dummy 157", "Dummy157", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 157
    {"dummy 158", "Dummy158", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 158
    {"dummy 159", "Dummy159", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 159
    {"dummy 160", "Dummy160", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 160
    {"dummy 161", "Dummy161", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 161
    {"dummy 162", "Dummy162", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 162
    {"dummy 163", "Dummy163", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 163
    {"dummy 164", "Dummy164", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 164
    {"dummy 165", "Dummy165", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 165
    {"dummy 166", "Dummy166", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 166
    {"dummy 167", "Dummy167", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 167
    {"dummy 168", "Dummy168", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 168
    {"dummy 169", "Dummy169", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 169
    {"dummy 170", "Dummy170", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 170
    {"dummy 171", "Dummy171", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 171
    {"dummy 172", "Dummy172", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 172
    {"dummy 173", "Dummy173", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 173
    {"dummy 174", "Dummy174", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 174
    {"dummy 175", "Dummy175", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 175
    {"dummy 176", "Dummy176", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 176
    {"dummy 177", "Dummy177", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 177
    {"dummy 178", "Dummy178", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 178
    {"dummy 179", "Dummy179", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 179
    {"dummy 180", "Dummy180", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 180
    {"dummy 181", "Dummy181", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 181
    {"dummy 182", "Dummy182", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 182
    {"dummy 183", "Dummy183", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 183
    {"dummy 184", "Dummy184", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 184
    {"dummy 185", "Dummy185", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 185
    {"dummy 186", "Dummy186", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 186
    {"dummy 187", "Dummy187", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 187
    {"dummy 188", "Dummy188", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 188
    {"dummy 189", "Dummy189", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 189
    {"dummy 190", "Dummy190", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 190
    {"dummy 191", "Dummy191", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 191
    {"dummy 192", "Dummy192", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 192
    {"dummy 193", "Dummy193", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 193
    {"dummy 194", "Dummy194", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 194
    {"dummy 195", "Dummy195", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 195
    {"dummy 196", "Dummy196", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 196
    {"dummy 197", "Dummy197", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 197
    {"dummy 198", "Dummy198", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 198
    {"dummy 199", "Dummy199", "", Continuous, 0.0f, 10.0f, 0.0f, 0.1f, 0},                            // 199
};

// Choice lists: the texts are also the stored form of choice values in program XML, so every
// character stands exactly as users' files have it.
const char* const filterTypes[4] = {"LPF24", "LPF12", "HPF12", "BPF12"};
// The position is the parameter value: 0 is Serial, the default of row 46, and 2 is that row's
// maximum. A text inserted in the middle would change what the later numbers select.
const char* const filterConnections[3] = {"Serial", "Parallel 1", "Parallel 2"};
// Shared by both LFO waveform rows, whose default of 1 selects TRI. If this list grows, the
// maximum of 2 in rows 76 and 80 has to grow with it.
const char* const lfoWaveforms[3] = {"SAW", "TRI", "SQU"};
// Row 119 is a Choice from 0 to 1 and not a Switch, so its two values read as Time and Rate
// instead of Off and On.
const char* const glideModes[2] = {"Time", "Rate"};
// Serves the four rows 146 to 149, each of which defaults to 0, BREATH.
const char* const breathSubModulations[5] = {"BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4"};
// Both source rows of a modulation slot use this list. The default of 12 for MOD 1 Source 1,
// counted from None as 0, lands on "EG 1 (+)". The declared size must equal the number of texts:
// one too many does not compile, but one too few leaves a null entry at the end, which
// equalsNoCase would dereference.
const char* const modulationSources[56] = {
    "None",
    "Breath (+)",
    "Breath (+-)",
    "Vibrato (+-)",
    "Vibrato Raw (+)",
    "Pitch Bend (+-)",
    "Glide (+)",
    "Note (+)",
    "Note (+-)",
    "Velocity (+)",
    "Velocity (+-)",
    "Gate (+)",
    "EG 1 (+)",
    "EG 1 (+-)",
    "EG 2 (+)",
    "EG 2 (+-)",
    "EG 3 (+)",
    "EG 3 (+-)",
    "EG 4 (+)",
    "EG 4 (+-)",
    "LFO 1 (+)",
    "LFO 1 (+-)",
    "LFO 2 (+)",
    "LFO 2 (+-)",
    "OSC 1 (+)",
    "OSC 1 (+-)",
    "OSC 1 SAW (+)",
    "OSC 1 SAW (+-)",
    "OSC 1 TRI (+)",
    "OSC 1 TRI (+-)",
    "OSC 1 PWM (+)",
    "OSC 1 PWM (+-)",
    "OSC 2 (+)",
    "OSC 2 (+-)",
    "OSC 2 SAW (+)",
    "OSC 2 SAW (+-)",
    "OSC 2 TRI (+)",
    "OSC 2 TRI (+-)",
    "OSC 2 PWM (+)",
    "OSC 2 PWM (+-)",
    "OSC 3 (+)",
    "OSC 3 (+-)",
    "OSC 3 SAW (+)",
    "OSC 3 SAW (+-)",
    "OSC 3 TRI (+)",
    "OSC 3 TRI (+-)",
    "OSC 3 PWM (+)",
    "OSC 3 PWM (+-)",
    "OSC 4 (+)",
    "OSC 4 (+-)",
    "OSC 4 SAW (+)",
    "OSC 4 SAW (+-)",
    "OSC 4 TRI (+)",
    "OSC 4 TRI (+-)",
    "OSC 4 Noise (+)",
    "OSC 4 Noise (+-)",
};
// The third row of each modulation slot picks from this list. MOD 1 defaults to 3, OSC 1 Pitch, so
// with its source default the first slot starts out routing "EG 1 (+)" to that pitch at depth 1,
// while the other slots default to None. The four oscillator blocks begin six entries apart, at 3,
// 9, 15 and 21.
const char* const modulationDestinations[45] = {
    "None",
    "OSC Master Pitch",
    "OSC Master PWM Width",
    "OSC 1 Pitch",
    "OSC 1 FM",
    "OSC 1 SAW Level",
    "OSC 1 TRI Level",
    "OSC 1 PWM Level",
    "OSC 1 PWM Phase",
    "OSC 2 Pitch",
    "OSC 2 FM",
    "OSC 2 SAW Level",
    "OSC 2 TRI Level",
    "OSC 2 PWM Level",
    "OSC 2 PWM Phase",
    "OSC 3 Pitch",
    "OSC 3 FM",
    "OSC 3 SAW Level",
    "OSC 3 TRI Level",
    "OSC 3 PWM Level",
    "OSC 3 PWM Phase",
    "OSC 4 Pitch",
    "OSC 4 FM",
    "OSC 4 SAW Level",
    "OSC 4 TRI Level",
    "OSC 4 Noise Level",
    "OSC 4 PWM Phase",
    "Filter 1 Frequency",
    "Filter 1 Resonance",
    "Filter 2 Frequency",
    "Filter 2 Resonance",
    "Filter 3 Frequency",
    "Filter 3 Resonance",
    "Filter 3 Mix",
    "AMP Master Level",
    "AMP 1 Level",
    "AMP 2 Level",
    "EG 1 Rate",
    "EG 2 Rate",
    "EG 3 Rate",
    "EG 4 Rate",
    "Exciter Frequency",
    "Exciter Mix",
    "Enhancer Delay",
    "Enhancer Mix",
};
// Used by the Waveform 2 rows of the four oscillators, whose default of 3 is TRI. No two texts may
// differ in letter case alone, because parameterValueFromText ignores case and returns the first
// match, which would leave the second one out of reach.
const char* const oscillatorWaveforms[62] = {
    "Ext.In L+R",
    "Ext.In L",
    "Ext.In R",
    "TRI",
    "SIN",
    "ASax",
    "Clarinet",
    "D50Saw",
    "Harmonica",
    "Oboe",
    "Tb",
    "Tp",
    "BO_1_C5HH",
    "BO_2_C5HH",
    "BOTC01_C5HH",
    "BOTC02_C5HH",
    "TC06",
    "TC07",
    "TC08",
    "TC09",
    "LC_BOTC",
    "LC_RQM_LM",
    "LC_RQM_MM",
    "LC_QX_LH",
    "LC_QX_MH",
    "LC_BO_LH_RO25_T0",
    "LC_BO_LH_RO25_T1",
    "LC_BO_LH_RO25_T2",
    "LC_BO_LH_RO25_T3",
    "LC_BO_LH_RO25_T4",
    "LC_BO_LH_RO25_T5",
    "LC_BO_LH_RO25_T6",
    "LC_BO_LH_RO25_T7",
    "LC_BO_LH_RO25_T8",
    "LC_BO_LH_ROMAX_T0",
    "LC_BO_LH_ROMAX_T1",
    "LC_BO_LH_ROMAX_T2",
    "LC_BO_LH_ROMAX_T3",
    "LC_BO_LH_ROMAX_T4",
    "LC_BO_LH_ROMAX_T5",
    "LC_BO_LH_ROMAX_T6",
    "LC_BO_LH_ROMAX_T7",
    "LC_BO_LH_ROMAX_T8",
    "LC_WO_LH_RO2",
    "LC_TC_LH_T0",
    "LC_TC_LH_T1",
    "LC_TC_LH_T2",
    "LC_TC_LH_T3",
    "LC_TC_LH_T4",
    "LC_TC_LH_T5",
    "LC_TC_LH_T6",
    "LC_TC_LH_T7",
    "LC_TC_LH_T8",
    "LC_TC_MH_T0",
    "LC_TC_MH_T1",
    "LC_TC_MH_T2",
    "LC_TC_MH_T3",
    "LC_TC_MH_T4",
    "LC_TC_MH_T5",
    "LC_TC_MH_T6",
    "LC_TC_MH_T7",
    "LC_TC_MH_T8",
};
// Runs from the longest note value to the shortest, with dotted values (".") and triplets ("T")
// sorted in by length: 1/4. is 3/8 of a whole note, 1/2T is 1/3 and 1/4 is 1/4, so they follow one
// another. The default of 8 in rows 138 and 139 is 1/4.
const char* const lfoBeats[23] = {
    "4/1",   "3/1",  "2/1",  "1/1",   "1/2.",  "1/2",  "1/4.",  "1/2T",  "1/4",  "1/8.",  "1/4T",  "1/8",
    "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64.", "1/32T", "1/64", "1/64T", "1/128",
};

// A view of one choice list, passed by value. It owns nothing: the lists are static arrays, so the
// pointer stays valid for the life of the process. The pair of null and 0 stands for "no list".
struct ChoiceList
{
    // Points to the first of count texts, or is null when there is no list.
    const char* const* entries;
    // One more than the highest usable index: 23 for the LFO beats, whose rows have a maximum of
    // 22.
    int count;
};

// Takes the array by reference so that the compiler deduces N from its type. The count therefore
// follows the declared array size and cannot be given wrongly; a bare pointer would not compile
// here.
template <int N> constexpr ChoiceList listOf (const char* const (&entries)[N])
{
    return {entries, N};
}

// Finds the list by row position. Repeated blocks of the table are reached by fixed offsets from
// the constant of the first block, so the offsets written here must agree with the table's layout.
// The type of the row is not looked at; getParameterChoices has checked index and type before it
// calls.
ChoiceList choiceListFor (int index) noexcept
{
    using namespace param;
    // A filter block has five rows (type, cutoff, resonance, key track, breath), which puts the
    // type of Filter 2 at 36 + 5 = 41.
    if (index == Filter1Type || index == Filter1Type + 5)
        return listOf (filterTypes);
    if (index == FilterConnection)
        return listOf (filterConnections);
    // An LFO block has four rows (waveform, key sync, BPM sync, speed), so the second waveform is
    // at 76 + 4 = 80.
    if (index == Lfo1Waveform || index == Lfo1Waveform + 4)
        return listOf (lfoWaveforms);
    // Eight modulation slots of four rows fill rows 84 to 115. The offset modulo 4 tells the
    // column: 0 and 1 are the sources, 2 is the destination and 3 is the depth, which has no list.
    // Row 110, for example, has offset 26, and 26 % 4 = 2 gives the destinations.
    if (index >= Mod1Source1 && index < Mod1Source1 + 32)
        return (index - Mod1Source1) % 4 < 2    ? listOf (modulationSources)
               : (index - Mod1Source1) % 4 == 2 ? listOf (modulationDestinations)
                                                : ChoiceList{nullptr, 0};
    if (index == GlideMode)
        return listOf (glideModes);
    // These rows stand side by side, one for each oscillator (130 to 133), so a range test is
    // enough.
    if (index >= Osc1Waveform2 && index < Osc1Waveform2 + 4)
        return listOf (oscillatorWaveforms);
    // The beat rows are neighbours (138 and 139), unlike the waveform rows of the same LFOs, which
    // are four apart.
    if (index == Lfo1Beat || index == Lfo1Beat + 1)
        return listOf (lfoBeats);
    // The range reaches beyond the filters named by its first constant: 146 and 147 belong to the
    // filters, 148 and 149 to the amps.
    if (index >= Filter1BreathSubMod && index < Filter1BreathSubMod + 4)
        return listOf (breathSubModulations);
    // A new Choice row without a case above ends up here. Its values would then be shown as
    // numbers with two decimals, and every text read back for it would give 0.
    return {nullptr, 0};
}

// The public functions that take an index test it here before they touch the table. The -1 that
// findParameterById returns for an unknown id fails this test too, so its result can be passed on
// to them directly.
bool inRange (int index) noexcept
{
    return index >= 0 && index < kNumParameters;
}

// Changes A to Z only, so 'Q' becomes 'q', while digits, signs and the bytes of multi-byte UTF-8
// characters come back as they are.
char asciiLower (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// Case-insensitive equality of ASCII letters, independent of the process locale.
bool equalsNoCase (const char* a, const char* b) noexcept
{
    // Runs until the first difference or until either text ends. Neither pointer may be null,
    // which is why parameterValueFromText replaces a null text before it compares.
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (asciiLower (*a) != asciiLower (*b))
            return false;
    // At least one text has ended here, so the two characters are equal only if both have. "On"
    // against "One" compares the terminator with 'e' and fails: a mere prefix is no match.
    return *a == *b;
}

// Hands out one "C" locale for number parsing, whatever locale the process has set. It is created
// at the first call, under the language's guarantee that only one thread initialises a local
// static, and is kept until the process ends.
locale_t cLocale() noexcept
{
    // newlocale returns a zero handle when it fails. That result is kept as well and not tried
    // again, so the caller has to test for it.
    static const locale_t c = newlocale (LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

// A number read from text that is not finite as a float stands for the row default.
float finiteOrDefault (int index, double v) noexcept
{
    // The test is made on the float because a finite double can still be too large for it: 1e39
    // becomes infinite and gives the default, as do the texts "inf" and "nan". Text without any
    // number is not caught, since it parses as 0. The index must already have been checked.
    const float f = (float)v;
    return std::isfinite (f) ? f : parameterTable[index].defaultValue;
}
} // namespace

namespace param_text
{
std::string formatTwoDecimals (float value)
{
    // Room for every finite float: the largest has 39 digits before the point, and the sign, the
    // point and two decimals bring that to 43 characters.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 2);
    // to_chars writes no terminator, so the string is made from the range that ends at result.ptr.
    // After an error the range is empty, and so is the string.
    return std::string (buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// Reads the number at the start of the text and ignores the rest, so "3.5 dB" gives 3.5. Leading
// blanks are skipped. Null, empty text and text that does not begin with a number give 0. Because
// strtod also accepts "inf" and "nan", the result need not be finite; finiteOrDefault deals with
// that.
double parseLeadingNumber (const char* text) noexcept
{
    if (text == nullptr)
        return 0.0;
    const locale_t c = cLocale();
    // Without the "C" handle the text is still parsed, but by the rules of the process locale.
    // Where that has a decimal comma, "3.5" would stop at the point and give 3.
    if (c == (locale_t)0)
        return std::strtod (text, nullptr);
    // The locale goes in as an argument, so neither the process nor the thread has its own locale
    // switched, and other code running at the same time notices nothing.
    return strtod_l (text, nullptr, c);
}
} // namespace param_text

// The dummy rows are counted as well, so a loop over all parameters meets them too.
int getNumParameters() noexcept
{
    return kNumParameters;
}

// The pointer leads into the constant table: the caller does not own it, and it stays valid for
// the life of the process. Null means that the index is out of range.
const ParameterInfo* getParameterInfo (int index) noexcept
{
    return inRange (index) ? &parameterTable[index] : nullptr;
}

// Returns the list with its length, or null with a count of 0 for a bad index, a row that is not a
// Choice, or a Choice without a list. The texts are static and must not be freed.
const char* const* getParameterChoices (int index, int& count) noexcept
{
    // Cleared before any return, so that a loop bounded by count does nothing after a null result.
    // parameterValueFromText relies on this and does not test the pointer.
    count = 0;
    if (!inRange (index) || parameterTable[index].type != Choice)
        return nullptr;
    const ChoiceList list = choiceListFor (index);
    count = list.count;
    return list.entries;
}

// Chooses the text by the type of the row. The Choice and Integer cases return only when the value
// suits them; otherwise control falls through to the two-decimal form at the end. The value is not
// clamped first, so a number outside the row's range is shown as it is. A bad index gives an empty
// string.
std::string getParameterText (int index, float value)
{
    if (!inRange (index))
        return {};
    const ParameterInfo& row = parameterTable[index];
    // Both comparisons are false for NaN, so neither NaN nor a huge value reaches the conversion
    // to int below, where the result would be undefined.
    if (row.type == Choice && row.minValue <= value && value <= row.maxValue)
    {
        int count = 0;
        const char* const* entries = getParameterChoices (index, count);
        // The conversion cuts off the fraction instead of rounding, so 2.9 selects entry 2.
        // Subtracting the minimum turns the value into a list position; with Choice rows that
        // start at 0 it changes nothing.
        const int k = (int)(value - row.minValue);
        // The row's maximum and the length of the list are written down in two places. Should the
        // maximum be the larger, this test keeps the read inside the list and the value is shown
        // as a number.
        if (entries != nullptr && k >= 0 && k < count)
            return entries[k];
    }
    // The middle of the range decides, not equality with 1: 0.49 reads Off and 0.5 reads On. NaN
    // fails the comparison and reads Off.
    if (row.type == Switch)
        return value >= 0.5f ? "On" : "Off";
    if (row.type == Integer)
    {
        // Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2. For -0.5 the result is a negative
        // zero, which the conversion to long turns into a plain "0" without a sign.
        const double t = std::trunc ((double)value);
        // The limit of 2^31 keeps the conversion defined even where long has only 32 bits. Larger
        // values and NaN fail the test and get the two-decimal form instead.
        if (std::fabs (t) < 2147483648.0)
            return std::to_string ((long)t);
    }
    // Continuous and Cents rows come straight here, joined by the values that the cases above
    // passed over. A tuning of 5 cents reads "5.00"; the unit is not added.
    return param_text::formatTwoDecimals (value);
}

// The way back from getParameterText, as far as the text still holds the value: a continuous
// number returns with two decimals. The result is not held to the row's range or step, so "99" for
// OSC 1 Semi gives 99 although the maximum is 36; clampParameterValue does the limiting. A bad
// index gives 0.
float parameterValueFromText (int index, const char* text) noexcept
{
    if (!inRange (index))
        return 0.0f;
    // From here on null behaves like an empty text: 0 for the numeric and Switch rows, and the
    // first entry for a Choice.
    if (text == nullptr)
        text = "";
    const ParameterInfo& row = parameterTable[index];
    switch (row.type)
    {
    case Continuous:
    case Cents:
    // Whole numbers are not enforced: "2.7" returns 2.7, although getParameterText would show that
    // value as 2.
    case Integer:
        return finiteOrDefault (index, param_text::parseLeadingNumber (text));
    case Switch:
        // The words have to be tried before the number, because the parser finds no number in "On"
        // and would return 0, the value for off.
        if (equalsNoCase (text, "On"))
            return 1.0f;
        if (equalsNoCase (text, "Off"))
            return 0.0f;
        // Accepts the numeric form too, such as "1". A fraction is kept: "0.7" returns 0.7, which
        // getParameterText then shows as On.
        return finiteOrDefault (index, param_text::parseLeadingNumber (text));
    // The text must match a whole entry apart from the case of ASCII letters, so "tri" gives 3 for
    // an oscillator waveform. A digit is not taken as a list position: "2" matches no filter type
    // and gives 0.
    case Choice:
    {
        int count = 0;
        const char* const* entries = getParameterChoices (index, count);
        // Returning the bare position is right only while Choice rows have a minimum of 0, since
        // getParameterText subtracts the minimum and nothing is added back here.
        for (int k = 0; k < count; ++k)
            if (equalsNoCase (text, entries[k]))
                return (float)k;
        // An unknown name selects the first entry and not the row's default: an unrecognised
        // filter type becomes LPF24 (0), while the default is LPF12 (1).
        return 0.0f;
    }
    // The type is stored as a plain int32_t, so the compiler cannot rule out other numbers. This
    // case gives them a defined result.
    default:
        return 0.0f;
    }
}

// A bad index gives 0, which many rows also have as their true default. A caller that must tell
// the two apart can test getParameterInfo for null.
float getParameterDefault (int index) noexcept
{
    return inRange (index) ? parameterTable[index].defaultValue : 0.0f;
}

// Finds the row for an id by exact, case-sensitive comparison. That matters for rows 78 and 82,
// which are spelled Lfo1BPMSync and Lfo2BpmSync: each is found only in its own spelling. Null and
// unknown ids give -1.
int findParameterById (const char* id) noexcept
{
    if (id == nullptr)
        return -1;
    // Built once, at the first call that gets this far; other threads that arrive meanwhile wait,
    // and afterwards the map is only read. Building it allocates memory, so the first call costs
    // more than later ones, and because the function is noexcept a failed allocation ends the
    // program. The keys are views of the id literals in the table, which outlive the map, so no
    // text is copied.
    static const std::unordered_map<std::string_view, int> byId = []
    {
        std::unordered_map<std::string_view, int> m;
        // emplace leaves an existing key alone, so if two rows had the same id the lower index
        // would win and the later row could not be found by its id.
        for (int i = 0; i < kNumParameters; ++i)
            m.emplace (parameterTable[i].id, i);
        return m;
    }();
    const auto it = byId.find (std::string_view (id));
    return it == byId.end() ? -1 : it->second;
}

// Limits a value to its row's range: 40 for OSC 1 Semi becomes 36, and an infinite value ends at
// the nearer limit. The step is not applied, so 3.14 stays 3.14 in a row with step 0.1. A bad
// index gives 0.
float clampParameterValue (int index, float value) noexcept
{
    if (!inRange (index))
        return 0.0f;
    const ParameterInfo& row = parameterTable[index];
    // NaN needs its own case because each comparison with it is false: std::max and std::min,
    // called as below, would both hand it back and let it through the clamp.
    if (std::isnan (value))
        return row.defaultValue;
    return std::min (std::max (value, row.minValue), row.maxValue);
}
