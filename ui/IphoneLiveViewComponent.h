#pragma once
// IphoneLiveViewComponent: the mobile view's full-screen performance view (568 x 320): program
// number and name in large type, two large previous / next program buttons, the five monitor lamps,
// the on-screen keyboard (always shown) with its octave buttons, the output oscilloscope and a
// "MAIN VIEW" button that closes it. Built over the mobile view by MainComponentBase::showLiveView
// and deleted by showLiveView (false). It is a MainComponentBase of its own, so the base's timer,
// labels, lamps, keyboard and program buttons work on it unchanged. Message thread, except the
// base's audioBlockProcessed, which feeds its oscilloscope.
#include "ui/MainComponentBase.h"

#include <memory>

class IphoneLiveViewComponent : public MainComponentBase, public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 568, baseHeight = 320;

    explicit IphoneLiveViewComponent (ZelAudioProcessor& processor);
    ~IphoneLiveViewComponent() override;

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::AudioVisualiserComponent> scope;
    std::unique_ptr<juce::TextButton> mainViewButton;
    std::unique_ptr<juce::TextButton> prevButton;
    std::unique_ptr<juce::TextButton> nextButton;
    std::unique_ptr<juce::Label> pitchBendCaption;
    std::unique_ptr<nxjuce::NxLed> pitchBendMeter;
    std::unique_ptr<juce::Label> glideCaption;
    std::unique_ptr<nxjuce::NxLed> glideMeter;
    std::unique_ptr<juce::Label> vibratoRawCaption;
    std::unique_ptr<nxjuce::NxLed> vibratoRawMeter;
    std::unique_ptr<juce::Label> vibratoCaption;
    std::unique_ptr<nxjuce::NxLed> vibratoMeter;
    std::unique_ptr<nxjuce::NxLed> breathMeter;
    std::unique_ptr<juce::Label> breathCaption;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::Label> numberLabel;
    std::unique_ptr<juce::MidiKeyboardComponent> keys;
    std::unique_ptr<juce::TextButton> octaveUp;
    std::unique_ptr<juce::TextButton> octaveDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneLiveViewComponent)
};
