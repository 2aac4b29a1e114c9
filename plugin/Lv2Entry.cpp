// The LV2 entry points (plug-in and UI): the framework's LV2 wrapper, compiled for this one
// format, from the copy that plugin/CMakeLists.txt writes (two edits, see there), with
// JucePlugin_LV2URI from the JuceLV2Defines.h written next to it. Its TTL writer ends with
// zellv2::finishTurtle (plugin/Lv2Turtle.h).
#undef JucePlugin_Build_LV2
#define JucePlugin_Build_LV2 1
#undef JucePlugin_Build_Standalone
#define JucePlugin_Build_Standalone 0

#include "plugin/Lv2Turtle.h"

#include "juce_audio_plugin_client_LV2.cpp"
