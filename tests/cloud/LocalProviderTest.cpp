// The local storage provider: files below a root, synchronous answers, paths kept inside the root.
#include "CloudTestSupport.h"

#include "nxjuce/cloud/NxLocalStorageProvider.h"
#include "support/BoundedRun.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace cloudtest;
using nxjuce::NxLocalStorageProvider;

namespace
{
// The members are built in the order they are declared, so root has to stay above provider, which
// is constructed from it. GoogleTest makes a new fixture object for each test, so no test sees
// another's provider.
struct LocalProviderTest : ::testing::Test
{
    juce::File root = zeltest::freshFolder ("local-root");
    std::shared_ptr<NxLocalStorageProvider> provider = std::make_shared<NxLocalStorageProvider> (root);

    // Saves through the callback interface and hands back the single answer. The count is checked
    // right after the call with no waiting, so a late answer or a second one fails here. If
    // nothing was recorded, a default Answer is returned instead of indexing an empty recorder,
    // and the calling test goes on to its own checks.
    Answer save (const juce::String& path, const std::string& content)
    {
        Recorder r;
        provider->saveFile (path, bytes (content), r.result());
        EXPECT_EQ (r.size(), 1u) << "answered before returning";
        return r.size() ? r[0] : Answer{};
    }
    // Works under the same one-answer-before-return rule as save, but goes through the recorder's
    // data callback so that the loaded bytes reach the returned Answer.
    Answer load (const juce::String& path)
    {
        Recorder r;
        provider->loadFile (path, r.data());
        EXPECT_EQ (r.size(), 1u) << "answered before returning";
        return r.size() ? r[0] : Answer{};
    }
};
} // namespace

TEST_F (LocalProviderTest, SavesAndLoadsBinaryContentInNewSubFolders)
{
    // Holds each byte value from 0 to 255 once. It contains a null byte, line ends and sequences
    // that are not valid UTF-8, so handling the content as text, or stopping at the first null,
    // would break the comparisons below.
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += (char)i;
    const auto saved = save ("Presets/User/bank.bin", binary);
    EXPECT_TRUE (saved.success);
    EXPECT_EQ (saved.message, "");

    // The file is read straight from disk before the provider loads it, so a save and a load that
    // garble the bytes in matching ways cannot hide each other.
    const auto onDisk = root.getChildFile ("Presets/User/bank.bin");
    ASSERT_TRUE (onDisk.existsAsFile());
    juce::MemoryBlock raw;
    onDisk.loadFileAsData (raw);
    EXPECT_EQ (str (raw), binary);

    const auto loaded = load ("Presets/User/bank.bin");
    EXPECT_TRUE (loaded.success);
    EXPECT_EQ (str (loaded.data), binary);
    EXPECT_EQ (loaded.message, "");

    // Saving again replaces the content and leaves no temporary file behind.
    EXPECT_TRUE (save ("Presets/User/bank.bin", "second").success);
    EXPECT_EQ (str (load ("Presets/User/bank.bin").data), "second");
    EXPECT_EQ (onDisk.getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // The count above skips hidden files, so names starting with a dot need this count of their
    // own.
    EXPECT_EQ (onDisk.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
    // A provider given an explicit root must not touch the default one, which is this folder.
    EXPECT_FALSE (zeltest::configHome().getChildFile ("CloudDocLocal").exists());
}

// Saving zero bytes is the delete request, so after it the document is missing rather than present
// and empty.
TEST_F (LocalProviderTest, EmptyBlockDeletesTheDocument)
{
    ASSERT_TRUE (save ("a/doc.txt", "x").success);
    const auto deleted = save ("a/doc.txt", "");
    EXPECT_TRUE (deleted.success);
    EXPECT_FALSE (root.getChildFile ("a/doc.txt").exists());
    EXPECT_TRUE (save ("a/doc.txt", "").success) << "a file that was not there counts as deleted";

    const auto missing = load ("a/doc.txt");
    EXPECT_FALSE (missing.success);
    EXPECT_EQ (missing.message, "File not found.");
    EXPECT_EQ (missing.data.getSize(), 0u);
    EXPECT_EQ (load ("a").message, "File not found.") << "a folder is not a document";
}

TEST_F (LocalProviderTest, UploadJoinsParentAndNameAndDownloadIsLoad)
{
    // The parent may end in either separator or in none, and exactly one must stand between it and
    // the name: "dir\" with n3.txt and "dir" with n4.txt both land in dir/. An empty parent adds
    // no separator, so n1.txt sits directly in the root.
    struct Case
    {
        const char* parent;
        const char* expected;
    } cases[] = {{"", "n1.txt"}, {"dir/", "dir/n2.txt"}, {"dir\\", "dir/n3.txt"}, {"dir", "dir/n4.txt"}};
    int n = 1;
    for (const auto& c : cases)
    {
        // The counter follows the row order, so the numbers in the expected paths depend on it. A
        // different name for each row also keeps a file from an earlier row from satisfying a
        // later check.
        const auto name = "n" + juce::String (n++) + ".txt";
        Recorder r;
        provider->uploadFile (name, bytes (std::string ("in ") + c.parent), c.parent, r.result());
        ASSERT_EQ (r.size(), 1u);
        EXPECT_TRUE (r[0].success) << c.parent;
        EXPECT_TRUE (root.getChildFile (c.expected).existsAsFile()) << c.parent;

        Recorder d;
        provider->downloadFile (c.expected, d.data());
        ASSERT_EQ (d.size(), 1u);
        EXPECT_TRUE (d[0].success);
        EXPECT_EQ (str (d[0].data), std::string ("in ") + c.parent);
    }
}

TEST_F (LocalProviderTest, StructuralFailuresReportTheirStep)
{
    // The root's place is taken by a file.
    const auto blocker = zeltest::freshFolder ("blocked").getChildFile ("root-is-a-file");
    blocker.replaceWithText ("x");
    auto blocked = std::make_shared<NxLocalStorageProvider> (blocker);
    Recorder r1;
    blocked->saveFile ("doc", bytes ("x"), r1.result());
    ASSERT_EQ (r1.size(), 1u);
    EXPECT_FALSE (r1[0].success);
    EXPECT_EQ (r1[0].message, "Failed to create local storage directory.");

    // The document's folder is taken by a file.
    ASSERT_TRUE (save ("plain", "file").success);
    // "plain" is a file, so the folder plain/inner cannot be made. The message names that folder,
    // not the document.
    const auto noFolder = save ("plain/inner/doc", "x");
    EXPECT_FALSE (noFolder.success);
    EXPECT_EQ (noFolder.message,
               "Could not create directory: " + root.getChildFile ("plain/inner").getFullPathName());

    // The target is a folder; the neighbour stays as it was.
    ASSERT_TRUE (save ("box/keep.txt", "keep").success);
    // The folder is left empty on purpose: a delete that also accepts empty folders would remove
    // it, and the isDirectory check after the loop would catch that.
    ASSERT_TRUE (root.getChildFile ("box/target").createDirectory());
    // Non-empty content asks for a write and empty content for a delete; both report the same
    // message when a folder is in the way.
    for (const char* content : {"new", ""})
    {
        const auto onFolder = save ("box/target", content);
        EXPECT_FALSE (onFolder.success);
        EXPECT_EQ (onFolder.message, "Failed to write to local file.");
    }
    EXPECT_TRUE (root.getChildFile ("box/target").isDirectory());
    EXPECT_EQ (str (load ("box/keep.txt").data), "keep");
}

TEST_F (LocalProviderTest, AFifoOrALinkToADeviceAtADocumentIsNeitherReadReplacedNorDeleted)
{
    const auto fifo = root.getChildFile ("fifo.bin");
    zeltest::FifoWithRescue guard (fifo.getFullPathName().toStdString());
    ASSERT_TRUE (guard.ok());
    // Reading /dev/zero never reaches an end, and opening a FIFO for reading normally blocks until
    // a writer appears, so a load must turn both away before it tries to read them.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (root.getChildFile ("zero.bin"), true));
    for (const char* name : {"fifo.bin", "zero.bin"})
    {
        SCOPED_TRACE (name);
        const auto loaded = load (name);
        EXPECT_FALSE (loaded.success);
        EXPECT_EQ (loaded.message, "Failed to read from local file.");
        for (const char* content : {"new", ""}) // a save, and a delete
            EXPECT_FALSE (save (name, content).success);
    }
    EXPECT_FALSE (guard.rescued()) << "a load waited for the FIFO";
    struct stat st
    {
    };
    // lstat describes the entry itself without following links. A save that swapped in a new file
    // would have left a regular file here.
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISFIFO (st.st_mode));
    EXPECT_TRUE (root.getChildFile ("zero.bin").isSymbolicLink());
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file left";
}

TEST_F (LocalProviderTest, AWriteThatCannotFinishLeavesTheOldDocument)
{
    ASSERT_TRUE (save ("bank.bin", "the old bank").success);

    // The disk "fills up": no file of this process may grow past 1000 bytes (the limit binds root
    // too), and the write fails with EFBIG instead of a signal.
    const std::string content (4000, 'n');
    rlimit old{};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &old), 0);
    // The signal has to be ignored before the limit is lowered, since SIGXFSZ ends the process by
    // default.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops. The hard limit stays, so the old value can be restored without
    // extra privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    // Both saves run under the limit, 4000 bytes against 1000, one over an existing document and
    // one to a new name. Their answers are kept and judged after the limit is lifted, because it
    // binds the whole process.
    const auto failed = save ("bank.bin", content);
    const auto fresh = save ("fresh.bin", content);
    ::setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (failed.success);
    EXPECT_EQ (failed.message, "Failed to write to local file.");
    EXPECT_EQ (root.getChildFile ("bank.bin").loadFileAsString(), "the old bank") << "the old document stays";
    EXPECT_FALSE (fresh.success);
    EXPECT_FALSE (root.getChildFile ("fresh.bin").exists()) << "no part-written new document";
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file left";

    EXPECT_TRUE (save ("bank.bin", content).success) << "with room again the write goes through";
    EXPECT_EQ (root.getChildFile ("bank.bin").getSize(), 4000);
}

TEST_F (LocalProviderTest, PathsStayInsideTheRoot)
{
    const auto outside = root.getParentDirectory().getChildFile ("escaped.txt");
    // Clears any leftover, so that the file's existence at the end can only come from this test.
    outside.deleteFile();
    // The second path enters a, steps back to the root and then climbs one above it, so looking
    // only at the start of a path is not enough. The last is the same path with backslashes, which
    // must count as separators in the check too. JUCE treats a leading "~" as the home folder.
    for (const char* path :
         {"../escaped.txt", "a/../../escaped.txt", "~/escaped.txt", "a\\..\\..\\escaped.txt"})
    {
        const auto saved = save (path, "x");
        EXPECT_FALSE (saved.success) << path;
        EXPECT_EQ (saved.message, "Invalid file path") << path;
        EXPECT_FALSE (load (path).success) << path;
    }
    EXPECT_FALSE (outside.exists());

    // Broken UTF-8 (text made from raw bytes) is refused rather than handed to folder creation.
    const char broken[] = "/Doc\x94\xd0/Sub/f";
    // The length is passed explicitly, without the terminating null. \x94 is a continuation byte
    // with no lead byte, and \xd0 is a lead byte followed by "/", so neither is valid UTF-8.
    const auto brokenSave = save (juce::String::fromUTF8 (broken, (int)sizeof (broken) - 1), "x");
    EXPECT_EQ (brokenSave.message, "Invalid file path");

    // Leading, doubled and backslash separators all land below the root.
    struct Case
    {
        const char* path;
        const char* file;
    } cases[] = {{"/Docs//Sub/f", "Docs/Sub/f"}, {"a\\b", "a/b"}, {"./c/./d", "c/d"}};
    // The path doubles as the content, which keeps it non-empty, so each call is a save and not a
    // delete. JUCE's getChildFile takes a path with a leading slash as absolute, so "/Docs//Sub/f"
    // reaches Docs/Sub/f below the root only if that slash is dropped first.
    for (const auto& c : cases)
    {
        EXPECT_TRUE (save (c.path, c.path).success) << c.path;
        EXPECT_TRUE (root.getChildFile (c.file).existsAsFile()) << c.path;
    }
}

TEST_F (LocalProviderTest, IdentityAndUnsupportedOperations)
{
    EXPECT_EQ (provider->getAuthStatus(), Provider::authenticated);
    EXPECT_EQ (provider->getProviderName(), "Local");
    EXPECT_EQ (provider->getProviderType(), Provider::local);
    EXPECT_FALSE (provider->hasLocalCacheProvider());
    EXPECT_FALSE (provider->uploadFileSync ("x", bytes ("x")));

    Recorder auth;
    provider->authenticate (auth.result());
    ASSERT_EQ (auth.size(), 1u);
    EXPECT_TRUE (auth[0].success);
    EXPECT_EQ (auth[0].message, "");

    Recorder list, del, mk;
    provider->listFiles ("", list.list());
    provider->deleteFile ("n", del.result());
    provider->createFolderPath ("f", "", mk.result());
    for (const auto* r : {&list, &del, &mk})
    {
        ASSERT_EQ (r->size(), 1u);
        EXPECT_FALSE ((*r)[0].success);
        EXPECT_EQ ((*r)[0].message, "Not implemented");
    }
    EXPECT_TRUE (list[0].files.isEmpty());
    // The refusal must come without a side effect: no folder may appear.
    EXPECT_FALSE (root.getChildFile ("f").exists());

    // Empty callbacks: the work is done, nothing is reported.
    provider->saveFile ("quiet.txt", bytes ("q"), {});
    provider->loadFile ("quiet.txt", {});
    provider->authenticate ({});
    EXPECT_TRUE (root.getChildFile ("quiet.txt").existsAsFile());
}

// Uses no fixture because the provider is built without a root. The save then shows that the
// folder getLocalRoot reports is the one written to.
TEST (LocalProviderDefaultRoot, LivesInApplicationData)
{
    auto provider = std::make_shared<NxLocalStorageProvider>();
    const auto expected = zeltest::configHome().getChildFile ("CloudDocLocal");
    EXPECT_EQ (provider->getLocalRoot(), expected);
    Recorder r;
    provider->saveFile ("d/doc.txt", bytes ("x"), r.result());
    ASSERT_EQ (r.size(), 1u);
    EXPECT_TRUE (r[0].success);
    EXPECT_TRUE (expected.getChildFile ("d/doc.txt").existsAsFile());
}
