#include "ui/LoadingOverlay.h"

#include <cmath>
#include <functional>

LoadingOverlay::LoadingOverlay (juce::Component& v, std::function<bool()> isLoaderRunning,
                                std::function<bool()> isBuilding, juce::Rectangle<int> area)
    : view (v), loaderRunning (std::move (isLoaderRunning)), building (std::move (isBuilding)),
      messageArea (area)
{
}

LoadingOverlay::~LoadingOverlay()
{
    animator.cancelAllAnimations (false);
    if (overlay != nullptr)
        view.removeChildComponent (overlay.get());
}

void LoadingOverlay::createIfLoading()
{
    if (overlay != nullptr || !loaderRunning())
        return;
    overlay = std::make_unique<LoadingComponent>();
    overlay->setMessageArea (messageArea);
    overlay->setBuilding (building != nullptr && building());
    view.addAndMakeVisible (overlay.get());
    overlay->setBounds (view.getLocalBounds());
}

namespace
{
/** Calls fn on the message thread once the millisecond counter has reached dueMs. The framework's
    timer may call back early (its countdown also loses the time its thread spent before the timer
    was started): what is left is waited for again. */
void callNoSoonerThan (double dueMs, std::function<void()> fn)
{
    const double leftMs = dueMs - juce::Time::getMillisecondCounterHiRes();
    if (leftMs <= 0.0)
    {
        fn();
        return;
    }
    juce::Timer::callAfterDelay (juce::jmax (1, (int)std::ceil (leftMs)),
                                 [dueMs, fn = std::move (fn)]() mutable
                                 { callNoSoonerThan (dueMs, std::move (fn)); });
}
} // namespace

void LoadingOverlay::timerTick()
{
    if (overlay == nullptr)
        return;
    if (loaderRunning())
    {
        // A cache that turns out unreadable is followed by a build: the message follows.
        overlay->setBuilding (building != nullptr && building());
        return;
    }

    if (overlay->isShowing())
        animator.animateComponent (overlay.get(), overlay->getBounds(), 0.0f, 500, true, 1.0, 1.0);
    overlay->setVisible (false);

    // Both the view and this helper may be gone when the removal runs.
    callNoSoonerThan (juce::Time::getMillisecondCounterHiRes() + 500.0,
                      [self = juce::WeakReference<LoadingOverlay> (this),
                       host = juce::Component::SafePointer<juce::Component> (&view)]
                      {
                          if (host != nullptr && self != nullptr)
                              self->removeOverlay();
                      });
}

void LoadingOverlay::removeOverlay()
{
    // Timer ticks during the 500 ms wait schedule further removals; the first one clears the
    // pointer and the others end here.
    if (overlay == nullptr)
        return;
    view.removeChildComponent (overlay.get());
    overlay.reset();
}
