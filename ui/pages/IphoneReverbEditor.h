#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/ZelLookAndFeelUnits.h"
#include "ui/pages/FxPage.h"
#include "ui/pages/SectionPage.h"

/** The page of the reverb unit "ZEL Reverb": bypass, room size, width, high damping, wet/dry.
    Its controls are bound at the unit's host parameter offset and disabled while the processor's
    bypass override of the unit is on. Message thread only. */
class IphoneReverbEditor : public IphoneEditorBase,
                           public juce::Slider::Listener,
                           public juce::Button::Listener
{
public:
    IphoneReverbEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphoneReverbEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }

    /** The processor's bypass override of a unit changed; only this page's unit counts. */
    void fxBypassChanged (int unit, bool bypassed) override { bypassFollower.bypassChanged (unit, bypassed); }

private:
    int fxParameterOffset = -1; // host index of the unit's Bypass
    fxpage::BypassFollower bypassFollower;
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneReverbEditor)
};
