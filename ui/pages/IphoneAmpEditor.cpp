/*
 * Builds the page for both amplifiers. The constructor creates the widgets through controls, ties
 * the knobs and boxes to fixed host parameter numbers, then sizes the page and calls initialise().
 * Sizing runs resized(), which has controls lay the widgets out, so they must exist by then.
 */
#include "ui/pages/IphoneAmpEditor.h"

using namespace sectionpage;

IphoneAmpEditor::IphoneAmpEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::legacy)
{
    const auto left = juce::Justification::centredLeft;
    controls.title ("title1", "AMP 1", at (8, 8, 88, 24));
    auto* level1 = controls.knob ("level1", centred (-228, 80, 56, 56), 0, 10, 0.1, thumb::red);
    auto* breath1 = controls.knob ("breath1", centred (-96, 80, 56, 56), 0, 10, 0.1, thumb::yellow);
    auto* level2 = controls.knob ("level2", centred (40, 80, 56, 56), 0, 10, 0.1, thumb::red);
    auto* breath2 = controls.knob ("breath2", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::yellow);
    controls.caption ("level1Caption", "LEVEL", centred (-236, 48, 72, 24));
    controls.title ("title2", "AMP 2", centred (8, 8, 88, 24));
    controls.caption ("level2Caption", "LEVEL", centred (32, 48, 72, 24));
    // Each box stands where a breath knob's caption would be, on the same centre line: -120 + 104
    // / 2 and -96 + 56 / 2 both give -68.
    auto* breathMod1 = controls.comboBox ("breathMod1", centred (-120, 48, 104, 24), left,
                                          {"BREATH", "BR*EG1", "BR*EG2", "BR*EG3", "BR*EG4"});
    auto* breathMod2 = controls.comboBox ("breathMod2", centred (148, 48, 104, 24), left,
                                          {"BREATH", "BR*EG1", "BR*EG2", "BR*EG3", "BR*EG4"});

    registerControl (52, level1);
    registerControl (53, breath1);
    registerControl (54, level2);
    registerControl (55, breath2);
    // The two box parameters lie apart from the 52 to 55 block of the knobs, so their numbers
    // can't be derived from it.
    registerControl (148, breathMod1);
    registerControl (149, breathMod2);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneAmpEditor::~IphoneAmpEditor() = default;

void IphoneAmpEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneAmpEditor::resized()
{
    controls.layout();
}
