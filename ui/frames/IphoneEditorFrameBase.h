#pragma once
// IphoneEditorFrameBase: one tab of the mobile view. It lines up several section pages side by
// side and shows one of them at a time; a horizontal swipe on the page (reported by the page
// through IphoneEditorBase::FlickListener) or the arrow buttons at the left and right edges turn
// to the neighbouring page with a short slide.
//
// Only the current page is a child of the frame, except during a swipe, when its neighbours are
// children too (placed one frame width to either side and dragged along).
//
// Message thread only (mouse events, button clicks, the animator's timer).
#include "ui/IphoneEditorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelAudioProcessor;

class IphoneEditorFrameBase : public juce::Component,
                              public IphoneEditorBase::FlickListener,
                              public juce::Button::Listener
{
public:
    static constexpr int frameWidth = 568, frameHeight = 143;
    static constexpr int arrowWidth = 24, arrowHeight = 64;
    /** How far the first page can be pulled to the right, or the last one to the left. */
    static constexpr int endPull = 24;
    /** A release faster than this (pixels per millisecond) turns the page, however short the swipe. */
    static constexpr float turnVelocity = 0.05f;
    static constexpr int slideMs = 200;

    explicit IphoneEditorFrameBase (ZelAudioProcessor& processor);
    ~IphoneEditorFrameBase() override;

    /** Appends a page (the frame owns it from now on) without showing it. The owner adds every
        page first, then calls goToPage (0, false). */
    void addPage (IphoneEditorBase* page);

    /** Shows page index, sliding it in when animate is set; an index out of range is ignored. */
    void goToPage (int index, bool animate);

    int getNumPages() const noexcept { return pages.size(); }
    IphoneEditorBase* getPage (int index) const noexcept { return pages[index]; }
    /** The shown page's index, -1 before the first goToPage. */
    int getCurrentPageIndex() const noexcept { return currentIndex; }
    juce::TextButton& getLeftArrow() noexcept { return *leftArrow; }
    juce::TextButton& getRightArrow() noexcept { return *rightArrow; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    // juce::Component
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // IphoneEditorBase::FlickListener: called by the current page on press, drag and release.
    void flickStarted() override;
    void flickMoved (int dx) override;
    void flickEnded (int dx, float velocity) override;

    // juce::Button::Listener: the arrows.
    void buttonClicked (juce::Button* button) override;

private:
    bool isArrow (const juce::Component* component) const noexcept;
    void updateArrows();
    /** Puts page index in as a neighbour: visible at (x, 0), behind the arrows, refreshed. */
    IphoneEditorBase* placeNeighbour (int index, int x);
    void animate (juce::Component* component, juce::Rectangle<int> destination, bool useProxy,
                  double endSpeed);

    ZelAudioProcessor& processor;             // kept for the owner's sake; the frame reads nothing from it
    juce::OwnedArray<IphoneEditorBase> pages; // display order; deleted last first
    int currentIndex = -1;
    IphoneEditorBase* previousNeighbour = nullptr; // set only while a swipe is in progress
    IphoneEditorBase* nextNeighbour = nullptr;
    juce::ComponentAnimator animator;
    bool arrowHeld = false; // an arrow is pressed: swipes are ignored until its release
    std::unique_ptr<juce::TextButton> leftArrow, rightArrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneEditorFrameBase)
};
