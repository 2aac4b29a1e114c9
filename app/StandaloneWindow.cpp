/*
 * Shows the options menu, runs the file digging dialog and passes the chosen file's bytes to the
 * processor. Item 3 leads to askUserToLoadState and, once a file is picked, to loadStateFrom;
 * other choices go to the base class. Menu and dialog both answer after the call that opened them
 * has returned, so their callbacks hold a SafePointer and do nothing once the window is gone.
 */
#include "app/StandaloneWindow.h"

#include "platform/BoundedFile.h"
#include "processor/UserMessages.h"

bool StandaloneWindow::loadStateFrom (juce::StandalonePluginHolder& holder, const juce::File& file)
{
    if (holder.processor == nullptr)
        return false;
    const auto read = platform::readRegularFile (file.getFullPathName().toStdString(), maxStateFileBytes);
    // setStateInformation takes an int, so the size must fit one; the 256 MiB limit (268435456) is
    // below INT32_MAX, and this check keeps the cast valid should the limit grow.
    if (read.status != platform::BoundedRead::Status::ok || read.bytes.size() > (size_t)INT32_MAX)
    {
        usermessages::post (TRANS ("Error whilst loading"),
                            TRANS ("The state file %1 cannot be read: %2.")
                                .replace ("%1", file.getFullPathName())
                                .replace ("%2", juce::String::fromUTF8 (read.reason.c_str())));
        return false;
    }
    holder.processor->setStateInformation (read.bytes.data(), (int)read.bytes.size());
    return true;
}

void StandaloneWindow::askUserToLoadState()
{
    auto* holder = getPluginHolder();
    if (holder == nullptr)
        return;
    const auto last =
        holder->settings != nullptr ? holder->settings->getValue ("lastStateFile") : juce::String();
    // Held in a member because launchAsync returns at once and the chooser must outlive this call.
    stateChooser = std::make_unique<juce::FileChooser> (
        TRANS ("Load a saved state"), last.isNotEmpty() ? juce::File (last) : juce::File(), "*");
    stateChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (const juce::FileChooser& fc)
        {
            if (safe == nullptr || fc.getResult() == juce::File())
                return;
            auto* holder = safe->getPluginHolder();
            if (holder == nullptr)
                return;
            // Stored before the load, so the next dialog starts at this file even when reading it
            // fails.
            if (auto* settings = holder->settings.get())
                settings->setValue ("lastStateFile", fc.getResult().getFullPathName());
            loadStateFrom (*holder, fc.getResult());
        });
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    // The framework's menu, item for item; only the loading of a state is ours.
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem (2, TRANS ("Save current state..."));
    m.addItem (3, TRANS ("Load a saved state..."));
    m.addSeparator();
    m.addItem (4, TRANS ("Reset to default state"));
    m.showMenuAsync (juce::PopupMenu::Options(),
                     [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (int result)
                     {
                         if (safe == nullptr || result == 0)
                             return;
                         // Ids 1, 2 and 4 must keep the meaning handleMenuResult gives them; 0 is
                         // a dismissed menu.
                         if (result == 3)
                             safe->askUserToLoadState();
                         else
                             safe->handleMenuResult (result);
                     });
}
