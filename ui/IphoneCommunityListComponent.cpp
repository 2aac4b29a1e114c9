/*
 * Supplies the base class with the mobile sizes and a search editor, and places the widgets.
 * Selection, search and commit all run in the base class.
 */
#include "ui/IphoneCommunityListComponent.h"

#include "nxjuce/widgets/NxTextEditor.h"

namespace
{
// The columns add up to 536 of the 568 pixels, which leaves 32 at the right.
const CommunityListComponentBase::Style mobileStyle{.width = 568,
                                                    .height = 296,
                                                    .headerHeight = 20,
                                                    .rowHeight = 20,
                                                    .columnWidths = {150, 200, 81, 75, 30},
                                                    .textInset = 3,
                                                    .fontReduction = 6,
                                                    .labelFontHeight = 15.0f,
                                                    .editorFontHeight = 24.0f,
                                                    .withOkCancel = true,
                                                    .clearButtonColoured = true};

std::unique_ptr<juce::TextEditor> makeSearchEditor (ZelAudioProcessor& processor)
{
    auto editor = std::make_unique<nxjuce::NxTextEditor>();
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff202020));
    // The parent is looked up whenever the editor asks for it, not fixed now. The lambda keeps a
    // reference, so the processor must outlive the editor.
    editor->setKeyboardParentProvider ([&processor] { return processor.getEditorMainComponent(); });
    return editor;
}
} // namespace

IphoneCommunityListComponent::IphoneCommunityListComponent (ZelAudioProcessor& p)
    : CommunityListComponentBase (p, mobileStyle, makeSearchEditor (p))
{
    setWantsKeyboardFocus (true);
}

// At a width of 568 the clear button starts at 284 + 68 = 352, exactly where the search box ends
// (96 + 256). The buttons on the right move with the width, but the box does not. OK and Cancel
// exist because mobileStyle asks for them.
void IphoneCommunityListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    searchEditor->setBounds (96, 8, 256, 24);
    searchLabel->setBounds (40, 8, 56, 24);
    clearSearchButton->setBounds (w / 2 + 68, 8, 24, 24);
    okButton->setBounds (w / 2 + 196, 8, 72, 24);
    cancelButton->setBounds (w / 2 + 116, 8, 72, 24);
    table->setBounds (0, 40, w, h - 40);
}

void IphoneCommunityListComponent::mouseDown (const juce::MouseEvent&)
{
    grabKeyboardFocus();
}
