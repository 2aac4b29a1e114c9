#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The exciter and stereo enhancer page: exciter frequency and mix, enhancer left and right delay and
    mix. Message thread only. */
class IphoneExciterEditor : public IphoneEditorBase, public juce::Slider::Listener
{
public:
    IphoneExciterEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphoneExciterEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }

private:
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneExciterEditor)
};
