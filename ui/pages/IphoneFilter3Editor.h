/*
 * Forwards the slider and button events of one filter page to the editor base, so each kind of
 * edit takes the same path there as on the other pages.
 */
#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The page of the third, all-pass filter: on or off, stages, frequency, resonance and mix. Message
    thread only. */
class IphoneFilter3Editor : public IphoneEditorBase,
                            public juce::Slider::Listener,
                            public juce::Button::Listener
{
public:
    IphoneFilter3Editor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphoneFilter3Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /* The base name in front of the call matters: without it each of these overrides would call
       itself without end. */
    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }

private:
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneFilter3Editor)
};
