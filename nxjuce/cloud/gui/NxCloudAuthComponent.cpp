#include "nxjuce/cloud/gui/NxCloudAuthComponent.h"

#include "nxjuce/cloud/NxCloudHttp.h"
#include "platform/LinkLauncher.h"
#include "platform/SafeJson.h"

#include <cmath>
#include <exception>
#include <limits>

namespace nxjuce
{
namespace
{
// Shared by all components of the process, since a request thread can outlive the component that
// started it.
std::atomic<int> formPostsRunning{0};

const char* const googleScope = "https://www.googleapis.com/auth/drive.file";
const char* const microsoftScope = "Files.ReadWrite offline_access";
const char* const deviceCodeGrant = "urn:ietf:params:oauth:grant-type:device_code";
// At the starting interval of 5 seconds this allows 120 x 5 = 600 seconds of polling; a longer
// interval stretches that time.
const int maxPolls = 120;
const int pollAnswerLimitSeconds = 60; // the longest wait for the answer of one poll
// Bounds the interval the service names in its first answer; later "slow_down" answers may raise
// it further.
const int maxIntervalSeconds = 600;

juce::String escaped (const juce::String& value)
{
    return cloudhttp::escapeValue (value);
}

juce::String joined (const juce::String& base, const char* path)
{
    return NxCloudEndpoints::trimmed (base) + path;
}

/** The "error" text of a service answer, followed by ": " and its description when there is one. */
juce::String serviceError (const juce::var& json)
{
    // A missing member reads as an empty string, so an error without a description gives just its
    // code, such as "access_denied".
    auto text = json["error"].toString();
    const auto description = json["error_description"].toString();
    if (description.isNotEmpty())
        text << ": " << description;
    return text;
}

// Tells a missing member from an empty one, which json[name] alone cannot do. Text that is not a
// JSON object has no members and gives false.
bool hasProperty (const juce::var& json, const char* name)
{
    auto* object = json.getDynamicObject();
    return object != nullptr && object->hasProperty (name);
}
} // namespace

/** The verification address: opened with our own launcher (no shell, https only), never through
    the framework's default, which hands the text to a shell. */
class NxCloudAuthComponent::LinkButton : public juce::HyperlinkButton
{
public:
    LinkButton() : juce::HyperlinkButton ({}, {}) {}

    // The framework's URL is never set: clicked() below opens the text itself, and copying a URL
    // (its empty post data) hands memcpy a null pointer.
    void setLink (const juce::String& address)
    {
        // An empty address makes the link inert: clicked() then opens nothing.
        link = address;
        setButtonText (address);
        setTooltip (address);
    }

    void clicked() override
    {
        if (link.isNotEmpty())
            platform::openLink (link.toStdString());
    }

private:
    juce::String link;
};

// The alive flag is shared with the request threads, which may still read it after the component
// is gone.
NxCloudAuthComponent::NxCloudAuthComponent() : alive (std::make_shared<std::atomic<bool>> (true))
{
    titleLabel = std::make_unique<juce::Label> ("title", juce::translate ("Title"));
    instructionsLabel =
        std::make_unique<juce::Label> ("instructions", juce::translate ("Authentication required"));
    userCodeLabel = std::make_unique<juce::Label> ("userCode", juce::translate ("XXX-XXX-XXX"));
    verificationLink = std::make_unique<LinkButton>();
    cancelButton = std::make_unique<juce::TextButton> (juce::translate ("Cancel"));
    copyUrlButton = std::make_unique<juce::TextButton> (juce::translate ("Copy URL"));
    copyCodeButton = std::make_unique<juce::TextButton> (juce::translate ("Copy Code"));
    // The bar keeps a reference to progress, so the other methods just assign the number and ask
    // for a repaint.
    progressBar = std::make_unique<juce::ProgressBar> (progress);

    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setFont (juce::FontOptions (20.0f, juce::Font::bold));
    instructionsLabel->setJustificationType (juce::Justification::centredLeft);
    instructionsLabel->setFont (juce::FontOptions (14.0f));
    userCodeLabel->setJustificationType (juce::Justification::centred);
    userCodeLabel->setFont (juce::FontOptions (28.0f, juce::Font::bold));
    for (auto* label : {titleLabel.get(), instructionsLabel.get(), userCodeLabel.get()})
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (label);
    }
    verificationLink->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff8ecbff));
    addAndMakeVisible (*verificationLink);
    for (auto* button : {cancelButton.get(), copyUrlButton.get(), copyCodeButton.get()})
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    addAndMakeVisible (*progressBar);

    // Until a code arrives there is nothing to open or copy, so the link and both copy buttons
    // start disabled; showDeviceCode() enables them.
    const auto waiting = juce::translate ("Waiting for code...");
    verificationLink->setButtonText (waiting);
    verificationLink->setTooltip (waiting);
    verificationLink->setEnabled (false);
    copyUrlButton->setEnabled (false);
    copyCodeButton->setEnabled (false);

    setWantsKeyboardFocus (true);
    // Must stay last: setting the size calls resized(), which uses every child created above.
    setSize (600, 320);
}

NxCloudAuthComponent::~NxCloudAuthComponent()
{
    // The timer and the owner's callbacks go first, so nothing can call out while the children are
    // being destroyed. Clearing the alive flag makes request threads drop their answers; an answer
    // already posted to the message thread is stopped by its SafePointer.
    isAuthenticating = false;
    stopTimer();
    onAuthenticationComplete = nullptr;
    onCancel = nullptr;
    alive->store (false);
    deviceCode.clear();
    userCode.clear();
    verificationUrl.clear();

    titleLabel.reset();
    instructionsLabel.reset();
    userCodeLabel.reset();
    verificationLink.reset();
    cancelButton.reset();
    copyUrlButton.reset();
    copyCodeButton.reset();
    progressBar.reset();
}

int NxCloudAuthComponent::requestsInFlight() noexcept
{
    // The count drops once a request's answer has been posted, so at 0 a callback may still be
    // waiting on the message thread.
    return formPostsRunning.load();
}

void NxCloudAuthComponent::setGoogleCredentials (const juce::String& id, const juce::String& secret)
{
    googleClientId = id;
    googleClientSecret = secret;
}

void NxCloudAuthComponent::setOneDriveCredentials (const juce::String& id, const juce::String& secret)
{
    oneDriveClientId = id;
    oneDriveClientSecret = secret;
}

const juce::String& NxCloudAuthComponent::clientId() const
{
    // Any value but google selects the OneDrive pair. startAuthentication() rejects unknown
    // services before it asks for an id.
    return service == google ? googleClientId : oneDriveClientId;
}

const juce::String& NxCloudAuthComponent::clientSecret() const
{
    return service == google ? googleClientSecret : oneDriveClientSecret;
}

juce::String NxCloudAuthComponent::deviceCodeEndpoint() const
{
    if (service == google)
        return joined (endpoints.googleOAuthBase, "/device/code");
    return joined (endpoints.microsoftLoginBase, "/consumers/oauth2/v2.0/devicecode");
}

juce::String NxCloudAuthComponent::tokenEndpoint() const
{
    if (service == google)
        return joined (endpoints.googleOAuthBase, "/token");
    if (service == microsoft)
        return joined (endpoints.microsoftLoginBase, "/consumers/oauth2/v2.0/token");
    return {};
}

// Sends the form on a worker thread and later calls callback (success, text, status) on the
// message thread. Status 0 means that no usable HTTP answer came, and text then holds the reason.
// If the component is deleted first, the callback is not called at all.
void NxCloudAuthComponent::postForm (const juce::String& url, const juce::String& body, PostCallback callback)
{
    juce::Component::SafePointer<NxCloudAuthComponent> safeThis (this);
    auto aliveFlag = alive;
    // Counted before the launch, so the thread's own decrement cannot come first and take the
    // count below zero.
    ++formPostsRunning;

    // The thread reads nothing of the component: it works on copies and the shared alive flag.
    const bool started = cloudhttp::launchTask (
        [safeThis, aliveFlag, url, body, callback]
        {
            const auto deliver = [&] (bool success, juce::String text, int status)
            {
                // This test only saves a needless message. The component may still be deleted
                // before the message runs, so the SafePointer is tested again there, on the
                // message thread.
                if (!aliveFlag->load())
                    return;
                juce::MessageManager::callAsync (
                    [safeThis, callback, success, text = std::move (text), status]
                    {
                        if (safeThis != nullptr && callback)
                            callback (success, text, status);
                    });
            };

            // Skips the request when the component went away before the thread got to run.
            if (aliveFlag->load())
            {
                // An exception becomes an ordinary failed answer. If it left the thread function,
                // the caller would wait for an answer that never comes and the count would stay
                // raised.
                try
                {
                    // No redirect is followed (the bodies carry the client secret and the device
                    // code), and only https: addresses (or loopback http:) are contacted.
                    cloudhttp::Request request;
                    request.url = url;
                    request.method = body.isNotEmpty() ? "POST" : "GET";
                    request.headers.set ("Content-Type", "application/x-www-form-urlencoded");
                    request.headers.set ("Accept", "application/json");
                    request.headers.set ("User-Agent", "NXJUCE CloudAuth/1.0");
                    request.body = cloudhttp::utf8Bytes (body);
                    request.parametersInPostData = body.isNotEmpty();
                    request.connectTimeoutMs = 30000;

                    const auto response = cloudhttp::perform (request);
                    if (response.tooLarge)
                        deliver (false, cloudhttp::replyTooLargeMessage, 0);
                    else if (response.opened)
                        deliver (response.isSuccess(), response.text(), response.status);
                    else
                        deliver (false, "Failed to connect to server", 0);
                }
                catch (const std::exception& e)
                {
                    deliver (false, juce::String ("HTTP request exception: ") + e.what(), 0);
                }
                catch (...)
                {
                    deliver (false, "Unknown HTTP request error", 0);
                }
            }
            --formPostsRunning;
        });

    // No thread could be started: answer with that reason, so the sign-in ends instead of waiting
    // for an answer that never comes.
    if (!started)
    {
        // The thread function did not run, so its decrement has to be made up for here.
        --formPostsRunning;
        juce::MessageManager::callAsync (
            [safeThis, callback = std::move (callback)]
            {
                if (safeThis != nullptr && callback)
                    callback (false, cloudhttp::threadStartFailedMessage, 0);
            });
    }
}

void NxCloudAuthComponent::startAuthentication (int serviceToUse)
{
    // Restarting ends the sign-in under way without telling the owner. This also hides the
    // component, which is why it is made visible again below.
    if (isAuthenticating)
        stopAuthentication();

    // Answers to an earlier sign-in still on their way carry the old number and are dropped.
    ++generation;
    pollInFlight = false;
    service = serviceToUse;
    pollCount = 0;
    pollIntervalSeconds = 5;
    progress = 0.0;
    setVisible (true);

    // Both early failures below come before isAuthenticating is set: no request is sent, and the
    // owner gets the reason before this method returns.
    if (service != google && service != microsoft)
    {
        titleLabel->setText (juce::translate ("Title"), juce::dontSendNotification);
        failAuthentication (juce::translate ("No provider selected"));
        return;
    }

    titleLabel->setText (
        juce::translate (service == google ? "Google Drive Authentication" : "OneDrive Authentication"),
        juce::dontSendNotification);
    if (clientId().isEmpty())
    {
        failAuthentication (juce::translate (service == google ? "Google credentials not set"
                                                               : "OneDrive credentials not set"));
        return;
    }

    // Has to be true before the request goes out, because its answer is ignored while no sign-in
    // is running.
    isAuthenticating = true;
    instructionsLabel->setText (juce::translate ("Requesting authentication code..."),
                                juce::dontSendNotification);
    progressBar->repaint();
    requestDeviceCode();
}

void NxCloudAuthComponent::requestDeviceCode()
{
    const auto body = "client_id=" + escaped (clientId()) +
                      "&scope=" + escaped (service == google ? googleScope : microsoftScope);
    // The number is copied into the callback: if sign-in 2 starts while the request of sign-in 1
    // is under way, the late answer still holds 1 and is dropped.
    const auto signIn = generation;
    postForm (deviceCodeEndpoint(), body,
              [this, signIn] (bool success, juce::String text, int status)
              {
                  if (signIn != generation || !isAuthenticating)
                      return;
                  if (success && status == 200)
                      handleDeviceCodeResponse (text);
                  else
                      failAuthentication (juce::translate ("Failed to request device code: ") + text);
              });
}

void NxCloudAuthComponent::handleDeviceCodeResponse (const juce::String& responseText)
{
    try
    {
        const auto json = parseOutsideJson (responseText).value;
        if (!json.isObject())
        {
            failAuthentication (juce::translate ("Invalid response format"));
            return;
        }
        if (hasProperty (json, "error"))
        {
            failAuthentication (serviceError (json));
            return;
        }

        deviceCode = json["device_code"].toString();
        userCode = json["user_code"].toString();
        if (service == google)
            verificationUrl = json["verification_url"].toString();
        else if (service == microsoft)
            verificationUrl = json["verification_uri"].toString();
        if (hasProperty (json, "interval"))
        {
            // At least a second (0 would poll every millisecond), at most ten minutes. Clamped as a
            // double: a huge or non-finite number does not fit an int.
            const auto interval = static_cast<double> (json["interval"]);
            pollIntervalSeconds =
                std::isfinite (interval)
                    ? static_cast<int> (juce::jlimit (1.0, double (maxIntervalSeconds), interval))
                    : maxIntervalSeconds;
        }

        // The address comes from the service and is shown as a link: only a plain https: address
        // is taken, never one that could start a program or open a local file.
        const bool addressUsable = platform::isOpenableLink (verificationUrl.toStdString());
        if (deviceCode.isEmpty() || userCode.isEmpty() || verificationUrl.isEmpty() || !addressUsable)
        {
            failAuthentication (juce::translate ("Incomplete device code response"));
            return;
        }

        showDeviceCode();
        progress = 0.3;
        progressBar->repaint();
        restartPollTimer();
    }
    catch (...)
    {
        failAuthentication (juce::translate ("Failed to parse device code response"));
    }
}

void NxCloudAuthComponent::showDeviceCode()
{
    userCodeLabel->setText (userCode, juce::dontSendNotification);
    // The cast holds because the constructor always creates this button as a LinkButton.
    static_cast<LinkButton&> (*verificationLink).setLink (verificationUrl);
    verificationLink->setEnabled (true);
    copyUrlButton->setEnabled (true);
    copyCodeButton->setEnabled (true);

    juce::String instructions;
    if (service == microsoft || service == google)
    {
        const auto devicePage =
            (service == microsoft ? endpoints.microsoftDevicePage : endpoints.googleDevicePage).trim();
        // Without a device page setting the instructions point at the link shown below them.
        instructions = devicePage.isEmpty()
                           ? juce::translate ("1. Click URL or go to the URL below\n2. Enter the code\n"
                                              "3. Complete authentication")
                           : juce::translate ("1. Click URL or go to " + devicePage +
                                              "\n2. Enter the code\n3. Complete authentication");
    }
    instructionsLabel->setText (instructions, juce::dontSendNotification);
    repaint();
}

void NxCloudAuthComponent::restartPollTimer()
{
    // Widened to 64 bits before multiplying and capped at the largest int, as repeated "slow_down"
    // answers keep raising the interval. Starting a running timer again also restarts its
    // countdown.
    const auto periodMs = static_cast<juce::int64> (pollIntervalSeconds) * intervalUnitMs;
    startTimer (static_cast<int> (juce::jmin<juce::int64> (periodMs, std::numeric_limits<int>::max())));
}

void NxCloudAuthComponent::timerCallback()
{
    if (!isAuthenticating)
        return;
    // A poll follows the answer to the previous one by the interval at least. The framework's
    // timer may call back early (its countdown also loses the time its thread spent before the
    // timer was started, and after a late callback the next one comes sooner): what is left of
    // the interval is waited for again.
    const auto periodMs = static_cast<double> (pollIntervalSeconds) * intervalUnitMs;
    const auto sinceAnswerMs = juce::Time::getMillisecondCounterHiRes() - pollAnsweredAtMs;
    if (pollCount > 0 && !pollInFlight && sinceAnswerMs < periodMs)
    {
        startTimer (juce::jmax (1, static_cast<int> (std::ceil (periodMs - sinceAnswerMs))));
        return;
    }
    if (static_cast<double> (getTimerInterval()) !=
        juce::jmin (periodMs, (double)std::numeric_limits<int>::max()))
        restartPollTimer(); // back to the interval after a shortened wait
    pollTokenEndpoint();
}

void NxCloudAuthComponent::pollTokenEndpoint()
{
    // One poll at a time: a slow answer is waited for rather than overtaken by the next poll, but
    // not for ever.
    if (pollInFlight)
    {
        const auto waitedMs = juce::Time::getMillisecondCounterHiRes() - pollSentAtMs;
        if (waitedMs > (double)pollAnswerLimitSeconds * intervalUnitMs)
            failAuthentication (juce::translate ("Authentication timeout"));
        return;
    }

    if (++pollCount > maxPolls)
    {
        failAuthentication (juce::translate ("Authentication timeout"));
        return;
    }
    progress = 0.3 + 0.005 * pollCount;
    progressBar->repaint();

    juce::String body;
    const auto url = tokenEndpoint();
    if (url.isNotEmpty())
    {
        body = "client_id=" + escaped (clientId());
        // Public clients (the usual case for device sign-in) have no secret and must not send one.
        if (clientSecret().isNotEmpty())
            body << "&client_secret=" << escaped (clientSecret());
        body << "&device_code=" << escaped (deviceCode) << "&grant_type=" << deviceCodeGrant;
    }

    pollInFlight = true;
    pollSentAtMs = juce::Time::getMillisecondCounterHiRes();
    const auto signIn = generation;
    postForm (url, body,
              [this, signIn] (bool, juce::String text, int status)
              {
                  if (signIn != generation || !isAuthenticating)
                      return;
                  pollInFlight = false;
                  pollAnsweredAtMs = juce::Time::getMillisecondCounterHiRes();
                  if (status == 0) // not connected, refused or thrown: the next tick polls again
                      return;
                  handleTokenPollResponse (text);
              });
}

void NxCloudAuthComponent::handleTokenPollResponse (const juce::String& responseText)
{
    const auto json = parseOutsideJson (responseText).value;
    if (!json.isObject())
        return;

    if (hasProperty (json, "access_token"))
    {
        NxSignInTokens tokens;
        tokens.accessToken = json["access_token"].toString();
        tokens.refreshToken = json["refresh_token"].toString();
        if (hasProperty (json, "expires_in"))
        {
            // Whole seconds, bounded: a negative, non-finite or absurd lifetime reads as none.
            const auto seconds = static_cast<double> (json["expires_in"]);
            if (std::isfinite (seconds) && seconds >= 1.0 && seconds <= 1.0e9)
                tokens.expiresInSeconds = static_cast<juce::int64> (seconds);
        }
        stopTimer();
        isAuthenticating = false;
        progress = 1.0;
        progressBar->repaint();

        juce::Component::SafePointer<NxCloudAuthComponent> safeThis (this);
        const auto signIn = generation;
        juce::Timer::callAfterDelay (1000,
                                     [safeThis, signIn]
                                     {
                                         if (safeThis != nullptr && safeThis->generation == signIn &&
                                             !safeThis->isAuthenticating)
                                             safeThis->setVisible (false);
                                     });
        if (onAuthenticationComplete)
            onAuthenticationComplete (true, {}, tokens);
        return;
    }

    if (hasProperty (json, "error"))
    {
        const auto error = json["error"].toString();
        if (error == "authorization_pending")
            return;
        if (error == "slow_down")
        {
            pollIntervalSeconds += 5;
            restartPollTimer();
            return;
        }
        failAuthentication (serviceError (json));
    }
}

void NxCloudAuthComponent::failAuthentication (const juce::String& message)
{
    // All state is settled before the owner is told, so it can start a new sign-in from the
    // callback. This also serves failures that come before any request was sent.
    stopTimer();
    isAuthenticating = false;
    progress = 0.0;
    progressBar->repaint();
    // The component stays up after a failure: say why.
    instructionsLabel->setText (message, juce::dontSendNotification);

    if (onAuthenticationComplete)
    {
        // An exception from the owner ends here. Passed on, it could reach the catch in
        // handleDeviceCodeResponse(), which would report the failure a second time.
        try
        {
            onAuthenticationComplete (false, message, {});
        }
        catch (...)
        {
        }
    }
}

void NxCloudAuthComponent::stopAuthentication()
{
    // A request under way is not cancelled; its answer is dropped because this flag is false. The
    // owner is not told of the stop: those who cancel for the user call onCancel themselves.
    isAuthenticating = false;
    stopTimer();
    deviceCode.clear();
    userCode.clear();
    verificationUrl.clear();
    pollCount = 0;
    progress = 0.0;
    pollIntervalSeconds = 5;
    pollInFlight = false;
    resetDisplay();
}

void NxCloudAuthComponent::resetDisplay()
{
    const auto waiting = juce::translate ("Waiting for code...");
    userCodeLabel->setText (waiting, juce::dontSendNotification);
    // Clears the address first, which also blanks the button's text and tooltip; the waiting text
    // has to be set after it.
    static_cast<LinkButton&> (*verificationLink).setLink ({});
    verificationLink->setButtonText (waiting);
    verificationLink->setTooltip (waiting);
    verificationLink->setEnabled (false);
    copyUrlButton->setEnabled (false);
    copyCodeButton->setEnabled (false);
    progressBar->repaint();
    setVisible (false);
}

void NxCloudAuthComponent::copyToClipboard (const juce::String& text)
{
    // A clipboardWriter, when set, replaces the system clipboard altogether.
    if (clipboardWriter)
        clipboardWriter (text);
    else
        juce::SystemClipboard::copyTextToClipboard (text);

    juce::TextButton* button = nullptr;
    juce::String caption;
    int* acknowledgements = nullptr;
    // The button to acknowledge is found by comparing the text with the current values. Other text
    // is still copied, but no caption changes.
    if (text == userCode)
    {
        button = copyCodeButton.get();
        caption = juce::translate ("Copy Code");
        acknowledgements = &copyCodeAcknowledgements;
    }
    else if (text == verificationUrl)
    {
        button = copyUrlButton.get();
        caption = juce::translate ("Copy URL");
        acknowledgements = &copyUrlAcknowledgements;
    }
    if (button == nullptr)
        return;

    // The button's own caption comes back 1000 ms after the latest copy, so a second copy keeps
    // "Copied!" up for its full second and never leaves it there.
    button->setButtonText (juce::translate ("Copied!"));
    // With copies at 0 and 600 ms, the call at 1000 ms holds 1, finds 2 and does nothing; the one
    // at 1600 ms restores the caption.
    const int mine = ++*acknowledgements;
    juce::Component::SafePointer<NxCloudAuthComponent> safeThis (this);
    juce::Timer::callAfterDelay (1000,
                                 [safeThis, button, caption, acknowledgements, mine]
                                 {
                                     // The SafePointer has to be tested first, because both button
                                     // and acknowledgements point into the component.
                                     if (safeThis != nullptr && *acknowledgements == mine)
                                         button->setButtonText (caption);
                                 });
}

void NxCloudAuthComponent::buttonClicked (juce::Button* button)
{
    if (button == cancelButton.get())
    {
        // The state is reset before the owner is told, and no member is used after onCancel, which
        // may delete the component.
        stopAuthentication();
        if (onCancel)
        {
            try
            {
                onCancel();
            }
            catch (...)
            {
            }
        }
    }
    else if (button == copyUrlButton.get())
    {
        // The address is empty before a code has arrived and after a stop; copying then would wipe
        // the clipboard's contents.
        if (verificationUrl.isNotEmpty())
            copyToClipboard (verificationUrl);
    }
    else if (button == copyCodeButton.get())
    {
        if (userCode.isNotEmpty())
            copyToClipboard (userCode);
    }
}

bool NxCloudAuthComponent::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so they pass on to the parent component.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    // Stop first: the owner may delete the component from onCancel.
    stopAuthentication();
    if (onCancel)
    {
        try
        {
            onCancel();
        }
        catch (...)
        {
        }
    }
    return true;
}

void NxCloudAuthComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void NxCloudAuthComponent::resized()
{
    const int w = getWidth();
    // Works out to a 16 pixel margin on both sides: at the initial width of 600, left is 300 - 284
    // = 16 and the width is 568.
    const int left = w / 2 - (w - 32) / 2;
    titleLabel->setBounds (left, 8, w - 32, 32);
    instructionsLabel->setBounds (left, 40, w - 32, 56);
    verificationLink->setBounds (left, 104, w - 32, 24);
    copyUrlButton->setBounds (w / 2 - 64, 136, 128, 24);
    userCodeLabel->setBounds (w / 2 - 268, 168, 536, 32);
    copyCodeButton->setBounds (w / 2 - 64, 208, 128, 24);
    progressBar->setBounds (w / 2 - 144, 240, 288, 24);
    // The rows have fixed heights and positions; this last one ends at 280 + 24 = 304, within the
    // initial height of 320. A lower component would cut off the Cancel button.
    cancelButton->setBounds (w / 2 - 64, 280, 128, 24);
}
} // namespace nxjuce
