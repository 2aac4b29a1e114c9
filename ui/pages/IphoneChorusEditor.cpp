/*
 * Builds the chorus page, whose parameters are located by unit name instead of by fixed numbers.
 * The constructor creates the widgets, binds them from the unit's offset and hands them to
 * bypassFollower, which disables them while the unit's bypass override is on.
 */
#include "ui/pages/IphoneChorusEditor.h"

using namespace sectionpage;

namespace
{
constexpr int chorusUnit = 1; // bypass override index
} // namespace

IphoneChorusEditor::IphoneChorusEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), bypassFollower (*this, p, chorusUnit),
      controls (*this, FontSet::plain)
{
    controls.title ("title", "CHORUS", centred (-276, 8, 150, 24));
    auto* bypass = controls.toggle ("bypass", "BYPASS", centred (-164, 8, 96, 24));
    auto* rate = controls.knob ("rate", centred (-228, 80, 56, 56), 0.02, 10, 0.02, thumb::green, 0.5);
    auto* depth = controls.knob ("depth", centred (-28, 80, 56, 56), 0, 10, 0.1, thumb::yellow);
    auto* mix = controls.knob ("mix", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::red);
    controls.caption ("rateCaption", "RATE", centred (-244, 48, 88, 24));
    controls.caption ("depthCaption", "DEPTH", centred (-44, 48, 88, 24));
    controls.caption ("mixCaption", "MIX", centred (156, 48, 88, 24));

    fxParameterOffset = processor.getFxParameterOffset ("ZEL Chorus");
    // The list order picks the parameter: bypass gets the offset itself, rate + 1, depth + 2 and
    // mix + 3.
    fxpage::bindUnit (*this, fxParameterOffset, {bypass, rate, depth, mix});
    rate->setLookAndFeel (&hzLookAndFeel);
    bypassFollower.setControls ({bypass, rate, depth, mix});
    // Must follow setControls: with an empty list it would do nothing, and an override that is
    // already on would leave the controls enabled.
    bypassFollower.applyCurrentFlag();

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneChorusEditor::~IphoneChorusEditor() = default;

void IphoneChorusEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneChorusEditor::resized()
{
    controls.layout();
}
