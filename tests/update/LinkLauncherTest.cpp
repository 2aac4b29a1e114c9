// The link launcher: which addresses it opens, and that the real launch hands the address to
// xdg-open as one argument without a shell (a stand-in xdg-open first on PATH records its argv).
#include "platform/LinkLauncher.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <juce_core/juce_core.h>
#include <unistd.h>

namespace
{
TEST (LinkLauncher, OpensOnlyWellFormedHttpsAddresses)
{
    // The accepted rows cover an upper-case scheme, a port, user info, an IPv6 literal and legal
    // punctuation. The refused ones cover other schemes, a missing host, a non-numeric port, raw
    // characters that need escaping, broken escapes ("%2" has one hex digit, "%zz" none), a second
    // '#' and a leading space.
    const std::pair<const char*, bool> cases[] = {
        {"https://zel.example", true},
        {"https://zel.example/", true},
        {"HTTPS://Zel.Example/Download?os=linux&v=1.51#top", true},
        {"https://zel.example:8443/a%20b/c", true},
        {"https://user:pw@zel.example/", true},
        {"https://[2001:db8::1]/x", true},
        {"https://zel.example/$(id)/a;b&c'd", true}, // shell-looking, but legal characters
        {"http://zel.example/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"zel3://open", false},
        {"https:zel.example", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://zel.example:44a/", false},
        {"https://zel.example/a b", false},
        {"https://zel.example/\"`touch x`\"", false},
        {"https://zel.example/a\nb", false},
        {"https://zel.example/a\\b", false},
        {"https://zel.example/a%2", false},
        {"https://zel.example/a%zz", false},
        {"https://zel.example/a#b#c", false},
        {"https://zel.example/<script>", false},
        {"https://zel.example/\xc3\xa9", false},
        {" https://zel.example/", false},
        {"", false},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rest; the quoted address in
    // the message shows stray spaces.
    for (const auto& [url, openable] : cases)
        EXPECT_EQ (platform::isOpenableLink (url), openable) << "\"" << url << "\"";
}

TEST (LinkLauncher, RecorderSeesOnlyCheckedAddresses)
{
    // Declared outside the recorder's scope because the lambda writes to it by reference and the
    // list is compared after the recorder has gone.
    std::vector<std::string> opened;
    {
        const platform::ScopedLinkOpener recorder (
            [&] (const std::string& url)
            {
                opened.push_back (url);
                return true;
            });
        // Refused before any opener is asked: the final comparison would show this address if the
        // recorder had seen it.
        EXPECT_FALSE (platform::openLink ("file:///etc/passwd"));
        EXPECT_TRUE (platform::openLink ("https://zel.example/download"));
        {
            // The inner opener replaces the outer one instead of adding to it. Its false becomes
            // openLink's result, and "other" is missing from the recorded list.
            const platform::ScopedLinkOpener failing ([] (const std::string&) { return false; });
            EXPECT_FALSE (platform::openLink ("https://zel.example/other"));
        }
        EXPECT_TRUE (platform::openLink ("https://zel.example/again")); // the outer recorder is back
    }
    EXPECT_EQ (opened,
               (std::vector<std::string>{"https://zel.example/download", "https://zel.example/again"}));
}

TEST (LinkLauncher, StartsXdgOpenWithTheAddressAsItsOnlyArgument)
{
    const auto dir = zeltest::testHome().getChildFile ("fake-bin");
    // A log left from an earlier run would satisfy the wait below at once.
    dir.deleteRecursively();
    ASSERT_TRUE (dir.createDirectory());
    // The script writes to a .tmp name and renames it to this one, so the log is complete as soon
    // as it exists.
    const auto log = dir.getChildFile ("argv.log");
    const auto script = dir.getChildFile ("xdg-open");
    // Writes each argument followed by a NUL byte, and notes a descriptor it should not have.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n[ -e /proc/$$/fd/200 ] && echo inherited > \"" +
                                             dir.getFullPathName() +
                                             "/inherited\"\n"
                                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" +
                                             log.getFullPathName() + ".tmp\"\nmv \"" + log.getFullPathName() +
                                             ".tmp\" \"" + log.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));

    // The old PATH stays behind the new folder because the script still needs mv.
    const std::string oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    ::setenv ("PATH", (dir.getFullPathName().toStdString() + ":" + oldPath).c_str(), 1);

    // A descriptor without close-on-exec, as a lock file or a device might be.
    const int fd = ::open ("/dev/null", O_RDONLY);
    // dup2 leaves close-on-exec off on the copy, so the descriptor would reach the child unless
    // the launcher closes it. The number matches the one the script looks for under /proc.
    ASSERT_EQ (::dup2 (fd, 200), 200);
    ::close (fd);

    // Shell-looking but legal: through a shell, $(id), ; and & would change what runs.
    const std::string legal = "https://zel.example/a;b&c$(id)'d'/x?y=1#z";
    EXPECT_TRUE (platform::openLink (legal));

    // The script runs in a process of its own, so its log is waited for. PATH and descriptor 200
    // are put right before the assertion on the result, because a failed ASSERT leaves the test at
    // once.
    const bool written = zeltest::runUntil ([&] { return log.existsAsFile(); }, 5000);
    ::setenv ("PATH", oldPath.c_str(), 1);
    ::close (200);
    ASSERT_TRUE (written);
    // The script makes this note before it writes the log, so with the log present its absence is
    // conclusive.
    EXPECT_FALSE (dir.getChildFile ("inherited").exists());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (log.loadFileAsData (bytes));
    // One argument gives the address and a single NUL. A split address would have a NUL in the
    // middle, and a shell would have altered $(id) or the quotes.
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), legal + '\0');
}

TEST (LinkLauncher, MissingProgramIsReportedAsFailure)
{
    const std::string oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    // An empty folder as the entire PATH leaves no xdg-open to be found, even on a machine that
    // has one.
    const auto empty = zeltest::testHome().getChildFile ("empty-bin");
    empty.createDirectory();
    ::setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    // The result is kept so that PATH is restored before it is checked.
    const bool opened = platform::openLink ("https://zel.example/");
    ::setenv ("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE (opened);
}
} // namespace
