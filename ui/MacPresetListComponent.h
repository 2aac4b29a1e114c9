#pragma once
// The "Preset" tab of the desktop program browser: the bank as a table. In select mode a single
// selected row is previewed, Return or a double click keeps it, Escape goes back to the held
// program; in write mode Return or a double click asks to overwrite the row's slot. In both modes
// rows are reordered by dragging them within the table (the bank file is written at once).
// Message thread only.
#include "processor/ZelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MacPresetListComponent : public juce::Component,
                               public juce::TableListBoxModel,
                               public ZelAudioProcessor::Listener,
                               public juce::DragAndDropContainer,
                               public juce::DragAndDropTarget,
                               private juce::Timer
{
public:
    static constexpr int headerHeight = 40, rowHeight = 40;
    static constexpr int autoScrollIntervalMs = 100;
    /** The description of a drag of bank rows within this table. */
    static constexpr const char* internalDragDescription = "InternalDragging";

    MacPresetListComponent (ZelAudioProcessor& processor, bool writeMode);
    ~MacPresetListComponent() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    // ZelAudioProcessor::Listener
    void programNameChanged (int index) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The row under a point of this component, -1 for none (right of the table or below the last
        row). */
    int rowAt (juce::Point<int> position) const;

    juce::TableListBox& getTable() noexcept { return *table; }
    int getDropRow() const noexcept { return dropRow; }
    bool isAutoScrolling() const noexcept { return isTimerRunning(); }

    /** One step of the auto-scroll during a drag near an edge (the timer's tick). */
    void timerCallback() override;

private:
    ZelAudioProcessor& processor;
    const bool writeMode;
    juce::SparseSet<int> draggedRows; // the rows of the drag in progress
    int dropRow = -1;                 // the row a drop would insert above; -1 for none
    bool scrollDown = false;          // direction of the auto-scroll
    std::unique_ptr<juce::TableListBox> table;

    /** The bank row's commit (select mode) or overwrite confirmation (write mode). */
    void chooseRow (int row);
    void setDropRow (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacPresetListComponent)
};
