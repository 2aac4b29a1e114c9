#pragma once
// The one rule for every file the system moves, replaces or removes, and keeping a user file that
// cannot be read out of the way before a new one takes its place.
//
// Only a regular file is ever moved, replaced or removed: one at our own path, or one that a
// symbolic link at our path leads to (link by link); and a folder only where it stands itself at
// our path, in the place of one of our files. A FIFO, a device or a socket, whether it stands at
// our path or a link leads to it, is never renamed, written through, replaced or deleted: the
// file cannot be used, the caller tells the user what is in its way, goes on with defaults and
// refuses saves to that name.
//
// A file kept aside goes under a name that no later damage overwrites:
// "<name>.<reason>-<yyyymmdd-hhmmss>" in the same folder, with "-2", "-3", ... when that name is
// taken. A file reached through a symbolic link is kept beside the file the link points to, so
// that the link leads to the new file afterwards.
//
// Any thread but the audio thread (file system calls); no shared state.
#include <juce_core/juce_core.h>

#include <string>

namespace platform
{
/** What stands at a path of ours, links followed to their end. */
struct PathStanding
{
    enum class Kind
    {
        nothing, // no such name, or a link that leads nowhere: a write makes the file
        regular, // a regular file, directly or through links
        folder,  // a folder standing itself at the path
        other    // anything else: a FIFO, device or socket (directly or through links), a link
                 // to a folder, a loop of links
    };
    Kind kind = Kind::nothing;
    std::string real; // the path the links lead to (the path itself when it is no link)
    std::string what; // for messages: "a FIFO (named pipe)", "a link to a folder", ...
};
PathStanding examinePath (const std::string& path);

/** Whether the system may replace (write over, rename over) or remove what stands at path: true
    for nothing and for a regular file; otherwise false, with a short text for a message
    ("<path> is a FIFO (named pipe), not a regular file") in *why. */
bool mayReplace (const std::string& path, std::string* why = nullptr);

/** Moves file (a regular file, a folder standing at its path, or the regular file a link at its
    path leads to) to a kept-aside name and returns that; an empty file when nothing stands there,
    when what stands there is not ours to move (see above; *why then says what it is), or when the
    move failed (it is then in place). */
juce::File moveAside (const juce::File& file, const juce::String& reason = "unreadable",
                      juce::String* why = nullptr);

/** Copies the bytes of file (a regular file of at most maxBytes bytes) to a kept-aside name (the
    file stays) and returns that; an empty file when the file cannot be read or the copy cannot be
    written. */
juce::File copyAside (const juce::File& file, const juce::String& reason, size_t maxBytes = 64u << 20);

/** True when nothing stands at file's path (a dangling link included), or when it is a regular
    file holding UTF-8 text that the outside-XML reader (platform/SafeXml.h) parses to an element
    with the tag rootTag. An empty file, one above 16 MB, a folder, a file that cannot be read and
    anything else fails. This is the check a settings file in the framework's property-file format
    passes before the framework opens it: a damaged file is never read by a parser that trusts its
    input, and never silently replaced by the defaults the next save would write. */
bool isReadablePropertyFile (const juce::File& file, juce::StringRef rootTag = "PROPERTIES");

struct KeepAsideOutcome
{
    bool damaged = false;  // the file failed the check
    juce::File keptAs;     // where it went; empty when it could not be moved (it is then in place)
    juce::String inTheWay; // when it could not be moved: what stands there, for the message
};

/** Checks file and moves it aside when it fails. */
KeepAsideOutcome keepAsideIfUnreadable (const juce::File& file, juce::StringRef rootTag = "PROPERTIES");
} // namespace platform
