// Temporary files that killed writes left are removed at start: only ours (the atomic writer's
// names, which the wave cache writer uses too), only regular files older than this process, and
// only those whose writer has ended. No name a user might give a file is taken for ours.
#include "platform/AtomicFile.h"
#include "platform/UserFolders.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The id of a process that has ended. */
long endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ::waitpid (child, nullptr, 0);
    return (long)child;
}

void makeFile (const juce::File& file, int ageSeconds)
{
    file.replaceWithText ("partial");
    if (ageSeconds > 0)
    {
        timeval times[2];
        ::gettimeofday (&times[0], nullptr);
        times[0].tv_sec -= ageSeconds;
        times[1] = times[0];
        ::utimes (file.getFullPathName().toRawUTF8(), times);
    }
}
} // namespace

TEST (StaleTemporaryFiles, OnlyOursLeftByEndedWritesBeforeThisProcessGo)
{
    const auto folder = zeltest::freshFolder ("ZEL");
    const juce::String ended (endedProcess()), running (1), self ((int)::getpid());
    constexpr int old = 3600;

    struct Case
    {
        juce::String name;
        int age;
        bool removed;
    };
    const Case cases[] = {
        {".Default.zelpresets.tmp-" + ended + "-0-1a2b3c", old, true}, // a killed bank write
        {".ZEL_Settings.xml.tmp-" + ended + "-17-ffffffff", old, true},
        {".Default.zelpresets.tmp-" + self + "-3-beef", old, true},     // an earlier process of this id
        {".wavecache.dat.tmp-" + ended + "-2-9f", old, true},           // a killed cache write
        {".Default.zelpresets.tmp-" + running + "-0-1a2b", old, false}, // its writer still runs
        {".Default.zelpresets.tmp-" + ended + "-0-1a2b", 0, false},     // newer than this process
        {"wavecache.dat.backup", old, false},                           // a user's copies
        {"wavecache.dat.Ab3xZ9", old, false},
        {"wavecache.dat.bak", old, false},
        {"other.dat.Ab3xZ9", old, false}, // no target of ours
        {".notes.tmp", old, false},
        {".x.tmp-12-3", old, false},
        {".x.tmp-12-3-4z", old, false},
        {"Default.zelpresets", old, false},
    };
    for (const auto& c : cases)
        makeFile (folder.getChildFile (c.name), c.age);
    // A folder and a link of a temporary file's name are not files of ours.
    const auto folderName = folder.getChildFile (".a.tmp-" + ended + "-0-1");
    ASSERT_TRUE (folderName.createDirectory());
    const auto target = folder.getChildFile ("target");
    makeFile (target, old);
    const auto link = folder.getChildFile ("wavecache.dat.L1nk00");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (platform::removeStaleTemporaryFiles (folder.getFullPathName().toStdString()), 4);
    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).existsAsFile(), !c.removed) << c.name;
    EXPECT_TRUE (folderName.isDirectory());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (target.existsAsFile());

    EXPECT_EQ (platform::removeStaleTemporaryFiles ("/nonexistent/folder"), 0);
}

TEST (StaleTemporaryFiles, TheStartUpCleanUpKeepsTheUsersCopiesBesideTheCache)
{
    // The folders the application's own clean-up goes through, with names a user gives copies.
    const auto cacheFolder = zeltest::configHome().getChildFile ("ZEL");
    const auto settingsFolder = zeltest::configHome().getChildFile ("KORVANTE");
    ASSERT_TRUE (cacheFolder.createDirectory() && settingsFolder.createDirectory());
    const juce::File users[] = {cacheFolder.getChildFile ("wavecache.dat.backup"),
                                cacheFolder.getChildFile ("wavecache.dat.2024v1"),
                                cacheFolder.getChildFile ("wavecache.sum.backup"),
                                settingsFolder.getChildFile ("ZEL_Settings.xml.backup")};
    for (const auto& f : users)
        makeFile (f, 3600);
    const auto killed =
        cacheFolder.getChildFile (".wavecache.dat.tmp-" + juce::String (endedProcess()) + "-0-1");
    makeFile (killed, 3600);

    removeStaleTemporaryFilesOnce();
    for (const auto& f : users)
        EXPECT_TRUE (f.existsAsFile()) << f.getFileName();
    EXPECT_FALSE (killed.existsAsFile());
}
