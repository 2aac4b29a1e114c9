/*
 * Forwards the settings pages' requests to JUCE's stand-alone plug-in holder, looking it up afresh
 * on each call instead of keeping a pointer, and turns a missing holder into false.
 */
#include "ui/settings/StandaloneHolder.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace standaloneholder
{
bool exists()
{
    return juce::StandalonePluginHolder::getInstance() != nullptr;
}

bool showAudioSettingsDialog()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return false;
    // The result reports that a holder took the request, not what the user chose.
    holder->showAudioSettingsDialog();
    return true;
}

bool saveAudioDeviceState()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return false;
    holder->saveAudioDeviceState();
    return true;
}
} // namespace standaloneholder
