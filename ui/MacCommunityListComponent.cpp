#include "ui/MacCommunityListComponent.h"

namespace
{
CommunityListComponentBase::Style desktopStyle()
{
    CommunityListComponentBase::Style s;
    s.width = 600;
    s.height = 400;
    s.headerHeight = 40;
    s.rowHeight = 40;
    s.columnWidths = {400, 400, 728, 130, 60};
    s.textInset = 8;
    s.fontReduction = 16;
    s.labelFontHeight = 24.0f;
    s.editorFontHeight = 24.0f;
    return s;
}
} // namespace

MacCommunityListComponent::MacCommunityListComponent (ZelAudioProcessor& p)
    : CommunityListComponentBase (p, desktopStyle(), std::make_unique<juce::TextEditor>())
{
}

void MacCommunityListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    searchEditor->setBounds (96, 8, w - 144, 40);
    searchLabel->setBounds (8, 8, 88, 40);
    clearSearchButton->setBounds (w - 48, 8, 40, 40);
    table->setBounds (0, 56, w, h - 56);
}
