#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/ZelLookAndFeelUnits.h"
#include "ui/pages/FxPage.h"
#include "ui/pages/SectionPage.h"

/** The page of delay unit n + 1 ("ZEL Delay1" for n = 0, "ZEL Delay2" for n = 1): bypass, time,
    feedback, lowpass, highpass, wet/dry.
    Its controls are bound at the unit's host parameter offset and disabled while the processor's
    bypass override of the unit is on. Message thread only. */
class IphoneDelayEditor : public IphoneEditorBase,
                          public juce::Slider::Listener,
                          public juce::Button::Listener
{
public:
    IphoneDelayEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener, int n);
    ~IphoneDelayEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }

    /** The processor's bypass override of a unit changed; only this page's unit counts. */
    void fxBypassChanged (int unit, bool bypassed) override { bypassFollower.bypassChanged (unit, bypassed); }

private:
    const int n;
    int fxParameterOffset = -1;       // host index of the unit's Bypass
    ZelLookAndFeelHz hzLookAndFeel;   // the filter knobs' value texts; outlive the controls
    ZelLookAndFeelSec secLookAndFeel; // the time knob's value text
    fxpage::BypassFollower bypassFollower;
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneDelayEditor)
};
