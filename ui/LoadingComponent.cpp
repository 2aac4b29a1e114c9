/*
 * Dims what lies behind it and shows a centred message above a circular spinner. The constructor
 * sets the size last, so the resized() call it triggers finds both children in place.
 */
#include "ui/LoadingComponent.h"

LoadingComponent::LoadingComponent()
{
    message = std::make_unique<juce::Label>();
    message->setText (
        juce::translate ("Getting ready to play beautiful sounds...\nWe need to run this one-time "
                         "setup. This might take a few minutes, please don't close the app."),
        juce::dontSendNotification);
    message->setFont (juce::Font (juce::FontOptions (15.0f)));
    message->setJustificationType (juce::Justification::centred);
    message->setEditable (false, false, false);
    message->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    message->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (message.get());

    // The bar keeps a reference to progress, so that member must outlive it; it is declared before
    // spinner and therefore destroyed after it.
    spinner = std::make_unique<juce::ProgressBar> (progress);
    spinner->setStyle (juce::ProgressBar::Style::circular);
    spinner->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffffff));
    addAndMakeVisible (spinner.get());

    setSize (640, 320);
}

LoadingComponent::~LoadingComponent()
{
    message.reset();
    spinner.reset();
}

void LoadingComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));
}

void LoadingComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 640 x 320 the message covers y 72 to 128 and the spinner y 144 to 208.
    message->setBounds (w / 2 - (w - 32) / 2, h / 2 - 88, w - 32, 56);
    spinner->setBounds (w / 2 - 32, h / 2 - 16, 64, 64);
}
