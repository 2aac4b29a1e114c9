#pragma once
// The overlay alert: every message and confirmation of the user interface.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nxjuce
{
/** Process-wide size factor of every alert (message thread only), 1.0 at start. */
extern float uiScale;

/** Sets uiScale to 2.0. */
void setUiScale();

/** The current uiScale. */
float getUiScale();

/** A child component laid over a parent: dims the whole parent, shows a centred panel with a
    title, a message and one to three buttons, and takes the keyboard focus. It runs no modal loop.
    The answer (the one-based index of the chosen button) goes to onResult while the alert is still
    in place; then the alert removes itself from the parent and deletes itself. Nobody owns an
    alert: make it with new.

    Left/Right move the highlight (wrapping), Space/Return answer the highlighted button and Escape
    answers the last one; with Shift, Ctrl or Alt held these keys do nothing. Every key is consumed.

    With a null parent nothing is shown, the callback is never called and the alert deletes itself
    from the message loop. A parent deleted while the alert is open deletes the alert with it,
    without an answer. The panel never exceeds the parent: where uiScale would make it larger than
    the parent, the alert draws at the largest scale that fits. Message thread only. */
class NxAlertComponent : public juce::Component,
                         public juce::Button::Listener,
                         private juce::ComponentListener
{
public:
    NxAlertComponent (juce::Component* parent, juce::String title, juce::String message,
                      juce::StringArray buttonLabels, bool showProgress, std::function<void (int)> onResult);
    ~NxAlertComponent() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Highlights the selected button (0xff3c69aa) against the others (0xff808080) and repaints. */
    void updateButtonColours();

    /** Reports index to onResult (when set), then removes the alert from its parent and deletes it.
        Only the first answer counts. */
    void closeWithResult (int index);

    /** The value the progress bar shows (0..1); only meaningful with showProgress. */
    void setProgress (double newProgress) { progress = newProgress; }

    /** The scale this alert lays itself out with on a parent of the given size: uiScale, or the
        largest scale at which the 520 x 168 panel still fits when uiScale would not. */
    static float effectiveScaleFor (int parentWidth, int parentHeight);

    int getNumButtons() const noexcept { return numButtons; }
    int getSelectedButton() const noexcept { return selectedButton; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getMessageLabel() noexcept { return *messageLabel; }
    /** Button 1, 2 or 3. */
    juce::TextButton& getButton (int oneBasedIndex) noexcept;
    juce::ProgressBar* getProgressBar() noexcept { return progressBar.get(); }

private:
    void componentBeingDeleted (juce::Component& component) override;
    juce::Rectangle<int> computePanelBounds (float scale) const;

    std::function<void (int)> onResult;
    int numButtons = 1;     // 1..3
    int selectedButton = 1; // one-based
    bool showProgress = false;
    double progress = 0.0; // read by the progress bar by reference
    bool answered = false; // the answer has been given (the callback may be running)

    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::Rectangle<int> panelBounds; // empty until the first layout

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::TextButton> button1, button2, button3;

    juce::Component::SafePointer<juce::Component> watchedParent; // the parent, watched for deletion

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxAlertComponent)
};

/** An alert with the single button "OK" (answer 1). onResult may be empty. */
void showAlertOk (juce::Component* parent, const juce::String& title, const juce::String& message,
                  std::function<void (int)> onResult);

/** An alert with the buttons "Yes" (1) and "No" (2); Escape answers 2. */
void showAlertYesNo (juce::Component* parent, const juce::String& title, const juce::String& message,
                     std::function<void (int)> onResult);

/** An alert with the buttons "Yes" (1), "No" (2) and "Cancel" (3); Escape answers 3. */
void showAlertYesNoCancel (juce::Component* parent, const juce::String& title, const juce::String& message,
                           std::function<void (int)> onResult);
} // namespace nxjuce
