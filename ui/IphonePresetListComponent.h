#pragma once
// The "Presets" tab of the mobile program browser: the bank as a table with "OK", "Cancel",
// "Move Down" and "Move Up". It takes part in the hold of the browser that contains it: a single
// selected row is previewed, OK, Return or a double click keep it, Cancel or Escape go back to the
// held program. The move buttons shift the last row selected alone by one place and write the
// bank. Message thread only.
#include "processor/ZelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IphonePresetListComponent : public juce::Component,
                                  public juce::TableListBoxModel,
                                  public ZelAudioProcessor::Listener,
                                  public juce::Button::Listener
{
public:
    static constexpr int headerHeight = 24, rowHeight = 24;

    explicit IphonePresetListComponent (ZelAudioProcessor& processor);
    ~IphonePresetListComponent() override;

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

    void buttonClicked (juce::Button* button) override;

    juce::TableListBox& getTable() noexcept { return *table; }
    juce::TextButton& getOkButton() noexcept { return *okButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::TextButton& getMoveDownButton() noexcept { return *moveDownButton; }
    juce::TextButton& getMoveUpButton() noexcept { return *moveUpButton; }
    int getSelectedIndex() const noexcept { return selectedIndex; }

private:
    /** After a move: the table shows the bank again with the moved row selected (and previewed). */
    void refreshAfterMove();

    ZelAudioProcessor& processor;
    int selectedIndex = 0; // the row the move buttons act on
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<juce::TextButton> okButton, cancelButton, moveDownButton, moveUpButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphonePresetListComponent)
};
