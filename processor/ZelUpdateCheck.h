#pragma once
// The update check that the first editor of a processor starts: it asks the release service in
// the background whether a newer version exists and, when one does, prompts over the editor.
#include <juce_gui_basics/juce_gui_basics.h>

/** Message thread. Starts the check for the editor (which becomes the parent of the prompt);
    an empty baseUrl lets the build channel choose the service address. */
void startUpdateCheck (juce::Component* editor, const juce::String& baseUrl, const juce::String& productId);
