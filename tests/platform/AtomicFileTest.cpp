/*
 * Checks platform::writeFileAtomically against real files: exact bytes and file mode, failures
 * that must leave the folder as it was, a write cut off part way, and targets reached through
 * symbolic links. Each test works in its own folder from freshFolder, so counting that folder's
 * entries shows whether a temporary file stayed behind. The halfway test changes the signal
 * handling and file size limit of the whole process and puts both back before it checks anything.
 */
#include "platform/AtomicFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string path (const juce::File& f)
{
    return f.getFullPathName().toStdString();
}

// Every entry of the folder, hidden temporary files included.
int filesIn (const juce::File& dir)
{
    // The iterator skips "." and ".." and does not descend, so an empty folder gives 0 and a
    // subfolder counts as one entry.
    const std::filesystem::directory_iterator all (path (dir));
    return static_cast<int> (std::distance (begin (all), end (all)));
}

TEST (PlatformAtomicFile, WritesAndReplacesExactBytesKeepingTheMode)
{
    const auto dir = zeltest::freshFolder ("atomic/replace");
    const auto target = dir.getChildFile ("data.bin");
    // The explicit length keeps the zero byte and what follows: 3 + 1 + 3 = 7. Without it the
    // string would end after "one".
    const std::string first ("one\0two", 7);
    ASSERT_TRUE (platform::writeFileAtomically (path (target), first));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), first);

    // 0640 differs from the 0644 a new file usually gets under umask 022, so a replacement that
    // lost the old mode shows up.
    ASSERT_EQ (::chmod (path (target).c_str(), 0640), 0);
    ASSERT_TRUE (platform::writeFileAtomically (path (target), "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");
    struct stat st
    {
    };
    ASSERT_EQ (::stat (path (target).c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ (st.st_mode & 07777, 0640u);
    EXPECT_EQ (filesIn (dir), 1) << "no temporary file is left behind";

    const auto secret = dir.getChildFile ("secret");
    ASSERT_TRUE (platform::writeFileAtomically (path (secret), "x", nullptr, {0600}));
    ASSERT_EQ (::stat (path (secret).c_str(), &st), 0);
    EXPECT_EQ (st.st_mode & 07777, 0600u);
}

TEST (PlatformAtomicFile, FailuresAreReportedAndLeaveNothingBehind)
{
    const auto dir = zeltest::freshFolder ("atomic/fail");
    std::string error;

    // A folder below a regular file cannot exist (works as root too).
    const auto blocker = dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("file"));
    EXPECT_FALSE (platform::writeFileAtomically (path (blocker) + "/x.txt", "data", &error));
    EXPECT_FALSE (error.empty());

    const auto folderTarget = dir.getChildFile ("folder");
    ASSERT_TRUE (folderTarget.createDirectory());
    EXPECT_FALSE (platform::writeFileAtomically (path (folderTarget), "data", &error));
    EXPECT_TRUE (folderTarget.isDirectory());
    // The two entries are "blocker" and "folder"; a leftover temporary file would make three.
    EXPECT_EQ (filesIn (dir), 2);
}

TEST (PlatformAtomicFile, AWriteThatFailsHalfwayKeepsTheOldFile)
{
    const auto dir = zeltest::freshFolder ("atomic/halfway");
    const auto target = dir.getChildFile ("bank.xml");
    ASSERT_TRUE (platform::writeFileAtomically (path (target), "old contents"));

    // Limit the file size so the write of a large file fails part way through.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit (RLIMIT_FSIZE, &saved);
    // Copying the saved limits keeps the hard limit, so the soft one can be raised again without
    // privileges.
    rlimit small = saved;
    small.rlim_cur = 4096;
    // SIGXFSZ must be ignored by now: its default action ends the process, whereas ignored it lets
    // the write fail with an error.
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    std::string error;
    // 100000 bytes against a limit of 4096. The result is only stored, because the limit would
    // also hit files the test run itself writes.
    const bool written = platform::writeFileAtomically (path (target), std::string (100000, 'n'), &error);
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    EXPECT_NE (error.find ("write"), std::string::npos) << error;
    EXPECT_EQ (target.loadFileAsString(), "old contents");
    EXPECT_EQ (filesIn (dir), 1);
}

TEST (PlatformAtomicFile, AWriteThroughASymbolicLinkReplacesItsTarget)
{
    const auto dir = zeltest::freshFolder ("atomic/links");
    const auto elsewhere = dir.getChildFile ("dotfiles");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto target = elsewhere.getChildFile ("settings.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::chmod (path (target).c_str(), 0640), 0);

    // A relative link, and a link to that link.
    const auto link = dir.getChildFile ("settings.xml");
    // A relative link resolves from the folder that holds it, not from the working directory.
    ASSERT_EQ (::symlink ("dotfiles/settings.xml", path (link).c_str()), 0);
    const auto linkToLink = dir.getChildFile ("again.xml");
    ASSERT_EQ (::symlink (path (link).c_str(), path (linkToLink).c_str()), 0);

    for (const auto& through : {link, linkToLink})
    {
        // The text differs per pass, so the second cannot succeed on what the first wrote.
        const std::string bytes = "new through " + through.getFileName().toStdString();
        ASSERT_TRUE (platform::writeFileAtomically (path (through), bytes));
        // A rename onto the link's own path would turn the link into a regular file.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (linkToLink.isSymbolicLink());
        EXPECT_EQ (target.loadFileAsString().toStdString(), bytes);
        struct stat st
        {
        };
        ASSERT_EQ (::stat (path (target).c_str(), &st), 0);
        EXPECT_EQ (st.st_mode & 07777, 0640u) << "the target keeps its mode";
        EXPECT_EQ (filesIn (elsewhere), 1) << "the temporary file was made beside the target";
    }

    // A link whose target does not exist yet makes the target; a loop of links is refused.
    const auto dangling = dir.getChildFile ("dangling.xml");
    ASSERT_EQ (::symlink ("dotfiles/made-later.xml", path (dangling).c_str()), 0);
    ASSERT_TRUE (platform::writeFileAtomically (path (dangling), "made"));
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_EQ (elsewhere.getChildFile ("made-later.xml").loadFileAsString(), "made");

    const auto loop = dir.getChildFile ("loop");
    // The link names itself, so following it never reaches a file.
    ASSERT_EQ (::symlink ("loop", path (loop).c_str()), 0);
    std::string error;
    EXPECT_FALSE (platform::writeFileAtomically (path (loop), "never", &error));
    EXPECT_NE (error.find ("symbolic links"), std::string::npos) << error;
    EXPECT_TRUE (loop.isSymbolicLink());
}
} // namespace
