#pragma once
// Messages for the user that arise where no window may exist yet or on another thread: a damaged
// file found at start-up (kept aside, and named in the message), a save that failed on a timer.
// They wait in one queue for the whole process until an editor is open, and are then shown one
// after another in the alert overlay of its main view, each with an OK button.
//
// post: any thread but the audio thread (it allocates and locks). Everything else: message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace usermessages
{
struct Message
{
    juce::String title, text;
};

/** Queues a message (texts shown as given: translate them first) and tells every presenter. */
void post (const juce::String& title, const juce::String& text);

/** Takes every waiting message, oldest first: at quit, when no window can show them any more. */
std::vector<Message> takeAll();

/** Shows the waiting messages one at a time over the component that findParent returns, taking
    the next one when the shown alert is answered. While findParent gives null the messages wait;
    an alert that goes with its parent unanswered is shown again over the next parent. */
class Presenter : private juce::AsyncUpdater
{
public:
    explicit Presenter (std::function<juce::Component*()> findParent);
    ~Presenter() override;

    /** Looks for a parent and waiting messages soon (asynchronously); any thread. */
    void showWaiting() { triggerAsyncUpdate(); }

    /** The alert on screen now, or null. */
    juce::Component* getShownAlert() const noexcept { return shown.getComponent(); }

private:
    void handleAsyncUpdate() override;

    std::function<juce::Component*()> findParent;
    std::optional<Message> current; // taken from the queue, not yet answered
    juce::Component::SafePointer<juce::Component> shown;
};
} // namespace usermessages
