#include "processor/BankFile.h"

#include "platform/AtomicFile.h"
#include "processor/PatchDigest.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace bankfile
{
namespace
{
/** Length of the valid UTF-8 sequence at p (at most n bytes available), 0 when it is not one. */
size_t validSequenceLength (const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t length = 0;
    uint32_t code = 0, minimum = 0;
    if ((c & 0xe0) == 0xc0)
        length = 2, code = c & 0x1fu, minimum = 0x80;
    else if ((c & 0xf0) == 0xe0)
        length = 3, code = c & 0x0fu, minimum = 0x800;
    else if ((c & 0xf8) == 0xf0)
        length = 4, code = c & 0x07u, minimum = 0x10000;
    else
        return 0;
    if (length > n)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((p[k] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3fu);
    }
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

/** Deepest element nesting of the text, counted roughly from its tags. */
int nestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        if (*p == '<')
        {
            const juce::juce_wchar next = p[1];
            if (next == '/')
                --depth;
            else if (next != '!' && next != '?')
                deepest = std::max (deepest, ++depth);
        }
        else if (*p == '/' && p[1] == '>')
            --depth;
    }
    return deepest;
}
} // namespace

juce::String textBeforeZero (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    const void* zero = size > 0 ? std::memchr (bytes, 0, size) : nullptr;
    const size_t length = zero != nullptr ? (size_t)(static_cast<const unsigned char*> (zero) - bytes) : size;

    // The framework's UTF-8 reader trusts its input: a broken sequence at the end would make it
    // read past the text, so anything that is not UTF-8 is replaced first.
    std::string clean;
    clean.reserve (length);
    for (size_t i = 0; i < length;)
    {
        const size_t n = validSequenceLength (bytes + i, length - i);
        if (n == 0)
        {
            clean += "\xef\xbf\xbd";
            ++i;
        }
        else
        {
            clean.append (reinterpret_cast<const char*> (bytes + i), n);
            i += n;
        }
    }
    return juce::String::fromUTF8 (clean.data(), (int)clean.size());
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (text.isEmpty() || nestingDepth (text) > maxXmlDepth)
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
        return nullptr;
    return parseXmlText (textBeforeZero (bytes.getData(), bytes.getSize()));
}

ReadResult parse (const void* data, size_t size)
{
    ReadResult result;
    const juce::String text = textBeforeZero (data, size);
    if (text.isEmpty())
    {
        result.status = ReadResult::Status::empty;
        return result;
    }

    result.bank = parseXmlText (text);
    if (result.bank == nullptr)
    {
        result.status = ReadResult::Status::unreadable;
        return result;
    }
    for (int i = result.bank->getNumChildElements(); --i >= 0;)
        if (result.bank->getChildElement (i)->isTextElement())
            result.bank->removeChildElement (result.bank->getChildElement (i), true);
    result.status = ReadResult::Status::ok;
    return result;
}

ReadResult read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
        return {};
    return parse (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock toBytes (const juce::XmlElement& bank)
{
    const juce::String text = programElementToText (bank);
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

juce::File keepAsBackup (const juce::File& file)
{
    const juce::String stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const juce::String base = file.getFileName() + ".unreadable-" + stamp;
    juce::File backup = file.getSiblingFile (base);
    for (int n = 2; backup.exists() && n < 1000; ++n)
        backup = file.getSiblingFile (base + "-" + juce::String (n));
    if (backup.exists() || !file.moveFileTo (backup))
        return {};
    return backup;
}

juce::int64 modificationTime (const juce::File& file)
{
    return file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : 0;
}
} // namespace bankfile
