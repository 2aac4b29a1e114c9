/*
 * Builds a page that puts two effects side by side, the exciter on the left and the enhancer on
 * the right. The constructor creates the widgets, binds the five knobs to fixed host parameters,
 * then sizes the page and calls initialise(). No bypass follower is involved here, unlike on the
 * chorus and delay pages.
 */
#include "ui/pages/IphoneExciterEditor.h"

using namespace sectionpage;

IphoneExciterEditor::IphoneExciterEditor (ZelAudioProcessor& p,
                                          IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::legacy)
{
    controls.title ("exciterTitle", "EXCITER", at (8, 8, 112, 24));
    controls.title ("enhancerTitle", "ENHANCER", at (240, 8, 128, 24));
    auto* frequency = controls.knob ("exciterFrequency", centred (-228, 80, 56, 56), 0, 10, 0.1, thumb::blue);
    auto* exciterMix = controls.knob ("exciterMix", centred (-128, 80, 56, 56), -10, 10, 0.1, thumb::red);
    auto* delayL = controls.knob ("delayL", centred (-28, 80, 56, 56), 0, 50, 0.1, thumb::grey);
    auto* delayR = controls.knob ("delayR", centred (72, 80, 56, 56), 0, 50, 0.1, thumb::grey);
    auto* enhancerMix = controls.knob ("enhancerMix", centred (172, 80, 56, 56), -10, 10, 0.1, thumb::red);
    // Captions start 16 pixels left of their knobs to share a centre: -244 + 88 / 2 and -228 + 56
    // / 2 both give -200.
    controls.caption ("exciterFrequencyCaption", "FREQ", centred (-244, 48, 88, 24));
    controls.caption ("exciterMixCaption", "MIX", centred (-144, 48, 88, 24));
    controls.caption ("delayLCaption", "DELAY L", centred (-44, 48, 88, 24));
    controls.caption ("delayRCaption", "DELAY R", centred (56, 48, 88, 24));
    controls.caption ("enhancerMixCaption", "MIX", centred (156, 48, 88, 24));

    // The numbers run on without a gap from the exciter's pair (123, 124) to the enhancer's three
    // (125 to 127).
    registerControl (123, frequency);
    registerControl (124, exciterMix);
    registerControl (125, delayL);
    registerControl (126, delayR);
    registerControl (127, enhancerMix);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneExciterEditor::~IphoneExciterEditor() = default;

void IphoneExciterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneExciterEditor::resized()
{
    controls.layout();
}
