/*
 * Builds the page of one of four oscillators from a single layout. The index selects the title,
 * the block of host parameters and, for the last oscillator, two other captions. Controls are
 * created first, then registered, and the size and the base's initialise() come last. Painting
 * adds a short bar between two captions, which is drawn by the page and is not a control.
 */
#include "ui/pages/IphoneOscEditor.h"

using namespace sectionpage;

IphoneOscEditor::IphoneOscEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener,
                                  int oscIndex)
    : IphoneEditorBase (p, flickListener), n (oscIndex), controls (*this, FontSet::legacy)
{
    auto* title = controls.title ("title", "OSC 1", at (8, 8, 94, 24));
    auto* semi = controls.knob ("semi", centred (-228, 80, 56, 56), -36, 36, 1, thumb::cyan);
    auto* tune = controls.knob ("tune", centred (-148, 80, 56, 56), -50, 50, 1, thumb::cyan);
    auto* saw = controls.knob ("saw", centred (-68, 80, 56, 56), 0, 10, 0.1, thumb::red);
    auto* wave2Level = controls.knob ("wave2Level", centred (12, 80, 56, 56), 0, 10, 0.1, thumb::red);
    auto* pulseLevel = controls.knob ("pulseLevel", centred (92, 80, 56, 56), 0, 10, 0.1, thumb::red);
    auto* pulseWidth = controls.knob ("pulseWidth", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::yellow);
    auto* sync = controls.toggle ("sync", "SYNC", at (256, 8, 80, 24));
    auto* out1 = controls.toggle ("out1", "OUT 1", at (352, 8, 80, 24));
    auto* out2 = controls.toggle ("out2", "OUT 2", at (448, 8, 80, 24));
    controls.caption ("semiCaption", "SEMI", centred (-228, 48, 56, 24));
    controls.caption ("tuneCaption", "TUNE", centred (-148, 48, 56, 24));
    controls.caption ("sawCaption", "SAW", centred (-68, 48, 56, 24));
    auto* pulseLevelCaption = controls.caption ("pulseLevelCaption", "PWM\n", centred (92, 48, 56, 24));
    auto* pulseWidthCaption = controls.caption ("pulseWidthCaption", "WIDTH", centred (172, 48, 56, 24));
    auto* wave2 = controls.comboBox ("wave2", at (280, 48, 88, 24), juce::Justification::centred, {"TRI"});

    title->setText ("OSC " + juce::String (n + 1), juce::dontSendNotification);
    // Just the captions differ: the two knobs keep their ranges and their offsets + 5 and + 6,
    // which are parameters 32 and 33 here.
    if (n == 3)
    {
        // The fourth oscillator has noise in place of the pulse.
        pulseLevelCaption->setText ("NOISE", juce::dontSendNotification);
        pulseWidthCaption->setText ("LO-FI", juce::dontSendNotification);
    }

    // Nine consecutive numbers per oscillator: n = 0 takes 0 to 8 and n = 3 takes 27 to 35, right
    // below the first filter's block at 36. Sync comes first in the block although it is
    // registered after the knobs.
    const int first = 9 * n;
    registerControl (first + 1, semi);
    registerControl (first + 2, tune);
    registerControl (first + 3, saw);
    registerControl (first + 4, wave2Level);
    registerControl (first + 5, pulseLevel);
    registerControl (first + 6, pulseWidth);
    registerControl (first + 0, sync);
    registerControl (first + 7, out1);
    registerControl (first + 8, out2);
    // The waveform choice lies outside the block of nine, at 130 to 133.
    registerControl (130 + n, wave2);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneOscEditor::~IphoneOscEditor() = default;

void IphoneOscEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    // The bar between the pulse level and pulse width captions.
    g.setColour (juce::Colour (textColour));
    // Fixed page coordinates, whereas the captions are placed from the centre. With the centre at
    // x = 284, the left caption ends at 284 + 92 + 56 = 432 and the right one starts at 284 + 172
    // = 456, so the bar at 430 to 454 fills the gap. Moving the captions means moving the bar.
    g.fillRect (430, 59, 24, 2);
}

void IphoneOscEditor::resized()
{
    controls.layout();
}
