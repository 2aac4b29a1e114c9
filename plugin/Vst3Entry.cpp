// The VST3 entry points: the framework's VST3 wrapper, compiled for this one format. The shared
// libraries are compiled once for the application and both plug-ins (only the wrapper differs).
#undef JucePlugin_Build_VST3
#define JucePlugin_Build_VST3 1
#undef JucePlugin_Build_Standalone
#define JucePlugin_Build_Standalone 0

#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
