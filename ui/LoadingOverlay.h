#pragma once
#include "ui/LoadingComponent.h"

#include <functional>
#include <memory>

/** The loading overlay's life in a main view, shared by the desktop and the mobile view: created
    over the view while the wave-table loader runs, faded out and hidden on the first timer tick
    after the loader stopped, deleted 500 ms later. Message thread only; the view owns it as a
    member and calls it from its constructor and its timer. */
class LoadingOverlay
{
public:
    /** isLoaderRunning is polled from the view's timer (a plain query of the loading thread);
        isBuilding, polled with it, tells the one-time build of the tables from a read of their
        cache (none: the cache is read). messageArea is where the message goes in the view (empty:
        the middle). */
    LoadingOverlay (juce::Component& view, std::function<bool()> isLoaderRunning,
                    std::function<bool()> isBuilding = {}, juce::Rectangle<int> messageArea = {});
    ~LoadingOverlay();

    /** The last step of the view's constructor: while the loader runs, puts the overlay over all
        of the view's other children at the view's size. Otherwise the view never gets one. */
    void createIfLoading();

    /** The first step of the view's timer callback: once the loader has stopped, fades the
        overlay out, hides it at once and schedules its removal. */
    void timerTick();

    /** The overlay, or nullptr when there is none (never made, or already removed). */
    LoadingComponent* getOverlay() const noexcept { return overlay.get(); }

private:
    void removeOverlay();

    juce::Component& view;
    std::function<bool()> loaderRunning, building;
    const juce::Rectangle<int> messageArea;
    juce::ComponentAnimator animator;
    std::unique_ptr<LoadingComponent> overlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LoadingOverlay)
    JUCE_DECLARE_NON_COPYABLE (LoadingOverlay)
};
