#include "nxjuce/cloud/NxTokenFile.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Folders.h"
#include "platform/KeptAside.h"
#include "platform/SafeJson.h"

#include <cerrno>
#include <sys/stat.h>

namespace nxjuce
{
namespace
{
constexpr size_t maxTokenFileBytes = 1 << 20; // a few kilobytes in practice

platform::DataProtection makeProtection (std::string keyFile)
{
    return keyFile.empty() ? platform::DataProtection() : platform::DataProtection (std::move (keyFile));
}

// The token folder and its parents; the last level is created with mode 0700.
bool prepareFolder (const juce::File& folder)
{
    if (folder == juce::File() || !folder.getParentDirectory().createDirectory())
        return false;
    const auto path = folder.getFullPathName().toStdString();
    // EEXIST is the normal case after the first save. The name may then belong to a plain file,
    // which the isDirectory() test below turns into a failure.
    if (::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return folder.isDirectory();
}
} // namespace

juce::File NxTokenFile::defaultFolder()
{
    const auto appData = platform::appDataFolder();
    if (appData.empty())
        return {};
    return juce::File (juce::String::fromUTF8 (appData.c_str()))
        .getChildFile ("KORVANTE")
        .getChildFile ("CloudDoc");
}

NxTokenFile::NxTokenFile (const juce::String& fileName, juce::File folder, std::string keyFile)
    : protection (makeProtection (std::move (keyFile)))
{
    if (folder == juce::File())
        folder = defaultFolder();
    if (folder != juce::File())
        file = folder.getChildFile (fileName);
}

juce::String NxTokenFile::toJson (const Tokens& tokens)
{
    // The juce::var made below takes a counted reference to this object and frees it, so it must
    // not be deleted here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("access_token", tokens.accessToken);
    object->setProperty ("refresh_token", tokens.refreshToken);
    object->setProperty ("token_expiry", tokens.tokenExpiry);
    return juce::JSON::toString (juce::var (object), true);
}

bool NxTokenFile::save (const Tokens& tokens) const
{
    if (file == juce::File() || !prepareFolder (file.getParentDirectory()))
        return false;
    const auto json = toJson (tokens);
    // The length is the UTF-8 byte count, not the character count, which would cut off text with
    // non-ASCII characters.
    const auto stored = protection.protect (std::string_view (json.toRawUTF8(), json.getNumBytesAsUTF8()));
    if (!stored)
        return false;
    platform::AtomicWriteOptions options;
    options.newFileMode = 0600;
    if (!platform::writeFileAtomically (file.getFullPathName().toStdString(), *stored, nullptr, options))
        return false;
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);
    return true;
}

std::optional<NxTokenFile::Tokens> NxTokenFile::load() const
{
    // Only a regular file of a token file's size is read: a FIFO in its place would block.
    const auto raw = platform::readRegularFile (file.getFullPathName().toStdString(), maxTokenFileBytes);
    if (raw.status != platform::BoundedRead::Status::ok)
        return std::nullopt;
    const auto result = protection.unprotect (raw.bytes);
    if (result.status != platform::DataProtection::Status::unlocked)
        return std::nullopt; // tokens are never accepted from a file stored in the clear
    const auto parsed = parseOutsideJson (result.text.data(), result.text.size()).value;
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || !object->hasProperty ("access_token") || !object->hasProperty ("refresh_token"))
        return std::nullopt;
    Tokens tokens;
    tokens.accessToken = object->getProperty ("access_token").toString();
    tokens.refreshToken = object->getProperty ("refresh_token").toString();
    tokens.tokenExpiry = (juce::int64)object->getProperty ("token_expiry");
    return tokens;
}

bool NxTokenFile::remove() const
{
    if (file == juce::File())
        return true;
    // Only a token file of ours goes: a FIFO, device or socket in its place is left alone.
    if (!platform::mayReplace (file.getFullPathName().toStdString()))
        return false;
    return file.deleteFile();
}
} // namespace nxjuce
