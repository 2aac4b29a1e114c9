/*
 * Connects a table, a search box and the processor's list of shown patches. Selecting a row asks
 * the processor to download that patch, and the answer comes back through the listener methods,
 * which load it for listening. Search and sorting are passed to the processor, after which the
 * table is told to read the list again. Return, a double click or OK end in commit, which closes
 * the browser and thereby deletes this object, so nothing may touch members after it.
 */
#include "ui/CommunityListComponentBase.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "resources/ZelResources.h"
#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

namespace
{
// Gives an invalid image when the resource is not found; the delete button is then created all the
// same, without a picture.
juce::Image trashImage()
{
    if (const auto* r = zelres::find ("trash_button_normal.png"))
        return juce::ImageCache::getFromMemory (r->data, r->size);
    return {};
}
} // namespace

// Takes over the editor, which must not be null since it is used at once. The processor must
// outlive this object, as only a reference to it is kept.
CommunityListComponentBase::CommunityListComponentBase (ZelAudioProcessor& p, const Style& s,
                                                        std::unique_ptr<juce::TextEditor> editor)
    : processor (p), style (s)
{
    table = std::make_unique<juce::TableListBox> (juce::String(), this);
    addAndMakeVisible (*table);
    table->setColour (juce::ListBox::backgroundColourId, juce::Colour (pb::colours::background));
    // Without this style flag both buttons stay null, so code that uses them has to allow for
    // that.
    if (style.withOkCancel)
    {
        okButton = std::make_unique<juce::TextButton> (juce::translate ("OK"));
        cancelButton = std::make_unique<juce::TextButton> (juce::translate ("Cancel"));
        for (auto* b : {okButton.get(), cancelButton.get()})
        {
            b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff777777));
            b->addListener (this);
            addAndMakeVisible (*b);
        }
    }

    searchLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Search"));
    searchLabel->setFont (juce::Font (juce::FontOptions (style.labelFontHeight)));
    searchLabel->setJustificationType (juce::Justification::centredLeft);
    searchLabel->setEditable (false, false, false);
    addAndMakeVisible (*searchLabel);

    searchEditor = std::move (editor);
    searchEditor->setMultiLine (false);
    searchEditor->setReturnKeyStartsNewLine (false);
    searchEditor->setReadOnly (false);
    searchEditor->setScrollbarsShown (true);
    searchEditor->setCaretVisible (true);
    searchEditor->setPopupMenuEnabled (true);
    searchEditor->setText (juce::String());
    addAndMakeVisible (*searchEditor);

    clearSearchButton = std::make_unique<juce::TextButton> (juce::translate ("x"));
    if (style.clearButtonColoured)
        clearSearchButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff777777));
    clearSearchButton->addListener (this);
    addAndMakeVisible (*clearSearchButton);

    table->setHeaderHeight (style.headerHeight);
    table->setRowHeight (style.rowHeight);
    // The column ids are i + 1 and must match ColumnIds: "Name" is 1 and the untitled delete
    // column is 5. Cell texts, sorting and the delete button all go by these ids.
    const char* titles[] = {"Name", "Author", "Comment", "Date", ""};
    for (int i = 0; i < 5; ++i)
        pb::addColumn (*table, titles[i], i + 1, style.columnWidths[(size_t)i], 30, -1);

    searchEditor->setFont (juce::Font (juce::FontOptions (style.editorFontHeight)));
    searchEditor->onTextChange = [this] { applySearchText(); };

    setSize (style.width, style.height);
    // Registered only when the table exists, because the notifications use it, and before the
    // refresh, so that news of a refreshed list finds this listener.
    processor.addListener (this);
    processor.refreshPatchListIfStale();
}

CommunityListComponentBase::~CommunityListComponentBase()
{
    // First of all the notifications stop, since their handlers use the table. The table goes
    // next, while the model it points to, this object, is still whole.
    processor.removeListener (this);
    table = nullptr;
    okButton = nullptr;
    cancelButton = nullptr;
    searchLabel = nullptr;
    searchEditor = nullptr;
    clearSearchButton = nullptr;
}

void CommunityListComponentBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

// The result is returned straight away because this object may be gone after the call.
bool CommunityListComponentBase::keyPressed (const juce::KeyPress& key)
{
    return pb::cancelOnEscape (processor, key); // Escape deletes this browser
}

//==================================================================================================
int CommunityListComponentBase::getNumRows()
{
    return processor.getShownPatches().size();
}

void CommunityListComponentBase::paintRowBackground (juce::Graphics& g, int row, int width, int height,
                                                     bool selected)
{
    pb::paintRowBackground (g, row, width, height, selected);
}

juce::String CommunityListComponentBase::getCellText (int row, int columnId) const
{
    const auto& patches = processor.getShownPatches();
    // The list can become shorter before the table has updated its rows, so a row may no longer
    // exist.
    if (row < 0 || row >= patches.size())
        return {};
    const auto& patch = patches.getReference (row);
    switch (columnId)
    {
    case nameColumn:
        return patch.programName;
    case authorColumn:
        // Only the first 12 characters of the hash are shown, enough to tell apart uploaders who
        // use the same name.
        return patch.authorName + " (" + patch.tripKeyMD5.substring (0, 12) + ")";
    case commentColumn:
        return patch.comment;
    case dateColumn:
        return juce::Time::fromISO8601 (patch.uploadDate).formatted ("%Y/%m/%d");
    default:
        return {};
    }
}

void CommunityListComponentBase::paintCell (juce::Graphics& g, int row, int columnId, int width, int height,
                                            bool selected)
{
    // The font follows the row height: a row of 20 with a reduction of 6 gives a height of 14.
    pb::paintCell (g, getCellText (row, columnId), width, height, selected,
                   (float)(style.rowHeight - style.fontReduction), style.textInset);
}

// The table hands over the component it has for the cell, which must be either returned or deleted
// here. What is returned belongs to the table.
juce::Component* CommunityListComponentBase::refreshComponentForCell (int row, int columnId, bool,
                                                                      juce::Component* existing)
{
    if (columnId != deleteColumn)
        return existing;
    // The button is made anew each time, because the row may now show another patch and the old
    // button keeps the uuid of the former one.
    delete existing;

    const auto& patches = processor.getShownPatches();
    // Only patches that carry the user's own key get a button; a null result leaves the cell
    // empty.
    if (row < 0 || row >= patches.size() ||
        patches.getReference (row).tripKeyMD5 != processor.getTripKeyMD5())
        return nullptr;

    auto* button = new juce::ImageButton ("DeleteButton");
    const auto image = trashImage();
    button->setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                       juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack);
    // The uuid, not the row, names the patch: the list may be fetched again before the answer.
    button->onClick = [this, uuid = patches.getReference (row).uuid] { confirmDeletePatch (uuid); };
    return button;
}

void CommunityListComponentBase::selectedRowsChanged (int lastRowSelected)
{
    // The row is -1 when nothing is selected any more. The download's result arrives in
    // patchDownloaded or patchDownloadFailed.
    if (lastRowSelected >= 0 && lastRowSelected < processor.getShownPatches().size())
        processor.downloadPatch (lastRowSelected);
}

void CommunityListComponentBase::returnKeyPressed (int row)
{
    commit (row);
}

void CommunityListComponentBase::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    commit (row);
}

void CommunityListComponentBase::commit (int row)
{
    // Read before the release, which ends the hold and with it the answer.
    const bool wasHolding = processor.isHoldingProgram();
    processor.releaseHeldProgram (false);
    // With no patch to load the sound heard now stays. It may be a preview of another tab, which
    // the host has not been told of, so the host now takes the values that are playing.
    if (!processor.loadDownloadedPatch (row) && wasHolding)
        processor.pushValuesToHost();
    pb::closeBrowser (processor); // deletes this browser
}

void CommunityListComponentBase::sortOrderChanged (int columnId, bool forwards)
{
    static const char* const fields[] = {"programName", "authorName", "comment", "uploadDate"};
    // Only the four text columns can be sorted. Their ids 1..4 map to fields 0..3, so dateColumn
    // gives "uploadDate".
    if (columnId < nameColumn || columnId > dateColumn)
        return;
    processor.sortPatchList (fields[columnId - 1], forwards);
    table->updateContent();
}

//==================================================================================================
void CommunityListComponentBase::patchListChanged()
{
    // updateContent deals with a changed number of rows; the repaint is needed as well because the
    // same number of rows may now show other patches.
    table->updateContent();
    table->repaint();
}

void CommunityListComponentBase::patchDownloaded (int index)
{
    processor.loadDownloadedPatch (index); // the audition; the held program stays for a cancel
}

void CommunityListComponentBase::patchDownloadFailed (int, juce::String message)
{
    // The message belongs to the editor's main component rather than to this browser, which may be
    // closed while the message is open.
    nxjuce::showAlertOk (processor.getEditorMainComponent(), juce::translate ("Download Error"), message,
                         nullptr);
}

void CommunityListComponentBase::patchDeleted (juce::String)
{
    nxjuce::showAlertOk (processor.getEditorMainComponent(), juce::translate ("Patch deleted"),
                         juce::translate ("The patch has been successfully deleted."), nullptr);
    table->updateContent();
    table->repaint();
}

void CommunityListComponentBase::patchDeleteFailed (juce::String, juce::String message)
{
    nxjuce::showAlertOk (processor.getEditorMainComponent(), juce::translate ("Failed to delete patch"),
                         message, nullptr);
}

void CommunityListComponentBase::programNameChanged (int index)
{
    // A new name changes neither the number nor the order of rows here, so one row is enough.
    table->repaintRow (index);
}

//==================================================================================================
void CommunityListComponentBase::confirmDeletePatch (const juce::String& uuid)
{
    // The answer comes later, when the browser may already be gone; the safe pointer is then null
    // and nothing is deleted.
    juce::Component::SafePointer<CommunityListComponentBase> self (this);
    nxjuce::showAlertYesNo (processor.getEditorMainComponent(), juce::translate ("Confirmation"),
                            juce::translate ("Do you want to delete this item?"),
                            [self, uuid] (int answer)
                            {
                                if (answer != 1 || self == nullptr)
                                    return;
                                const auto& patches = self->processor.getShownPatches();
                                for (int i = 0; i < patches.size(); ++i)
                                    if (patches.getReference (i).uuid == uuid)
                                    {
                                        // deletePatch wants an index, so the uuid is turned into
                                        // one only now. If the patch was in row 3 when asked and
                                        // is in row 5 now, 5 is passed.
                                        self->processor.deletePatch (i);
                                        return;
                                    }
                            });
}

void CommunityListComponentBase::applySearchText()
{
    // Trimmed, so a box holding only spaces counts as empty.
    processor.setPatchSearchText (searchEditor->getText().trim());
    table->updateContent();
    table->repaint();
}

void CommunityListComponentBase::buttonClicked (juce::Button* button)
{
    if (button == clearSearchButton.get())
    {
        searchEditor->clear();
        // Applied directly, so that the full update does not depend on the editor reporting its
        // own clearing.
        applySearchText();
    }
    else if (button == okButton.get() && okButton != nullptr)
    {
        // With no row selected this is -1; commit still ends the hold and closes the browser.
        commit (table->getSelectedRow (0));
    }
    else if (button == cancelButton.get() && cancelButton != nullptr)
    {
        pb::cancelBrowsing (processor);
    }
}
