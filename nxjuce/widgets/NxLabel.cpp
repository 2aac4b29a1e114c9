#include "nxjuce/widgets/NxLabel.h"

#include "nxjuce/widgets/NxTextEditor.h"

namespace nxjuce
{
NxLabel::NxLabel (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
    setEditable (false, false);
}

NxLabel::~NxLabel()
{
    if (inlineEditor != nullptr)
    {
        inlineEditor->onFocusChange = nullptr;
        inlineEditor->removeListener (this);
        inlineEditor.reset();
    }
    keyboardParentProvider = nullptr;
}

void NxLabel::setKeyboardParentProvider (std::function<juce::Component*()> provider)
{
    keyboardParentProvider = std::move (provider);
}

juce::TextEditor* NxLabel::createEditorComponent()
{
    return nullptr;
}

void NxLabel::paint (juce::Graphics& g)
{
    if (!isEditing)
        getLookAndFeel().drawLabel (g, *this);
}

bool NxLabel::mayOpenEditor (const juce::MouseEvent& e) const
{
    return isEnabled() && !isCurrentlyBlockedByAnotherModalComponent() && !e.mods.isPopupMenu() && !isEditing;
}

void NxLabel::mouseUp (const juce::MouseEvent& e)
{
    if (editOnSingleClick && mayOpenEditor (e) && getLocalBounds().contains (e.getPosition()) &&
        !e.mouseWasDraggedSinceMouseDown())
        showInlineEditor();
}

void NxLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (editOnDoubleClick && mayOpenEditor (e))
        showInlineEditor();
}

void NxLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    hideInlineEditor (true);
}

void NxLabel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hideInlineEditor (false);
}

void NxLabel::showInlineEditor()
{
    if (isEditing)
        return;

    inlineEditor = std::make_unique<NxTextEditor>();
    auto& editor = *inlineEditor;
    editor.setText (getText(), false);
    editor.setBorder (juce::BorderSize<int> (1));
    editor.addListener (this);
    editor.applyFontToAllText (getFont());
    editor.setJustification (getJustificationType());

    // A value box takes the colours of its slider's text box.
    if (auto* slider = findParentComponentOfClass<juce::Slider>())
    {
        editor.setColour (juce::TextEditor::textColourId,
                          slider->findColour (juce::Slider::textBoxTextColourId));
        editor.setColour (juce::TextEditor::backgroundColourId,
                          slider->findColour (juce::Slider::textBoxBackgroundColourId));
        editor.setColour (juce::TextEditor::highlightColourId,
                          slider->findColour (juce::Slider::textBoxHighlightColourId));
        const auto outline = slider->findColour (juce::Slider::textBoxOutlineColourId);
        editor.setColour (juce::TextEditor::outlineColourId, outline);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, outline);
    }
    else
    {
        editor.setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
        editor.setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
        const auto outline = findColour (juce::Label::outlineColourId);
        editor.setColour (juce::TextEditor::outlineColourId, outline);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, outline);
    }

    if (keyboardParentProvider)
        editor.setKeyboardParentProvider (keyboardParentProvider);

    auto* parent = getParentComponent();
    if (parent == nullptr)
        return; // made, but neither shown nor editing

    parent->addAndMakeVisible (editor);
    editor.toFront (false);
    editor.setBounds (getBounds());

    // Return or a click elsewhere keeps the typed text, Escape drops it; every edit of an
    // NxTextEditor ends in a focus loss.
    editor.onFocusChange = [this] (bool gained)
    {
        if (!gained && inlineEditor != nullptr)
            hideInlineEditor (!inlineEditor->dismissedWithEscape);
    };

    editor.grabKeyboardFocus();
    editor.selectAll();
    setVisible (false);
    isEditing = true;
}

void NxLabel::hideInlineEditor (bool keepText)
{
    if (!isEditing)
        return;

    // The edit is over before anything else happens: removing the focused editor below takes its
    // focus away, and its focus-loss callback then finds no edit to end. (Ending it a second time
    // from there would keep the typed text that a press on the slider drops.)
    std::shared_ptr<NxTextEditor> editor (std::move (inlineEditor));
    isEditing = false;

    if (keepText && editor != nullptr)
        setText (editor->getText(), juce::sendNotificationSync);

    if (editor != nullptr)
    {
        editor->removeListener (this);
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor.get());
        // The editor may still be inside its own focus-loss call (this very callback): a posted
        // call clears the callback and deletes the editor once that call has returned.
        juce::MessageManager::callAsync ([editor] { editor->onFocusChange = nullptr; });
    }

    setVisible (true);
}
} // namespace nxjuce
