#pragma once
// MacCardComponent: the desktop user interface, one card of 1752 x 960 pixels that shows every
// section of the instrument at once: a header (logo, program number and name, program buttons,
// six master knobs), twelve section pages side by side, three tab sets (pitch / routing, the
// effect units with their run lamps, LFO / modulation) and a footer (screen keyboard, oscilloscope,
// controller monitor). The editor builds it once and scales it to its width.
//
// The card is itself a page (IphoneEditorBase) without a flick listener: it binds its own master
// knobs and fills the widget slots of MainComponentBase, which drive the labels, lamps, keyboard,
// oscilloscope and shared buttons.
//
// Threads: parameterValueChanged may run on any thread (host automation) and only marks and
// triggers the asynchronous update; everything else runs on the message thread.
#include "ui/IphoneEditorBase.h"
#include "ui/LoadingOverlay.h"

#include <array>
#include <memory>

class ZelFxTabbedComponent;

class MacCardComponent : public IphoneEditorBase,
                         public juce::Slider::Listener,
                         public juce::Label::Listener,
                         public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 1752, baseHeight = 960;
    static constexpr int numFxTabs = 6;

    explicit MacCardComponent (ZelAudioProcessor& processor);
    ~MacCardComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void labelTextChanged (juce::Label*) override {}
    void buttonClicked (juce::Button* button) override;

    // The tab sets and the loading overlay, as they are now.
    juce::TabbedComponent& getPitchTabs() const noexcept { return *pitchTabs; }
    ZelFxTabbedComponent& getFxTabs() const noexcept { return *fxTabs; }
    juce::TabbedComponent& getModTabs() const noexcept { return *modTabs; }
    LoadingComponent* getLoadingOverlay() const noexcept { return loadingOverlay.getOverlay(); }

    /** Whether the processor's wave-table loader still runs (polled by the timer); a seam so that
        tests can hold the loader. */
    using LoaderQuery = bool (*) (const ZelAudioProcessor& processor);
    static LoaderQuery isLoaderRunning;
    using BuildQuery = bool (*)();
    static BuildQuery isBuildingTables; // the one-time build of the tables, not a read of the cache

private:
    /** Lights the lamp of every effect tab whose unit runs (its Bypass parameter is off). */
    void updateFxTabIndicators();

    std::array<int, numFxTabs> fxTabParameters{-1, -1, -1, -1, -1, -1}; // Bypass host index per tab
    LoadingOverlay loadingOverlay;                                      // with its animator

    // Section pages (the page classes live in ui/pages/).
    std::array<std::unique_ptr<IphoneEditorBase>, 4> oscPages;
    std::array<std::unique_ptr<IphoneEditorBase>, 2> filterPages;
    std::unique_ptr<IphoneEditorBase> filter3Page;
    std::unique_ptr<IphoneEditorBase> ampPage;
    std::array<std::unique_ptr<IphoneEditorBase>, 4> egPages;
    std::unique_ptr<ZelFxTabbedComponent> fxTabs;
    std::unique_ptr<juce::TabbedComponent> modTabs;
    std::unique_ptr<juce::TabbedComponent> pitchTabs;

    // Header
    std::unique_ptr<juce::Label> logo, tagline, programNumber, programName, version;
    std::unique_ptr<juce::ImageButton> prevButton, nextButton, listImageButton, infoImageButton, importButton,
        shareButton, writeImageButton, uploadImageButton, settingsImageButton;
    std::unique_ptr<juce::Label> breathResponseCaption, analogCaption, eqLowCaption, eqHighCaption,
        tuneCaption, volumeCaption;
    std::unique_ptr<juce::Slider> breathResponseKnob, analogKnob, eqLowKnob, eqHighKnob, tuneKnob, volumeKnob;

    // Footer and monitor
    std::unique_ptr<juce::TextButton> octaveDown;
    std::unique_ptr<juce::MidiKeyboardComponent> keys;
    std::unique_ptr<juce::TextButton> octaveUp;
    std::unique_ptr<juce::AudioVisualiserComponent> scope;
    std::unique_ptr<juce::Label> monitorTitle;
    std::unique_ptr<juce::Label> breathCaption, vibratoCaption, vibratoRawCaption, glideCaption,
        pitchBendCaption;
    std::unique_ptr<nxjuce::NxLed> breathMeter, vibratoMeter, vibratoRawMeter, glideMeter, pitchBendMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacCardComponent)
};
