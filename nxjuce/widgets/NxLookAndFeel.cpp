/*
 * Draws text editors as a flat fill with a rectangular outline and supplies the text box for
 * sliders. The box is an NxLabel that takes its colours, and the keyboard parent provider if one
 * is set, at creation.
 */
#include "nxjuce/widgets/NxLookAndFeel.h"

#include "nxjuce/widgets/NxLabel.h"

namespace nxjuce
{
NxLookAndFeel::~NxLookAndFeel() = default;

void NxLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // true also counts focus held by a child component of the editor.
    if (editor.hasKeyboardFocus (true))
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }
}

void NxLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                              juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

// The slider that asks for the box takes ownership of it.
juce::Label* NxLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new NxLabel();
    label->setJustificationType (juce::Justification::centred);
    label->editOnSingleClick = true;
    label->editOnDoubleClick = true;
    // Keeps juce::Label's own click editing off; the two flags above drive NxLabel's inline editor
    // instead.
    label->setEditable (false, false);
    // These colours serve the label at rest; the inline editor reads the slider's again when it
    // opens.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    if (keyboardParentProvider)
        label->setKeyboardParentProvider (keyboardParentProvider);
    return label;
}
} // namespace nxjuce
