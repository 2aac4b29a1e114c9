/*
 * Runs secrets through protect and unprotect and checks the returned status and text, and what is
 * left on disk. The key file is the state that ties the calls together: the first protect creates
 * it, later calls read it, and unprotect alone never makes one. The order of calls inside a test
 * therefore matters, since a value opens only with the key it was stored under.
 */
#include "platform/DataProtection.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace
{
using Status = platform::DataProtection::Status;

std::string keyPath (const juce::File& dir)
{
    return dir.getChildFile ("keys/user.key").getFullPathName().toStdString();
}

// The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600. A failed
// stat gives 0, which matches none of the expected modes, so a missing file fails the comparison.
mode_t modeOf (const std::string& path)
{
    struct stat st
    {
    };
    return ::stat (path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST (PlatformDataProtection, RoundTripsSecretsWithoutShowingThem)
{
    const platform::DataProtection protection (keyPath (zeltest::freshFolder ("protection/roundtrip")));
    for (const std::string& secret : {std::string ("trip-key-0123456789"), std::string ("トリップ key"),
                                      std::string ("x"), std::string(), std::string (3000, 'k')})
    {
        const auto stored = protection.protect (secret);
        ASSERT_TRUE (stored.has_value());
        EXPECT_TRUE (platform::DataProtection::isProtectedForm (*stored));
        // Short secrets are left out: "x" can turn up in the stored text by chance, and searching
        // for an empty string finds it at position 0.
        if (secret.size() > 3)
        {
            EXPECT_EQ (stored->find (secret), std::string::npos);
        }
        const auto opened = protection.unprotect (*stored);
        EXPECT_EQ (opened.status, Status::unlocked);
        EXPECT_EQ (opened.text, secret);
    }
    // A fresh nonce each time: equal secrets do not give equal stored texts.
    EXPECT_NE (*protection.protect ("same"), *protection.protect ("same"));
}

TEST (PlatformDataProtection, CreatesAPrivateKeyFileOnlyWhenProtecting)
{
    const auto dir = zeltest::freshFolder ("protection/keyfile");
    const platform::DataProtection protection (keyPath (dir));
    // Has to come before the first protect, which would create the key file. The value carries the
    // version prefix, so it is not taken for clear text.
    EXPECT_EQ (protection.unprotect ("dp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA").status,
               Status::unreadable);
    EXPECT_FALSE (juce::File (protection.keyFile()).exists()) << "reading never makes a key";

    ASSERT_TRUE (protection.protect ("secret").has_value());
    EXPECT_EQ (modeOf (protection.keyFile()), 0600u);
    EXPECT_EQ (modeOf (dir.getChildFile ("keys").getFullPathName().toStdString()), 0700u);
    EXPECT_EQ (juce::File (protection.keyFile()).getSize(), 32);
    // A temporary file left over from creating the key would make this count 2.
    EXPECT_EQ (dir.getChildFile ("keys").getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (PlatformDataProtection, ValuesThatCannotBeOpenedAreReportedUnreadable)
{
    const auto dir = zeltest::freshFolder ("protection/unreadable");
    const platform::DataProtection mine (keyPath (dir));
    const platform::DataProtection other (
        dir.getChildFile ("other/user.key").getFullPathName().toStdString());
    const auto stored = *mine.protect ("secret");

    std::string error;
    // Makes the second key file exist first, so that the next failure comes from a wrong key and
    // not from a missing one.
    EXPECT_EQ (other.unprotect (*other.protect ("x")).status, Status::unlocked);
    EXPECT_EQ (other.unprotect (stored, &error).status, Status::unreadable) << "another user's key";
    EXPECT_FALSE (error.empty());
    EXPECT_EQ (error.find ("secret"), std::string::npos);

    auto tampered = stored;
    // Index 10 lies behind the four characters of "dp1:". Swapping in A or B always changes the
    // character and keeps it a base64 letter, so decoding alone would not notice.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ (mine.unprotect (tampered).status, Status::unreadable);
    EXPECT_EQ (mine.unprotect (stored.substr (0, 20)).status, Status::unreadable);
    EXPECT_EQ (mine.unprotect ("dp1:%%%not base64%%%").status, Status::unreadable);

    // Text without the version prefix is a legacy value kept in the clear.
    const auto legacy = mine.unprotect ("plain-key");
    EXPECT_EQ (legacy.status, Status::clear);
    EXPECT_EQ (legacy.text, "plain-key");
    EXPECT_EQ (mine.unprotect ("").status, Status::clear);
}

TEST (PlatformDataProtection, ADamagedKeyFileIsNeverReplaced)
{
    const auto dir = zeltest::freshFolder ("protection/damaged");
    const platform::DataProtection protection (keyPath (dir));
    // Stored while the key is intact, to show later that restoring the same key bytes opens it
    // again.
    const auto stored = *protection.protect ("secret");
    const juce::File key (protection.keyFile());
    juce::MemoryBlock original;
    ASSERT_TRUE (key.loadFileAsData (original));

    ASSERT_TRUE (key.replaceWithText ("short"));
    std::string error;
    EXPECT_FALSE (protection.protect ("new", &error).has_value());
    EXPECT_EQ (key.loadFileAsString(), "short") << "the old values may still need the key";
    EXPECT_EQ (protection.unprotect (stored).status, Status::unreadable);

    ASSERT_TRUE (key.replaceWithData (original.getData(), original.getSize()));
    ASSERT_EQ (::chmod (protection.keyFile().c_str(), 0644), 0);
    // This call also tightens the mode, so the mode check has to follow it.
    EXPECT_EQ (protection.unprotect (stored).text, "secret");
    EXPECT_EQ (modeOf (protection.keyFile()), 0600u) << "a readable key file is tightened";
}

TEST (PlatformDataProtection, ProcessesRacingForTheFirstKeyShareOne)
{
    const auto path = keyPath (zeltest::freshFolder ("protection/race"));
    const auto secretOf = [] (int i) { return std::string (8, static_cast<char> ('a' + i)); };
    constexpr int count = 8;
    // Each thread writes only the slot of its own index, and the slots are read after the joins,
    // so no lock is needed.
    std::optional<std::string> stored[count];
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([&, i]
                                  { stored[i] = platform::DataProtection (path).protect (secretOf (i)); });
        for (auto& t : threads)
            t.join();
    }
    // Opens every value with the key that ended up on disk. A thread that had encrypted with a key
    // of its own, later replaced, would fail here.
    const platform::DataProtection reader (path);
    for (int i = 0; i < count; ++i)
    {
        ASSERT_TRUE (stored[i].has_value());
        EXPECT_EQ (reader.unprotect (*stored[i]).text, secretOf (i));
    }
}
} // namespace
