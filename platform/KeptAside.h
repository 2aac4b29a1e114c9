#pragma once
// Keeping a user file that cannot be read out of the way before a new one takes its place, under a
// name that no later damage overwrites: "<name>.<reason>-<yyyymmdd-hhmmss>" in the same folder,
// with "-2", "-3", ... when that name is taken. A file reached through a symbolic link is kept
// beside the file the link points to, so that the link leads to the new file afterwards.
//
// Any thread but the audio thread (file system calls).
#include <juce_core/juce_core.h>

namespace platform
{
/** Moves file (a file, or whatever else stands at its path, a folder too) to a kept-aside name and
    returns that; an empty file when nothing stands there or the move failed (it is then in place). */
juce::File moveAside (const juce::File& file, const juce::String& reason = "unreadable");

/** Copies the bytes of file to a kept-aside name (the file stays) and returns that; an empty file
    when the file cannot be read or the copy cannot be written. */
juce::File copyAside (const juce::File& file, const juce::String& reason);
} // namespace platform
