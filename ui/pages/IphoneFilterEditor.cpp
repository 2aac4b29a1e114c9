/*
 * Builds the page of one of two filters and ties its controls to host parameters. The constructor
 * creates the controls, registers each under a number worked out from the filter index, then sets
 * the size and initialises the base, in that order. From then on the page itself just paints its
 * background and places its controls again when resized.
 */
#include "ui/pages/IphoneFilterEditor.h"

using namespace sectionpage;

IphoneFilterEditor::IphoneFilterEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener,
                                        int filterIndex)
    : IphoneEditorBase (p, flickListener), n (filterIndex), controls (*this, FontSet::legacy)
{
    const auto left = juce::Justification::centredLeft;
    auto* title = controls.title ("title", "FILTER 1", at (8, 8, 120, 24));
    auto* frequency = controls.knob ("frequency", centred (-128, 80, 56, 56), 0, 10, 0.1, thumb::blue);
    auto* resonance = controls.knob ("resonance", centred (-28, 80, 56, 56), 0, 10, 0.1, thumb::blue);
    auto* breath = controls.knob ("breath", centred (72, 80, 56, 56), -10, 10, 0.1, thumb::yellow);
    auto* keyTrack = controls.knob ("keyTrack", centred (172, 80, 56, 56), -10, 10, 0.1, thumb::yellow);
    auto* type =
        controls.comboBox ("type", centred (-244, 96, 88, 24), left, {"LPF24", "LPF12", "HPF12", "BPF12"});
    // The breath selector is the breath knob's caption; it keeps its place when the page widens.
    auto* breathMod = controls.comboBox ("breathMod", at (332, 48, 104, 24), left,
                                         {"BREATH", "BR*EG1", "BR*EG2", "BR*EG3", "BR*EG4"}, true);
    controls.caption ("frequencyCaption", "FREQ", centred (-128, 48, 56, 24));
    controls.caption ("resonanceCaption", "RESO", centred (-28, 48, 56, 24));
    controls.caption ("keyTrackCaption", "KEY TRK", centred (164, 48, 72, 24));
    controls.caption ("typeCaption", "TYPE", centred (-236, 48, 72, 24));

    // The index counts from 0 and the title from 1, so n = 1 shows "FILTER 2".
    title->setText ("FILTER " + juce::String (n + 1), juce::dontSendNotification);

    // Each filter owns five consecutive numbers: 36 to 40 for n = 0, 41 to 45 for n = 1. The
    // offsets do not follow the order on the page: breath is + 4 although it stands left of key
    // tracking, which is + 3.
    const int first = 36 + 5 * n;
    registerControl (first + 1, frequency);
    registerControl (first + 2, resonance);
    registerControl (first + 4, breath);
    registerControl (first + 3, keyTrack);
    registerControl (first + 0, type);
    // The breath selector lies outside the block of five, with one number per filter: 146 and 147.
    registerControl (146 + n, breathMod);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneFilterEditor::~IphoneFilterEditor() = default;

void IphoneFilterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneFilterEditor::resized()
{
    controls.layout();
}
