/*
 * Every mouse handler calls closeTextBoxEditor before the juce::Slider handler, so the base class
 * acts on the mouse only after an open label edit has been closed.
 */
#include "nxjuce/widgets/NxSlider.h"

#include "nxjuce/widgets/NxLabel.h"

namespace nxjuce
{
NxSlider::~NxSlider() = default;

void NxSlider::closeTextBoxEditor()
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<NxLabel*> (child); label != nullptr && label->isEditingInline())
        {
            // The search ends with this label, so one call closes at most one editor.
            label->hideInlineEditor (false);
            return;
        }
}

void NxSlider::mouseDown (const juce::MouseEvent& e)
{
    closeTextBoxEditor();
    juce::Slider::mouseDown (e);
}

void NxSlider::mouseDrag (const juce::MouseEvent& e)
{
    closeTextBoxEditor();
    juce::Slider::mouseDrag (e);
}

void NxSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    closeTextBoxEditor();
    juce::Slider::mouseWheelMove (e, wheel);
}
} // namespace nxjuce
