/*
 * Builds the phaser page and keeps it in step with the unit's bypass flag. Unlike the pages with
 * fixed parameter numbers, it asks the processor for the unit's parameter offset by name and binds
 * the controls from there. The bypass follower is constructed before the controls exist, so it
 * receives them later, and its current flag is applied before the page is sized and initialised.
 */
#include "ui/pages/IphonePhaserEditor.h"

using namespace sectionpage;

namespace
{
// Tells the follower which unit's bypass to watch; it is separate from the parameter offset, which
// is looked up by name.
constexpr int phaserUnit = 0; // bypass override index
} // namespace

IphonePhaserEditor::IphonePhaserEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), bypassFollower (*this, p, phaserUnit),
      controls (*this, FontSet::plain)
{
    // Knobs stand 100 pixels apart (x = cx - 228 + 100 i).
    auto* bypass = controls.toggle ("bypass", "BYPASS", centred (-164, 8, 96, 24));
    auto* stereo = controls.knob ("stereo", centred (-228, 80, 56, 56), 0, 10, 0.1, thumb::grey);
    auto* rate = controls.knob ("rate", centred (-128, 80, 56, 56), 0.02, 10, 0.02, thumb::green, 0.5);
    auto* feedback = controls.knob ("feedback", centred (-28, 80, 56, 56), -10, 10, 0.1, thumb::cyan);
    auto* highDamp = controls.knob ("highDamp", centred (72, 80, 56, 56), 0, 10, 0.1, thumb::cyan);
    auto* wetDry = controls.knob ("wetDry", centred (172, 80, 56, 56), -10, 10, 0.1, thumb::red);
    controls.caption ("stereoCaption", "STEREO", centred (-236, 48, 72, 24));
    controls.caption ("rateCaption", "RATE", centred (-132, 48, 64, 24));
    controls.title ("title", "PHASER", centred (-276, 8, 150, 24));
    controls.caption ("feedbackCaption", "FEEDBACK", centred (-48, 48, 96, 24));
    controls.caption ("highDampCaption", "HIGH DAMP", centred (56, 48, 88, 24));
    controls.caption ("wetDryCaption", "WET/DRY", centred (164, 48, 72, 24));

    fxParameterOffset = processor.getFxParameterOffset ("ZEL Phaser");
    fxpage::bindUnit (*this, fxParameterOffset, {bypass, stereo, rate, feedback, highDamp, wetDry});
    // Just the rate knob gets this look-and-feel. JUCE does not take ownership of it, so it has to
    // stay alive as long as the knob uses it.
    rate->setLookAndFeel (&hzLookAndFeel);
    bypassFollower.setControls ({bypass, stereo, rate, feedback, highDamp, wetDry});
    // Has to come after setControls(), which gives the follower the controls it acts on.
    bypassFollower.applyCurrentFlag();

    setSize (pageWidth, pageHeight);
    initialise();
}

IphonePhaserEditor::~IphonePhaserEditor() = default;

void IphonePhaserEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphonePhaserEditor::resized()
{
    controls.layout();
}
