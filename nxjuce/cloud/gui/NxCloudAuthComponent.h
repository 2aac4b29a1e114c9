#pragma once
// Sign-in to Google (Drive) or to a personal Microsoft account (OneDrive) with the OAuth 2.0 device
// authorization grant: asks the service for a device code and a short user code, shows the code and
// the verification address (with buttons that copy them), polls the token endpoint until the user
// has approved the sign-in, and hands the tokens (with their lifetime) to the owner through
// onAuthenticationComplete, in the form the providers' setTokens takes. One poll is sent at a time,
// at most 120 of them; a poll whose answer has not come within 60 seconds ends the sign-in
// ("Authentication timeout") at the next tick, so a sign-in always ends.
//
// Message thread only, apart from the form POSTs, which run on threads of their own and come back
// through posted calls. Every answer carries the number of the sign-in that asked for it and is
// dropped unless that sign-in is still running, so nothing completes after Cancel and an answer of
// an earlier sign-in never reaches a later one.
#include <juce_gui_basics/juce_gui_basics.h>

#include "nxjuce/cloud/NxCloudEndpoints.h"
#include "nxjuce/cloud/NxSignInTokens.h"

#include <atomic>
#include <functional>
#include <memory>

namespace nxjuce
{
class NxCloudAuthComponent : public juce::Component, public juce::Timer, public juce::Button::Listener
{
public:
    /** Which service to sign in to (the component's own numbering). */
    enum Service
    {
        google = 0,
        microsoft = 1
    };

    /** Result of one form POST: success (status 200..299), the response text, the HTTP status (0
        when no answer could be read: no connection, no thread, or a reply over the size bound). */
    using PostCallback = std::function<void (bool success, juce::String responseText, int statusCode)>;

    NxCloudAuthComponent();
    ~NxCloudAuthComponent() override;

    /** Result of a sign-in; on success the message is empty, on failure the tokens are empty. */
    std::function<void (bool success, juce::String message, const NxSignInTokens& tokens)>
        onAuthenticationComplete;
    /** The user cancelled (Cancel button or Escape). The component may be deleted from here. */
    std::function<void()> onCancel;

    /** The service addresses (the owner's settings); the device pages are named in the instructions. */
    void setEndpoints (const NxCloudEndpoints& newEndpoints) { endpoints = newEndpoints; }
    void setGoogleCredentials (const juce::String& clientId, const juce::String& clientSecret);
    void setOneDriveCredentials (const juce::String& clientId, const juce::String& clientSecret);

    /** Starts a sign-in to the service: shows the component and asks for a device code. A service
        other than google and microsoft, or one without a client id, is refused at once through
        onAuthenticationComplete (false, reason). A running sign-in is ended first. */
    void startAuthentication (int serviceToUse);

    /** Ends the sign-in (no callback) and resets and hides the display. */
    void stopAuthentication();

    bool isRunning() const noexcept { return isAuthenticating; }
    const juce::String& getUserCode() const noexcept { return userCode; }
    const juce::String& getVerificationUrl() const noexcept { return verificationUrl; }

    /** Length of one second of the polling interval and of the wait for a poll's answer, in
        milliseconds (1000; tests shorten it). */
    void setIntervalUnitMs (int ms) { intervalUnitMs = juce::jmax (1, ms); }
    /** Replaces the system clipboard (tests record the copied text). */
    void setClipboardWriter (std::function<void (const juce::String&)> writer)
    {
        clipboardWriter = std::move (writer);
    }

    /** Form POSTs still running in this process (any thread). */
    static int requestsInFlight() noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    // Children, for the owner's styling and for tests.
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getInstructionsLabel() noexcept { return *instructionsLabel; }
    juce::Label& getUserCodeLabel() noexcept { return *userCodeLabel; }
    juce::HyperlinkButton& getVerificationLink() noexcept { return *verificationLink; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::TextButton& getCopyUrlButton() noexcept { return *copyUrlButton; }
    juce::TextButton& getCopyCodeButton() noexcept { return *copyCodeButton; }
    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }

private:
    class LinkButton;

    void postForm (const juce::String& url, const juce::String& body, PostCallback callback);
    void requestDeviceCode();
    void pollTokenEndpoint();
    void handleDeviceCodeResponse (const juce::String& responseText);
    void handleTokenPollResponse (const juce::String& responseText);
    void showDeviceCode();
    void failAuthentication (const juce::String& message);
    void resetDisplay();
    void copyToClipboard (const juce::String& text);
    void restartPollTimer();

    juce::String tokenEndpoint() const;
    juce::String deviceCodeEndpoint() const;
    const juce::String& clientId() const;
    const juce::String& clientSecret() const;

    // Message thread, all of them.
    int service = google;
    juce::String googleClientId, googleClientSecret;
    juce::String oneDriveClientId, oneDriveClientSecret;
    bool isAuthenticating = false;
    juce::String deviceCode, userCode, verificationUrl;
    int pollCount = 0;
    int pollIntervalSeconds = 5;
    double progress = 0.0;
    NxCloudEndpoints endpoints;
    unsigned int generation = 0;   // number of the current sign-in; answers of others are dropped
    bool pollInFlight = false;     // a token poll has been sent and not answered yet
    double pollSentAtMs = 0.0;     // when it was sent (Time::getMillisecondCounterHiRes)
    double pollAnsweredAtMs = 0.0; // when the last poll was answered (the next one waits the interval)
    int intervalUnitMs = 1000;
    int copyUrlAcknowledgements = 0, copyCodeAcknowledgements = 0; // copies so far, per button
    std::function<void (const juce::String&)> clipboardWriter;
    std::shared_ptr<std::atomic<bool>> alive; // read by the POST threads, which never touch *this

    std::unique_ptr<juce::Label> titleLabel, instructionsLabel, userCodeLabel;
    std::unique_ptr<juce::HyperlinkButton> verificationLink;
    std::unique_ptr<juce::TextButton> cancelButton, copyUrlButton, copyCodeButton;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxCloudAuthComponent)
};
} // namespace nxjuce
