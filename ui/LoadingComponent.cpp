/*
 * Covers a view with a translucent layer and shows a message and an endless spinner on a rounded
 * panel. resized() works out the panel from messageArea and divides it between the two children;
 * paint() then fills the same rectangle, so both agree on where it lies.
 */
#include "ui/LoadingComponent.h"

namespace
{
constexpr int panelWidth = 568, panelHeight = 112; // one page of the views
const juce::Colour panelColour (0xff1c2226);
} // namespace

juce::String LoadingComponent::buildingText()
{
    return juce::translate ("Getting ready to play beautiful sounds...\nWe need to run this one-time "
                            "setup. This might take a few minutes, please don't close the app.");
}

juce::String LoadingComponent::readingText()
{
    return juce::translate ("Loading sounds...");
}

LoadingComponent::LoadingComponent()
{
    message = std::make_unique<juce::Label>();
    message->setText (readingText(), juce::dontSendNotification);
    message->setFont (juce::Font (juce::FontOptions (15.0f)));
    message->setJustificationType (juce::Justification::centred);
    message->setMinimumHorizontalScale (0.8f);
    message->setEditable (false, false, false);
    message->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    message->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (message.get());

    spinner = std::make_unique<juce::ProgressBar> (progress);
    // The bar keeps a reference to progress rather than a copy, so that member has to outlive it.
    spinner->setStyle (juce::ProgressBar::Style::circular);
    spinner->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffffff));
    addAndMakeVisible (spinner.get());

    // Runs resized(), which needs both the message and the spinner to exist.
    setSize (640, 320);
}

LoadingComponent::~LoadingComponent()
{
    message.reset();
    spinner.reset();
}

void LoadingComponent::setBuilding (bool building)
{
    const auto text = building ? buildingText() : readingText();
    // The overlay's owner calls this on every timer tick while loading, so an unchanged text is
    // left alone.
    if (message->getText() != text)
        message->setText (text, juce::dontSendNotification);
}

void LoadingComponent::setMessageArea (juce::Rectangle<int> area)
{
    messageArea = area;
    // The component's own size has not changed, so no layout would follow by itself.
    resized();
}

void LoadingComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));
    g.setColour (panelColour);
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);
}

void LoadingComponent::resized()
{
    const auto bounds = getLocalBounds();
    // At 640 x 320 with no area set, the panel is 568 x 112 at (36, 104). A chosen area is clipped
    // to the overlay.
    panel = messageArea.isEmpty()
                ? juce::Rectangle<int> (juce::jmin (panelWidth, bounds.getWidth()),
                                        juce::jmin (panelHeight, bounds.getHeight()))
                      .withCentre (bounds.getCentre())
                : messageArea.getIntersection (bounds);
    auto inside = panel.reduced (8, 4);
    // The message takes at most half the height, which leaves room for the spinner. In a panel of
    // 112 the inside is 104 high: 52 for the message, 52 left, and a spinner of 48.
    message->setBounds (inside.removeFromTop (juce::jmin (56, inside.getHeight() / 2)));
    const int side = juce::jmin (48, inside.getHeight());
    spinner->setBounds (juce::Rectangle<int> (side, side).withCentre (inside.getCentre()));
}
