/*
 * Builds the page for transpose, pitch bend and glide, with one control per host parameter. The
 * constructor creates the controls, registers them under fixed numbers, then sets the size and
 * initialises the base. Nothing here depends on an index, since the page exists once for the whole
 * instrument.
 */
#include "ui/pages/IphonePitchGlideEditor.h"

using namespace sectionpage;

IphonePitchGlideEditor::IphonePitchGlideEditor (ZelAudioProcessor& p,
                                                IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::legacy)
{
    const auto left = juce::Justification::centredLeft;
    controls.title ("pitchTitle", "PITCH", at (8, 8, 94, 24));
    auto* transpose = controls.knob ("transpose", centred (-228, 80, 56, 56), -24, 24, 1, thumb::cyan);
    // Whole semitones, although the parameter takes halves: a half value from a program shows
    // rounded (halves upwards) and stays until the knob is moved.
    auto* bendRange = controls.knob ("bendRange", centred (-148, 80, 56, 56), 0, 24, 1, thumb::cyan);
    auto* glideRate = controls.knob ("glideRate", centred (-28, 80, 56, 56), 0, 10, 0.1, thumb::cyan);
    auto* midiControl = controls.toggle ("midiControl", "MIDI CONTROL", at (344, 8, 144, 24));
    controls.title ("glideTitle", "GLIDE", at (248, 8, 94, 24));
    auto* glideMode = controls.comboBox ("glideMode", at (344, 88, 80, 24), left, {"RATE", "TIME"});
    controls.caption ("transposeCaption", "TRANS", centred (-236, 48, 72, 24));
    controls.caption ("bendRangeCaption", "BEND", centred (-156, 48, 72, 24));
    controls.caption ("glideRateCaption", "RATE", centred (-36, 48, 72, 24));
    // Left-aligned over the mode box instead of centred: with the page centre at x = 284 it starts
    // at 284 + 60 = 344, the left edge of the box.
    controls.caption ("glideModeCaption", "MODE", centred (60, 48, 56, 24), left);
    auto* glideMinimum = controls.knob ("glideMinimum", centred (172, 80, 56, 56), 0, 10, 0.1, thumb::cyan);
    controls.caption ("glideMinimumCaption", "MINIMUM", centred (164, 48, 72, 24));

    // Five of the numbers run from 116 to 120, right after the last modulation slot, which ends at
    // 115. They are not in page order: the glide rate is 120, after MIDI control and mode.
    registerControl (116, transpose);
    registerControl (117, bendRange);
    registerControl (120, glideRate);
    registerControl (118, midiControl);
    registerControl (119, glideMode);
    // The minimum rate lies apart from that run.
    registerControl (150, glideMinimum);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphonePitchGlideEditor::~IphonePitchGlideEditor() = default;

void IphonePitchGlideEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphonePitchGlideEditor::resized()
{
    controls.layout();
}
