/*
 * Builds the page with the output controls and the two breath settings, each a knob bound to one
 * host parameter. The constructor creates knobs and captions, registers the knobs, then sets the
 * size and initialises the base. The page keeps no pointers to its knobs afterwards: edits go
 * through the listener overrides to the base, and resizing runs the stored layout again.
 */
#include "ui/pages/IphoneMasterEditor.h"

using namespace sectionpage;

namespace
{
// Host parameter numbers for registerControl(). They are scattered, so they are named one by one
// instead of being counted from a block start as on the oscillator and filter pages.
enum MasterParameter
{
    eqLowGain = 121,
    eqHighGain = 122,
    masterTune = 128,
    masterLevel = 129,
    breathSmoothTime = 144,
    analog = 151
};
} // namespace

IphoneMasterEditor::IphoneMasterEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::plain)
{
    controls.title ("masterTitle", "MASTER", at (112, 8, 128, 24));
    // The four output knobs stand 88 pixels apart, each caption centred over its knob.
    auto* lowGain = controls.knob ("lowGain", centred (-76, 80, 56, 56), -18, 18, 0.1, thumb::blue);
    // A caption is 32 pixels wider than its knob and so starts 16 further left. Here the knob's
    // middle is 12 + 28 = 40 and the caption's is -4 + 44 = 40, both from the page centre.
    auto* highGain = controls.knob ("highGain", centred (12, 80, 56, 56), -18, 18, 0.1, thumb::blue);
    auto* tune = controls.knob ("tune", centred (100, 80, 56, 56), -50, 50, 1, thumb::cyan);
    auto* volume = controls.knob ("volume", centred (188, 80, 56, 56), 0, 10, 0.1, thumb::red);
    controls.caption ("lowGainCaption", "EQ LOW", centred (-92, 48, 88, 24));
    controls.caption ("highGainCaption", "EQ HIGH", centred (-4, 48, 88, 24));
    controls.caption ("tuneCaption", "TUNE", centred (84, 48, 88, 24));
    controls.caption ("volumeCaption", "VOLUME", centred (172, 48, 88, 24));
    // The response knob moves in tenths, finer than the step of 1 of its table row (the host
    // parameter of a continuous row takes any value of its range).
    auto* response = controls.knob ("response", centred (-260, 80, 56, 56), 0, 25, 0.1, thumb::green);
    controls.caption ("responseCaption", "RESPONSE", centred (-276, 48, 88, 24));
    controls.title ("breathTitle", "BREATH", at (8, 8, 128, 24));
    auto* analogKnob = controls.knob ("analog", centred (-164, 80, 56, 56), 0, 10, 0.1, thumb::cyan);
    controls.caption ("analogCaption", "ANALOG", centred (-180, 48, 88, 24));

    registerControl (breathSmoothTime, response);
    registerControl (analog, analogKnob);
    registerControl (eqLowGain, lowGain);
    registerControl (eqHighGain, highGain);
    registerControl (masterTune, tune);
    registerControl (masterLevel, volume);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneMasterEditor::~IphoneMasterEditor() = default;

void IphoneMasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneMasterEditor::resized()
{
    controls.layout();
}
