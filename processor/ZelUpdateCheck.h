#pragma once
// The update check that the first editor of a processor starts: it asks the release service in
// the background whether a newer version exists and, when one does, prompts over the editor.
//
// Threads: startUpdateCheck, showUpdatePrompt and handleUpdatePromptResult run on the message
// thread, which alone opens the settings file. The request runs on a detached thread that holds
// only copies of the texts and a weak reference to the editor, and hands its result back with a
// posted call; nothing waits for it while the framework runs, and a prompt whose editor has gone
// is dropped. When the framework shuts down, every running check is abandoned (its request is
// cancelled, its result dropped) and waited for, up to a bound, so that the process never ends
// under a request thread.
#include "processor/ZelUpdateService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the request thread is given; it owns it and frees it when it ends. */
struct UpdateCheckRequest
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::String baseUrl;
    juce::String productId;
    juce::String installedVersion;
};

/** Message thread. Starts the check for the editor (which becomes the parent of the prompt);
    an empty baseUrl lets the build channel choose the service address. Nothing is sent, and no
    thread started, when that address is unset or lies under .invalid, the settings file turns the
    check off or the user was prompted within the last 24 hours. */
void startUpdateCheck (juce::Component* editor, const juce::String& baseUrl, const juce::String& productId);

/** The body of the request thread: fetches the latest release and, when it is newer than the
    installed version and the check has not been abandoned, posts showUpdatePrompt to the message
    thread. */
void updateCheckThread (UpdateCheckRequest request, UpdateCheckTicket& ticket);

/** Message thread. Shows the update alert over the editor unless the editor has gone, the check is
    turned off, the version was skipped or the user was prompted within 24 hours; records the time
    of the prompt. */
void showUpdatePrompt (juce::Component::SafePointer<juce::Component> editor, const ReleaseInfo& info,
                       const juce::String& installedVersion);

/** Message thread. The answer to the update alert: 1 "Download" opens pageUrl (only when it is a
    well-formed https: address), 2 "Skip this version" records version as skipped, 3 "Close" (also
    Escape) does nothing more. Every answer records the time, so the prompt rests for 24 hours. */
void handleUpdatePromptResult (int answer, const juce::String& version, const juce::String& pageUrl);

/** Request threads that have not ended yet (any thread). */
int updateChecksInFlight();
