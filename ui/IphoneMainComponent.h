#pragma once
// IphoneMainComponent: the mobile main view, a fixed 568 x 320 layout that the editor scales to
// its size. From top to bottom: a tab set with the compact program list and seven page frames
// that turn through the section pages; a program row (previous / next, number, name, icon
// buttons); and a performance band (oscilloscope, five monitor lamps, LIVE VIEW and an on-screen
// keyboard that the keyboard button shows or hides).
//
// Almost all behaviour of the controls lives in MainComponentBase: this view builds the widgets,
// points the base's slots at them, lays them out and serves the few buttons the base does not
// know (share, import and the LIST icon). While the wave tables are being prepared a loading
// overlay covers the view.
//
// Every widget carries its member name as component ID. Message thread only.
#include "ui/LoadingOverlay.h"
#include "ui/MainComponentBase.h"

#include <memory>

namespace nxjuce
{
class NxLed;
}

class IphoneMainComponent : public MainComponentBase,
                            public juce::Label::Listener,
                            public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 568, baseHeight = 320;
    static constexpr int tabBarDepth = 29;
    static constexpr int tabSetHeight = 175;

    /** The tab indices while the LIST tab is present (in the application it is removed and every
        later tab moves down by one). */
    enum Tab
    {
        listTab,
        oscTab,
        filterTab,
        ampTab,
        egLfoTab,
        modTab,
        fxTab,
        masterTab
    };

    explicit IphoneMainComponent (ZelAudioProcessor& processor);
    ~IphoneMainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void labelTextChanged (juce::Label*) override {}
    void buttonClicked (juce::Button* button) override;

    juce::TabbedComponent& getTabs() const noexcept { return *tabs; }
    /** The loading overlay while there is one. */
    LoadingComponent* getLoadingOverlay() const noexcept { return loading.getOverlay(); }

private:
    juce::Label* makeLabel (std::unique_ptr<juce::Label>& label, const char* id, const juce::String& text,
                            float fontHeight, juce::Justification justification);
    nxjuce::NxLed* makeLamp (std::unique_ptr<nxjuce::NxLed>& lamp, const char* id, const char* filmstrip);
    juce::ImageButton* makeImageButton (std::unique_ptr<juce::ImageButton>& button, const char* id,
                                        const char* role);
    juce::TextButton* makeTextButton (std::unique_ptr<juce::TextButton>& button, const char* id,
                                      const juce::String& text);
    void addTabs();
    void layOut();

    LoadingOverlay loading; // the overlay and its fade animator

    // The widgets, in the order they are made (later ones lie above earlier ones) and deleted.
    std::unique_ptr<juce::AudioVisualiserComponent> visualiserDisplay;
    std::unique_ptr<juce::Label> pitchBendCaption;
    std::unique_ptr<nxjuce::NxLed> pitchBendMeter;
    std::unique_ptr<juce::Label> glideCaption;
    std::unique_ptr<nxjuce::NxLed> glideMeter;
    std::unique_ptr<juce::Label> vibratoRawCaption;
    std::unique_ptr<nxjuce::NxLed> vibratoRawMeter;
    std::unique_ptr<juce::Label> vibratoCaption;
    std::unique_ptr<nxjuce::NxLed> vibratoMeter;
    std::unique_ptr<nxjuce::NxLed> breathMeter;
    std::unique_ptr<juce::Label> breathCaption;
    std::unique_ptr<juce::Label> monitorCaption;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::Label> sizeCaption;
    std::unique_ptr<juce::ImageButton> settingsIcon;
    std::unique_ptr<juce::ImageButton> keyboardIcon;
    std::unique_ptr<juce::ImageButton> shareIcon;
    std::unique_ptr<juce::ImageButton> importIcon;
    std::unique_ptr<juce::TextButton> previousButton;
    std::unique_ptr<juce::TextButton> nextButton;
    std::unique_ptr<juce::ImageButton> writeIcon;
    std::unique_ptr<juce::Label> numberLabel;
    std::unique_ptr<juce::Label> versionCaption;
    std::unique_ptr<juce::ImageButton> infoIcon;
    std::unique_ptr<juce::MidiKeyboardComponent> screenKeyboard;
    std::unique_ptr<juce::TextButton> octaveUp;
    std::unique_ptr<juce::TextButton> octaveDown;
    std::unique_ptr<juce::ImageButton> numberButton;
    std::unique_ptr<juce::TextButton> liveView;
    std::unique_ptr<juce::ImageButton> uploadIcon;
    std::unique_ptr<juce::ImageButton> listIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneMainComponent)
};
