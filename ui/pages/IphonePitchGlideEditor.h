/*
 * Declares a page that listens to its own sliders, buttons and combo boxes and hands their events
 * to the editor base, which holds the shared handling.
 */
#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The pitch and glide page: transpose, pitch-bend range, MIDI control of the glide, glide mode, rate
    and minimum rate. Message thread only. */
class IphonePitchGlideEditor : public IphoneEditorBase,
                               public juce::Slider::Listener,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener
{
public:
    IphonePitchGlideEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphonePitchGlideEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    /* JUCE gives the two drag callbacks empty defaults, so without these overrides the base would
       silently miss the start and end of a drag. */
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }
    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

private:
    /* Being a member of the page, it is destroyed before the base classes, so the base destructor
       must not rely on the controls. */
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphonePitchGlideEditor)
};
