/*
 * Passes messages from the posting thread to an alert on the message thread. One mutex guards both
 * the waiting messages and the list of presenters. Posting only wakes the presenters; a message is
 * taken later, in a presenter's asynchronous update, and stays in its current until answered, or
 * returns to the queue if the presenter goes first.
 */
#include "processor/UserMessages.h"

#include "nxjuce/widgets/NxAlertComponent.h"

#include <deque>
#include <mutex>

namespace usermessages
{
namespace
{
struct Queue
{
    std::mutex lock;
    std::deque<Message> waiting;
    std::vector<Presenter*> presenters;
};

Queue& queue()
{
    static Queue q; // never destroyed before the presenters: they live in objects made later
    return q;
}

std::optional<Message> takeNext()
{
    auto& q = queue();
    const std::lock_guard<std::mutex> g (q.lock);
    if (q.waiting.empty())
        return std::nullopt;
    auto next = std::move (q.waiting.front());
    q.waiting.pop_front();
    return next;
}
} // namespace

void post (const juce::String& title, const juce::String& text)
{
    juce::Logger::writeToLog (title + ": " + text);
    auto& q = queue();
    const std::lock_guard<std::mutex> g (q.lock);
    q.waiting.push_back ({title, text});
    // Called under the lock, so no presenter can be destroyed midway; showWaiting only triggers an
    // update, whose handler takes the lock later.
    for (auto* presenter : q.presenters)
        presenter->showWaiting();
}

std::vector<Message> takeAll()
{
    auto& q = queue();
    const std::lock_guard<std::mutex> g (q.lock);
    std::vector<Message> all (std::make_move_iterator (q.waiting.begin()),
                              std::make_move_iterator (q.waiting.end()));
    q.waiting.clear();
    return all;
}

//==================================================================================================
Presenter::Presenter (std::function<juce::Component*()> finder) : findParent (std::move (finder))
{
    auto& q = queue();
    const std::lock_guard<std::mutex> g (q.lock);
    q.presenters.push_back (this);
}

Presenter::~Presenter()
{
    {
        auto& q = queue();
        const std::lock_guard<std::mutex> g (q.lock);
        q.presenters.erase (std::find (q.presenters.begin(), q.presenters.end(), this));
        // A message taken but not answered goes back to the front for another editor.
        if (current.has_value())
            q.waiting.push_front (std::move (*current));
    }
    // Comes after leaving the list, so no later post can trigger another update.
    cancelPendingUpdate();
    // An alert still open answers into nothing once this is gone.
    delete shown.getComponent();
}

void Presenter::handleAsyncUpdate()
{
    if (shown != nullptr)
        return; // one at a time: the answer asks for the next
    // Looked up before a message is taken, so without a parent it stays in the queue.
    auto* parent = findParent ? findParent() : nullptr;
    if (parent == nullptr)
        return;
    // Still set when the last alert vanished unanswered; that message is then shown again before a
    // new one is taken.
    if (!current.has_value())
        current = takeNext();
    if (!current.has_value())
        return;

    auto* alert = new nxjuce::NxAlertComponent (parent, current->title, current->text, {TRANS ("OK")}, false,
                                                [this] (int)
                                                {
                                                    // Cleared before the update is requested, or the
                                                    // same message would be shown again.
                                                    current.reset();
                                                    triggerAsyncUpdate();
                                                });
    shown = alert;
}
} // namespace usermessages
