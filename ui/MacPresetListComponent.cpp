/*
 * Shows the program bank as a table and turns table events into processor calls. In select mode a
 * selection previews and a choice commits; in write mode a choice asks before overwriting. A drag
 * stores its rows when it starts, marks the row under the pointer while it moves, scrolls by timer
 * near the top and bottom, and on the drop hands the stored rows to the processor, which returns
 * the new selection.
 */
#include "ui/MacPresetListComponent.h"

#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

MacPresetListComponent::MacPresetListComponent (ZelAudioProcessor& p, bool write)
    : processor (p), writeMode (write)
{
    table = std::make_unique<juce::TableListBox> (juce::String(), this);
    addAndMakeVisible (*table);
    pb::setUpTable (*table, headerHeight, rowHeight);

    pb::addColumn (*table, "No.", 1, 60, 60, 60, false);
    pb::addColumn (*table, "Name", 2, 400, 400, 400, false);
    pb::addColumn (*table, "Author", 3, 400, 400, 400, false);
    pb::addColumn (*table, "Comment", 4, 858, 858, 858, false);

    // Select mode allows several rows, which can then be dragged as a block; write mode needs a
    // single target slot.
    table->setMultipleSelectionEnabled (!writeMode);
    const int current = processor.getCurrentProgram();
    // Selected without notification, since selectedRowsChanged would otherwise preview the current
    // program as soon as the list opens.
    pb::selectRow (*table, current, juce::dontSendNotification);
    pb::scrollToRowLater (*this, *table, current);

    setSize (600, 400);
    processor.addListener (this);
}

MacPresetListComponent::~MacPresetListComponent()
{
    // The timer and the listener end before the table goes, because both of their callbacks
    // dereference it.
    stopTimer();
    processor.removeListener (this);
    table = nullptr;
    draggedRows.clear();
}

void MacPresetListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

bool MacPresetListComponent::keyPressed (const juce::KeyPress& key)
{
    return pb::cancelOnEscape (processor, key); // Escape deletes this panel
}

void MacPresetListComponent::resized()
{
    table->setBounds (0, 0, getWidth(), getHeight() - 40);
}

int MacPresetListComponent::getNumRows()
{
    return processor.getNumPrograms();
}

void MacPresetListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height,
                                                 bool selected)
{
    pb::paintRowBackground (g, row, width, height, selected);
    // The bar sits at the top edge because a drop inserts above this row. A drop at the end has
    // dropRow -1 and shows no bar.
    if (row == dropRow)
    {
        g.setColour (juce::Colour (pb::colours::selectedRow));
        g.fillRect (0, 0, width, 5);
    }
}

void MacPresetListComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height,
                                        bool selected)
{
    pb::paintCell (g, pb::bankCellText (processor, row, columnId), width, height, selected,
                   (float)(rowHeight - 16), 8);
}

void MacPresetListComponent::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    chooseRow (row);
}

void MacPresetListComponent::returnKeyPressed (int row)
{
    chooseRow (row);
}

void MacPresetListComponent::chooseRow (int row)
{
    if (row < 0 || row >= processor.getNumPrograms())
        return;
    if (!writeMode)
    {
        pb::commitBankProgram (processor, row); // deletes this panel
        return;
    }
    // The callback holds the processor and the row instead of this, so it does not depend on the
    // panel, which closing the browser deletes.
    auto& p = processor;
    pb::confirmOverwrite (processor, *this, row, "\n",
                          [&p, row]
                          {
                              pb::writeToBank (p, row);
                              pb::closeBrowser (p);
                          });
}

void MacPresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    if (writeMode)
        return;
    // A block of rows selected for dragging previews nothing, and a cleared selection fails the
    // test as well.
    if (table->getNumSelectedRows() == 1 && table->isRowSelected (lastRowSelected))
        processor.previewProgram (lastRowSelected, false);
}

juce::var MacPresetListComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // The description is only a fixed marker, so the rows themselves wait here until itemDropped
    // reads them.
    draggedRows = rows;
    return internalDragDescription;
}

void MacPresetListComponent::programNameChanged (int index)
{
    table->repaintRow (index);
}

//==================================================================================================
// Drag and drop

int MacPresetListComponent::rowAt (juce::Point<int> position) const
{
    if (position.x >= table->getWidth())
        return -1;
    const auto* viewport = table->getViewport();
    // Converts to content coordinates, then to a row. With the view scrolled by 80, the viewport
    // at y = 40 and rows of 40, a pointer at y = 130 gives (80 + 130 - 40) / 40 = 4.
    const int row = (viewport->getViewPositionY() + position.y - viewport->getY()) / table->getRowHeight();
    return row < table->getNumRows() ? row : -1;
}

void MacPresetListComponent::setDropRow (int row)
{
    if (row != dropRow)
    {
        dropRow = row;
        repaint();
        table->repaint();
    }
}

bool MacPresetListComponent::isInterestedInDragSource (const SourceDetails&)
{
    // Foreign drags are accepted too; itemDropped tells them apart by source and description.
    return true;
}

void MacPresetListComponent::itemDragEnter (const SourceDetails& details)
{
    setDropRow (rowAt (details.localPosition));
}

void MacPresetListComponent::itemDragMove (const SourceDetails& details)
{
    setDropRow (rowAt (details.localPosition));

    const int y = details.localPosition.y;
    const int h = table->getHeight();
    const int r = table->getRowHeight();
    // With a table height of 360 and rows of 40, y from 81 to 319 does not scroll; 80 or less
    // scrolls up, 320 or more scrolls down.
    if (y > r + headerHeight && y < h - r)
    {
        stopTimer();
        return;
    }
    scrollDown = y >= h - r;
    // Starting a running timer again would reset its countdown, so steady mouse movement could
    // hold off the scrolling.
    if (!isTimerRunning())
        startTimer (autoScrollIntervalMs);
}

void MacPresetListComponent::itemDragExit (const SourceDetails&)
{
    stopTimer();
    setDropRow (-1);
}

void MacPresetListComponent::timerCallback()
{
    auto* viewport = table->getViewport();
    const auto* content = viewport->getViewedComponent();
    const int range = content != nullptr ? content->getHeight() - viewport->getViewHeight() : 0;
    const int rows = getNumRows();
    // Leaves when the content fits the view, which also keeps the divisions below away from zero.
    if (range <= 0 || rows <= 0)
        return;

    // One step is the scroll range divided by the row count: 100 rows of 40 in a view of 320 have
    // a range of 3680, so a tick moves about 37 pixels, slightly less than a row.
    const double step = 1.0 / rows;
    double proportion = (double)viewport->getViewPositionY() / range;
    proportion = scrollDown ? std::min (proportion + step, 1.0) : std::max (proportion - step, 0.0);
    viewport->setViewPosition (viewport->getViewPositionX(),
                               std::max (0, juce::roundToInt (proportion * range)));
}

void MacPresetListComponent::itemDropped (const SourceDetails& details)
{
    stopTimer();
    if (details.sourceComponent.get() == table.get() &&
        details.description == juce::var (internalDragDescription))
    {
        // A drop below the last row puts the programs at the end of the bank.
        int insert = rowAt (details.localPosition);
        if (insert < 0)
            insert = processor.getNumPrograms();
        const auto selection = processor.moveBankPrograms (draggedRows, insert);
        // The table refreshes its rows before the moved ones are selected. The notification lets a
        // single moved row be previewed in select mode.
        table->updateContent();
        table->setSelectedRows (selection, juce::sendNotification);
        table->repaint();
    }
    draggedRows.clear();
    setDropRow (-1);
}
