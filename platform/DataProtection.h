#pragma once
// Protection of secrets at rest (the trip key, cloud tokens): AES-256-GCM under a random 32-byte
// key that belongs to the user and lives in a file of its own (mode 0600, folder 0700), apart from
// the files it protects. The stored form is text: "dp1:" followed by base64 of
// nonce (12 bytes) | ciphertext | tag (16 bytes). Text without that prefix is a legacy value that
// was stored in the clear.
//
// What it gives: the settings file alone does not reveal the secret, and a file copied to another
// account or machine cannot be read there. It does not protect against programs that run as the
// same user, which can read the key file too.
//
// Any thread; an instance holds no key in memory between calls.
#include <optional>
#include <string>
#include <string_view>

namespace platform
{
class DataProtection
{
public:
    /** <appdata>/KORVANTE/keys/data-protection.key; empty when there is no application data folder. */
    static std::string defaultKeyFile();

    explicit DataProtection (std::string keyFilePath = defaultKeyFile());

    enum class Status
    {
        clear,     // empty text, or a legacy value stored in the clear: text is that value
        unlocked,  // a protected value, read back: text is the secret
        unreadable // a protected value that cannot be read back (wrong or missing key, damaged)
    };

    struct Unprotected
    {
        Status status = Status::clear;
        std::string text;
    };

    /** Stored form of secret; creates the key file (exclusively) when there is none yet. Empty
        optional on failure, with the reason in *error (never the secret). */
    std::optional<std::string> protect (std::string_view secret, std::string* error = nullptr) const;

    /** Reads a stored value; never creates a key. */
    Unprotected unprotect (std::string_view stored, std::string* error = nullptr) const;

    static bool isProtectedForm (std::string_view stored) noexcept;

    const std::string& keyFile() const noexcept { return keyFilePath; }

    static constexpr std::string_view prefix = "dp1:";

private:
    std::string keyFilePath;
};
} // namespace platform
