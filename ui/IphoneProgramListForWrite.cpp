/*
 * Lets the user choose one slot of the bank and store the current sound in it. A click in the list
 * turns row and x position into a slot index, kept in selectedIndex; the row painting receives it
 * and the overwrite button reads it. The write runs only in the callback of a confirmation.
 * Closing goes through the parent main view, which deletes this component, so no member may be
 * used after closeSelf().
 */
#include "ui/IphoneProgramListForWrite.h"

#include "processor/ZelAudioProcessor.h"
#include "ui/MainComponentBase.h"
#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

IphoneProgramListForWrite::IphoneProgramListForWrite (ZelAudioProcessor& p) : processor (p)
{
    list = std::make_unique<juce::ListBox> (juce::String(), this);
    addAndMakeVisible (*list);
    overwriteButton = std::make_unique<juce::TextButton> (juce::translate ("Overwrite"));
    cancelButton = std::make_unique<juce::TextButton> (juce::translate ("Cancel"));
    for (auto* b : {overwriteButton.get(), cancelButton.get()})
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff777777));
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    promptLabel = std::make_unique<juce::Label> (
        juce::String(), juce::translate ("Select a program to overwrite and press OK."));
    promptLabel->setFont (juce::Font (juce::FontOptions (15.0f)));
    promptLabel->setJustificationType (juce::Justification::centredLeft);
    promptLabel->setEditable (false, false, false);
    promptLabel->setBounds (8, 8, 552, 16);
    addAndMakeVisible (*promptLabel);

    selectedIndex = processor.getCurrentProgram();
    list->setRowHeight (rowHeight);
    // Runs resized(), which dereferences the list and both buttons, so it has to follow their
    // creation.
    setSize (568, 320);
    // Three slots share a row, so the integer division gives the row to show: slot 7 lies in row
    // 2.
    pb::scrollToRowLater (*this, *list, selectedIndex / 3);
}

IphoneProgramListForWrite::~IphoneProgramListForWrite()
{
    // The list has this object as its model and the buttons have it as a listener, so they go
    // while it is still whole.
    list = nullptr;
    overwriteButton = nullptr;
    cancelButton = nullptr;
    promptLabel = nullptr;
}

void IphoneProgramListForWrite::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff801f1f));
}

void IphoneProgramListForWrite::resized()
{
    // At the base width of 568, m is 284: the list starts at x = 8 and the buttons at 160 and 304.
    const int m = getWidth() / 2;
    list->setBounds (m - 276, 24, 552, 248);
    overwriteButton->setBounds (m - 124, 280, 104, 24);
    cancelButton->setBounds (m + 20, 280, 104, 24);
}

int IphoneProgramListForWrite::getNumRows()
{
    return pb::slotRowCount (processor);
}

void IphoneProgramListForWrite::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    pb::paintSlotRow (g, processor, row, width, height, selectedIndex);
}

void IphoneProgramListForWrite::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The event's x counts from the component that received it, so the width has to come from the
    // same component for the column to be right.
    const int rowWidth =
        e.eventComponent != nullptr ? e.eventComponent->getWidth() : list->getVisibleRowWidth();
    const int index = pb::slotAt (row, juce::roundToInt (e.position.x), rowWidth);
    // A press on an empty cell after the last program keeps the previous choice.
    if (index < 0 || index >= processor.getNumPrograms())
        return;
    selectedIndex = index;
    repaint();
    list->repaint();
}

void IphoneProgramListForWrite::buttonClicked (juce::Button* button)
{
    if (button == overwriteButton.get())
    {
        // Copied now, so that a selection made while the confirmation is open cannot redirect the
        // write.
        const int slot = selectedIndex;
        if (slot < 0 || slot >= processor.getNumPrograms())
            return;
        // The confirmation may be answered after this overlay was deleted; the callback then
        // writes nothing.
        juce::Component::SafePointer<IphoneProgramListForWrite> self (this);
        pb::confirmOverwrite (processor, *this, slot, "\n\n",
                              [self, slot]
                              {
                                  if (self == nullptr)
                                      return;
                                  pb::writeToBank (self->processor, slot);
                                  self->closeSelf();
                              });
    }
    else if (button == cancelButton.get())
    {
        closeSelf();
    }
}

void IphoneProgramListForWrite::closeSelf()
{
    if (auto* base = findParentComponentOfClass<MainComponentBase>())
        base->showWriteList (false); // deletes this overlay
}
