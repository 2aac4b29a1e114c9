#pragma once
// Small path and file helpers of the engine's file code (the wave cache).
// Paths are UTF-8 with '/' as separator and are limited to maxPathLength characters including the
// terminator; a path that does not fit makes the helper fail, it is never truncated.
#include <cstddef>
#include <cstdio>

constexpr size_t maxPathLength = 260;

/** Copies the per-user application data folder into out (maxPathLength chars), then "/" and name
    when name is not null. Returns the length, or 0 when the folder is unknown or does not fit. */
size_t getAppDataPath (char* out, const char* name);

/** Appends "/" (unless path already ends with one) and name. Returns the new length, or 0 when
    either is null, path is empty or the result does not fit (path is then unchanged). */
size_t appendPathComponent (char* path, const char* name);

/** Creates every directory along path: each prefix ending at '/', then the whole path. Failures
    (already exists) are ignored; empty paths and paths that do not fit are ignored. */
void createDirectories (const char* path);

/** The largest file openFileUtf8 opens (the wave cache is about 200 MB). */
constexpr size_t maxReadFileBytes = size_t (1) << 30;

/** Opens a regular file of at most maxReadFileBytes for reading ("r" or "rb") by its UTF-8 path,
    through platform::openRegularFile (examined before the open, opened without blocking); null on
    failure, for anything but a regular file, for a write mode, or when path or mode are too long. */
FILE* openFileUtf8 (const char* path, const char* mode);

/** Bounded printf-style formatting. Returns the number of characters written, or -1 when the
    text was truncated or the format failed. */
int formatText (char* buffer, size_t size, const char* format, ...) __attribute__ ((format (printf, 3, 4)));

/** Copies text (at most 255 characters) into the wave bank's status text and returns it. */
const char* setWaveStatusText (const char* text);

/** Copies the wave bank's status text into out (size bytes, terminated) and returns its length.
    The loading thread writes the text while others may read it: this is the one way to read it
    while a loading thread may run (both sides take the same lock; never the audio thread). */
size_t copyWaveStatusText (char* out, size_t size);

/** Where the engine tells the user about one of its files that it cannot use (a wave cache name
    taken by a FIFO, device or socket, a folder kept aside): a function that any thread but the
    audio thread may call with a text in English. Set once by the processor; until then the engine
    only prints. */
using FileProblemReporter = void (*) (const char* text);
void setFileProblemReporter (FileProblemReporter reporter);

/** Prints text and hands it to the reporter, once per process for the same text. */
void reportFileProblem (const char* text);

/** Case-insensitive comparison: negative, 0 or positive. */
int compareTextNoCase (const char* a, const char* b);
