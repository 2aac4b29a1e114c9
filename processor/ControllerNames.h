#pragma once
// Names of the MIDI controllers that the controller choosers offer: 0 to 95 are MIDI controllers,
// 96 is channel pressure, which the processor hands to the engine as controller 96.
#include <juce_core/juce_core.h>

constexpr int controllerNameCount = 97;

/** "02:BREATH", "03", ..., "AFT TOUCH" for 0 to 96; empty for any other number. */
juce::String getControllerName (int number);
