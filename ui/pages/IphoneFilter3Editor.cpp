/*
 * Builds the page of the third filter: four knobs and an on/off toggle, bound to fixed host
 * parameters. The constructor creates and registers the controls before it sets the size, since
 * that calls resized() and so the layout, and finishes with initialise().
 */
#include "ui/pages/IphoneFilter3Editor.h"

using namespace sectionpage;

IphoneFilter3Editor::IphoneFilter3Editor (ZelAudioProcessor& p,
                                          IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::legacy)
{
    auto* stages = controls.knob ("stages", centred (-228, 80, 56, 56), 2, 24, 1, thumb::blue);
    auto* frequency = controls.knob ("frequency", centred (-96, 80, 56, 56), 0, 10, 0.1, thumb::blue);
    auto* resonance = controls.knob ("resonance", centred (40, 80, 56, 56), -10, 10, 0.1, thumb::blue);
    auto* mix = controls.knob ("mix", centred (172, 80, 56, 56), -10, 10, 0.1, thumb::red);
    controls.caption ("stagesCaption", "STAGES", centred (-236, 48, 72, 24));
    auto* enabled = controls.toggle ("enabled", "ENABLED", at (168, 8, 112, 24));
    controls.title ("title", "FILTER 3", at (8, 8, 120, 24));
    controls.caption ("frequencyCaption", "FREQUENCY", centred (-120, 48, 104, 24));
    controls.caption ("resonanceCaption", "RESONANCE", centred (16, 48, 104, 24));
    controls.caption ("mixCaption", "MIX", centred (164, 48, 72, 24));

    registerControl (48, stages);
    registerControl (49, frequency);
    registerControl (50, resonance);
    registerControl (51, mix);
    // Registered last, yet its parameter comes first in the block: 47 is the toggle and 48 to 51
    // are the knobs from left to right. The amplifier page's parameters begin right after, at 52.
    registerControl (47, enabled);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneFilter3Editor::~IphoneFilter3Editor() = default;

void IphoneFilter3Editor::paint (juce::Graphics& g)
{
    // JUCE paints child components after their parent, so this fill stays behind the controls.
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneFilter3Editor::resized()
{
    controls.layout();
}
