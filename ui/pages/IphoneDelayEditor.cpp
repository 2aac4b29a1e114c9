/*
 * Builds the page of one delay unit, with the index n choosing which. The constructor creates the
 * widgets, finds the unit's parameters by name, binds them and lets bypassFollower enable or
 * disable them, before it sizes the page and calls initialise().
 */
#include "ui/pages/IphoneDelayEditor.h"

using namespace sectionpage;

namespace
{
constexpr int firstDelayUnit = 2; // bypass override index of delay 1; delay 2 is the next
} // namespace

IphoneDelayEditor::IphoneDelayEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener,
                                      int delayIndex)
    : IphoneEditorBase (p, flickListener), n (delayIndex),
      bypassFollower (*this, p, firstDelayUnit + delayIndex), controls (*this, FontSet::plain)
{
    // Knobs stand 100 pixels apart (x = cx - 228 + 100 i), each caption centred over its knob.
    auto* title = controls.title ("title", "DELAY", centred (-276, 8, 150, 24));
    auto* time = controls.knob ("time", centred (-228, 80, 56, 56), 0.001, 2, 0.001, thumb::grey, 0.5);
    auto* feedback = controls.knob ("feedback", centred (-128, 80, 56, 56), 0, 10, 0.1, thumb::yellow);
    auto* lowpass = controls.knob ("lowpass", centred (-28, 80, 56, 56), 10, 20000, 10, thumb::cyan, 0.25);
    auto* highpass = controls.knob ("highpass", centred (72, 80, 56, 56), 10, 20000, 10, thumb::cyan, 0.25);
    auto* bypass = controls.toggle ("bypass", "BYPASS", centred (-164, 8, 96, 24));
    controls.caption ("timeCaption", "TIME", centred (-244, 48, 88, 24));
    controls.caption ("feedbackCaption", "FEEDBACK", centred (-144, 48, 88, 24));
    controls.caption ("lowpassCaption", "LOWPASS", centred (-44, 48, 88, 24));
    controls.caption ("highpassCaption", "HIGHPASS", centred (56, 48, 88, 24));
    auto* wetDry = controls.knob ("wetDry", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::red);
    controls.caption ("wetDryCaption", "WET/DRY", centred (156, 48, 88, 24));
    // Replaces the plain "DELAY" given at creation, as n is zero-based and the title is not: n = 1
    // shows "DELAY 2".
    title->setText ("DELAY " + juce::String (n + 1), juce::dontSendNotification);

    // The name and the override index must mean the same unit: n = 0 pairs "ZEL Delay1" with index
    // 2, n = 1 pairs "ZEL Delay2" with index 3.
    fxParameterOffset = processor.getFxParameterOffset ("ZEL Delay" + juce::String (n + 1));
    // Follows the unit's parameter order, not the order of creation above: bypass is made fifth
    // but takes offset + 0, and wetDry takes offset + 5.
    fxpage::bindUnit (*this, fxParameterOffset, {bypass, time, feedback, lowpass, highpass, wetDry});
    // A component does not own its look-and-feel, so these are members declared ahead of controls
    // and destroyed after it.
    time->setLookAndFeel (&secLookAndFeel);
    lowpass->setLookAndFeel (&hzLookAndFeel);
    highpass->setLookAndFeel (&hzLookAndFeel);
    bypassFollower.setControls ({bypass, time, feedback, lowpass, highpass, wetDry});
    bypassFollower.applyCurrentFlag();

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneDelayEditor::~IphoneDelayEditor() = default;

void IphoneDelayEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneDelayEditor::resized()
{
    controls.layout();
}
