/*
 * Reaches the settings through the framework's current application object, so callers need no
 * reference to it; without settings, reading a switch gives true and storing gives false.
 */
#include "app/StandaloneAccess.h"

#include "app/ZelStandAloneApp.h"

bool isStandalone()
{
    return juce::StandalonePluginHolder::getInstance() != nullptr;
}

juce::PropertiesFile* getStandaloneSettings()
{
    // The cast gives null for a missing application object as well as for one of another type.
    if (auto* app = dynamic_cast<ZelStandAloneApp*> (juce::JUCEApplicationBase::getInstance()))
        return app->getSettings();
    return nullptr;
}

bool getStandaloneBoolSetting (const juce::String& key)
{
    if (auto* settings = getStandaloneSettings())
        return settings->getBoolValue (key, true);
    return true;
}

bool setStandaloneSetting (const juce::String& key, const juce::var& value)
{
    auto* settings = getStandaloneSettings();
    if (settings == nullptr)
        return false;
    settings->setValue (key, value);
    return settings->saveIfNeeded();
}
