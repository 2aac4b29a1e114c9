/*
 * Declares a page that receives slider and combo box callbacks through the JUCE listener
 * interfaces and passes each one on to the handling it shares with other pages in
 * IphoneEditorBase.
 */
#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The page of both amplifiers: the level, breath amount and breath sub-modulation of each. Message
    thread only. */
class IphoneAmpEditor : public IphoneEditorBase,
                        public juce::Slider::Listener,
                        public juce::ComboBox::Listener
{
public:
    IphoneAmpEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphoneAmpEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /* The qualified name matters in these forwarders: an unqualified call would pick the override
       itself and recurse without end. */
    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

private:
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneAmpEditor)
};
