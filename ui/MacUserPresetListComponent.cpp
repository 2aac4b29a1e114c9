/*
 * Lists the user presets in a one-column table. The constructor has the processor scan them, a
 * selection previews one, and Return or a double click commits it: the hold ends, the preset is
 * loaded and the browser closes, in that order.
 */
#include "ui/MacUserPresetListComponent.h"

#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

MacUserPresetListComponent::MacUserPresetListComponent (ZelAudioProcessor& p) : processor (p)
{
    table = std::make_unique<juce::TableListBox> (juce::String(), this);
    addAndMakeVisible (*table);
    pb::setUpTable (*table, headerHeight, rowHeight);
    pb::addColumn (*table, "Name", 1, 500, 30, -1, false);

    setSize (600, 400);
    processor.addListener (this);
    processor.scanUserPresets();
    // The table was built before the scan, so it has to ask for the row count again.
    table->updateContent();
}

MacUserPresetListComponent::~MacUserPresetListComponent()
{
    processor.removeListener (this);
    table = nullptr;
}

void MacUserPresetListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

bool MacUserPresetListComponent::keyPressed (const juce::KeyPress& key)
{
    return pb::cancelOnEscape (processor, key); // Escape deletes this panel
}

void MacUserPresetListComponent::resized()
{
    table->setBounds (getLocalBounds());
}

int MacUserPresetListComponent::getNumRows()
{
    return processor.getNumUserPresets();
}

void MacUserPresetListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height,
                                                     bool selected)
{
    pb::paintRowBackground (g, row, width, height, selected);
}

void MacUserPresetListComponent::paintCell (juce::Graphics& g, int row, int, int width, int height,
                                            bool selected)
{
    // A row outside the list is drawn with empty text, so no name is requested for an invalid
    // index.
    const bool inList = row >= 0 && row < processor.getNumUserPresets();
    pb::paintCell (g, inList ? processor.getUserPresetName (row) : juce::String(), width, height, selected,
                   (float)(rowHeight - 16), 8);
}

void MacUserPresetListComponent::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    commit (row);
}

void MacUserPresetListComponent::returnKeyPressed (int row)
{
    commit (row);
}

void MacUserPresetListComponent::commit (int row)
{
    if (row < 0 || row >= processor.getNumUserPresets())
        return;
    // The hold must end, without restoring, before the browser closes. If it were still in force,
    // the destructor of the browser panel would cancel it and bring the old program back over the
    // preset just loaded.
    processor.releaseHeldProgram (false);
    processor.loadUserPreset (row);
    pb::closeBrowser (processor); // deletes this panel
}

void MacUserPresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    // The last selected row is -1 when the selection is cleared; the sound then stays as it is.
    if (lastRowSelected >= 0 && lastRowSelected < processor.getNumUserPresets())
        processor.previewProgram (lastRowSelected, true);
}

void MacUserPresetListComponent::programNameChanged (int index)
{
    table->repaintRow (index);
}
