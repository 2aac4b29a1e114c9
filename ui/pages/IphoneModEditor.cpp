/*
 * Builds the page of two neighbouring modulation slots, with the left half for the first and the
 * right half for the second. The constructor turns the slot index into two adjacent blocks of host
 * parameters and registers the controls of each half in the same order. It then sets the size and
 * calls initialise(), which needs the bindings because it fills the source lists from the bound
 * parameters.
 */
#include "ui/pages/IphoneModEditor.h"

using namespace sectionpage;

IphoneModEditor::IphoneModEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener,
                                  int slot)
    : IphoneEditorBase (p, flickListener), firstSlot (slot), controls (*this, FontSet::legacy)
{
    const auto left = juce::Justification::centredLeft;
    auto* firstTitle = controls.title ("firstTitle", "MOD 1", at (8, 8, 88, 24));
    // Placed from the page centre, while the first title is placed from the left edge, so it stays
    // at the start of the right half when the page widens.
    auto* secondTitle = controls.title ("secondTitle", "MOD 2", centred (8, 8, 88, 24));
    auto* firstDepth = controls.knob ("firstDepth", centred (-104, 80, 56, 56), -10, 10, 0.1, thumb::yellow);
    auto* secondDepth = controls.knob ("secondDepth", centred (164, 80, 56, 56), -10, 10, 0.1, thumb::yellow);
    // The placeholders are replaced by the source names of the bound parameter in initialise().
    auto* firstSource1 = controls.comboBox ("firstSource1", centred (-256, 64, 108, 24), left,
                                            {"None\t", "Breath", "BreathBipoler", "PitchBendBipolar", "Glide",
                                             "Note", "NoteBipolar", "Velocity", "VelocityBipolar", "Gate",
                                             "Eg1", "Eg1Bipoler", "Eg2", "Eg2Bipoler"},
                                            true);
    auto* firstSource2 = controls.comboBox ("firstSource2", centred (-256, 104, 108, 24), left, {});
    auto* firstDestination = controls.comboBox ("firstDestination", centred (-122, 48, 108, 24), left, {});
    auto* secondSource1 = controls.comboBox ("secondSource1", centred (12, 64, 108, 24), left, {});
    auto* secondSource2 = controls.comboBox ("secondSource2", centred (12, 104, 108, 24), left, {});
    auto* secondDestination = controls.comboBox ("secondDestination", centred (146, 48, 108, 24), left, {});

    // Slots count from 0 and titles from 1: firstSlot = 2 gives "MOD 3" and "MOD 4".
    firstTitle->setText ("MOD " + juce::String (firstSlot + 1), juce::dontSendNotification);
    secondTitle->setText ("MOD " + juce::String (firstSlot + 2), juce::dontSendNotification);

    // For firstSlot = 2 the offset is 8, so the left half binds 92 to 95 and the right half 96 to
    // 99. The highest start, 6, reaches 108 to 115; a start of 7 would run into 116, which the
    // pitch page uses for transpose.
    slotParameterOffset = parametersPerSlot * firstSlot;
    const int first = firstSlotParameter + slotParameterOffset;
    const int second = first + parametersPerSlot;
    registerControl (first + 0, firstSource1);
    registerControl (first + 1, firstSource2);
    registerControl (first + 2, firstDestination);
    registerControl (first + 3, firstDepth);
    registerControl (second + 0, secondSource1);
    registerControl (second + 1, secondSource2);
    registerControl (second + 2, secondDestination);
    registerControl (second + 3, secondDepth);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneModEditor::~IphoneModEditor() = default;

void IphoneModEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneModEditor::resized()
{
    controls.layout();
}
