/*
 * Encrypts secrets to text and back with a key kept in a file of the user's own. protect reads the
 * key, creates the file if it is missing and reads it again, then builds nonce, ciphertext and tag
 * in one buffer that becomes base64 behind the prefix. unprotect takes the same layout apart and
 * hands out decrypted text only after the tag has been verified. Both get the key through readKey,
 * which checks the file's size, type, owner and mode first. The object holds just the path, so the
 * key is read from the file whenever it is needed.
 */
#include "platform/DataProtection.h"

#include "platform/BoundedFile.h"
#include "platform/Folders.h"

#include <juce_core/juce_core.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
// These sizes are part of the stored format and the key file: 32 bytes is the AES-256 key length,
// and 12 is the nonce length OpenSSL's GCM expects unless told otherwise, so no call sets it.
// Changing one makes existing values or keys unreadable.
constexpr size_t keySize = 32, nonceSize = 12, tagSize = 16;

// Wipes the key when it goes out of scope.
struct Key
{
    std::array<unsigned char, keySize> bytes{};
    // OPENSSL_cleanse is used because a plain memset on an object about to die may be optimised
    // away.
    ~Key() { OPENSSL_cleanse (bytes.data(), bytes.size()); }
};

// Always returns false, so a failing bool function can report and return in one statement; error
// may be null.
bool setError (std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move (text);
    return false;
}

std::string systemError (const char* step)
{
    return std::string (step) + ": " + std::strerror (errno);
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    // "/a/b.key" gives "/a", while "b.key" and "/b.key" both give an empty string, which
    // prepareFolder refuses.
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr (0, slash);
}

// The key folder: created 0700 with its parents; an existing one of ours is tightened to 0700.
bool prepareFolder (const std::string& folder, std::string* error)
{
    if (folder.empty())
        return setError (error, "no folder for the key file");
    const juce::File dir (juce::String::fromUTF8 (folder.c_str()));
    if (!dir.getParentDirectory().createDirectory())
        return setError (error, "cannot create the key file's parent folder");
    // EEXIST is accepted because the folder may be there from an earlier run or from another
    // process; the checks below then decide whether it is fit for use.
    if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
        return setError (error, systemError ("create key folder"));
    struct stat st
    {
    };
    // lstat does not follow links, so a symbolic link in the folder's place is refused even when
    // it leads to a folder.
    if (::lstat (folder.c_str(), &st) != 0 || !S_ISDIR (st.st_mode))
        return setError (error, "key folder is not a folder");
    if (st.st_uid != ::geteuid())
        return setError (error, "key folder belongs to another user");
    // Any group or other bit triggers the change: 0755 & 077 is 055, while 0700 & 077 is 0 and
    // needs nothing.
    if ((st.st_mode & 077) != 0 && ::chmod (folder.c_str(), 0700) != 0)
        return setError (error, systemError ("restrict key folder"));
    return true;
}

enum class KeyRead
{
    ok,
    missing,
    failed
};

KeyRead readKey (const std::string& path, Key& key, std::string* error)
{
    // Examined before it is opened and opened without blocking: a FIFO at the key's name would
    // otherwise hold the start in the open for good. A link is not followed.
    auto opened = platform::openRegularFile (path, keySize, false);
    if (opened.fd < 0)
    {
        setError (error, "key file: " + opened.reason);
        // Only missing lets protect create a key. Every other refusal is failed, so a key file
        // that exists but cannot be used is reported and not taken for an absent one.
        return opened.status == platform::BoundedRead::Status::missing ? KeyRead::missing : KeyRead::failed;
    }
    const int fd = opened.fd;
    struct stat st
    {
    };
    KeyRead result = KeyRead::failed;
    // The checks and the mode change work on the descriptor, so they concern the very file the key
    // is read from. openRegularFile has already refused more than 32 bytes; this also refuses
    // fewer.
    if (::fstat (fd, &st) != 0)
        setError (error, systemError ("inspect key file"));
    else if (!S_ISREG (st.st_mode) || st.st_size != static_cast<off_t> (keySize))
        setError (error, "key file has the wrong size or type");
    else if (st.st_uid != ::geteuid())
        setError (error, "key file belongs to another user");
    else if ((st.st_mode & 077) != 0 && ::fchmod (fd, 0600) != 0)
        setError (error, systemError ("restrict key file"));
    else
    {
        size_t got = 0;
        // A read may deliver less than asked for, so the loop goes on until the key is complete;
        // an early end or an error leaves got short and the key is not accepted.
        while (got < keySize)
        {
            const ssize_t n = ::read (fd, key.bytes.data() + got, keySize - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t> (n);
        }
        if (got == keySize)
            result = KeyRead::ok;
        else
            setError (error, "key file is short");
    }
    ::close (fd);
    return result;
}

// Makes a new key file exclusively: the key is written to a private temporary file which is then
// linked to the final name, so no process ever sees a partly written key, and when two processes
// race the first link wins and both use its key.
bool createKey (const std::string& path, std::string* error)
{
    if (!prepareFolder (folderOf (path), error))
        return false;

    Key key;
    if (RAND_bytes (key.bytes.data(), static_cast<int> (keySize)) != 1)
        return setError (error, "no random bytes for a new key");

    // The temporary file stands beside the final name because a hard link cannot cross file
    // systems.
    std::string temp = path + ".new-XXXXXX";
    const int fd = ::mkstemp (temp.data()); // mode 0600
    if (fd < 0)
        return setError (error, systemError ("create key file"));
    bool written = ::write (fd, key.bytes.data(), keySize) == static_cast<ssize_t> (keySize);
    // The key is flushed to disk before it gets its final name. The close that follows comes first
    // in its expression, so the descriptor is closed even when writing failed.
    written = written && ::fsync (fd) == 0;
    written = (::close (fd) == 0) && written;
    if (!written)
    {
        setError (error, systemError ("write key file"));
        ::unlink (temp.c_str());
        return false;
    }
    // link, unlike rename, never replaces an existing name. With EEXIST the other process's key
    // stays and ours is dropped, which is why protect reads the file again after this function
    // succeeds.
    const bool linked = ::link (temp.c_str(), path.c_str()) == 0 || errno == EEXIST;
    if (!linked)
        setError (error, systemError ("install key file"));
    ::unlink (temp.c_str());
    return linked;
}

struct CipherContext
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free (ctx); }
};

const unsigned char* prefixBytes()
{
    // Both directions must feed exactly these bytes as authenticated data, or the tag check fails.
    return reinterpret_cast<const unsigned char*> (DataProtection::prefix.data());
}
} // namespace

std::string DataProtection::defaultKeyFile()
{
    const auto appData = appDataFolder();
    // No application data folder gives an empty path, not one starting at the root; protect and
    // unprotect both fail on an empty key path.
    return appData.empty() ? std::string() : appData + "/KORVANTE/keys/data-protection.key";
}

DataProtection::DataProtection (std::string path) : keyFilePath (std::move (path)) {}

bool DataProtection::isProtectedForm (std::string_view stored) noexcept
{
    // substr shortens the range for text shorter than the prefix, so "dp" compares unequal and
    // nothing throws.
    return stored.substr (0, prefix.size()) == prefix;
}

std::optional<std::string> DataProtection::protect (std::string_view secret, std::string* error) const
{
    if (keyFilePath.empty())
        return setError (error, "no key file location"), std::nullopt;

    Key key;
    auto read = readKey (keyFilePath, key, error);
    if (read == KeyRead::missing)
    {
        if (!createKey (keyFilePath, error))
            return std::nullopt;
        read = readKey (keyFilePath, key, error);
    }
    if (read != KeyRead::ok)
        return std::nullopt;

    // GCM ciphertext is as long as its input. A 20 byte secret takes 12 + 20 + 16 = 48 bytes,
    // which become 64 base64 characters, or 68 with the prefix.
    std::vector<unsigned char> out (nonceSize + secret.size() + tagSize);
    // Each call draws a new nonce, because GCM loses its protection when a nonce repeats under one
    // key. Protecting the same secret twice therefore gives different text.
    if (RAND_bytes (out.data(), static_cast<int> (nonceSize)) != 1)
        return setError (error, "no random bytes for a nonce"), std::nullopt;

    CipherContext c;
    int len = 0, finalLen = 0;
    // The order matters: the prefix goes in before the secret, with a null output marking it as
    // authenticated only, and the tag can be fetched only after the final step.
    const bool ok =
        c.ctx != nullptr &&
        EVP_EncryptInit_ex (c.ctx, EVP_aes_256_gcm(), nullptr, key.bytes.data(), out.data()) == 1
        // The version prefix is authenticated, so a value cannot be moved to another format.
        && EVP_EncryptUpdate (c.ctx, nullptr, &len, prefixBytes(), static_cast<int> (prefix.size())) == 1 &&
        EVP_EncryptUpdate (c.ctx, out.data() + nonceSize, &len,
                           reinterpret_cast<const unsigned char*> (secret.data()),
                           static_cast<int> (secret.size())) == 1 &&
        EVP_EncryptFinal_ex (c.ctx, out.data() + nonceSize + len, &finalLen) == 1 &&
        EVP_CIPHER_CTX_ctrl (c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int> (tagSize),
                             out.data() + nonceSize + secret.size()) == 1;
    if (!ok)
    {
        OPENSSL_cleanse (out.data(), out.size());
        return setError (error, "encryption failed"), std::nullopt;
    }
    const auto encoded = juce::Base64::toBase64 (out.data(), out.size());
    return std::string (prefix) + encoded.toStdString();
}

DataProtection::Unprotected DataProtection::unprotect (std::string_view stored, std::string* error) const
{
    if (!isProtectedForm (stored))
        return {Status::clear, std::string (stored)};

    const Unprotected unreadable{Status::unreadable, {}};
    const auto body = stored.substr (prefix.size());
    juce::MemoryOutputStream decoded;
    // At least 28 bytes are needed, the size of an empty secret, so the subtraction for cipherSize
    // below cannot wrap around.
    if (!juce::Base64::convertFromBase64 (
            decoded, juce::String::fromUTF8 (body.data(), static_cast<int> (body.size()))) ||
        decoded.getDataSize() < nonceSize + tagSize)
        return setError (error, "protected value is damaged"), unreadable;

    Key key;
    // A missing key is not created here, since a new random key could not open an existing value.
    if (keyFilePath.empty() || readKey (keyFilePath, key, error) != KeyRead::ok)
        return unreadable;

    const auto* data = static_cast<const unsigned char*> (decoded.getData());
    const size_t cipherSize = decoded.getDataSize() - nonceSize - tagSize;
    std::string plain (cipherSize, '\0');
    auto* plainBytes = reinterpret_cast<unsigned char*> (plain.data());
    std::array<unsigned char, tagSize> tag{};
    std::memcpy (tag.data(), data + nonceSize + cipherSize, tagSize);

    CipherContext c;
    int len = 0, finalLen = 0;
    unsigned char scratch[16];
    // The tag must be set before the final step, which compares it. scratch gives that step a
    // valid output address when the secret is empty.
    const bool ok =
        c.ctx != nullptr &&
        EVP_DecryptInit_ex (c.ctx, EVP_aes_256_gcm(), nullptr, key.bytes.data(), data) == 1 &&
        EVP_DecryptUpdate (c.ctx, nullptr, &len, prefixBytes(), static_cast<int> (prefix.size())) == 1 &&
        EVP_DecryptUpdate (c.ctx, plainBytes, &len, data + nonceSize, static_cast<int> (cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl (c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int> (tagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex (c.ctx, cipherSize > 0 ? plainBytes + len : scratch, &finalLen) == 1;
    if (!ok)
    {
        // The bytes decrypted so far failed authentication, so they are wiped and never returned.
        OPENSSL_cleanse (plain.data(), plain.size());
        return setError (error, "protected value does not open with this user's key"), unreadable;
    }
    return {Status::unlocked, std::move (plain)};
}
} // namespace platform
