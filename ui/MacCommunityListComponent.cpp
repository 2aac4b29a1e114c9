/*
 * Gives the shared community list its desktop measures. The style values go to the base class
 * together with a plain text editor for the search, and the layout puts one search row above the
 * table.
 */
#include "ui/MacCommunityListComponent.h"

namespace
{
const CommunityListComponentBase::Style desktopStyle{.width = 600,
                                                     .height = 400,
                                                     .headerHeight = 40,
                                                     .rowHeight = 40,
                                                     .columnWidths = {400, 400, 728, 130, 60},
                                                     .textInset = 8,
                                                     .fontReduction = 16,
                                                     .labelFontHeight = 24.0f,
                                                     .editorFontHeight = 24.0f};
} // namespace

MacCommunityListComponent::MacCommunityListComponent (ZelAudioProcessor& p)
    : CommunityListComponentBase (p, desktopStyle, std::make_unique<juce::TextEditor>())
{
}

void MacCommunityListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // The editor lies between the label and the clear button: at a width of 600 it runs from 96 to
    // 552, where the button starts.
    searchEditor->setBounds (96, 8, w - 144, 40);
    searchLabel->setBounds (8, 8, 88, 40);
    clearSearchButton->setBounds (w - 48, 8, 40, 40);
    table->setBounds (0, 56, w, h - 56);
}
