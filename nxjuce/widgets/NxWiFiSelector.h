#pragma once
// The Wi-Fi selector: lists the networks NetworkManager sees, asks for a password when needed,
// connects through nmcli and reports the outcome. Message thread, except the connection job.
#include "nxjuce/widgets/NxWiFiOverlays.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nxjuce
{
/** A panel (568 x 320) over the main view. Every command runs as "sudo nmcli ..." from an argument
    vector, never through a shell, so a network name or password is always exactly one argument.
    A scan runs on the message thread (it waits for nmcli, up to about 8 s); a connection runs as
    one job on a detached thread and reports back through a posted call that is dropped when the
    selector is gone or the job was cancelled. Every 3000 ms the list is scanned again unless a
    connection is running. */
class NxWiFiSelector : public juce::Component,
                       public juce::Timer,
                       public juce::ListBoxModel,
                       public juce::Button::Listener
{
public:
    struct WiFiNetwork
    {
        juce::String ssid; // never empty
        int signal = 0;    // 0..100 as nmcli reports it
        bool isActive = false;
        bool isSecured = false;
    };

    explicit NxWiFiSelector (std::function<void()> onClose);
    ~NxWiFiSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

    void scanNetworks();
    void updateConnectButton();
    void showPasswordInput();
    void deletePasswordOverlay();
    void deleteConnectingOverlay();
    void connectToNetwork (const WiFiNetwork& network, const juce::String& password);
    void handleConnectionResult (bool success, const juce::String& message);
    void cancelConnection();

    /** The networks of one listing ("SSID:SIGNAL:SECURITY:ACTIVE" lines), sorted: active first,
        then by name ignoring case. */
    static std::vector<WiFiNetwork> parseNetworkList (const juce::String& listing);
    /** The signal bars lit for a signal strength (0..3). */
    static int signalLevel (int signal) noexcept;
    /** The outcome text of a connect command that ended with a non-zero exit code. */
    static juce::String connectFailureMessage (const juce::String& output, const juce::String& ssid);

    /** The program that runs nmcli with elevated rights ("sudo"), and the pause the job makes
        before connecting and before reading the active connections (2000 ms). Set them before a
        selector is built; a running job keeps the values it started with. */
    static void setElevationProgram (const juce::String& program);
    static void setSettleDelayMs (int ms);

    // Read access for the overlays and for tests.
    const std::vector<std::unique_ptr<WiFiNetwork>>& getNetworks() const noexcept { return networks; }
    int getSelectedRow() const noexcept { return selectedRow; }
    const juce::String& getSelectedSsid() const noexcept { return selectedSsid; }
    bool isConnectionRunning() const noexcept { return isConnecting; }
    juce::String getStatusText() const { return statusLabel->getText(); }
    juce::TextButton& getConnectButton() noexcept { return *connectButton; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }
    juce::ListBox& getListBox() noexcept { return *listBox; }
    ConnectingOverlay* getConnectingOverlay() noexcept { return connectingOverlay.get(); }
    PasswordInputOverlay* getPasswordOverlay() noexcept { return passwordOverlay.get(); }

    static constexpr int scanIntervalMs = 3000;

private:
    struct ConnectionJob;
    static void runConnectionJob (std::shared_ptr<ConnectionJob> job,
                                  juce::Component::SafePointer<NxWiFiSelector> target);
    void setStatus (const juce::String& text);

    std::vector<std::unique_ptr<WiFiNetwork>> networks; // display order
    int selectedRow = -1;
    juce::String selectedSsid; // kept across rescans
    bool isConnecting = false;
    std::unique_ptr<ConnectingOverlay> connectingOverlay;
    std::unique_ptr<PasswordInputOverlay> passwordOverlay;
    std::shared_ptr<ConnectionJob> connectionJob; // shared with the job's thread
    std::function<void()> onClose;
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> connectButton;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxWiFiSelector)
};
} // namespace nxjuce
