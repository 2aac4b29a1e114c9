#pragma once
// A provider's token file: one JSON line {"access_token", "refresh_token", "token_expiry"},
// protected with the per-user data protection (platform::DataProtection) and written atomically
// (temporary file in the same folder, mode 0600, then renamed over the old file). The folder is
// created with mode 0700. Nothing in the file is ever logged.
//
// Any thread; the object holds only the paths.
#include <juce_core/juce_core.h>

#include "platform/DataProtection.h"

#include <optional>

namespace nxjuce
{
class NxTokenFile
{
public:
    struct Tokens
    {
        juce::String accessToken;
        juce::String refreshToken;
        juce::int64 tokenExpiry = 0; // milliseconds since 1970-01-01 UTC

        /** Takes the three stored fields from a loaded file (a derived state keeps its own). */
        void setStored (const Tokens& stored) { *this = stored; }
    };

    /** <appdata>/KORVANTE/CloudDoc; the empty file when the system names no application data folder. */
    static juce::File defaultFolder();

    /** The file named fileName in folder (defaultFolder() when folder is the empty file). keyFile is
        the data protection key (its default place when empty). */
    NxTokenFile (const juce::String& fileName, juce::File folder = {}, std::string keyFile = {});

    /** Where the tokens go; the empty file when there is no folder for it. */
    juce::File getFile() const { return file; }

    /** The one-line JSON text of the tokens, as stored (before protection). */
    static juce::String toJson (const Tokens& tokens);

    /** Writes the tokens. False on any failure (no folder, protection, write, rename), with the old
        file left as it was. */
    bool save (const Tokens& tokens) const;

    /** Reads the tokens back; nothing when the file is missing or cannot be read or unprotected. */
    std::optional<Tokens> load() const;

    /** Deletes the file; true when it is gone afterwards. */
    bool remove() const;

private:
    juce::File file;
    platform::DataProtection protection;
};
} // namespace nxjuce
