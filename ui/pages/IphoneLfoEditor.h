#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/ZelLed.h"
#include "ui/ZelLookAndFeelUnits.h"
#include "ui/pages/SectionPage.h"

#include <atomic>

/** The page of both LFOs side by side: waveform, rate (or, while tempo sync is on, a beat knob in
    note values in the rate knob's place), key sync and tempo sync, and a lamp per LFO that shows
    its mean output over the last 20 ms tick. Message thread only, except parameterValueChanged. */
class IphoneLfoEditor : public IphoneEditorBase,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener
{
public:
    IphoneLfoEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphoneLfoEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void buttonClicked (juce::Button* button) override { IphoneEditorBase::buttonClicked (button); }
    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

    /** Every 20 ms: the view base's lamps (none on a page), the two LFO lamps from the engine's
        output meters, then the rate/beat swap when a bound parameter changed since the last tick. */
    void timerCallback() override;

    /** Any thread: marks the bindings and asks the next tick to re-apply the rate/beat swap. */
    void parameterValueChanged (int parameterIndex, float newValue) override;

    static constexpr int numLfos = 2;

private:
    /** Per LFO: the beat knob is shown while its tempo sync is on, else the rate knob. */
    void applyVisibility();

    ZelLookAndFeelBpm bpmLookAndFeel;                  // the beat knobs' value texts; outlives them
    std::atomic<bool> visibilityRecheckPending{false}; // any thread sets, the timer clears
    sectionpage::PageControls controls;

    juce::Slider* rateKnob[numLfos]{};
    juce::Slider* beatKnob[numLfos]{};
    ZelLed* lamp[numLfos]{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneLfoEditor)
};
