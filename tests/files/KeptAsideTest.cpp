// The one rule for what the system moves, replaces or removes: a regular file of ours (or the
// regular file a link of ours leads to) and a folder standing at our name; never a FIFO, a device
// or a socket, whether it stands at our name or a link leads to it. Each kind of node is made in
// the test's own folder (device nodes with mknod, as root); afterwards each must still be there
// with its type and device numbers, no kept-aside copy of it may exist, and a save to the name
// must be refused with a reason.
#include "platform/KeptAside.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"

#include "support/BoundedRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
enum class Node
{
    fifo,
    socket,
    charDevice, // the numbers of /dev/null (1, 3)
    blockDevice // the numbers of /dev/loop0 (7, 0)
};

/** Makes the node at path; false with *why when this sandbox does not permit it. */
bool makeNode (Node node, const std::string& path, std::string* why)
{
    switch (node)
    {
    case Node::fifo:
        return ::mkfifo (path.c_str(), 0600) == 0;
    case Node::socket:
        return zeltest::makeSocketFile (path);
    case Node::charDevice:
    case Node::blockDevice:
    {
        const bool isChar = node == Node::charDevice;
        if (::mknod (path.c_str(), (isChar ? S_IFCHR : S_IFBLK) | 0600,
                     isChar ? makedev (1, 3) : makedev (7, 0)) == 0)
            return true;
        *why = std::string ("mknod is not permitted here (") + std::strerror (errno) + ")";
        return false;
    }
    }
    return false;
}

struct Stat
{
    bool exists = false;
    mode_t type = 0;
    dev_t rdev = 0;
};

Stat statOf (const std::string& path)
{
    struct stat st
    {
    };
    Stat s;
    s.exists = ::lstat (path.c_str(), &st) == 0;
    s.type = st.st_mode & S_IFMT;
    s.rdev = st.st_rdev;
    return s;
}

int entriesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
}
} // namespace

TEST (KeptAside, NoFifoDeviceOrSocketIsMovedWrittenThroughOrReplacedDirectlyOrThroughLinks)
{
    const struct
    {
        const char* name;
        Node node;
        const char* what;
    } nodes[] = {{"FIFO", Node::fifo, "a FIFO (named pipe)"},
                 {"socket", Node::socket, "a socket"},
                 {"character device", Node::charDevice, "a character device"},
                 {"block device", Node::blockDevice, "a block device"}};
    bool anyDevice = false;
    for (const auto& n : nodes)
        for (const bool throughLink : {false, true})
        {
            SCOPED_TRACE (std::string (n.name) + (throughLink ? " through a link" : ""));
            for (const char* folder : {"ours", "elsewhere"}) // the framework lists no socket to remove
                std::filesystem::remove_all (
                    zeltest::testHome().getChildFile (folder).getFullPathName().toStdString());
            const auto ours = zeltest::freshFolder ("ours");
            const auto elsewhere = zeltest::freshFolder ("elsewhere");
            const auto file = ours.getChildFile ("Default.zelpresets");
            const std::string nodePath =
                (throughLink ? elsewhere.getChildFile ("node") : file).getFullPathName().toStdString();
            std::string why;
            if (!makeNode (n.node, nodePath, &why))
            {
                ASSERT_FALSE (why.empty()) << "the node could not be made";
                std::cout << "[ SKIPPED  ] " << n.name << ": " << why << "\n";
                continue;
            }
            anyDevice = anyDevice || n.node == Node::charDevice || n.node == Node::blockDevice;
            if (throughLink)
            {
                ASSERT_EQ (::symlink (nodePath.c_str(), file.getFullPathName().toRawUTF8()), 0)
                    << std::strerror (errno);
            }
            const auto before = statOf (nodePath);
            const auto path = file.getFullPathName().toStdString();

            const auto found = platform::examinePath (path);
            EXPECT_EQ (found.kind, platform::PathStanding::Kind::other);
            EXPECT_EQ (found.what, (throughLink ? std::string ("a link to ") : std::string()) + n.what);
            std::string refused;
            EXPECT_FALSE (platform::mayReplace (path, &refused));
            EXPECT_NE (refused.find (n.what), std::string::npos) << refused;

            juce::String inTheWay;
            EXPECT_EQ (platform::moveAside (file, "unreadable", &inTheWay), juce::File());
            EXPECT_TRUE (inTheWay.contains (n.what)) << inTheWay;
            const auto outcome = platform::keepAsideIfUnreadable (file);
            EXPECT_TRUE (outcome.damaged);
            EXPECT_EQ (outcome.keptAs, juce::File());
            EXPECT_TRUE (outcome.inTheWay.contains (n.what)) << outcome.inTheWay;
            EXPECT_EQ (platform::copyAside (file, "copy"), juce::File());

            std::string error;
            EXPECT_FALSE (platform::writeFileAtomically (path, "<bank/>", &error));
            EXPECT_NE (error.find (n.what), std::string::npos) << error;
            EXPECT_EQ (platform::readRegularFile (path, 1000).status,
                       platform::BoundedRead::Status::notRegular);

            const auto after = statOf (nodePath);
            EXPECT_TRUE (after.exists);
            EXPECT_EQ (after.type, before.type) << "the node keeps its type";
            EXPECT_EQ (after.rdev, before.rdev) << "and its device numbers";
            EXPECT_EQ (entriesIn (ours), 1) << "nothing kept aside, no temporary file";
            EXPECT_EQ (entriesIn (elsewhere), throughLink ? 1 : 0);
            if (throughLink)
            {
                EXPECT_TRUE (file.isSymbolicLink());
            }
        }
    if (::geteuid() == 0 && !anyDevice)
        std::cout << "[ SKIPPED  ] device nodes: this sandbox does not permit mknod even as root\n";
}

TEST (KeptAside, RegularFilesOfOursAndFoldersInTheirPlaceAreKeptAsideLinksToFoldersAreNot)
{
    const auto ours = zeltest::freshFolder ("ours");
    const auto elsewhere = zeltest::freshFolder ("elsewhere");
    const auto file = ours.getChildFile ("ZEL_Settings.xml");

    // A regular file at our name, and one that a link at our name leads to (kept beside it).
    ASSERT_TRUE (file.replaceWithText ("damaged"));
    auto kept = platform::moveAside (file);
    EXPECT_TRUE (kept.getFileName().startsWith ("ZEL_Settings.xml.unreadable-")) << kept.getFullPathName();
    EXPECT_EQ (kept.loadFileAsString(), "damaged");
    EXPECT_FALSE (file.exists());

    const auto target = elsewhere.getChildFile ("target.xml");
    ASSERT_TRUE (target.replaceWithText ("linked"));
    ASSERT_TRUE (target.createSymbolicLink (file, true));
    EXPECT_EQ (platform::examinePath (file.getFullPathName().toStdString()).kind,
               platform::PathStanding::Kind::regular);
    kept = platform::moveAside (file);
    EXPECT_EQ (kept.getParentDirectory(), elsewhere);
    EXPECT_EQ (kept.loadFileAsString(), "linked");
    EXPECT_TRUE (file.isSymbolicLink()) << "the link stays and leads to the next file";
    file.deleteFile();

    // A folder standing at our name goes aside whole; one reached through a link stays.
    ASSERT_TRUE (file.getChildFile ("inside.txt").create());
    kept = platform::moveAside (file);
    EXPECT_TRUE (kept.getChildFile ("inside.txt").existsAsFile());
    EXPECT_FALSE (file.exists());

    const auto folder = elsewhere.getChildFile ("folder");
    ASSERT_TRUE (folder.getChildFile ("inside.txt").create());
    ASSERT_TRUE (folder.createSymbolicLink (file, true));
    juce::String inTheWay;
    EXPECT_EQ (platform::moveAside (file, "unreadable", &inTheWay), juce::File());
    EXPECT_EQ (inTheWay, "a link to a folder");
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_FALSE (platform::mayReplace (file.getFullPathName().toStdString()));

    // Nothing there, or a link that leads nowhere: a write makes the file.
    file.deleteFile();
    EXPECT_TRUE (platform::mayReplace (file.getFullPathName().toStdString()));
    ASSERT_TRUE (elsewhere.getChildFile ("missing").createSymbolicLink (file, true));
    EXPECT_EQ (platform::examinePath (file.getFullPathName().toStdString()).kind,
               platform::PathStanding::Kind::nothing);
    EXPECT_EQ (platform::moveAside (file), juce::File());
}

TEST (BoundedFile, OpensOnlyRegularFilesWithoutWaitingForAFifo)
{
    const auto folder = zeltest::freshFolder ("opened");
    const auto fifoPath = folder.getChildFile ("fifo").getFullPathName().toStdString();
    zeltest::FifoWithRescue fifo (fifoPath);
    ASSERT_TRUE (fifo.ok());
    const auto file = folder.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("12345"));
    const auto link = folder.getChildFile ("link");
    ASSERT_TRUE (file.createSymbolicLink (link, true));

    for (const bool follow : {true, false})
    {
        auto refused = platform::openRegularFile (fifoPath, 100, follow);
        EXPECT_EQ (refused.fd, -1);
        EXPECT_EQ (refused.status, platform::BoundedRead::Status::notRegular);
        EXPECT_EQ (refused.reason, "it is a FIFO (named pipe)");
    }
    EXPECT_EQ (platform::openRegularFile (file.getFullPathName().toStdString(), 4).status,
               platform::BoundedRead::Status::tooLarge);
    EXPECT_EQ (platform::openRegularFile (link.getFullPathName().toStdString(), 100, false).status,
               platform::BoundedRead::Status::notRegular)
        << "a link is refused when links are not followed";
    auto opened = platform::openRegularFile (link.getFullPathName().toStdString(), 100);
    ASSERT_GE (opened.fd, 0);
    EXPECT_EQ (opened.size, 5u);
    char bytes[8];
    EXPECT_EQ (::read (opened.fd, bytes, sizeof bytes), 5);
    ::close (opened.fd);
    EXPECT_FALSE (fifo.rescued()) << "an open waited for the FIFO";
}
