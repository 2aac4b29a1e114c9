/*
 * Turns the bank into list rows of three cells each and makes a tapped cell's program current. Row
 * count, painting and hit test come from shared helpers, and the list is repainted by hand after a
 * tap so that the outline follows.
 */
#include "ui/IphoneMiniProgramList.h"

#include "processor/ZelAudioProcessor.h"
#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

IphoneMiniProgramList::IphoneMiniProgramList (ZelAudioProcessor& p) : processor (p)
{
    list = std::make_unique<juce::ListBox> (juce::String(), this);
    addAndMakeVisible (*list);
    list->setRowHeight (rowHeight);
    list->getViewport()->setSingleStepSizes (20, rowHeight);
    list->updateContent();
    setSize (568, 143);
    // Three programs share a row, so program 7 is on row 2.
    pb::scrollToRowLater (*this, *list, processor.getCurrentProgram() / 3);
}

IphoneMiniProgramList::~IphoneMiniProgramList()
{
    list = nullptr;
}

void IphoneMiniProgramList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

void IphoneMiniProgramList::resized()
{
    list->setBounds (getWidth() / 2 - 276, 8, 520, 128);
}

int IphoneMiniProgramList::getNumRows()
{
    return pb::slotRowCount (processor);
}

void IphoneMiniProgramList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    pb::paintSlotRow (g, processor, row, width, height, processor.getCurrentProgram());
}

void IphoneMiniProgramList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const int rowWidth =
        e.eventComponent != nullptr ? e.eventComponent->getWidth() : list->getVisibleRowWidth();
    const int index = pb::slotAt (row, juce::roundToInt (e.position.x), rowWidth);
    // The last row can have empty cells: with 7 programs, an index of 7 or 8 is turned away here.
    if (index < 0 || index >= processor.getNumPrograms())
        return;
    processor.setCurrentProgram (index);
    list->repaint();
}
