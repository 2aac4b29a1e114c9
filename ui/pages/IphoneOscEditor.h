#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The page of one oscillator (n = 0..3): pitch (semitones, cents), the levels of saw, second
    waveform and pulse (noise on oscillator 4), pulse width (noise lo-fi on oscillator 4), sync,
    the two outputs and the choice of the second waveform. Message thread only. */
class IphoneOscEditor : public IphoneEditorBase,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener
{
public:
    IphoneOscEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener, int n);
    ~IphoneOscEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }
    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

private:
    const int n;
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneOscEditor)
};
