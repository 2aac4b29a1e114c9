/*
 * Turns the bytes of a bank file into an XML tree and a tree back into bytes. A read goes through
 * the bounded file reader into parse, which cuts the text at the first zero byte, parses it and
 * drops loose text from the root. A write goes through toBytes into the atomic writer and ends
 * with a size check. No state is kept between calls: a failure is told only by the result.
 */
#include "processor/BankFile.h"

#include "platform/AtomicFile.h"
#include "platform/KeptAside.h"
#include "platform/SafeXml.h"
#include "platform/XmlChildren.h"
#include "processor/PatchDigest.h"

#include <string>

namespace bankfile
{
ReadResult parse (const void* data, size_t size)
{
    ReadResult result;
    const juce::String text = textBeforeZeroWithReplacements (data, size, &result.replacedBytes);
    // Tested before parsing because empty text gives no tree either and would be reported as
    // unreadable.
    if (text.isEmpty())
    {
        result.status = ReadResult::Status::empty;
        return result;
    }

    result.bank = parseOutsideXml (text, bankXmlLimits);
    if (result.bank == nullptr)
    {
        result.status = ReadResult::Status::unreadable;
        result.problem = "it is not XML that can be read";
        return result;
    }
    keepOnlyChildElements (*result.bank);
    result.status = ReadResult::Status::ok;
    return result;
}

ReadResult read (const juce::File& file)
{
    auto bytes = readOutsideFile (file, bankXmlLimits);
    if (!bytes.ok)
    {
        ReadResult result;
        // A missing file keeps the default status, missing, and an empty problem.
        if (!bytes.missing)
        {
            result.status = ReadResult::Status::unreadable;
            result.problem = bytes.problem;
        }
        return result;
    }
    return parse (bytes.bytes.data(), bytes.bytes.size());
}

juce::MemoryBlock toBytes (const juce::XmlElement& bank)
{
    const juce::String text = programElementToText (bank);
    // The UTF-8 count leaves out the terminator, so 100 bytes of text become 101 once the zero is
    // appended.
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    bytes.append ("", 1); // the terminating zero byte
    return bytes;
}

bool write (const juce::File& file, const juce::XmlElement& bank, juce::String& error)
{
    if (file == juce::File())
    {
        error = "no folder for the bank file";
        return false;
    }
    if (!file.getParentDirectory().isDirectory() && !file.getParentDirectory().createDirectory())
    {
        error = "cannot create the folder " + file.getParentDirectory().getFullPathName();
        return false;
    }

    const juce::MemoryBlock bytes = toBytes (bank);
    std::string reason;
    // The view has an explicit length, so the closing zero byte is written too.
    if (!platform::writeFileAtomically (
            file.getFullPathName().toStdString(),
            std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()), &reason))
    {
        error = juce::String::fromUTF8 (reason.c_str());
        return false;
    }
    // The file now in place must be the one just written.
    if (file.getSize() != (juce::int64)bytes.getSize())
    {
        error = "the written file has the wrong size";
        return false;
    }
    return true;
}

juce::File keepAsBackup (const juce::File& file, juce::String* why)
{
    return platform::moveAside (file, "unreadable", why);
}

juce::int64 modificationTime (const juce::File& file)
{
    return file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : 0;
}
} // namespace bankfile
