#include "ui/LoadingOverlay.h"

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
    juce::Timer::callAfterDelay (500,
                                 [self = juce::WeakReference<LoadingOverlay> (this),
                                  host = juce::Component::SafePointer<juce::Component> (&view)]
                                 {
                                     if (host != nullptr && self != nullptr)
                                         self->removeOverlay();
                                 });
}

void LoadingOverlay::removeOverlay()
{
    if (overlay == nullptr)
        return;
    view.removeChildComponent (overlay.get());
    overlay.reset();
}
