/*
 * Edits the comment of the engine's program in a single-line field. The constructor copies the
 * comment into the field, and from then on each edit is written straight back, so closing needs no
 * save step. The close button asks the plugin editor to drop the panel.
 */
#include "ui/MacInfoComponent.h"

#include "engine/ZelCore.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/ProgramBrowserSupport.h"
#include "ui/ZelAudioProcessorEditor.h"

MacInfoComponent::MacInfoComponent (ZelAudioProcessor& p) : processor (p)
{
    commentEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*commentEditor);
    commentEditor->setMultiLine (false);
    commentEditor->setReturnKeyStartsNewLine (false);
    commentEditor->setReadOnly (false);
    commentEditor->setScrollbarsShown (true);
    commentEditor->setCaretVisible (true);
    commentEditor->setPopupMenuEnabled (true);
    commentEditor->setText (juce::String());
    commentEditor->setBounds (16, 56, 1720, 224);

    closeButton = std::make_unique<juce::TextButton> (juce::translate ("X"));
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5c71a4));

    commentLabel = std::make_unique<juce::Label> ("Comment", juce::translate ("Comment"));
    addAndMakeVisible (*commentLabel);
    commentLabel->setFont (juce::Font (juce::FontOptions (25.0f)));
    commentLabel->setJustificationType (juce::Justification::centredLeft);
    commentLabel->setEditable (false, false, false);

    commentEditor->setFont (juce::Font (juce::FontOptions (20.0f)));
    commentEditor->setText (juce::String::fromUTF8 (processor.getEngine().getComment().c_str()), true);
    // Attached after setText, because a text editor posts its change message only if a listener or
    // callback exists at that moment; filling the field therefore does not write back.
    commentEditor->onTextChange = [this] { commentChanged(); };

    setSize (baseWidth, baseHeight);
}

MacInfoComponent::~MacInfoComponent()
{
    commentEditor = nullptr;
    closeButton = nullptr;
    commentLabel = nullptr;
}

void MacInfoComponent::commentChanged()
{
    // toStdString gives UTF-8, the encoding the constructor reads with fromUTF8, so accented
    // characters survive the round trip.
    processor.getEngine().setComment (commentEditor->getText().toStdString());
}

void MacInfoComponent::buttonClicked (juce::Button* button)
{
    if (button != closeButton.get())
        return;
    // The cast gives null when no editor is active, and the panel then stays open.
    if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor()))
        editor->showInfoPanel (false); // deletes this panel
}

void MacInfoComponent::resized()
{
    // Measured from the right edge: at the base width of 1752 this is x = 16, which leaves 8
    // pixels before the label.
    closeButton->setBounds (getWidth() - 1736, 16, 32, 32);
    commentLabel->setBounds (56, 16, getWidth() - 80, 32);
}

void MacInfoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (programbrowser::colours::background));
}
