#include "ui/frames/IphoneEditorFrameBase.h"

#include <cmath>

namespace
{
const juce::Colour arrowColour{0xffadadad};
const juce::Colour background{0xff000000};

constexpr float finalAlpha = 1.0f;
constexpr double startSpeed = 1.0;
constexpr double turnEndSpeed = 0.2;
constexpr double slideBackEndSpeed = 0.0;
} // namespace

IphoneEditorFrameBase::IphoneEditorFrameBase (ZelAudioProcessor& p) : processor (p)
{
    juce::ignoreUnused (processor);

    leftArrow = std::make_unique<juce::TextButton> (TRANS ("<"));
    leftArrow->setConnectedEdges (juce::Button::ConnectedOnLeft);
    rightArrow = std::make_unique<juce::TextButton> (TRANS (">"));
    rightArrow->setConnectedEdges (juce::Button::ConnectedOnRight);
    for (auto* arrow : {leftArrow.get(), rightArrow.get()})
    {
        arrow->setColour (juce::TextButton::buttonColourId, arrowColour);
        arrow->addListener (this);
        addAndMakeVisible (arrow);
        // The frame hears the arrows' presses and releases to hold off swipes meanwhile.
        arrow->addMouseListener (this, false);
    }

    setSize (frameWidth, frameHeight);
}

IphoneEditorFrameBase::~IphoneEditorFrameBase()
{
    // The proxies of running slides belong to the animator; finish them before the pages go.
    animator.cancelAllAnimations (false);
    for (auto* arrow : {leftArrow.get(), rightArrow.get()})
        arrow->removeMouseListener (this);
    previousNeighbour = nextNeighbour = nullptr;
    pages.clear (true);
}

void IphoneEditorFrameBase::addPage (IphoneEditorBase* page)
{
    if (page != nullptr)
        pages.add (page);
}

bool IphoneEditorFrameBase::isArrow (const juce::Component* component) const noexcept
{
    return component != nullptr && (component == leftArrow.get() || component == rightArrow.get());
}

void IphoneEditorFrameBase::animate (juce::Component* component, juce::Rectangle<int> destination,
                                     bool useProxy, double endSpeed)
{
    // A proxy is a picture of the page for the screen; off screen there is nothing to carry (and
    // no display to take the picture's scale from).
    animator.animateComponent (component, destination, finalAlpha, slideMs, useProxy && isShowing(),
                               startSpeed, endSpeed);
}

void IphoneEditorFrameBase::updateArrows()
{
    leftArrow->setVisible (currentIndex > 0);
    rightArrow->setVisible (currentIndex >= 0 && currentIndex < pages.size() - 1);
}

IphoneEditorBase* IphoneEditorFrameBase::placeNeighbour (int index, int x)
{
    auto* page = pages[index];
    if (page == nullptr)
        return nullptr;
    addAndMakeVisible (page);
    page->setTopLeftPosition (x, 0);
    page->toBack(); // the arrows stay above it
    page->refreshAllControls();
    return page;
}

void IphoneEditorFrameBase::goToPage (int index, bool animated)
{
    if (!juce::isPositiveAndBelow (index, pages.size()))
        return;

    auto* incoming = pages[index];
    auto* outgoing = pages[currentIndex]; // null before the first page is shown

    if (incoming == outgoing)
    {
        // Already shown: it stays, back in place (removing it as "the previous page" would leave
        // the frame empty).
        animator.cancelAnimation (incoming, false);
        incoming->setTopLeftPosition (0, 0);
        incoming->setVisible (true);
    }
    else if (!animated)
    {
        animator.cancelAnimation (incoming, false); // a slide still under way would move it on
        addAndMakeVisible (incoming);
        incoming->setTopLeftPosition (0, 0);
        incoming->toBack();
        if (outgoing != nullptr)
            removeChildComponent (outgoing);
    }
    else
    {
        const int w = getWidth(), h = getHeight();
        const bool forward = index > currentIndex;
        auto* swipeNeighbour = forward ? nextNeighbour : previousNeighbour;

        if (swipeNeighbour != incoming)
        {
            addAndMakeVisible (incoming);
            incoming->setTopLeftPosition (forward ? w : -w, 0);
            incoming->toBack();
            incoming->refreshAllControls();
        }
        animate (incoming, {0, 0, w, h}, false, turnEndSpeed);

        if (outgoing != nullptr)
        {
            // The proxy carries the page's picture out; the page itself leaves at once.
            animate (outgoing, {forward ? -w : w, 0, w, h}, true, turnEndSpeed);
            removeChildComponent (outgoing);
        }
    }

    for (auto* neighbour : {previousNeighbour, nextNeighbour})
        if (neighbour != nullptr && neighbour != incoming && neighbour->getParentComponent() == this)
            removeChildComponent (neighbour);
    previousNeighbour = nextNeighbour = nullptr;

    currentIndex = index;
    updateArrows();
    repaint();
}

void IphoneEditorFrameBase::buttonClicked (juce::Button* button)
{
    if (button == leftArrow.get())
        goToPage (currentIndex - 1, true);
    else if (button == rightArrow.get())
        goToPage (currentIndex + 1, true);
}

void IphoneEditorFrameBase::mouseDown (const juce::MouseEvent& event)
{
    if (isArrow (event.eventComponent))
        arrowHeld = true;
}

void IphoneEditorFrameBase::mouseUp (const juce::MouseEvent& event)
{
    if (isArrow (event.eventComponent))
        arrowHeld = false;
}

void IphoneEditorFrameBase::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void IphoneEditorFrameBase::resized()
{
    const int y = getHeight() / 2 - arrowHeight / 2;
    leftArrow->setBounds (0, y, arrowWidth, arrowHeight);
    rightArrow->setBounds (getWidth() - arrowWidth, y, arrowWidth, arrowHeight);
}

void IphoneEditorFrameBase::flickStarted()
{
    if (arrowHeld || currentIndex < 0)
        return;

    // A slide still running from the last turn would pull the pages away from the finger.
    animator.cancelAllAnimations (true);

    const int w = getWidth();
    previousNeighbour = currentIndex >= 1 ? placeNeighbour (currentIndex - 1, -w) : nullptr;
    nextNeighbour = currentIndex < pages.size() - 1 ? placeNeighbour (currentIndex + 1, w) : nullptr;
}

void IphoneEditorFrameBase::flickMoved (int dx)
{
    if (arrowHeld || currentIndex < 0)
        return;

    // The ends of the row give way by endPull pixels at most (both ends for a single page).
    if (currentIndex == 0)
        dx = juce::jmin (dx, endPull);
    if (currentIndex == pages.size() - 1)
        dx = juce::jmax (dx, -endPull);

    const int w = getWidth();
    pages[currentIndex]->setTopLeftPosition (dx, 0);
    if (previousNeighbour != nullptr)
        previousNeighbour->setTopLeftPosition (dx - w, 0);
    if (nextNeighbour != nullptr)
        nextNeighbour->setTopLeftPosition (dx + w, 0);
}

void IphoneEditorFrameBase::flickEnded (int dx, float velocity)
{
    if (arrowHeld || currentIndex < 0)
        return;

    const int w = getWidth(), h = getHeight();
    if (std::abs (dx) > w / 3 || std::abs (velocity) > turnVelocity)
    {
        // The direction comes from the drag alone, not from the velocity's sign.
        const int target = dx <= 0 ? currentIndex + 1 : currentIndex - 1;
        if (juce::isPositiveAndBelow (target, pages.size()))
        {
            goToPage (target, true);
            return;
        }
    }

    // No turn (or no page that way): everything slides back.
    animate (pages[currentIndex], {0, 0, w, h}, false, slideBackEndSpeed);
    if (dx > 0 && previousNeighbour != nullptr)
        animate (previousNeighbour, {-w, 0, w, h}, true, slideBackEndSpeed);
    if (dx < 0 && nextNeighbour != nullptr)
        animate (nextNeighbour, {w, 0, w, h}, true, slideBackEndSpeed);

    for (auto* neighbour : {previousNeighbour, nextNeighbour})
        if (neighbour != nullptr)
            removeChildComponent (neighbour);
    previousNeighbour = nextNeighbour = nullptr;
}
