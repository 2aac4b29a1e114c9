// Only regular files are read, and only up to their bound: a FIFO, a device, a socket, a folder or
// an oversized file is refused at once. The blocking cases run in a child process with a time
// limit, so that a regression fails instead of hanging the test.
#include "platform/BoundedFile.h"
#include "platform/SafeXml.h"

#include "support/BoundedRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

using Status = platform::BoundedRead::Status;

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** A sparse file of size bytes (no disk space used). */
juce::File sparseFile (const juce::File& file, off_t size)
{
    const int fd = ::open (pathOf (file).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE (fd, 0);
    EXPECT_EQ (::ftruncate (fd, size), 0);
    ::close (fd);
    return file;
}
} // namespace

TEST (BoundedFile, ReadsRegularFilesWithinTheBoundOnly)
{
    const auto folder = zeltest::freshFolder ("bounded");
    folder.getChildFile ("small").replaceWithText ("12345");
    folder.getChildFile ("empty").create();
    sparseFile (folder.getChildFile ("large"), 1001);
    ASSERT_EQ (::symlink (folder.getChildFile ("small").getFullPathName().toRawUTF8(),
                          folder.getChildFile ("link").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink (folder.getChildFile ("gone").getFullPathName().toRawUTF8(),
                          folder.getChildFile ("dangling").getFullPathName().toRawUTF8()),
               0);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());

    // A socket in the folder.
    const auto socketPath = pathOf (folder.getChildFile ("socket"));
    const int sock = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT (socketPath.size(), sizeof (address.sun_path));
    std::memcpy (address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ (::bind (sock, reinterpret_cast<sockaddr*> (&address), sizeof address), 0);

    struct Case
    {
        const char* name;
        size_t bound;
        Status status;
        std::string bytes;
    };
    const Case cases[] = {
        {"small", 5, Status::ok, "12345"}, // exactly at the bound
        {"small", 4, Status::tooLarge, ""},        {"empty", 0, Status::ok, ""},
        {"large", 1000, Status::tooLarge, ""},     {"large", 1001, Status::ok, std::string (1001, '\0')},
        {"link", 100, Status::ok, "12345"}, // links are followed
        {"dangling", 100, Status::missing, ""},    {"gone", 100, Status::missing, ""},
        {"sub", 100, Status::notRegular, ""},      {"socket", 100, Status::notRegular, ""},
        {"small/below", 100, Status::missing, ""}, // a path through a file
    };
    for (const auto& c : cases)
    {
        const auto read = platform::readRegularFile (pathOf (folder.getChildFile (c.name)), c.bound);
        EXPECT_EQ (read.status, c.status) << c.name << " bound " << c.bound << ": " << read.reason;
        EXPECT_EQ (read.bytes, c.bytes) << c.name;
        EXPECT_EQ (read.reason.empty(), c.status == Status::ok) << c.name;
    }
    ::close (sock);
    EXPECT_NE (
        platform::readRegularFile (pathOf (folder.getChildFile ("large")), 1000).reason.find ("larger than"),
        std::string::npos);
    EXPECT_TRUE (platform::isRegularFile (pathOf (folder.getChildFile ("link"))));
    EXPECT_FALSE (platform::isRegularFile ("/dev/zero"));
}

TEST (BoundedFile, AFifoOrADeviceIsRefusedWithoutWaitingOrReading)
{
    const auto folder = zeltest::freshFolder ("special");
    const auto fifo = pathOf (folder.getChildFile ("fifo.xml"));
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    ASSERT_EQ (::symlink (juce::File ("/dev/zero").getFullPathName().toRawUTF8(),
                          folder.getChildFile ("zero.xml").getFullPathName().toRawUTF8()),
               0);

    for (const auto& path : {fifo, std::string ("/dev/zero"), pathOf (folder.getChildFile ("zero.xml"))})
    {
        zeltest::expectChildPasses (
            [&]
            {
                const auto read = platform::readRegularFile (path, size_t{1} << 30);
                return read.status == Status::notRegular && read.bytes.empty() ? 0 : 1;
            },
            20000, path.c_str());
        // The XML reader above it says what stands there, whatever the kind of file.
        zeltest::expectChildPasses (
            [&]
            {
                juce::String problem;
                const auto root = parseOutsideXmlFile (juce::File (path), programXmlLimits, &problem);
                return root == nullptr && (problem == "it is a FIFO (named pipe)" ||
                                           problem == "it is a character device")
                           ? 0
                           : 1;
            },
            20000, path.c_str());
    }
}
