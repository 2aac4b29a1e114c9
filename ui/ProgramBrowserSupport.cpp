/*
 * Gives the program browsers their shared actions and their shared table drawing. Browsing ends in
 * one of two ways: a commit drops the held program and makes the chosen row current, while a
 * cancel brings the held program back, and both finish by closing the panel. Overwriting a slot
 * takes two calls, first the question and then, from its callback, the write. The helpers keep no
 * state of their own: program data comes from the processor on each call, and the grid helpers
 * agree on three slots per row.
 */
#include "ui/ProgramBrowserSupport.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"

namespace programbrowser
{
void closeBrowser (ZelAudioProcessor& processor)
{
    // The cast gives null when no editor is open or it is of another type, and then there is
    // nothing to close.
    if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor()))
        editor->showProgramListPanel (false, false);
}

void commitBankProgram (ZelAudioProcessor& processor, int row)
{
    if (row < 0 || row >= processor.getNumPrograms())
        return;
    // The hold must end before the new program is set, and closing comes last because it may
    // delete the component that made this call.
    processor.releaseHeldProgram (false);
    processor.setCurrentProgram (row);
    closeBrowser (processor);
}

void cancelBrowsing (ZelAudioProcessor& processor)
{
    processor.releaseHeldProgram (true);
    closeBrowser (processor);
}

juce::String overwriteMessage (ZelAudioProcessor& processor, int row, const juce::String& separator)
{
    return juce::translate ("Are you sure to overwrite?") + separator + processor.getCurrentProgramName() +
           " >> " + juce::String::formatted ("%03d", row) + ":" + processor.getProgramName (row);
}

void confirmOverwrite (ZelAudioProcessor& processor, juce::Component& owner, int row,
                       const juce::String& separator, std::function<void()> onYes)
{
    // The answer arrives through a callback, by which time the browser may have been deleted, so a
    // plain reference to owner could dangle.
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    nxjuce::showAlertYesNo (processor.getEditorMainComponent(), juce::translate ("Write a program"),
                            overwriteMessage (processor, row, separator),
                            [safeOwner, onYes = std::move (onYes)] (int answer)
                            {
                                if (answer == 1 && safeOwner != nullptr && onYes)
                                    onYes();
                            });
}

void writeToBank (ZelAudioProcessor& processor, int row)
{
    // Write first: selecting row beforehand would make the slot's old program the current one, and
    // that would then be written back.
    processor.writeCurrentProgramToBank (row);
    processor.setCurrentProgram (row);
}

void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (selected)
    {
        g.fillAll (juce::Colour (colours::selectedRow));
        // A selected row returns here, so it gets neither the even-row tint nor the bottom grid
        // line.
        return;
    }
    if (row % 2 == 0)
        g.fillAll (juce::Colour (colours::evenRow));
    g.setColour (juce::Colour (colours::grid));
    g.fillRect (0, height - 1, width, 1);
}

void paintCell (juce::Graphics& g, const juce::String& text, int width, int height, bool selected,
                float fontHeight, int inset)
{
    g.setColour (juce::Colour (colours::grid));
    g.fillRect (width - 1, 0, 1, height);
    g.setColour (juce::Colour (selected ? colours::selectedText : colours::text));
    // The inset is taken off both sides: width 100 with inset 4 leaves 92 pixels for text.
    g.setFont (juce::Font (juce::FontOptions (fontHeight)));
    g.drawText (text, inset, 0, width - 2 * inset, height, juce::Justification::centredLeft, true);
}

void setUpTable (juce::TableListBox& table, int headerHeight, int rowHeight)
{
    table.setHeaderHeight (headerHeight);
    table.setRowHeight (rowHeight);
    table.getViewport()->setSingleStepSizes (20, rowHeight);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (colours::background));
}

void selectRow (juce::TableListBox& table, int row, juce::NotificationType notification)
{
    juce::SparseSet<int> selection;
    // The range excludes its end, so row 7 gives {7, 8}, which is one row.
    selection.addRange ({row, row + 1});
    table.setSelectedRows (selection, notification);
}

juce::String bankCellText (ZelAudioProcessor& processor, int row, int columnId)
{
    if (row < 0 || row >= processor.getNumPrograms())
        return {};
    switch (columnId)
    {
    case 1:
        return juce::String::formatted ("%03d", row);
    case 2:
        return processor.getProgramName (row);
    case 3:
        return processor.getProgramAuthor (row);
    case 4:
        return processor.getProgramComment (row);
    default:
        return {};
    }
}

bool cancelOnEscape (ZelAudioProcessor& processor, const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    cancelBrowsing (processor);
    // Nothing but a constant is returned after the close, as the calling component may already be
    // gone.
    return true;
}

void addColumn (juce::TableListBox& table, const juce::String& title, int id, int width, int minWidth,
                int maxWidth, bool sortable)
{
    int flags = juce::TableHeaderComponent::defaultFlags;
    if (!sortable)
        flags &= ~juce::TableHeaderComponent::sortable;
    table.getHeader().addColumn (title, id, width, minWidth, maxWidth, flags);
}

void scrollToRowLater (juce::Component& owner, juce::ListBox& list, int row)
{
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    juce::Component::SafePointer<juce::ListBox> safeList (&list);
    juce::MessageManager::callAsync (
        [safeOwner, safeList, row]
        {
            if (safeOwner != nullptr && safeList != nullptr)
                safeList->scrollToEnsureRowIsOnscreen (row);
        });
}

void paintSlotRow (juce::Graphics& g, ZelAudioProcessor& processor, int row, int width, int height,
                   int marked)
{
    const int cell = width / 3;
    const int count = processor.getNumPrograms();
    g.setFont (juce::Font (juce::FontOptions (15.0f)));
    g.setColour (juce::Colour (colours::slot));
    for (int k = 0; k < 3; ++k)
    {
        const int index = row * 3 + k;
        // The last row may be only partly filled; its remaining cells stay empty.
        if (index >= count)
            break;
        g.drawText (juce::String::formatted ("%03d: ", index) + processor.getProgramName (index),
                    k * cell + 4, 0, cell - 4, height, juce::Justification::centredLeft, true);
        if (index == marked)
            g.drawRect (k * cell, 0, cell, height, 1);
    }
}

int slotRowCount (ZelAudioProcessor& processor)
{
    // Adding 2 rounds up: 128 programs give 130 / 3 = 43 rows, the last holding slots 126 and 127.
    return (processor.getNumPrograms() + 2) / 3;
}

int slotAt (int row, int x, int rowWidth)
{
    if (rowWidth <= 0 || x < 0 || x >= rowWidth)
        return -1;
    // Row 4, x 250 in a width of 300 gives 12 + 750 / 300 = 14. The bank size is not known here,
    // so a press on an empty cell of the last row yields an index past the bank, which the caller
    // has to check.
    return row * 3 + (x * 3) / rowWidth;
}
} // namespace programbrowser
