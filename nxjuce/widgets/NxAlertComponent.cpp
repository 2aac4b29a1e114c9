/*
 * Draws a modal-looking overlay on a parent component and turns a click or key press into a
 * one-based answer. The constructor builds the children, attaches the alert to the parent and
 * sizes it, and resized() then places everything at one common scale. Clicks and keys both end in
 * closeWithResult(), which runs the callback and then deletes the object. If the parent dies
 * first, componentBeingDeleted() takes over that cleanup. The answered flag is shared by both
 * paths and decides which of them deletes the alert. The free functions at the end build alerts
 * with fixed button sets.
 */
#include "nxjuce/widgets/NxAlertComponent.h"

#include <cmath>

namespace nxjuce
{
float uiScale = 1.0f;

void setUiScale()
{
    // Affects layouts made from now on; nothing here lays out an alert that is already open.
    uiScale = 2.0f;
}

float getUiScale()
{
    return uiScale;
}

namespace
{
// Sizes at scale 1; layout code passes them through scaled() before use.
constexpr int panelWidth = 520;
constexpr int panelHeight = 168;
constexpr float titleFontHeight = 20.0f;
constexpr float messageFontHeight = 15.0f;

const juce::Colour dimColour (0xc0000000);
const juce::Colour panelColour (0xff323e44);
const juce::Colour selectedButtonColour (0xff3c69aa);
const juce::Colour otherButtonColour (0xff808080);
const juce::Colour progressColour (0xff006400);

/** uiScale as a usable factor: a non-finite or non-positive value counts as 1. */
float sanitisedUiScale()
{
    return std::isfinite (uiScale) && uiScale > 0.0f ? uiScale : 1.0f;
}

/** The integer nearest to base x scale. */
int scaled (float base, float scale)
{
    return juce::roundToInt (base * scale);
}

bool hasShiftCtrlOrAlt (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}

juce::Font plainDefaultFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}
} // namespace

// Compares the rounded panel size, the one really drawn, with the parent. With uiScale 2 the panel
// needs 1040 x 336, so an 800 x 600 parent is too narrow: the factors are 800/520 = 1.54 and
// 600/168 = 3.57, the smaller one wins, and the panel becomes 800 x 258.
float NxAlertComponent::effectiveScaleFor (int parentWidth, int parentHeight)
{
    const float scale = sanitisedUiScale();
    if (parentWidth <= 0 || parentHeight <= 0)
        return scale; // nothing to fit into; nothing is visible anyway

    if (scaled (panelWidth, scale) <= parentWidth && scaled (panelHeight, scale) <= parentHeight)
        return scale;

    const double fit = juce::jmin ((double)parentWidth / panelWidth, (double)parentHeight / panelHeight);
    auto fitting = (float)fit;
    // Rounding must not push the panel a pixel past the parent.
    while (fitting > 0.0f &&
           (scaled (panelWidth, fitting) > parentWidth || scaled (panelHeight, fitting) > parentHeight))
        fitting = std::nextafter (fitting, 0.0f);
    // The fitted value may only shrink the alert, never enlarge it beyond uiScale.
    return juce::jmin (scale, fitting);
}

// The children and numButtons must be ready before setBounds(), because that call can run
// resized(), which uses all of them.
NxAlertComponent::NxAlertComponent (juce::Component* parent, juce::String title, juce::String message,
                                    juce::StringArray buttonLabels, bool withProgress,
                                    std::function<void (int)> resultCallback)
    : onResult (std::move (resultCallback)), showProgress (withProgress)
{
    titleLabel = std::make_unique<juce::Label>();
    titleLabel->setFont (plainDefaultFont (titleFontHeight));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setEditable (false);
    addAndMakeVisible (*titleLabel);

    messageLabel = std::make_unique<juce::Label>();
    messageLabel->setFont (plainDefaultFont (messageFontHeight));
    messageLabel->setJustificationType (juce::Justification::topLeft);
    messageLabel->setEditable (false);
    addAndMakeVisible (*messageLabel);

    for (auto* slot : {&button1, &button2, &button3})
    {
        *slot = std::make_unique<juce::TextButton>();
        // The alert keeps the keyboard focus, so Return always answers the highlighted button.
        (*slot)->setWantsKeyboardFocus (false);
        (*slot)->addListener (this);
        addAndMakeVisible (**slot);
    }

    titleLabel->setText (title, juce::dontSendNotification);
    messageLabel->setText (message, juce::dontSendNotification);

    // An empty label list still gives one button, without text, so the alert can be answered;
    // labels after the third are ignored.
    numButtons = juce::jlimit (1, 3, buttonLabels.size());
    for (int i = 0; i < juce::jmin (buttonLabels.size(), 3); ++i)
        getButton (i + 1).setButtonText (buttonLabels[i]);

    if (showProgress)
    {
        // The bar keeps a reference to progress, so setProgress() only has to store a new value.
        progressBar = std::make_unique<juce::ProgressBar> (progress);
        progressBar->setColour (juce::ProgressBar::foregroundColourId, progressColour);
        addAndMakeVisible (*progressBar);
    }

    if (parent == nullptr)
    {
        // Nothing to show on and nobody to answer: log the title (never the message, which may hold
        // server text) and delete the alert from the message loop, or with the pending message
        // when the loop ends first.
        juce::Logger::writeToLog ("NxAlertComponent: no parent to show \"" + title + "\" on");
        onResult = nullptr;
        answered = true;
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([owner = std::shared_ptr<NxAlertComponent> (this)] {});
        return;
    }

    // addChildComponent() leaves the visible flag alone, so it is set here.
    setVisible (true);
    parent->addChildComponent (this);
    toFront (false);
    watchedParent = parent;
    // Watching the parent lets the alert delete itself when the parent goes, since no one else
    // owns it.
    parent->addComponentListener (this);

    setBounds (0, 0, parent->getWidth(), parent->getHeight());

    // Must precede grabKeyboardFocus(), as a component that does not want focus is not given it.
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();

    selectedButton = 1;
    updateButtonColours();

    // The fonts were set for scale 1 above; this matches them to the boxes.
    const float scale = effectiveScaleFor (getWidth(), getHeight());
    if (scale != 1.0f)
    {
        titleLabel->setFont (plainDefaultFont (titleFontHeight * scale));
        messageLabel->setFont (plainDefaultFont (messageFontHeight * scale));
    }
}

NxAlertComponent::~NxAlertComponent()
{
    // The pointer is already null after a normal answer or the parent's deletion; this covers a
    // deletion by any other route, so that the parent keeps no dangling listener.
    if (auto* parent = watchedParent.getComponent())
        parent->removeComponentListener (this);

    titleLabel.reset();
    messageLabel.reset();
    button1.reset();
    button2.reset();
    button3.reset();
    progressBar.reset();
    onResult = nullptr;
}

juce::TextButton& NxAlertComponent::getButton (int oneBasedIndex) noexcept
{
    jassert (oneBasedIndex >= 1 && oneBasedIndex <= 3);
    // Where jassert is compiled out, an index below 1 yields the first button and one above 3 the
    // third.
    return oneBasedIndex <= 1 ? *button1 : (oneBasedIndex == 2 ? *button2 : *button3);
}

juce::Rectangle<int> NxAlertComponent::computePanelBounds (float scale) const
{
    const int w = scaled (panelWidth, scale);
    const int h = scaled (panelHeight, scale);
    return {getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h};
}

// Positions are offsets from the centre. At scale 1 in an 800 x 600 parent the panel spans y 216
// to 384, the title 220 to 252, the message 260 to 340 and the buttons 348 to 372; a progress bar
// at 320 to 335 lies over the lower part of the message box.
void NxAlertComponent::resized()
{
    const float s = effectiveScaleFor (getWidth(), getHeight());
    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;

    panelBounds = computePanelBounds (s);

    const int textWidth = scaled (488, s);
    titleLabel->setBounds (cx - textWidth / 2, cy - scaled (80, s), textWidth, scaled (32, s));
    messageLabel->setBounds (cx - textWidth / 2, cy - scaled (80, s) / 2, textWidth, scaled (80, s));

    const int buttonWidth = scaled (120, s);
    const int buttonHeight = scaled (24, s);
    const int buttonX = cx - buttonWidth / 2;
    const int buttonY = cy - buttonHeight / 2 + scaled (60, s);

    // Offsets move each button from the centre; a single button stays at 0. With widths of 120,
    // two buttons at -80 and 80 leave a gap of 40, and three at -144, 0 and 144 leave gaps of 24.
    int offsets[3] = {0, 0, 0};
    if (numButtons == 2)
    {
        offsets[0] = scaled (-80, s);
        offsets[1] = scaled (80, s);
    }
    else if (numButtons >= 3)
    {
        offsets[0] = scaled (-144, s);
        offsets[2] = scaled (144, s);
    }

    for (int i = 0; i < 3; ++i)
    {
        auto& button = getButton (i + 1);
        button.setVisible (i < numButtons);
        button.setBounds (buttonX + offsets[i], buttonY, buttonWidth, buttonHeight);
    }

    if (progressBar != nullptr)
        progressBar->setBounds (cx - textWidth / 2, cy + scaled (20, s), textWidth, scaled (15, s));
}

void NxAlertComponent::paint (juce::Graphics& g)
{
    g.fillAll (dimColour);
    g.setColour (panelColour);
    // Falls back to a computed rectangle while no layout has stored one.
    g.fillRect (panelBounds.isEmpty() ? computePanelBounds (effectiveScaleFor (getWidth(), getHeight()))
                                      : panelBounds);
}

bool NxAlertComponent::keyPressed (const juce::KeyPress& key)
{
    // Returning true swallows the key, so it does not travel on to the parent behind the alert.
    if (hasShiftCtrlOrAlt (key))
        return true;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
    {
        closeWithResult (selectedButton); // deletes this
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        closeWithResult (numButtons); // deletes this
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        // Wraps at the ends: with three buttons, Left on 1 goes to 3 and Right on 3 goes to 1.
        selectedButton = selectedButton <= 1 ? numButtons : selectedButton - 1;
        updateButtonColours();
    }
    else if (code == juce::KeyPress::rightKey)
    {
        selectedButton = selectedButton >= numButtons ? 1 : selectedButton + 1;
        updateButtonColours();
    }
    return true;
}

void NxAlertComponent::updateButtonColours()
{
    for (int i = 1; i <= 3; ++i)
        getButton (i).setColour (juce::TextButton::buttonColourId,
                                 i == selectedButton ? selectedButtonColour : otherButtonColour);
    repaint();
}

// The clicked button is destroyed along with the alert inside closeWithResult(), so nothing may
// use it or any member afterwards.
void NxAlertComponent::buttonClicked (juce::Button* button)
{
    if (button == button1.get())
        closeWithResult (1);
    else if (button == button2.get())
        closeWithResult (2);
    else if (button == button3.get())
        closeWithResult (3);
}

void NxAlertComponent::closeWithResult (int index)
{
    if (answered)
        return;
    // Set before the callback, so that a second click or key arriving while it runs is ignored,
    // and componentBeingDeleted() knows not to delete the alert.
    answered = true;

    // The alert is still in place while the callback runs; the callback may open another alert
    // on the same parent, or delete the parent (componentBeingDeleted then only lets go of it).
    if (onResult)
        onResult (index);

    if (auto* parent = watchedParent.getComponent())
    {
        parent->removeComponentListener (this);
        watchedParent = nullptr;
    }
    // Asked afresh because the callback may have deleted the parent, which leaves none to detach
    // from.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // Comes last, after the callback has returned, as onResult and its captures live in this
    // object. The callback itself must therefore not delete the alert.
    delete this;
}

void NxAlertComponent::componentBeingDeleted (juce::Component& component)
{
    if (&component != watchedParent.getComponent())
        return;

    // Detaching and clearing the pointer first keeps the destructor, or a closeWithResult() still
    // in progress, from touching the dying parent.
    component.removeComponentListener (this);
    watchedParent = nullptr;

    // An answer in progress deletes the alert when its callback returns.
    if (!answered)
        delete this; // never answered: no callback into a page that is going away
}

void showAlertOk (juce::Component* parent, const juce::String& title, const juce::String& message,
                  std::function<void (int)> onResult)
{
    if (parent == nullptr)
    {
        juce::Logger::writeToLog ("showAlertOk: no parent to show \"" + title + "\" on");
        return;
    }
    // The pointer is dropped on purpose, as the alert deletes itself.
    new NxAlertComponent (parent, title, message, {TRANS ("OK")}, false, std::move (onResult));
}

void showAlertYesNo (juce::Component* parent, const juce::String& title, const juce::String& message,
                     std::function<void (int)> onResult)
{
    if (parent == nullptr)
    {
        juce::Logger::writeToLog ("showAlertYesNo: no parent to show \"" + title + "\" on");
        return;
    }
    // Label order fixes the answers: the first label is 1, and Escape gives the last, so the
    // declining choice has to stay at the end.
    new NxAlertComponent (parent, title, message, {TRANS ("Yes"), TRANS ("No")}, false, std::move (onResult));
}

void showAlertYesNoCancel (juce::Component* parent, const juce::String& title, const juce::String& message,
                           std::function<void (int)> onResult)
{
    if (parent == nullptr)
    {
        juce::Logger::writeToLog ("showAlertYesNoCancel: no parent to show \"" + title + "\" on");
        return;
    }
    new NxAlertComponent (parent, title, message, {TRANS ("Yes"), TRANS ("No"), TRANS ("Cancel")}, false,
                          std::move (onResult));
}
} // namespace nxjuce
