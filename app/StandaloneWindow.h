#pragma once
// The stand-alone application's window: the framework's, with its options menu, except that
// "Load a saved state..." reads the chosen file through the bounded reader (a regular file of at
// most maxStateFileBytes, examined before it is opened and opened without blocking) instead of
// the framework's, which reads whatever it is given whole on the message thread: a FIFO would
// hang it, a huge file take all memory.
//
// Message thread.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    /** The largest state file read: the largest state the processor writes is a bank's size. */
    static constexpr size_t maxStateFileBytes = size_t{256} << 20;

    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    /** Reads file and hands its bytes to the holder's processor; a file that cannot be read is
        told (with the reason, never its bytes) and the state stays. True when the state was
        handed over. */
    static bool loadStateFrom (juce::StandalonePluginHolder& holder, const juce::File& file);

private:
    void buttonClicked (juce::Button*) override;
    void askUserToLoadState();

    std::unique_ptr<juce::FileChooser> stateChooser;
};
