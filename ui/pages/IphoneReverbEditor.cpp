/*
 * Builds the reverb page in the same way as the phaser page: create the controls, find the unit's
 * parameter offset by name, bind, then hand the controls to the bypass follower and apply its
 * current flag. Sizing and the base's initialise() come last.
 */
#include "ui/pages/IphoneReverbEditor.h"

using namespace sectionpage;

namespace
{
// Identifies the unit to the bypass follower and plays no part in binding the parameters.
constexpr int reverbUnit = 4; // bypass override index
} // namespace

IphoneReverbEditor::IphoneReverbEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), bypassFollower (*this, p, reverbUnit),
      controls (*this, FontSet::plain)
{
    controls.caption ("roomSizeCaption", "ROOM SIZE", centred (-244, 48, 88, 24));
    // Runs from 0 to 10, whereas the phaser's knob of the same name runs from -10 to 10.
    auto* wetDry = controls.knob ("wetDry", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::red);
    auto* roomSize = controls.knob ("roomSize", centred (-228, 80, 56, 56), 0, 10, 0.1, thumb::grey);
    // The four knob middles lie symmetrically about the page centre, at -200, -68, 68 and 200;
    // this one is -96 + 28 = -68.
    auto* width = controls.knob ("width", centred (-96, 80, 56, 56), 0, 10, 0.1, thumb::grey);
    auto* highDamp = controls.knob ("highDamp", centred (40, 80, 56, 56), 0, 10, 0.1, thumb::cyan);
    auto* bypass = controls.toggle ("bypass", "BYPASS", centred (-164, 8, 96, 24));
    controls.caption ("widthCaption", "WIDTH", centred (-104, 48, 72, 24));
    controls.caption ("highDampCaption", "HIGH DAMP", centred (24, 48, 88, 24));
    controls.caption ("wetDryCaption", "WET/DRY", centred (156, 48, 88, 24));
    controls.title ("title", "REVERB", centred (-276, 8, 150, 24));

    fxParameterOffset = processor.getFxParameterOffset ("ZEL Reverb");
    fxpage::bindUnit (*this, fxParameterOffset, {bypass, roomSize, width, highDamp, wetDry});
    bypassFollower.setControls ({bypass, roomSize, width, highDamp, wetDry});
    bypassFollower.applyCurrentFlag();

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneReverbEditor::~IphoneReverbEditor() = default;

void IphoneReverbEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneReverbEditor::resized()
{
    controls.layout();
}
