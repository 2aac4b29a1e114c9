/*
 * Declares a page that serves any one of the envelopes, told apart by an index given at
 * construction. Slider and button callbacks arrive through the JUCE listener interfaces and go
 * straight on to IphoneEditorBase.
 */
#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The page of one envelope generator (n = 0..3): attack, decay, sustain, release and retrigger.
    Message thread only. */
class IphoneEgEditor : public IphoneEditorBase, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    IphoneEgEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener, int n);
    ~IphoneEgEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }

private:
    /* Fixed for the page's life, because the constructor derives the title and the parameter
       bindings from it just once. */
    const int n;
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneEgEditor)
};
