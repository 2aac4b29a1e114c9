// The application entry: the framework's stand-alone wrapper (which holds main) asks this factory
// for the application object.
#include "app/ZelStandAloneApp.h"

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZelStandAloneApp();
}
