#pragma once
// The steps every program browser of both views takes (hold on opening, preview on selection,
// commit or cancel, the confirmed overwrite of a bank slot) and the look their tables share.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZelAudioProcessor;

namespace programbrowser
{
/** The colours and the cell text rectangle of a browser table. */
namespace colours
{
constexpr juce::uint32 background = 0xff323e44;
constexpr juce::uint32 selectedRow = 0xff00ffbf;
constexpr juce::uint32 evenRow = 0x1000ffbf;
constexpr juce::uint32 grid = 0x4000ffbf;
constexpr juce::uint32 text = 0xff00ffbf;
constexpr juce::uint32 selectedText = 0xff000000;
constexpr juce::uint32 slot = 0xc0ffffff;
} // namespace colours

/** Closes whichever program browser panel the processor's open editor shows (deleting it). The
    caller must not touch itself afterwards: it may be part of the deleted panel. */
void closeBrowser (ZelAudioProcessor& processor);

/** Commit of bank row: the hold ends without restoring, row becomes the current program and the
    browser closes. A row outside the bank does nothing. */
void commitBankProgram (ZelAudioProcessor& processor, int row);

/** Cancel: the held program (if any) is loaded again with host notification, then the browser
    closes. */
void cancelBrowsing (ZelAudioProcessor& processor);

/** "Are you sure to overwrite?" + separator + current name + " >> " + "%03d" row + ":" + slot name. */
juce::String overwriteMessage (ZelAudioProcessor& processor, int row, const juce::String& separator);

/** Asks over the editor's shown main view whether bank slot row is to be overwritten; only Yes
    calls onYes, and only while owner still exists. */
void confirmOverwrite (ZelAudioProcessor& processor, juce::Component& owner, int row,
                       const juce::String& separator, std::function<void()> onYes);

/** The write of a confirmed overwrite: the current sound goes into slot row, which becomes the
    current program. The browser closing is the caller's step. */
void writeToBank (ZelAudioProcessor& processor, int row);

/** Row background: selected rows filled bright, even rows tinted, then the bottom grid line of an
    unselected row. */
void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected);

/** One cell: the right grid line, then text in (inset, 0, width - 2 inset, height), centred left
    with an ellipsis, in the table's font height. */
void paintCell (juce::Graphics& g, const juce::String& text, int width, int height, bool selected,
                float fontHeight, int inset);

/** The set-up every browser table shares: header and row heights, a scroll step of 20 pixels
    across and one row down, and the browser background. */
void setUpTable (juce::TableListBox& table, int headerHeight, int rowHeight);

/** Selects row alone (notification as given). */
void selectRow (juce::TableListBox& table, int row, juce::NotificationType notification);

/** The text of a bank table cell: column 1 the "%03d" row number, 2 the program name, 3 its author,
    4 its comment; empty for a row outside the bank and for any other column. */
juce::String bankCellText (ZelAudioProcessor& processor, int row, int columnId);

/** Escape cancels the browsing (the browser closes, deleting the caller: it must not touch itself
    afterwards). True when the key was Escape. */
bool cancelOnEscape (ZelAudioProcessor& processor, const juce::KeyPress& key);

/** Adds a column of the default flags. maxWidth -1: no maximum. A table whose model does not sort
    passes sortable false: its header then offers no sort (a click would show a sort arrow that
    sorts nothing). */
void addColumn (juce::TableListBox& table, const juce::String& title, int id, int width, int minWidth,
                int maxWidth, bool sortable = true);

/** Scrolls the list box, later on the message thread, until row is visible; nothing when the
    owner is gone by then. */
void scrollToRowLater (juce::Component& owner, juce::ListBox& list, int row);

/** One row of the three-per-row grids: each slot's "%03d: " number and program name in the slot
    colour, and a frame round the slot marked (the current or chosen program). */
void paintSlotRow (juce::Graphics& g, ZelAudioProcessor& processor, int row, int width, int height,
                   int marked);

/** The rows of the three-per-row grids that hold the whole bank. */
int slotRowCount (ZelAudioProcessor& processor);

/** The slot of the three-per-row grids that a press at x in a row of width rowWidth hits. */
int slotAt (int row, int x, int rowWidth);
} // namespace programbrowser
