#pragma once
// ZelAudioProcessorEditor: the processor's editor. It holds both user interfaces, the desktop card
// view (laid out at 1752 x 960) and the mobile view (568 x 320), shows one of them, builds each
// the first time it is needed and keeps it for the editor's life. The shown view keeps its base
// layout and is scaled to the editor's width by a transform. The editor owns the panels opened
// over the shown view (program browser, settings page, comment panel), makes the program's
// look-and-feel the default one, records its size in the processor, applies the view and size
// settings of the processor, and starts the update check for the first editor of a processor.
//
// Message thread, except setDesktopMode, applyMobileEditorSize and applyDesktopEditorSize: the
// processor's view and size settings may change on any thread, and these setters called from
// another thread post their work to the message thread (where it runs while the editor exists)
// and return at once.
#include "ui/ZelLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class ZelAudioProcessor;
class IphoneMainComponent;
class MacCardComponent;
class MacProgramListComponent;
class IphoneProgramList;
class MacInfoComponent;

class ZelAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int desktopBaseWidth = 1752, desktopBaseHeight = 960;
    static constexpr int pendingSizeIntervalMs = 100;

    explicit ZelAudioProcessorEditor (ZelAudioProcessor& processor);
    ~ZelAudioProcessorEditor() override;

    /** Shows the desktop view (true) or the mobile view (false), building it on first use, and
        applies the processor's size setting of that view. The other view is kept. */
    void setDesktopMode (bool desktop);
    /** Mobile view shown: the editor becomes twice the view's size for size 2, else its size. */
    void applyMobileEditorSize (int size);
    /** Desktop view shown: the editor becomes n / (n + 1) of the view's size, n = size for 1..5,
        else 5. */
    void applyDesktopEditorSize (int size);
    /** The size the next timer tick applies (a size restored from the host state). */
    void setPendingSize (int width, int height);

    /** The sizes the shown view offers, smallest first: the five desktop steps, or the mobile
        view's small and large size. */
    std::vector<juce::Rectangle<int>> getViewSizes() const;
    /** From now on every size the editor takes (its view's size setting, a size restored from
        the state, a view switch) that is larger than maxWidth x maxHeight becomes the largest of
        the view's sizes that fits (the smallest when none does); applied at once to the present
        size. What the processor records stays the size asked for, so a screen that fits it gets
        it again. The stand-alone window sets it from its display; 0 x 0 lifts the limit. */
    void setFitLimit (int maxWidth, int maxHeight);

    /** The shown view (the parent of alerts and panels). */
    juce::Component* getActiveMainView() const noexcept { return activeView; }

    /** Opens the program browser of the shown view (at most one), or closes whichever is open. */
    void showProgramListPanel (bool show, bool writeMode);
    /** Opens a settings page, replacing an open one, or closes it. */
    void showSettingsPanel (bool show);
    /** Opens the comment panel (at most one), or closes it. */
    void showInfoPanel (bool show);

    /** Standalone application only: the full-screen switch (kiosk mode of the top-level window). */
    void setStandaloneKioskMode (bool on);
    bool isKioskMode() const noexcept { return kioskMode; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The views and panels as they are now (null when not built or not open).
    IphoneMainComponent* getMobileView() const noexcept { return mobileView.get(); }
    MacCardComponent* getDesktopView() const noexcept { return desktopView.get(); }
    MacProgramListComponent* getDesktopProgramList() const noexcept { return desktopProgramList.get(); }
    IphoneProgramList* getMobileProgramList() const noexcept { return mobileProgramList.get(); }
    juce::Component* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    MacInfoComponent* getInfoPanel() const noexcept { return infoPanel.get(); }

    /** The update check start; a seam so that tests can count the starts. */
    using UpdateCheckStarter = void (*) (juce::Component* editor, const juce::String& baseUrl,
                                         const juce::String& productId);
    static UpdateCheckStarter updateCheckStarter;

private:
    /** setSize through the fit limit (see setFitLimit). */
    void setFittedSize (int width, int height);

    /** Pop-up menus open inside the parent component their options name. Built and destroyed with
        the editor; set on no component. */
    struct ForcePopupsInParentWindow : public juce::LookAndFeel_V2
    {
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override
        {
            return options.getParentComponent();
        }
    };

    /** Off the message thread: posts work, run there on this editor while it exists, and returns
        true. On the message thread: false (the caller does the work itself). */
    bool handedToMessageThread (std::function<void (ZelAudioProcessorEditor&)> work);
    void setFixedAspectRatioOf (const juce::Component& view);
    void updateViewTransform();

    ForcePopupsInParentWindow popupLookAndFeel;
    ZelAudioProcessor& zelProcessor;
    ZelLookAndFeel lookAndFeel;
    bool pendingSizeValid = false;
    int pendingWidth = 100, pendingHeight = 100;
    juce::Point<int> fitLimit;                 // 0 x 0: none (see setFitLimit)
    juce::Rectangle<int> askedSize, fittedSize; // the last size asked for and the one it became
    bool kioskMode = false;
    std::unique_ptr<IphoneMainComponent> mobileView;
    std::unique_ptr<MacCardComponent> desktopView;
    juce::Component* activeView = nullptr;
    std::unique_ptr<MacProgramListComponent> desktopProgramList;
    std::unique_ptr<IphoneProgramList> mobileProgramList;
    std::unique_ptr<juce::Component> settingsPanel;
    std::unique_ptr<MacInfoComponent> infoPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAudioProcessorEditor)
};
