/*
 * Builds the browser panel around its tabs and manages the hold on the current program. Select
 * mode takes the hold first, so the tabs can preview other sounds; a commit releases it, and the
 * destructor cancels one that is still there. Write mode takes no hold and passes the row selected
 * in the bank table through a confirmation to the bank. Closing goes through the shared browser
 * helper, which leads to the destructor.
 */
#include "ui/MacProgramListComponent.h"

#include "processor/ZelAudioProcessor.h"
#include "ui/MacCommunityListComponent.h"
#include "ui/MacPresetListComponent.h"
#include "ui/MacUserPresetListComponent.h"
#include "ui/ProgramBrowserSupport.h"

namespace pb = programbrowser;

MacProgramListComponent::MacProgramListComponent (ZelAudioProcessor& p, bool write)
    : processor (p), writeMode (write)
{
    // Must come before the tabs are built, because their selection handlers call previewProgram
    // and would otherwise replace a sound nobody has kept.
    if (!writeMode)
        processor.holdCurrentProgram();

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setTabBarDepth (48);
    addAndMakeVisible (*tabs);
    const juce::Colour tabColour (0xffd3d3d3);
    // The final true gives the tab set ownership of the page, so removing a tab or deleting the
    // set deletes the page too.
    tabs->addTab (juce::translate ("Preset"), tabColour, new MacPresetListComponent (processor, writeMode),
                  true);
    tabs->addTab (juce::translate ("Folder"), tabColour, new MacUserPresetListComponent (processor), true);
    tabs->addTab (juce::translate ("Community"), tabColour, new MacCommunityListComponent (processor), true);
    tabs->setCurrentTabIndex (0);

    closeButton = std::make_unique<juce::TextButton> (juce::translate ("X"));
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5c71a4));
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    titleLabel =
        std::make_unique<juce::Label> (juce::String(), writeMode ? "Write a program" : "Select a program");
    titleLabel->setFont (juce::Font (juce::FontOptions (25.0f)));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setEditable (false, false, false);
    addAndMakeVisible (*titleLabel);

    overwriteButton = std::make_unique<juce::TextButton> (juce::translate ("Overwrite"));
    overwriteButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff950101));
    overwriteButton->addListener (this);
    addAndMakeVisible (*overwriteButton);

    if (writeMode)
    {
        // Index 1 is the folder tab. The bank table keeps index 0, where getPresetList looks for
        // it.
        tabs->removeTab (1);
    }
    else
    {
        processor.loadUserBank (false);
        overwriteButton->setVisible (false);
    }

    setSize (baseWidth, baseHeight);

    // Once the panel is on screen the bank table takes the keyboard focus, so that Escape and
    // Return act at once, without a click into the table first.
    juce::Component::SafePointer<MacProgramListComponent> self (this);
    // The safe pointer turns null if the panel is deleted before the queued call runs. The
    // isShowing test is there because a component that is not on screen cannot take the focus.
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr)
                if (auto* presets = self->getPresetList(); presets != nullptr && presets->isShowing())
                    presets->getTable().grabKeyboardFocus();
        });
}

MacProgramListComponent::~MacProgramListComponent()
{
    // A commit from the folder tab has already released the hold with false, so this branch is
    // skipped and the chosen sound stays.
    if (processor.isHoldingProgram())
        processor.releaseHeldProgram (true);
    tabs = nullptr;
    closeButton = nullptr;
    titleLabel = nullptr;
    overwriteButton = nullptr;
}

MacPresetListComponent* MacProgramListComponent::getPresetList() const
{
    return dynamic_cast<MacPresetListComponent*> (tabs->getTabContentComponent (0));
}

void MacProgramListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pb::colours::background));
}

void MacProgramListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    tabs->setBounds (0, 48, w, h - 48);
    closeButton->setBounds (w - 1744, 8, 32, 32);
    // The title ends 8 pixels before the overwrite button: at a width of 1752 it runs from 48 to
    // 1576 and the button starts at 1584.
    titleLabel->setBounds (48, 8, w - 224, 32);
    overwriteButton->setBounds (w - 168, 8, 120, 32);
}

void MacProgramListComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        pb::closeBrowser (processor); // the destructor cancels the hold
    }
    else if (button == overwriteButton.get())
    {
        auto* presets = getPresetList();
        // Write mode allows one selected row, so index 0 is that row; with no selection the result
        // is -1 and the click does nothing.
        const int row = presets != nullptr ? presets->getTable().getSelectedRow (0) : -1;
        if (row < 0 || row >= processor.getNumPrograms())
            return;
        // The answer arrives later and closing deletes this panel, so the callback captures the
        // processor and not this.
        auto& p = processor;
        pb::confirmOverwrite (processor, *this, row, "\n\n",
                              [&p, row]
                              {
                                  pb::writeToBank (p, row);
                                  pb::closeBrowser (p);
                              });
    }
}
