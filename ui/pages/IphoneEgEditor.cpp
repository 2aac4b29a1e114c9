/*
 * Builds the page of one envelope generator, with the index n selecting both its title and its
 * block of host parameters. The constructor creates the widgets, binds them, then sizes the page,
 * which triggers the layout in resized(), and calls initialise() last.
 */
#include "ui/pages/IphoneEgEditor.h"

using namespace sectionpage;

IphoneEgEditor::IphoneEgEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener,
                                int egIndex)
    : IphoneEditorBase (p, flickListener), n (egIndex), controls (*this, FontSet::legacy)
{
    auto* attack = controls.knob ("attack", centred (-228, 80, 56, 56), 0, 10, 0.1, thumb::green);
    auto* title = controls.title ("title", "EG 1", at (8, 8, 88, 24));
    auto* decay = controls.knob ("decay", centred (-96, 80, 56, 56), 0, 10, 0.1, thumb::green);
    auto* sustain = controls.knob ("sustain", centred (40, 80, 56, 56), 0, 10, 0.1, thumb::green);
    auto* release = controls.knob ("release", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::green);
    auto* retrigger = controls.toggle ("retrigger", "RETRIGGER", at (104, 8, 120, 24));
    controls.caption ("attackCaption", "ATTACK", centred (-236, 48, 72, 24));
    controls.caption ("decayCaption", "DECAY", centred (-104, 48, 72, 24));
    controls.caption ("sustainCaption", "SUSTAIN", centred (24, 48, 88, 24));
    controls.caption ("releaseCaption", "RELEASE", centred (156, 48, 88, 24));

    // Overwrites the "EG 1" set at creation, so n = 2 reads "EG 3".
    title->setText ("EG " + juce::String (n + 1), juce::dontSendNotification);

    // Each envelope has five consecutive parameters starting at 56: n = 0 covers 56 to 60 and n =
    // 3 covers 71 to 75. Within a block the order is attack, decay, sustain, release, retrigger,
    // and a sixth control would run into the next envelope's block.
    const int first = 56 + 5 * n;
    registerControl (first + 0, attack);
    registerControl (first + 1, decay);
    registerControl (first + 2, sustain);
    registerControl (first + 3, release);
    registerControl (first + 4, retrigger);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneEgEditor::~IphoneEgEditor() = default;

void IphoneEgEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneEgEditor::resized()
{
    controls.layout();
}
