#pragma once
// What the community browsers of both views share: the table of the processor's shown patches
// (name, author with the uploader's identity, comment, upload date and a delete button on the
// user's own patches), the search box, sorting by column, the audition of a selected patch and
// the commit (Return, double click) or cancel (Escape) of the browsing. The desktop and mobile
// classes add their layout, their search editor and (mobile) the OK and Cancel buttons.
//
// Message thread only; the processor's community notifications arrive here as posted messages.
// The table reads the processor's list at every paint and keeps no copy of its own.
#include "processor/ZelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CommunityListComponentBase : public juce::Component,
                                   public juce::TableListBoxModel,
                                   public ZelAudioProcessor::Listener,
                                   public juce::Button::Listener
{
public:
    /** What differs between the desktop and the mobile browser, apart from their layout. */
    struct Style
    {
        int width = 0, height = 0; // size at construction
        int headerHeight = 0, rowHeight = 0;
        std::array<int, 5> columnWidths{};
        int textInset = 0;     // the cell text lies in (inset, 0, width - 2 inset, height)
        int fontReduction = 0; // cell font height = row height - this
        float labelFontHeight = 0, editorFontHeight = 0;
        bool withOkCancel = false; // mobile: "OK" and "Cancel" buttons
        bool clearButtonColoured = false;
    };

    enum ColumnIds
    {
        nameColumn = 1,
        authorColumn,
        commentColumn,
        dateColumn,
        deleteColumn
    };

    ~CommunityListComponentBase() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected,
                                              juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void sortOrderChanged (int columnId, bool forwards) override;

    // ZelAudioProcessor::Listener
    void patchListChanged() override;
    void patchDownloaded (int index) override;
    void patchDownloadFailed (int index, juce::String message) override;
    void patchDeleted (juce::String uuid) override;
    void patchDeleteFailed (juce::String uuid, juce::String message) override;
    void programNameChanged (int index) override;

    void buttonClicked (juce::Button* button) override;

    /** Asks whether the patch with this uuid is to be deleted; Yes deletes the patch that has the
        uuid at the time of the answer (nothing when the list no longer holds it). */
    void confirmDeletePatch (const juce::String& uuid);
    /** The search box's text, trimmed, becomes the processor's search text. */
    void applySearchText();

    /** The text of one cell (empty for a row outside the list and for the delete column). */
    juce::String getCellText (int row, int columnId) const;

    juce::TableListBox& getTable() noexcept { return *table; }
    juce::TextEditor& getSearchEditor() noexcept { return *searchEditor; }
    juce::TextButton& getClearSearchButton() noexcept { return *clearSearchButton; }
    juce::TextButton* getOkButton() noexcept { return okButton.get(); }
    juce::TextButton* getCancelButton() noexcept { return cancelButton.get(); }

protected:
    CommunityListComponentBase (ZelAudioProcessor& processor, const Style& style,
                                std::unique_ptr<juce::TextEditor> searchEditor);

    ZelAudioProcessor& processor;
    const Style style;
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<juce::TextButton> okButton, cancelButton; // mobile only
    std::unique_ptr<juce::Label> searchLabel;
    std::unique_ptr<juce::TextEditor> searchEditor;
    std::unique_ptr<juce::TextButton> clearSearchButton;

private:
    /** Commit of a patch row: the hold ends without restoring, the patch is loaded (when it has
        been downloaded; otherwise the sound playing now stays and the host is given its values)
        and the browser closes. */
    void commit (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommunityListComponentBase)
};
