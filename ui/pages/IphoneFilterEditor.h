#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The page of one of the two main filters (n = 0..1): type, cutoff, resonance, breath amount with its
    sub-modulation, and key tracking. Message thread only. */
class IphoneFilterEditor : public IphoneEditorBase,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener
{
public:
    IphoneFilterEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener, int n);
    ~IphoneFilterEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

private:
    const int n;
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneFilterEditor)
};
