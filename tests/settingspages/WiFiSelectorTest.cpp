// The Wi-Fi selector: the nmcli listing parser, the row painting, the failure when the commands
// cannot start, and (through a stand-in for "sudo" that plays nmcli from files) scanning, keeping
// the chosen network, connecting, failures, cancel, closing during a connection, and network
// names and passwords that reach the connect command as one unchanged argument each.
#include "nxjuce/widgets/NxWiFiSelector.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using nxjuce::NxWiFiSelector;

namespace
{
/** A stand-in for "sudo" that answers the selector's nmcli commands from files in its folder and
    records the connect command's arguments, NUL-separated. */
class FakeNmcli
{
public:
    FakeNmcli()
    {
        dir = zeltest::freshFolder ("fake-nmcli");
        script = dir.getChildFile ("fake-sudo");
        const juce::String d = dir.getFullPathName();
        // Fixed commands are matched on the joined arguments. The connect command is told by
        // position, since its name and password vary: in "nmcli device wifi connect Cafe", $2 is
        // "device" and $4 is "connect". The arguments are recorded before the pid, so a pid on
        // file means connect.args is complete. Anything unknown exits with 9. The folder path
        // stands in single quotes, so it must not contain one.
        script.replaceWithText (
            "#!/bin/sh\n"
            "dir='" +
                d +
                "'\n"
                "printf '%s\\n' \"$*\" >> \"$dir/calls.log\"\n"
                "case \"$*\" in\n"
                "  'nmcli device wifi rescan') exit 0;;\n"
                "  'nmcli -t -f SSID,SIGNAL,SECURITY,ACTIVE device wifi list') cat \"$dir/list.txt\" "
                "2>/dev/null; exit 0;;\n"
                "  'nmcli connection down preconfigured') exit 0;;\n"
                "  'nmcli connection show --active') exit 0;;\n"
                "esac\n"
                "if [ \"$2\" = device ] && [ \"$4\" = connect ]; then\n"
                "  for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/connect.args\"\n"
                "  echo $$ > \"$dir/connect.pid\"\n"
                "  [ -f \"$dir/connect.sleep\" ] && exec sleep \"$(cat \"$dir/connect.sleep\")\"\n"
                // Like sudo: the command runs as a child, and a TERM is passed on to it.
                "  if [ -f \"$dir/connect.relay\" ]; then\n"
                "    sleep \"$(cat \"$dir/connect.relay\")\" & child=$!\n"
                "    trap 'kill $child; wait $child; exit 143' TERM\n"
                "    echo $child > \"$dir/connect.child\"\n"
                "    wait $child; exit $?\n"
                "  fi\n"
                "  cat \"$dir/connect.out\" 2>/dev/null\n"
                "  exit \"$(cat \"$dir/connect.rc\" 2>/dev/null || echo 0)\"\n"
                "fi\n"
                "exit 9\n",
            false, false, "\n");
        // The selector launches the script as a program, which needs the execute bit. The closing
        // arguments above write plain text without a byte order mark and with bare line feeds,
        // because "#!" must be the first two bytes and a carriage return would become part of the
        // interpreter's name.
        script.setExecutePermission (true);
        NxWiFiSelector::setElevationProgram (script.getFullPathName());
        // With no settling time a rescan goes on to the listing at once, and tests can check its
        // result straight after the call.
        NxWiFiSelector::setSettleDelayMs (0);
    }
    ~FakeNmcli()
    {
        NxWiFiSelector::setElevationProgram ("sudo");
        NxWiFiSelector::setSettleDelayMs (2000);
    }

    // The script reads the file anew on each scan, so a new listing shows up at the next scan and
    // not before.
    void setListing (const juce::String& text) { dir.getChildFile ("list.txt").replaceWithText (text); }
    // Takes effect if neither connect.sleep nor connect.relay exists, because the script handles
    // those two first. Without this call the connect command prints nothing and exits with 0.
    void setConnectResult (int exitCode, const juce::String& output)
    {
        dir.getChildFile ("connect.rc").replaceWithText (juce::String (exitCode));
        dir.getChildFile ("connect.out").replaceWithText (output);
    }
    // The script replaces itself with sleep through exec, so the pid in connect.pid is that of the
    // hanging process itself. The seconds must outlast the waits of the test, or the process would
    // end without being cancelled.
    void makeConnectHang (int seconds)
    {
        dir.getChildFile ("connect.sleep").replaceWithText (juce::String (seconds));
    }

    /** The connect command runs as a child of the stand-in, which passes a TERM on to it. */
    void makeConnectRelayToAHangingChild (int seconds)
    {
        dir.getChildFile ("connect.relay").replaceWithText (juce::String (seconds));
    }
    // Gives 0 while the file is missing or still empty, so callers poll until the value is above
    // 0. The script writes this pid after setting its TERM trap, so from then on a TERM is passed
    // on to the child.
    int connectChildPid() const
    {
        return dir.getChildFile ("connect.child").loadFileAsString().trim().getIntValue();
    }

    juce::File connectArgsFile() const { return dir.getChildFile ("connect.args"); }
    // Cuts the recorded bytes at each NUL, the one byte an argument cannot contain, so spaces,
    // tabs and quotes come back unchanged. "nmcli", NUL, "device", NUL gives two entries. With no
    // file the block stays empty and so does the result.
    juce::StringArray connectArgs() const
    {
        juce::MemoryBlock data;
        connectArgsFile().loadFileAsData (data);
        juce::StringArray args;
        const char* p = static_cast<const char*> (data.getData());
        const char* end = p + data.getSize();
        while (p < end)
        {
            // The search is bounded by the bytes left, as the block has no terminator of its own.
            // A last piece without its NUL is dropped, for it may be only partly written.
            const auto* zero = static_cast<const char*> (std::memchr (p, 0, (size_t)(end - p)));
            if (zero == nullptr)
                break;
            args.add (juce::String::fromUTF8 (p, (int)(zero - p)));
            // Steps over the NUL. Two in a row give an empty entry, so an empty argument is kept
            // and not lost.
            p = zero + 1;
        }
        return args;
    }
    int connectPid() const
    {
        return dir.getChildFile ("connect.pid").loadFileAsString().trim().getIntValue();
    }

    juce::File dir, script;
};

// Names in the order the selector holds them, so a comparison checks the sorting as well as the
// content.
juce::StringArray names (const NxWiFiSelector& selector)
{
    juce::StringArray result;
    for (auto& n : selector.getNetworks())
        result.add (n->ssid);
    return result;
}

/** A click on a row of the network list. */
void clickRow (NxWiFiSelector& selector, int row)
{
    // Calls the list's handler directly: the row comes from the argument, and the event's position
    // is just a filler.
    selector.listBoxItemClicked (row, zeltest::makeMouseEvent (selector, {10, 10}));
}

// A killed process keeps its /proc folder until its parent collects it, so the folder alone does
// not prove life. The stat file reads like "123 (sleep) Z 1", where Z after the bracket marks such
// a finished process, counted here as dead. A pid of 0, from a file not yet written, is dead too.
bool processAlive (int pid)
{
    return pid > 0 && juce::File ("/proc/" + juce::String (pid)).isDirectory() &&
           !juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString().contains (") Z ");
}
} // namespace

// The rows sit at the edges of the rules: signal 32 gives no bar and 33 gives one, 66 gives two
// and 90 three. An empty security field counts as open, just like "--". Signals are read from
// their leading digits, so "55dB" is 55 and "x5" is 0. A line with an empty name or fewer than
// four fields is dropped.
TEST (WiFiListing, FieldsSecuritySignalAndDroppedLines)
{
    struct Case
    {
        const char* line;
        // When false, the line must yield no network, and the values after it are fillers that are
        // not compared.
        bool kept;
        const char* ssid;
        int signal;
        bool secured, active;
        int bars;
    };
    const Case cases[] = {
        {"Home:70:WPA2:yes", true, "Home", 70, true, true, 2},
        {"Cafe:33:--:no", true, "Cafe", 33, false, false, 1},
        {"Lab:32::no", true, "Lab", 32, false, false, 0},
        {"Top:90:WPA3:no", true, "Top", 90, true, false, 3},
        {"Mid:66:WPA1:no", true, "Mid", 66, true, false, 2},
        {"Odd:x5:WEP:no", true, "Odd", 0, true, false, 0},
        {"Lead:55dB:--:no", true, "Lead", 55, false, false, 1},
        {":80:WPA2:no", false, "", 0, false, false, 0},
        {"Short:80:WPA2", false, "", 0, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto list = NxWiFiSelector::parseNetworkList (c.line);
        // ASSERT stops the test here on a wrong count, as the lines below read list[0].
        ASSERT_EQ (list.size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        EXPECT_EQ (list[0].ssid, juce::String (c.ssid));
        EXPECT_EQ (list[0].signal, c.signal);
        EXPECT_EQ (list[0].isSecured, c.secured);
        EXPECT_EQ (list[0].isActive, c.active);
        EXPECT_EQ (NxWiFiSelector::signalLevel (list[0].signal), c.bars);
    }
}

TEST (WiFiListing, ColonInNameShiftsFieldsAndSortPutsActiveFirstThenNameIgnoringCase)
{
    // "My:Net" splits at its colon: the name is "My", the signal field "Net" (no number), the
    // security field "40" and the active field "WPA2".
    const auto shifted = NxWiFiSelector::parseNetworkList ("My:Net:40:WPA2:no");
    ASSERT_EQ (shifted.size(), 1u);
    EXPECT_EQ (shifted[0].ssid, "My");
    EXPECT_EQ (shifted[0].signal, 0);
    EXPECT_TRUE (shifted[0].isSecured);
    EXPECT_FALSE (shifted[0].isActive);

    // The active "zulu" must come first although its name sorts last. A case-sensitive sort would
    // put Beta and Gamma before alpha, so the rest of the order shows that case is ignored.
    const auto list = NxWiFiSelector::parseNetworkList ("Beta:50:--:no\n"
                                                        "zulu:50:--:yes\n"
                                                        "alpha:50:--:no\n"
                                                        "Gamma:50:--:no\n");
    juce::StringArray order;
    for (auto& n : list)
        order.add (n.ssid);
    EXPECT_EQ (order.joinIntoString (","), "zulu,alpha,Beta,Gamma");
}

// The first output holds both "activation failed" and the 802.1X text, and the password message
// must win. The name in "Network not found" is the one passed in. An unknown output is quoted up
// to 50 characters, which here ends just after "while the " with its space kept.
TEST (WiFiListing, ConnectFailureTexts)
{
    struct Case
    {
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"Error: Connection activation failed: (7) 802.1X supplicant failed.",
         "Authentication failed - incorrect password"},
        {"Error: No network with SSID 'Lab' found.", "Network not found: Lab"},
        {"Error: Connection activation failed: (53) The Wi-Fi network could not be found.",
         "Connection activation failed"},
        {"Error: something else entirely happened while the device was busy doing things",
         "Connection failed: Error: something else entirely happened while the "},
        {"short", "Connection failed: short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (NxWiFiSelector::connectFailureMessage (c.output, "Lab"), juce::String (c.message))
            << c.output;
}

TEST (WiFiSelector, CommandsThatCannotStartReportTheRescanFailure)
{
    // No such program exists, so the launch itself fails and the constructor's first scan reports
    // it.
    NxWiFiSelector::setElevationProgram ("/nonexistent/zel-elevate");
    NxWiFiSelector selector (nullptr);
    // Restored right after construction, since this test has no FakeNmcli whose destructor would
    // do it.
    NxWiFiSelector::setElevationProgram ("sudo");
    EXPECT_EQ (selector.getStatusText(), "Failed to rescan WiFi");
    EXPECT_EQ (selector.getNumRows(), 0);
    EXPECT_FALSE (selector.getConnectButton().isEnabled());
    EXPECT_FALSE (selector.getCloseButton().isVisible()); // no opener to close through
    EXPECT_EQ (selector.getWidth(), 568);
    EXPECT_EQ (selector.getHeight(), 320);
    // Another scan reports the same failure again.
    selector.timerCallback();
    EXPECT_EQ (selector.getStatusText(), "Failed to rescan WiFi");
}

// The choice is kept by name and looked up again after each scan. It outlives a scan in which the
// network is missing: the row is then -1, yet the name is remembered and matches again when the
// network returns.
TEST (WiFiSelector, ChosenNetworkIsFoundAgainByNameAcrossRescans)
{
    FakeNmcli nmcli;
    nmcli.setListing ("Beta:50:WPA2:no\nalpha:40:--:no\n");
    NxWiFiSelector selector (nullptr);
    EXPECT_EQ (selector.getStatusText(), "2 networks found");
    EXPECT_EQ (names (selector).joinIntoString (","), "alpha,Beta");
    EXPECT_FALSE (selector.getConnectButton().isEnabled());

    // Rows follow the sorted list, not the listing: Beta is first in the file but second after
    // "alpha".
    clickRow (selector, 1);
    EXPECT_EQ (selector.getSelectedSsid(), "Beta");
    EXPECT_TRUE (selector.getConnectButton().isEnabled());

    // Beta moves to the end: still chosen.
    nmcli.setListing ("Beta:50:WPA2:no\nalpha:40:--:no\nAardvark:20:--:no\n");
    selector.scanNetworks();
    EXPECT_EQ (names (selector).joinIntoString (","), "Aardvark,alpha,Beta");
    EXPECT_EQ (selector.getSelectedRow(), 2);
    EXPECT_TRUE (selector.getListBox().isRowSelected (2));

    // Beta vanishes: nothing chosen, Connect disabled; it comes back: chosen again.
    nmcli.setListing ("alpha:40:--:no\n");
    selector.scanNetworks();
    EXPECT_EQ (selector.getSelectedRow(), -1);
    EXPECT_FALSE (selector.getConnectButton().isEnabled());
    nmcli.setListing ("Beta:50:WPA2:no\nalpha:40:--:no\n");
    selector.scanNetworks();
    EXPECT_EQ (selector.getSelectedRow(), 1);
    EXPECT_TRUE (selector.getConnectButton().isEnabled());

    // Empty output keeps the list and the choice.
    nmcli.setListing ("  \n");
    // A blank listing is treated as a scan that brought nothing, so the old rows stay and just the
    // status text changes.
    selector.scanNetworks();
    EXPECT_EQ (selector.getStatusText(), "No networks found");
    EXPECT_EQ (names (selector).joinIntoString (","), "alpha,Beta");
    EXPECT_EQ (selector.getSelectedRow(), 1);
}

// Paints rows into an image and reads single pixels, so the positions below must move along with
// any change to the row layout. Home has signal 70 and so two lit bars, Cafe has 33 and so one.
TEST (WiFiSelector, RowPaintingShowsConnectedNameSecurityAndSignalBars)
{
    FakeNmcli nmcli;
    nmcli.setListing ("Home:70:WPA2:yes\nCafe:33:--:no\n");
    NxWiFiSelector selector (nullptr);
    const int w = 300, h = 24;

    struct Case
    {
        int row;
        juce::uint32 background;
        int litBars;
        bool secured;
    };
    for (const Case c : {Case{0, 0xff404040, 2, true}, Case{1, 0xff383838, 1, false}})
    {
        SCOPED_TRACE (c.row);
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            selector.paintListBoxItem (c.row, g, w, h, false);
        }
        // The point (298, 1) is in the top right corner, clear of the name, the "P" and the bars,
        // so it shows the bare row background.
        EXPECT_EQ (image.getPixelAt (w - 2, 1).getARGB(), c.background);
        for (int i = 0; i < 3; ++i)
        {
            // The bottom pixel of bar i (all bars end at y = h/2 + 4).
            const auto colour = image.getPixelAt (w - 55 + 5 * i, h / 2 + 4);
            // With w = 300 and h = 24 the points are x = 245, 250 and 255 at y = 16. Lit bars are
            // white and unlit ones are still drawn, in black.
            EXPECT_EQ (colour.getARGB(), i < c.litBars ? 0xffffffffu : 0xff000000u) << "bar " << i;
        }
        // The orange "P" of a secured network lies in (w - 70, 0, 15, h).
        bool orange = false;
        // Smoothed glyph edges mix with the background, so a range of colours is accepted. The
        // grey background fails on red and white fails on blue, which leaves the letter.
        for (int x = w - 70; x < w - 55; ++x)
            for (int y = 0; y < h; ++y)
                orange = orange ||
                         (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getBlue() < 80);
        EXPECT_EQ (orange, c.secured);
    }

    // The active network's name is drawn in light green.
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        selector.paintListBoxItem (0, g, w, h, false);
    }
    bool green = false;
    for (int x = 8; x < w - 80; ++x)
        for (int y = 0; y < h; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            // White text also has high green, so red and blue must stay below 170. The scan stops
            // at x = 219, before the "P" area at 230.
            green = green || (p.getGreen() > 200 && p.getRed() < 170 && p.getBlue() < 170);
        }
    EXPECT_TRUE (green);
}

TEST (WiFiSelector, OpenNetworkConnectsAndRescansWithTheJoinedNetworkFirst)
{
    FakeNmcli nmcli;
    nmcli.setListing ("Cafe:33:--:no\nAlpha:80:WPA2:no\n");
    nmcli.setConnectResult (0, "Device 'wlan0' successfully activated.");
    NxWiFiSelector selector (nullptr);
    clickRow (selector, 1);
    ASSERT_EQ (selector.getSelectedSsid(), "Cafe");

    // Must be in place before Connect is pressed, because the rescan after a successful connection
    // reads it. Cafe then counts as active and moves from row 1 to row 0.
    nmcli.setListing ("Cafe:33:--:yes\nAlpha:80:WPA2:no\n");
    selector.buttonClicked (&selector.getConnectButton());
    EXPECT_EQ (selector.getPasswordOverlay(), nullptr); // open network: no password asked
    ASSERT_NE (selector.getConnectingOverlay(), nullptr);
    EXPECT_EQ (selector.getConnectingOverlay()->getStatusText(), "Connecting to: Cafe");
    EXPECT_FALSE (selector.getConnectButton().isEnabled());

    ASSERT_TRUE (zeltest::runUntil ([&] { return !selector.isConnectionRunning(); }, 10000));
    EXPECT_EQ (selector.getConnectingOverlay(), nullptr);
    EXPECT_EQ (selector.getStatusText(), "2 networks found");
    EXPECT_EQ (selector.getNetworks()[0]->ssid, "Cafe");
    EXPECT_TRUE (selector.getNetworks()[0]->isActive);
    // An open network is joined without the word "password" or an empty value after it.
    EXPECT_EQ (nmcli.connectArgs(), juce::StringArray ({"nmcli", "device", "wifi", "connect", "Cafe"}));
}

TEST (WiFiSelector, WrongPasswordShowsTheCauseAndTheFailedOverlayUntilOk)
{
    FakeNmcli nmcli;
    nmcli.setListing ("Home:70:WPA2:no\n");
    nmcli.setConnectResult (4, "Error: Connection activation failed: (7) 802.1X supplicant failed.");
    NxWiFiSelector selector (nullptr);
    clickRow (selector, 0);
    selector.buttonClicked (&selector.getConnectButton());

    auto* password = selector.getPasswordOverlay();
    ASSERT_NE (password, nullptr);
    EXPECT_EQ (password->getSsidLine(), "SSID: Home");
    EXPECT_EQ (password->getBounds(), selector.getLocalBounds());
    password->getPasswordEditor().setText ("wrong");
    // Pressing Connect takes the password overlay away, so the pointer above must not be used
    // after this line.
    password->buttonClicked (&password->getConnectButton());
    EXPECT_EQ (selector.getPasswordOverlay(), nullptr);

    ASSERT_TRUE (zeltest::runUntil ([&] { return !selector.isConnectionRunning(); }, 10000));
    EXPECT_EQ (selector.getStatusText(), "Authentication failed - incorrect password");
    auto* connecting = selector.getConnectingOverlay();
    ASSERT_NE (connecting, nullptr);
    EXPECT_EQ (connecting->getStatusText(), "Connection Failed");
    EXPECT_EQ (connecting->getActionButton().getButtonText(), "OK");
    // Connect is enabled again as soon as the attempt has failed, while the overlay is still
    // waiting for OK.
    EXPECT_TRUE (selector.getConnectButton().isEnabled());

    connecting->buttonClicked (&connecting->getActionButton());
    EXPECT_EQ (selector.getConnectingOverlay(), nullptr);
    EXPECT_EQ (nmcli.connectArgs(),
               juce::StringArray ({"nmcli", "device", "wifi", "connect", "Home", "password", "wrong"}));

    // The next timer scan replaces the status text.
    selector.timerCallback();
    EXPECT_EQ (selector.getStatusText(), "1 networks found");
}

TEST (WiFiSelector, HostileNamesAndPasswordsReachNmcliAsOneUnchangedArgumentEach)
{
    struct Case
    {
        const char* ssid;
        const char* password;
    };
    // Each pair would change if a shell or a split at spaces came between: quotes and semicolons,
    // leading dashes that look like options, command substitution, a double space and a tab, and
    // wildcards. The names contain no colon, which would split them in the listing before they got
    // this far.
    const Case cases[] = {
        {"Bob's \"Net\"; rm -rf ~", "p a s s"},
        {"-x --help", "--ask"},
        {"$(touch /tmp/zel-pwned) `id`", "';|&>out"},
        {"two  spaces\tand tab", "\"quoted\""},
        {"Gäste-WLAN ☕", "* ? [a-z]"},
    };
    FakeNmcli nmcli;
    nmcli.setConnectResult (0, "ok");
    const juce::File canary ("/tmp/zel-pwned");
    // A file left by an earlier run would otherwise fail the check at the end.
    canary.deleteFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ssid);
        // Removes the previous case's record, so the comparison cannot pass or fail on old
        // arguments.
        nmcli.connectArgsFile().deleteFile();
        // The text is marked as UTF-8 because a juce::String made from a plain char pointer
        // expects ASCII, and "Gäste-WLAN ☕" is not.
        nmcli.setListing (juce::String (juce::CharPointer_UTF8 (c.ssid)) + ":70:WPA2:no\n");
        NxWiFiSelector selector (nullptr);
        ASSERT_EQ (selector.getNumRows(), 1);
        clickRow (selector, 0);
        selector.buttonClicked (&selector.getConnectButton());
        ASSERT_NE (selector.getPasswordOverlay(), nullptr);
        selector.getPasswordOverlay()->getPasswordEditor().setText (juce::CharPointer_UTF8 (c.password));
        selector.getPasswordOverlay()->buttonClicked (&selector.getPasswordOverlay()->getConnectButton());
        ASSERT_TRUE (zeltest::runUntil ([&] { return !selector.isConnectionRunning(); }, 10000));
        juce::StringArray expected ({"nmcli", "device", "wifi", "connect"});
        expected.add (juce::String (juce::CharPointer_UTF8 (c.ssid)));
        expected.add ("password");
        expected.add (juce::String (juce::CharPointer_UTF8 (c.password)));
        EXPECT_EQ (nmcli.connectArgs(), expected);
    }
    // The file would exist if a shell had run the "$(touch ...)" in the third name.
    EXPECT_FALSE (canary.exists());
}

TEST (WiFiSelector, CancelKillsTheConnectProcessAndTheLateEndChangesNothing)
{
    FakeNmcli nmcli;
    nmcli.setListing ("Cafe:33:--:no\n");
    nmcli.makeConnectHang (30);
    NxWiFiSelector selector (nullptr);
    clickRow (selector, 0);
    selector.buttonClicked (&selector.getConnectButton());
    // The process must really be running before it is cancelled, or the test would say nothing
    // about ending it.
    ASSERT_TRUE (zeltest::runUntil ([&] { return nmcli.connectPid() > 0; }, 5000));
    const int pid = nmcli.connectPid();
    EXPECT_TRUE (processAlive (pid));

    auto* connecting = selector.getConnectingOverlay();
    ASSERT_NE (connecting, nullptr);
    connecting->buttonClicked (&connecting->getActionButton()); // Cancel
    EXPECT_EQ (selector.getConnectingOverlay(), nullptr);
    EXPECT_EQ (selector.getStatusText(), "Connection cancelled");
    // The selector counts the connection as over at once, while the process itself gets up to
    // three seconds to go.
    EXPECT_FALSE (selector.isConnectionRunning());
    EXPECT_TRUE (selector.getConnectButton().isEnabled());
    EXPECT_TRUE (zeltest::runUntil ([&] { return !processAlive (pid); }, 3000));
    // Leaves time for a late result of the cancelled job to arrive, which must not replace the
    // status text.
    zeltest::pumpFor (300);
    EXPECT_EQ (selector.getStatusText(), "Connection cancelled");
}

TEST (WiFiSelector, CancelReachesTheCommandThatTheElevationProgramRuns)
{
    // sudo cannot pass on a kill it never sees: cancelling must end the nmcli it started too.
    FakeNmcli nmcli;
    nmcli.setListing ("Cafe:33:--:no\n");
    // Here the script stays as the parent and sleeps in a child. A KILL sent to the script would
    // leave that child running, whereas a TERM sets off the trap, which ends the child and exits
    // with 143 (128 plus signal 15).
    nmcli.makeConnectRelayToAHangingChild (30);
    NxWiFiSelector selector (nullptr);
    clickRow (selector, 0);
    selector.buttonClicked (&selector.getConnectButton());
    ASSERT_TRUE (zeltest::runUntil ([&] { return nmcli.connectChildPid() > 0; }, 5000));
    const int child = nmcli.connectChildPid();
    ASSERT_TRUE (processAlive (child));

    selector.getConnectingOverlay()->buttonClicked (&selector.getConnectingOverlay()->getActionButton());
    EXPECT_EQ (selector.getStatusText(), "Connection cancelled");
    EXPECT_TRUE (zeltest::runUntil ([&] { return !processAlive (child); }, 3000));
    // Reached with a living child just when the expectation above has failed. It then ends the
    // sleeper, so that it does not outlive the test.
    if (processAlive (child))
        ::kill (child, SIGKILL);
}

TEST (WiFiSelector, ClosingDuringAConnectionIsSafe)
{
    FakeNmcli nmcli;
    nmcli.setListing ("Cafe:33:--:no\n");
    nmcli.setConnectResult (0, "ok");
    juce::Component parent;
    // Declared outside the block because the selector's callback holds a reference to it.
    bool closeAsked = false;
    {
        // The callback just notes the request. The selector is deleted at the end of the block, in
        // the middle of its own connection if the job has not finished by then.
        auto selector = std::make_unique<NxWiFiSelector> ([&] { closeAsked = true; });
        EXPECT_TRUE (selector->getCloseButton().isVisible());
        clickRow (*selector, 0);
        selector->buttonClicked (&selector->getConnectButton());
        selector->buttonClicked (&selector->getCloseButton());
        EXPECT_TRUE (closeAsked); // the opener deletes it
    }
    // The job ends on its own thread; its result finds no selector.
    ASSERT_TRUE (zeltest::runUntil ([&] { return nmcli.connectArgsFile().existsAsFile(); }, 5000));
    zeltest::pumpFor (300);

    // Without an opener the selector removes and deletes itself.
    NxWiFiSelector::setElevationProgram ("/nonexistent/zel-elevate");
    // Made with a plain new because with a null callback the selector deletes itself on Close. An
    // owning pointer here would delete it a second time.
    auto* orphan = new NxWiFiSelector (nullptr);
    parent.addAndMakeVisible (orphan);
    // Turns null when the component is deleted, so the check below does not touch freed memory. It
    // also shows that the deletion happens within the click.
    juce::Component::SafePointer<juce::Component> watch (orphan);
    orphan->buttonClicked (&orphan->getCloseButton());
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (WiFiOverlays, SpinnerAndMaskedPassword)
{
    NxWiFiSelector::setElevationProgram ("/nonexistent/zel-elevate");
    NxWiFiSelector selector (nullptr);
    NxWiFiSelector::setElevationProgram ("sudo");

    // The overlay is built directly on an idle selector, and the test calls its timer by hand, so
    // each call gives exactly one spinner step.
    nxjuce::ConnectingOverlay overlay (selector);
    overlay.showConnecting ("Lab");
    const char* expected[] = {"Connecting to: Lab /", "Connecting to: Lab -", "Connecting to: Lab \\",
                              "Connecting to: Lab |"};
    for (auto* text : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.getStatusText(), juce::String (text));
    }
    // With no name the text falls back to "Connecting...". The four steps above have completed one
    // round, so the next sign is "/" again.
    overlay.showConnecting ({});
    overlay.timerCallback();
    EXPECT_EQ (overlay.getStatusText(), "Connecting... /");
    overlay.showFailed();
    overlay.timerCallback(); // ignored after a failure
    EXPECT_EQ (overlay.getStatusText(), "Connection Failed");

    // The password field draws the same pixels for any text of the same length: only masks.
    nxjuce::PasswordInputOverlay password (selector);
    auto& field = password.getPasswordEditor();
    // A fixed size keeps both images alike and matches the 200 by 24 loops below.
    field.setSize (200, 24);
    auto paintWith = [&] (const char* text)
    {
        field.setText (text);
        return zeltest::paintToImage (field);
    };
    // "i" and "W" differ widely in most fonts, so unmasked text would not give equal pictures.
    const auto a = paintWith ("iiii"), b = paintWith ("WWWW");
    bool same = true, inked = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
        {
            same = same && a.getPixelAt (x, y) == b.getPixelAt (x, y);
            // Compares with the top right pixel as the background. Without this check two blank
            // fields would count as equal and the test would pass with nothing drawn.
            inked = inked || a.getPixelAt (x, y) != a.getPixelAt (199, 0);
        }
    EXPECT_TRUE (same);
    EXPECT_TRUE (inked);
}
