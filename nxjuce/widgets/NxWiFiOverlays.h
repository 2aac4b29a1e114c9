#pragma once
// The two overlays of the Wi-Fi selector: password entry and connection progress. Message thread.
#include "nxjuce/widgets/NxTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nxjuce
{
class NxWiFiSelector;

/** Asks for the password of a secured network; every character of the field shows as a mask. */
class PasswordInputOverlay : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener
{
public:
    explicit PasswordInputOverlay (NxWiFiSelector& owner);
    ~PasswordInputOverlay() override;

    void setSsid (const juce::String& name);
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    NxTextEditor& getPasswordEditor() noexcept { return *passwordEditor; }
    juce::TextButton& getConnectButton() noexcept { return *connectButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::String getSsidLine() const { return ssidLabel->getText(); }

    static constexpr juce::juce_wchar maskCharacter = 0x2022; // bullet

private:
    void connect();

    NxWiFiSelector& owner;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> ssidLabel;
    std::unique_ptr<juce::Label> passwordLabel;
    std::unique_ptr<NxTextEditor> passwordEditor;
    std::unique_ptr<juce::TextButton> connectButton;
    std::unique_ptr<juce::TextButton> cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasswordInputOverlay)
};

/** Shows the progress of a connection with a spinner and a Cancel button, and after a failure
    "Connection Failed" with an OK button. */
class ConnectingOverlay : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    explicit ConnectingOverlay (NxWiFiSelector& owner);
    ~ConnectingOverlay() override;

    void showConnecting (const juce::String& networkName);
    void showFailed();
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::String getStatusText() const { return statusLabel->getText(); }
    juce::TextButton& getActionButton() noexcept { return *actionButton; }
    bool hasFailed() const noexcept { return failed; }

    static constexpr int spinnerIntervalMs = 500;

private:
    NxWiFiSelector& owner;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> actionButton;
    bool failed = false;
    int spinnerIndex = 0;
    juce::String ssid; // the network being joined

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectingOverlay)
};
} // namespace nxjuce
