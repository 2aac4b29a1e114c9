#pragma once
// A label whose text is edited in place by an NxTextEditor, so that Return keeps the typed text,
// Escape drops it and the on-screen keyboard can serve the edit. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nxjuce
{
class NxTextEditor;

class NxLabel : public juce::Label
{
public:
    NxLabel (const juce::String& componentName = {}, const juce::String& labelText = {});
    ~NxLabel() override;

    /** Handed to every inline editor, which shows its on-screen keyboard in that component. */
    void setKeyboardParentProvider (std::function<juce::Component*()> provider);

    /** Opens the inline editor over the label (nothing while an edit is open). */
    void showInlineEditor();
    /** Ends the edit; with keepText the typed text becomes the label's text and its listeners hear
        of it. Nothing while no edit is open. */
    void hideInlineEditor (bool keepText);
    bool isEditingInline() const noexcept { return isEditing; }
    NxTextEditor* getInlineEditor() const noexcept { return inlineEditor.get(); }

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    /** A click opens the inline editor. */
    bool editOnSingleClick = false;
    /** A double click opens the inline editor. */
    bool editOnDoubleClick = false;

protected:
    /** The label's own editing never starts: it has no editor of its own. */
    juce::TextEditor* createEditorComponent() override;

private:
    bool mayOpenEditor (const juce::MouseEvent& e) const;

    std::function<juce::Component*()> keyboardParentProvider;
    std::unique_ptr<NxTextEditor> inlineEditor; // while editing
    bool isEditing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxLabel)
};
} // namespace nxjuce
