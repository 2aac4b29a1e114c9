/*
 * Scans for networks, keeps the user's choice across scans and joins a network by running nmcli as
 * a child process. Scans run on the message thread and replace the whole row list, so rows are
 * matched again by name. A connection runs on a detached thread that shares only a ConnectionJob
 * with the selector; its result comes back through a posted call to handleConnectionResult.
 * isConnecting holds off timer scans and further attempts meanwhile. Cancelling or destroying the
 * selector drops its job pointer, and a result that arrives later is ignored.
 */
#include "nxjuce/widgets/NxWiFiSelector.h"

#include "nxjuce/widgets/NxChildProcess.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace nxjuce
{
namespace
{
// Message thread; copied into every job when it starts.
juce::String elevationProgram ("sudo");
int settleDelayMs = 2000;

constexpr int rescanTimeoutMs = 3000;
constexpr int listTimeoutMs = 5000;
constexpr int downTimeoutMs = 5000;
constexpr int connectTimeoutMs = 15000;
constexpr int showActiveTimeoutMs = 3000;

// The words follow the program in order: "sudo" with {"device", "wifi", "rescan"} gives the four
// arguments after it as nmcli, device, wifi, rescan.
juce::StringArray nmcli (const juce::String& program, std::initializer_list<const char*> words)
{
    juce::StringArray args;
    args.add (program);
    args.add ("nmcli");
    for (auto* word : words)
        args.add (word);
    return args;
}

std::unique_ptr<juce::Label> makeLabel (juce::Component& parent, const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::FontOptions (15.0f));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    parent.addAndMakeVisible (*label);
    return label;
}
} // namespace

/** One connection attempt, shared by the selector and the job's thread. Only the job's thread
    waits on and deletes the connect process; cancel only kills it, under the lock. */
struct NxWiFiSelector::ConnectionJob
{
    juce::String program;
    int settleMs = 0;
    juce::String ssid, password;
    std::atomic<bool> cancelled{false}; // the user cancelled: stop, kill the connect process
    std::atomic<bool> abandoned{false}; // the selector has gone: run to the end, report nothing
    juce::CriticalSection lock;
    NxChildProcess* process = nullptr; // the running connect process, under lock

    void cancel()
    {
        // The flag is set before the lock is taken. The job checks it and publishes its process
        // under the same lock, so either the job sees the flag and does not start, or the process
        // is found here and killed.
        cancelled = true;
        const juce::ScopedLock sl (lock);
        if (process != nullptr)
            process->terminate();
    }
};

void NxWiFiSelector::setElevationProgram (const juce::String& program)
{
    elevationProgram = program;
}

void NxWiFiSelector::setSettleDelayMs (int ms)
{
    // Negative values become 0, so the job's sleep gets a valid duration.
    settleDelayMs = juce::jmax (0, ms);
}

//==================================================================================================
NxWiFiSelector::NxWiFiSelector (std::function<void()> closeCallback) : onClose (std::move (closeCallback))
{
    listBox = std::make_unique<juce::ListBox> ("WiFiListBox", this);
    listBox->setRowHeight (24);
    addAndMakeVisible (*listBox);

    statusLabel = makeLabel (*this, {});

    connectButton = std::make_unique<juce::TextButton> ("Connect");
    connectButton->addListener (this);
    addAndMakeVisible (*connectButton);

    closeButton = std::make_unique<juce::TextButton> ("X");
    closeButton->addListener (this);
    addChildComponent (*closeButton);
    closeButton->setVisible (onClose != nullptr);

    titleLabel = makeLabel (*this, "Wi-Fi Connection");

    updateConnectButton();
    // setSize calls resized, which uses every child widget, so all of them must exist by now.
    setSize (568, 320);
    startTimer (scanIntervalMs);
    // The first scan runs inside the constructor, which returns only when nmcli has answered or
    // timed out.
    scanNetworks();
}

NxWiFiSelector::~NxWiFiSelector()
{
    stopTimer();
    if (connectionJob != nullptr)
        connectionJob->abandoned = true; // its process ends by itself; its result is dropped
    // This drops only the selector's share; the thread holds its own and can finish with the job.
    connectionJob = nullptr;
    passwordOverlay = nullptr;
    connectingOverlay = nullptr;
    // The list box points to this object as its model, so the link is cut before the members go.
    listBox->setModel (nullptr);
    onClose = nullptr;
}

void NxWiFiSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void NxWiFiSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    listBox->setBounds (w / 2 - (w - 32) / 2, 40, w - 32, h - 120);
    statusLabel->setBounds (w / 2 - (w - 32) / 2, h - 32, w - 32, 24);
    connectButton->setBounds (w / 2 - 76, h - 64, 152, 24);
    closeButton->setBounds (w - 40, 8, 24, 24);
    titleLabel->setBounds (24, 8, w - 74, 24);
    if (connectingOverlay != nullptr)
        connectingOverlay->setBounds (0, 0, w, h);
}

void NxWiFiSelector::timerCallback()
{
    if (!isConnecting)
        scanNetworks();
}

void NxWiFiSelector::setStatus (const juce::String& text)
{
    statusLabel->setText (text, juce::dontSendNotification);
}

//==================================================================================================
int NxWiFiSelector::signalLevel (int signal) noexcept
{
    // The limits are uneven: 90 gives 3 bars, 89 and 66 give 2, 65 and 33 give 1, and 32 gives
    // none.
    return signal >= 90 ? 3 : signal >= 66 ? 2 : signal > 32 ? 1 : 0;
}

// A line "Home:72:WPA2:yes" becomes ssid Home, signal 72, secured and active.
std::vector<NxWiFiSelector::WiFiNetwork> NxWiFiSelector::parseNetworkList (const juce::String& listing)
{
    std::vector<WiFiNetwork> result;
    for (auto& line : juce::StringArray::fromLines (listing))
    {
        juce::StringArray fields;
        // Every ":" splits, empty fields included; nmcli's escaping is not undone.
        int start = 0;
        for (;;)
        {
            const int colon = line.indexOfChar (start, ':');
            if (colon < 0)
            {
                fields.add (line.substring (start));
                break;
            }
            fields.add (line.substring (start, colon));
            start = colon + 1;
        }
        // Drops blank or short lines, and networks that do not broadcast a name.
        if (fields.size() < 4 || fields[0].isEmpty())
            continue;

        WiFiNetwork network;
        network.ssid = fields[0];
        const auto digits = fields[1].initialSectionContainingOnly ("0123456789");
        // Nine digits at most keep the value within an int; text without leading digits counts as
        // 0.
        network.signal = digits.isEmpty() ? 0 : digits.substring (0, 9).getIntValue();
        network.isSecured = fields[2].isNotEmpty() && fields[2] != "--";
        network.isActive = fields[3] == "yes";
        result.push_back (std::move (network));
    }
    std::sort (result.begin(), result.end(),
               [] (const WiFiNetwork& a, const WiFiNetwork& b)
               {
                   // Names that differ only in case compare as equal, and std::sort promises no
                   // order between equals.
                   if (a.isActive != b.isActive)
                       return a.isActive;
                   return a.ssid.compareIgnoreCase (b.ssid) < 0;
               });
    return result;
}

// The old rows and the selection are replaced only once there is output to parse, so every early
// return leaves them as they were.
void NxWiFiSelector::scanNetworks()
{
    setStatus ("Scanning networks...");

    {
        NxChildProcess rescan;
        if (!rescan.start (nmcli (elevationProgram, {"device", "wifi", "rescan"})))
        {
            setStatus ("Failed to rescan WiFi");
            return;
        }
        // The result is ignored: after a slow or refused rescan the listing still shows what
        // NetworkManager already knows.
        rescan.waitForExit (rescanTimeoutMs);
    }

    NxChildProcess list;
    if (!list.start (
            nmcli (elevationProgram, {"-t", "-f", "SSID,SIGNAL,SECURITY,ACTIVE", "device", "wifi", "list"})))
    {
        setStatus ("Failed to list WiFi networks");
        return;
    }
    const auto output = list.readAll (listTimeoutMs).trim();
    if (output.isEmpty())
    {
        setStatus ("No networks found");
        return;
    }

    // The name must be saved before the list is cleared, as the row number means nothing in the
    // new list. With no row selected the older name stays, so a network missing from one scan is
    // chosen again when it returns.
    if (selectedRow >= 0 && selectedRow < (int)networks.size())
        selectedSsid = networks[(size_t)selectedRow]->ssid;
    networks.clear();
    selectedRow = -1;

    for (auto& network : parseNetworkList (output))
        networks.push_back (std::make_unique<WiFiNetwork> (std::move (network)));

    if (selectedSsid.isNotEmpty())
        for (size_t i = 0; i < networks.size(); ++i)
            if (networks[i]->ssid == selectedSsid)
            {
                // The first match wins when several access points share the name. A network chosen
                // at row 2 that has since become active may now be found at row 0.
                selectedRow = (int)i;
                break;
            }

    // The list box has to learn the new row count first, because selectRow ignores rows beyond the
    // count it knows.
    listBox->updateContent();
    // The list box's own highlight follows the chosen network to its new row.
    if (selectedRow >= 0)
        listBox->selectRow (selectedRow, true, true);
    else
        listBox->deselectAllRows();
    listBox->repaint();
    setStatus (juce::String ((int)networks.size()) + " networks found");
    updateConnectButton();
}

void NxWiFiSelector::updateConnectButton()
{
    connectButton->setEnabled (selectedRow >= 0 && selectedRow < (int)networks.size() && !isConnecting);
}

//==================================================================================================
int NxWiFiSelector::getNumRows()
{
    return (int)networks.size();
}

void NxWiFiSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xccadd8e6));
    else
        g.fillAll (juce::Colour ((row % 2) != 0 ? 0xff383838 : 0xff404040));

    // The list box may ask for a row past the end of the list; such a row gets its background
    // only.
    if (row < 0 || row >= (int)networks.size())
        return;
    const auto& network = *networks[(size_t)row];

    g.setFont (juce::FontOptions (12.0f));
    g.setColour (juce::Colour (network.isActive ? 0xff90ee90 : 0xffffffff));
    g.drawText (network.isActive ? network.ssid + " (Connected)" : network.ssid, 8, 0, width - 80, height,
                juce::Justification::centredLeft, true);

    if (network.isSecured)
    {
        g.setFont (juce::FontOptions (10.0f));
        g.setColour (juce::Colour (0xffffa500));
        g.drawText ("P", width - 70, 0, 15, height, juce::Justification::centred, false);
    }

    const int level = signalLevel (network.signal);
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (juce::Colour (i < level ? 0xffffffff : 0xff000000));
        // Each bar starts 3 pixels higher and is 3 taller than the one before, so the bottoms line
        // up: at height 24 the tops are 13, 10 and 7, the heights 4, 7 and 10, and all end at 17.
        g.fillRect (width - 55 + 5 * i, height / 2 + 1 - 3 * i, 2, 4 + 3 * i);
    }
}

void NxWiFiSelector::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (isConnecting || row < 0 || row >= (int)networks.size())
        return;
    selectedRow = row;
    // The name is remembered along with the row, because the next scan can move the network.
    selectedSsid = networks[(size_t)row]->ssid;
    updateConnectButton();
    listBox->repaint();
}

void NxWiFiSelector::buttonClicked (juce::Button* button)
{
    if (button == connectButton.get())
    {
        if (isConnecting || selectedRow < 0 || selectedRow >= (int)networks.size())
            return;
        const auto network = *networks[(size_t)selectedRow];
        if (network.isSecured)
            showPasswordInput();
        else
            connectToNetwork (network, {});
    }
    else if (button == closeButton.get())
    {
        if (onClose)
        {
            onClose(); // the opener removes and deletes this selector
            return;
        }
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
        delete this;
    }
}

void NxWiFiSelector::showPasswordInput()
{
    if (passwordOverlay == nullptr)
    {
        passwordOverlay = std::make_unique<PasswordInputOverlay> (*this);
        addChildComponent (*passwordOverlay);
        passwordOverlay->setBounds (0, 0, getWidth(), getHeight());
    }
    passwordOverlay->setVisible (true);
    passwordOverlay->toFront (false);
    if (selectedRow >= 0 && selectedRow < (int)networks.size())
        passwordOverlay->setSsid (networks[(size_t)selectedRow]->ssid);
    // Comes last because a component can take the keyboard focus only while it is showing.
    passwordOverlay->getPasswordEditor().grabKeyboardFocus();
}

void NxWiFiSelector::deletePasswordOverlay()
{
    // Called from the overlay's own handlers, so the calling object no longer exists on return.
    passwordOverlay = nullptr;
}

void NxWiFiSelector::deleteConnectingOverlay()
{
    connectingOverlay = nullptr;
}

//==================================================================================================
void NxWiFiSelector::connectToNetwork (const WiFiNetwork& network, const juce::String& password)
{
    // Set first, so that the timer starts no scan and the Connect button stays disabled while the
    // job runs.
    isConnecting = true;
    updateConnectButton();
    if (connectingOverlay == nullptr)
    {
        connectingOverlay = std::make_unique<ConnectingOverlay> (*this);
        addAndMakeVisible (*connectingOverlay);
        connectingOverlay->setBounds (0, 0, getWidth(), getHeight());
    }
    connectingOverlay->setVisible (true);
    connectingOverlay->toFront (false);
    if (selectedRow >= 0 && selectedRow < (int)networks.size())
        connectingOverlay->showConnecting (networks[(size_t)selectedRow]->ssid);

    // Each attempt gets a new job, whose address later tells its result from that of an earlier,
    // cancelled attempt.
    auto job = std::make_shared<ConnectionJob>();
    job->program = elevationProgram;
    job->settleMs = settleDelayMs;
    job->ssid = network.ssid;
    job->password = password;
    connectionJob = job;
    // The thread gets its own share of the job, which therefore outlives the selector if need be.
    // The SafePointer is only passed along there and is read on the message thread.
    std::thread (&NxWiFiSelector::runConnectionJob, job, juce::Component::SafePointer<NxWiFiSelector> (this))
        .detach();
}

juce::String NxWiFiSelector::connectFailureMessage (const juce::String& output, const juce::String& ssid)
{
    // The specific causes are tested before the general one, since one output can hold both:
    // "Connection activation failed: supplicant failed" is reported as a wrong password. Unknown
    // output is shown cut to 50 characters.
    if (output.contains ("supplicant failed"))
        return "Authentication failed - incorrect password";
    if (output.contains ("No network with SSID"))
        return "Network not found: " + ssid;
    if (!output.contains ("Connection activation failed"))
        return "Connection failed: " + output.substring (0, 50);
    return "Connection activation failed";
}

// Takes the "preconfigured" connection down, pauses, connects, and after a success pauses again
// and reads the active connections before reporting. With the default pauses and every timeout
// used up, that is about 27 seconds. It runs off the message thread and must not touch the
// selector directly.
void NxWiFiSelector::runConnectionJob (std::shared_ptr<ConnectionJob> job,
                                       juce::Component::SafePointer<NxWiFiSelector> target)
{
    bool success = false;
    juce::String message;
    {
        NxChildProcess down;
        // The outcome is not checked; the attempt goes on even if that connection was not up.
        if (down.start (nmcli (job->program, {"connection", "down", "preconfigured"})))
            down.readAll (downTimeoutMs);
    }
    juce::Thread::sleep (job->settleMs);

    // Catches a cancel made during the pause, before any connect process exists.
    if (job->cancelled)
        return;

    auto args = nmcli (job->program, {"device", "wifi", "connect"});
    args.add (job->ssid);
    // Without a password both words are left out, as for an open network.
    if (job->password.isNotEmpty())
    {
        args.add ("password");
        args.add (job->password);
    }

    NxChildProcess connect;
    bool started = false;
    {
        const juce::ScopedLock sl (job->lock);
        // Checking the flag, starting and publishing the process form one step under the lock, so
        // a cancel cannot slip in between and miss the process. If the cancel came first, the
        // message set below is discarded with the job.
        started = !job->cancelled && connect.start (args);
        if (started)
            job->process = &connect;
    }

    if (!started)
        message = "Failed to start connection process";
    else if (!connect.waitForExit (connectTimeoutMs))
    {
        connect.terminate();
        message = "Connection timeout";
    }
    else
    {
        const auto output = connect.getOutput().trim();
        success = connect.getExitCode() == 0;
        message =
            success ? "Successfully connected to: " + job->ssid : connectFailureMessage (output, job->ssid);
    }

    if (success)
    {
        juce::Thread::sleep (job->settleMs);
        NxChildProcess active;
        if (active.start (nmcli (job->program, {"connection", "show", "--active"})))
            active.readAll (showActiveTimeoutMs);
    }

    {
        const juce::ScopedLock sl (job->lock);
        // The pointer refers to a local of this function, so it is cleared under the lock before
        // that local is destroyed and cancel cannot reach a dead process object.
        job->process = nullptr;
    }
    if (job->cancelled || job->abandoned)
        return;

    juce::MessageManager::callAsync (
        [target, job, success, message]
        {
            // Checked again because the selector may have been deleted, or the job cancelled,
            // after the call was posted. Both happen on the message thread, so the answer cannot
            // change before the next line.
            if (target == nullptr || job->cancelled || job->abandoned || target->connectionJob != job)
                return;
            target->handleConnectionResult (success, message);
        });
}

void NxWiFiSelector::handleConnectionResult (bool success, const juce::String& message)
{
    isConnecting = false;
    connectionJob = nullptr;
    if (success)
    {
        connectingOverlay = nullptr;
        setStatus (message);
        // The new scan marks the joined network as active and sorts it to the top.
        scanNetworks();
    }
    else
    {
        setStatus (message);
        // The overlay stays up after a failure until the user presses OK.
        if (connectingOverlay != nullptr)
            connectingOverlay->showFailed();
    }
    updateConnectButton();
}

void NxWiFiSelector::cancelConnection()
{
    // The job is told to stop before the selector lets go of it. Its thread may still be finishing
    // when a new attempt begins, but its result no longer reaches the selector.
    if (connectionJob != nullptr)
        connectionJob->cancel();
    connectionJob = nullptr;
    isConnecting = false;
    connectingOverlay = nullptr;
    updateConnectButton();
    setStatus ("Connection cancelled");
}
} // namespace nxjuce
