/*
 * Assembles the panel from a title, a close button, a tab set of four pages and a quit button that
 * starts hidden. Clicks on both buttons arrive in buttonClicked(); quitting first asks a question
 * whose answer comes back through a callback to quitAnswered(), while closing is left to the
 * base's handler, which may destroy the panel.
 */
#include "ui/settings/IphoneSettingsComponent.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/settings/IphoneSettingsTabs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/StandaloneHolder.h"

IphoneSettingsComponent::IphoneSettingsComponent (ZelAudioProcessor& p) : SettingsComponentBase (p)
{
    close = std::make_unique<juce::TextButton> (TRANS ("X"));
    addAndMakeVisible (*close);
    close->addListener (this);
    settingscontrols::styleCloseButton (*close);

    title = std::make_unique<juce::Label> (juce::String(), TRANS ("SETTINGS"));
    addAndMakeVisible (*title);
    title->setFont (juce::FontOptions (24.0f));
    title->setJustificationType (juce::Justification::centredLeft);
    title->setEditable (false, false, false);
    title->setBounds (8, 8, 128, 24);

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (29);
    const juce::Colour tabColour (0xffd3d3d3);
    // The true hands the page to the tab set, which deletes it with its tab.
    tabs->addTab (TRANS ("AUDIO"), tabColour, new IphoneAudioSettingsComponent (processor), true);
    tabs->addTab (TRANS ("MIDI"), tabColour, new IphoneMidiSettingsComponent (processor), true);
    tabs->addTab (TRANS ("PRESETS"), tabColour, new IphonePresetsSettingsComponent (processor), true);
    tabs->addTab (TRANS ("UI"), tabColour, new IphoneUISerttingsComponent (processor), true);
    tabs->setCurrentTabIndex (0, false);
    // The set ends at 32 + 143 = 175, the panel's height; less the 29-pixel tab bar, 114 pixels
    // remain for a page.
    tabs->setBounds (0, 32, 568, 143);

    quit = std::make_unique<juce::TextButton> (TRANS ("Quit App"));
    addAndMakeVisible (*quit);
    quit->addListener (this);
    settingscontrols::styleCloseButton (*quit);
    quit->setVisible (false);

    tabs->setIndent (0);
    tabs->setOutline (0);

    closeButton = close.get();
    refreshControls();
    // Setting the size calls resized(), which dereferences close and quit, so both must exist by
    // now.
    setSize (baseWidth, baseHeight);
}

IphoneSettingsComponent::~IphoneSettingsComponent()
{
    close = nullptr;
    title = nullptr;
    tabs = nullptr;
    quit = nullptr;
}

void IphoneSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button == quit.get())
    {
        // The answer can arrive after the panel has been closed and deleted; the safe pointer is
        // then null and the answer is dropped.
        juce::Component::SafePointer<IphoneSettingsComponent> panel (this);
        nxjuce::showAlertYesNo (processor.getEditorMainComponent(), TRANS ("Quit"),
                                TRANS ("Are you sure to quit from the app?"),
                                [panel] (int result)
                                {
                                    if (panel != nullptr)
                                        panel->quitAnswered (result);
                                });
    }
    handleButtonClicked (button); // the close slot deletes this panel: nothing may follow
}

void IphoneSettingsComponent::quitAnswered (int result)
{
    // Inside a plug-in host a quit request would end the host: only the application quits.
    if (result == 1 && standaloneholder::exists())
        juce::JUCEApplicationBase::quit();
}

void IphoneSettingsComponent::resized()
{
    const int w = getWidth();
    // At the base width of 568 the close button starts at 284 + 252 = 536 and the quit button at
    // 416.
    close->setBounds (w / 2 + 252, 8, 24, 24);
    quit->setBounds (w / 2 + 132, 8, 88, 24);
}

void IphoneSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}
