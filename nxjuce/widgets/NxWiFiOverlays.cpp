/*
 * Draws the two dimmed panels that cover the Wi-Fi selector and passes their button presses back
 * to it. The selector owns both overlays and they hold a plain reference to it, so they must not
 * outlive it. The password overlay hands the chosen network and the typed text to
 * connectToNetwork; the connecting overlay shows that attempt until it is cancelled or its failure
 * is acknowledged. Most button presses end with the selector deleting the overlay that is handling
 * them, so no member may be used after such a call.
 */
#include "nxjuce/widgets/NxWiFiOverlays.h"

#include "nxjuce/widgets/NxWiFiSelector.h"

namespace nxjuce
{
namespace
{
// The caller owns the returned label; the parent only shows it, so the pointer has to be kept as
// long as the label is needed.
std::unique_ptr<juce::Label> makeLabel (juce::Component& parent, const juce::String& text, float height,
                                        juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::FontOptions (height));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    parent.addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<juce::TextButton> makeButton (juce::Component& parent, const juce::String& caption,
                                              juce::Button::Listener& listener)
{
    auto button = std::make_unique<juce::TextButton> (caption);
    button->addListener (&listener);
    parent.addAndMakeVisible (*button);
    return button;
}
} // namespace

//==================================================================================================
PasswordInputOverlay::PasswordInputOverlay (NxWiFiSelector& o) : owner (o)
{
    titleLabel = makeLabel (*this, "Enter WiFi Password", 24.0f, juce::Justification::centred);
    ssidLabel = makeLabel (*this, {}, 15.0f, juce::Justification::centred);
    passwordLabel = makeLabel (*this, "Password:", 15.0f, juce::Justification::centredLeft);

    passwordEditor = std::make_unique<NxTextEditor> ("passwordInput");
    passwordEditor->setMultiLine (false);
    passwordEditor->setReturnKeyStartsNewLine (false);
    passwordEditor->setReadOnly (false);
    passwordEditor->setCaretVisible (true);
    passwordEditor->setPasswordCharacter (maskCharacter);
    passwordEditor->addListener (this);
    addAndMakeVisible (*passwordEditor);

    connectButton = makeButton (*this, "Connect", *this);
    cancelButton = makeButton (*this, "Cancel", *this);
}

PasswordInputOverlay::~PasswordInputOverlay()
{
    passwordEditor->removeListener (this);
}

void PasswordInputOverlay::setSsid (const juce::String& name)
{
    ssidLabel->setText ("SSID: " + name, juce::dontSendNotification);
}

void PasswordInputOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));
}

void PasswordInputOverlay::resized()
{
    const int w = getWidth();
    titleLabel->setBounds (16, 16, w - 32, 32);
    ssidLabel->setBounds (16, 56, w - 32, 24);
    passwordLabel->setBounds (16, 88, w - 32, 24);
    passwordEditor->setBounds (16, 120, w - 32, 24);
    // The buttons sit 8 pixels either side of the centre: at a width of 568, Cancel spans 148 to
    // 276 and Connect 292 to 420.
    connectButton->setBounds (w / 2 + 8, 160, 128, 24);
    cancelButton->setBounds (w / 2 - 136, 160, 128, 24);
}

void PasswordInputOverlay::connect()
{
    const int row = owner.getSelectedRow();
    const auto& networks = owner.getNetworks();
    // The list is still rescanned while this overlay is open, so the chosen network may have
    // dropped out and left row -1. The overlay then stays open and nothing is started.
    if (row < 0 || row >= (int)networks.size())
        return;
    // Network and password are copied into locals because the password field is destroyed together
    // with the overlay, before connectToNetwork runs.
    const auto network = *networks[(size_t)row];
    const auto password = passwordEditor->getText();
    auto& selector = owner; // this overlay is deleted by the next line
    selector.deletePasswordOverlay();
    selector.connectToNetwork (network, password);
}

void PasswordInputOverlay::buttonClicked (juce::Button* button)
{
    if (button == connectButton.get())
        connect();
    else if (button == cancelButton.get())
        owner.deletePasswordOverlay();
}

void PasswordInputOverlay::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The kit's text field ends the edit on Return without telling its listeners, so this only
    // runs for a field that passes Return on; it then acts as Connect.
    if (&editor == passwordEditor.get())
        connect();
}

//==================================================================================================
ConnectingOverlay::ConnectingOverlay (NxWiFiSelector& o) : owner (o)
{
    statusLabel = makeLabel (*this, "Connecting...", 24.0f, juce::Justification::centred);
    actionButton = makeButton (*this, "Cancel", *this);
}

ConnectingOverlay::~ConnectingOverlay()
{
    stopTimer();
}

void ConnectingOverlay::showConnecting (const juce::String& networkName)
{
    // Clears an earlier failure too, so an overlay that is used again spins and offers Cancel
    // instead of OK.
    failed = false;
    ssid = networkName;
    statusLabel->setText ("Connecting to: " + networkName, juce::dontSendNotification);
    actionButton->setButtonText ("Cancel");
    startTimer (spinnerIntervalMs);
}

void ConnectingOverlay::showFailed()
{
    // This flag also switches the button's meaning from cancelling the attempt to closing the
    // overlay.
    failed = true;
    statusLabel->setText ("Connection Failed", juce::dontSendNotification);
    actionButton->setButtonText ("OK");
    stopTimer();
}

void ConnectingOverlay::timerCallback()
{
    if (failed)
        return;
    static const char* const spinner[] = {"|", "/", "-", "\\"};
    // The index advances before it is used, so the first tick of a new overlay shows "/" and "|"
    // comes on the fourth. At 500 ms a step, one turn takes 2 seconds.
    spinnerIndex = (spinnerIndex + 1) % 4;
    const juce::String symbol (spinner[spinnerIndex]);
    statusLabel->setText (ssid.isEmpty() ? "Connecting... " + symbol
                                         : "Connecting to: " + ssid + " " + symbol,
                          juce::dontSendNotification);
}

void ConnectingOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));
}

void ConnectingOverlay::resized()
{
    const int w = getWidth();
    statusLabel->setBounds (16, 16, w - 32, 32);
    actionButton->setBounds (w / 2 - 64, 160, 128, 24);
}

void ConnectingOverlay::buttonClicked (juce::Button* button)
{
    if (button != actionButton.get())
        return;
    // After a failure the job is already over and only the overlay has to go. Before that, the
    // selector must also stop the running job. Either call deletes this overlay.
    if (failed)
        owner.deleteConnectingOverlay();
    else
        owner.cancelConnection();
}
} // namespace nxjuce
