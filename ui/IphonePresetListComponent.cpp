/*
 * Shows the bank in a table and passes the user's choice to shared helpers that commit or cancel
 * the browsing. Selecting one row leads to selectedRowsChanged, which records it in selectedIndex
 * and previews it; the move buttons act on that record, while OK reads the table's own selection.
 * A move changes the bank first and then selects the row at its new place, which previews it
 * again. A commit deletes the component, so nothing may touch its members afterwards.
 */
#include "ui/IphonePresetListComponent.h"

#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

IphonePresetListComponent::IphonePresetListComponent (ZelAudioProcessor& p) : processor (p)
{
    table = std::make_unique<juce::TableListBox> (juce::String(), this);
    addAndMakeVisible (*table);
    okButton = std::make_unique<juce::TextButton> (juce::translate ("OK"));
    cancelButton = std::make_unique<juce::TextButton> (juce::translate ("Cancel"));
    moveDownButton = std::make_unique<juce::TextButton> (juce::translate ("Move Down"));
    moveUpButton = std::make_unique<juce::TextButton> (juce::translate ("Move Up"));
    for (auto* b : {okButton.get(), cancelButton.get(), moveDownButton.get(), moveUpButton.get()})
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff777777));
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    pb::setUpTable (*table, headerHeight, rowHeight);
    table->getViewport()->setScrollBarThickness (20);
    // The widths add up to 548, which with the 20 pixel scroll bar fills the width of 568. The ids
    // 1 to 4 come back as columnId in paintCell.
    pb::addColumn (*table, "No.", 1, 40, 30, -1, false);
    pb::addColumn (*table, "Name", 2, 150, 30, -1, false);
    pb::addColumn (*table, "Author", 3, 150, 30, -1, false);
    pb::addColumn (*table, "Comment", 4, 208, 30, -1, false);

    selectedIndex = processor.getCurrentProgram();
    // Without a notification selectedRowsChanged does not preview the program; the browser takes
    // its hold only after this constructor has run.
    pb::selectRow (*table, selectedIndex, juce::dontSendNotification);
    pb::scrollToRowLater (*this, *table, selectedIndex);

    // setSize calls resized at once, so the table and the four buttons must exist by now.
    setSize (568, 296);
    processor.addListener (this);
}

IphonePresetListComponent::~IphonePresetListComponent()
{
    // programNameChanged uses the table, so the callbacks stop before it is deleted.
    processor.removeListener (this);
    table = nullptr;
    okButton = nullptr;
    cancelButton = nullptr;
    moveDownButton = nullptr;
    moveUpButton = nullptr;
}

void IphonePresetListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

bool IphonePresetListComponent::keyPressed (const juce::KeyPress& key)
{
    return pb::cancelOnEscape (processor, key); // Escape deletes this browser
}

void IphonePresetListComponent::resized()
{
    const int w = getWidth(), h = getHeight(), m = w / 2;
    table->setBounds (0, 40, w, h - 40);
    // The browser shortens the table when its keyboard slides out: the selected row (at first the
    // current program's) is kept in view rather than left under the keyboard.
    if (juce::isPositiveAndBelow (selectedIndex, getNumRows()))
        table->scrollToEnsureRowIsOnscreen (selectedIndex);
    moveUpButton->setBounds (m - 228, 8, 88, 24);
    moveDownButton->setBounds (m - 124, 8, 88, 24);
    cancelButton->setBounds (m + 76, 8, 88, 24);
    okButton->setBounds (m + 180, 8, 88, 24);
}

int IphonePresetListComponent::getNumRows()
{
    return processor.getNumPrograms();
}

void IphonePresetListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height,
                                                    bool selected)
{
    pb::paintRowBackground (g, row, width, height, selected);
}

void IphonePresetListComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height,
                                           bool selected)
{
    pb::paintCell (g, pb::bankCellText (processor, row, columnId), width, height, selected,
                   (float)(rowHeight - 10), 5);
}

void IphonePresetListComponent::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    pb::commitBankProgram (processor, row); // deletes this browser
}

void IphonePresetListComponent::returnKeyPressed (int row)
{
    pb::commitBankProgram (processor, row); // deletes this browser
}

void IphonePresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection or selecting several rows leaves selectedIndex as it was and previews
    // nothing.
    if (table->getNumSelectedRows() == 1 && table->isRowSelected (lastRowSelected))
    {
        selectedIndex = lastRowSelected;
        processor.previewProgram (lastRowSelected, false);
    }
}

void IphonePresetListComponent::programNameChanged (int index)
{
    table->repaintRow (index);
}

void IphonePresetListComponent::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        pb::commitBankProgram (processor, table->getSelectedRow (0)); // a row outside does nothing
    }
    else if (button == cancelButton.get())
    {
        pb::cancelBrowsing (processor);
    }
    else if (button == moveDownButton.get())
    {
        const int s = selectedIndex;
        if (s < 0 || s >= processor.getNumPrograms() - 1)
            return;
        selectedIndex = s + 1;
        juce::SparseSet<int> rows;
        // The range end is exclusive, so row s moves alone. The target counts rows before the
        // removal: for s = 4 it is 6, and once row 4 is taken out the program lands on row 5, the
        // new selectedIndex.
        rows.addRange ({s, s + 1});
        processor.moveBankPrograms (rows, s + 2);
        refreshAfterMove();
    }
    else if (button == moveUpButton.get())
    {
        const int s = selectedIndex;
        if (s <= 0 || s >= processor.getNumPrograms())
            return;
        selectedIndex = s - 1;
        juce::SparseSet<int> rows;
        rows.addRange ({s, s + 1});
        // Moving up needs no such allowance, since the removed row lies after the target: s = 4
        // goes to 3.
        processor.moveBankPrograms (rows, s - 1);
        refreshAfterMove();
    }
}

void IphonePresetListComponent::refreshAfterMove()
{
    table->updateContent();
    pb::selectRow (*table, selectedIndex, juce::sendNotification);
    table->scrollToEnsureRowIsOnscreen (selectedIndex);
    // The row count is unchanged although two rows have swapped contents, so the rows are
    // repainted explicitly.
    table->repaint();
}
