#pragma once
// The "Folder" tab of the desktop program browser: the user preset files of the sound folder,
// read again each time the browser opens. A selection is previewed, Return or a double click
// loads the preset as a modification of the current bank program, Escape goes back to the held
// program. Message thread only.
#include "processor/ZelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MacUserPresetListComponent : public juce::Component,
                                   public juce::TableListBoxModel,
                                   public ZelAudioProcessor::Listener
{
public:
    static constexpr int headerHeight = 40, rowHeight = 40;

    explicit MacUserPresetListComponent (ZelAudioProcessor& processor);
    ~MacUserPresetListComponent() override;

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

    // ZelAudioProcessor::Listener
    void programNameChanged (int index) override;

    juce::TableListBox& getTable() noexcept { return *table; }

private:
    void commit (int row);

    ZelAudioProcessor& processor;
    std::unique_ptr<juce::TableListBox> table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacUserPresetListComponent)
};
