#pragma once
// The bank file "Default.zelpresets" as bytes: the processor's text form of the bank element
// followed by one zero byte. Readers take the bytes up to the first zero byte (or the whole file
// when there is none), so bytes that an older, longer content left behind the zero are ignored.
// Free functions on files and XML trees; message thread (they do file input and output).
#include <juce_core/juce_core.h>

#include <memory>

namespace bankfile
{
/** What reading a bank file found. */
struct ReadResult
{
    enum class Status
    {
        missing,    // no such file
        empty,      // nothing before the first zero byte (zero bytes only, or an empty file)
        unreadable, // not a regular file, larger than the bound, a read error, or not XML
        ok
    };
    Status status = Status::missing;
    std::unique_ptr<juce::XmlElement> bank; // set when status is ok; any root element
    juce::String problem;                   // when unreadable: why, as a clause for a message
    bool replacedBytes = false;             // bytes that are not UTF-8 were read as U+FFFD
};

/** Parses the bytes of a bank file (never missing: empty, unreadable or ok) up to the first zero
    byte, as outside XML (platform/SafeXml.h): bytes that are not UTF-8 become U+FFFD, so that a
    stray byte costs only the character it stands for. Child text nodes of the root are dropped:
    only child elements are programs. Linear in the size. */
ReadResult parse (const void* data, size_t size);

/** Reads and parses the bank file: only a regular file of at most bankXmlLimits.maxBytes is read
    (platform/SafeXml.h), so a FIFO or a device in its place never blocks or floods the read. */
ReadResult read (const juce::File& file);

/** The bytes of a bank file for bank: its text form and one zero byte. */
juce::MemoryBlock toBytes (const juce::XmlElement& bank);

/** Writes bank to file so that a reader only ever sees the old or the new complete file: the bytes
    go to a temporary file in the same folder, which is flushed, checked and renamed over the old
    one. On failure the old file is left as it was, false is returned and error says why. */
bool write (const juce::File& file, const juce::XmlElement& bank, juce::String& error);

/** Moves an unreadable bank file (or whatever stands in its place) aside, to
    "<name>.unreadable-<yyyymmdd-hhmmss>" in the same folder (with "-2", "-3", ... when that name is
    taken; platform/KeptAside.h), and returns the new file; an empty file when the move failed, in
    which case the file is still in place; a FIFO, device or socket is never moved (*why then says
    what stands there). */
juce::File keepAsBackup (const juce::File& file, juce::String* why = nullptr);

/** Last-write time of file in milliseconds since 1970, 0 when it cannot be examined. */
juce::int64 modificationTime (const juce::File& file);
} // namespace bankfile
