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

/** Opens a file by its UTF-8 path; null on failure or when path or mode are too long. */
FILE* openFileUtf8 (const char* path, const char* mode);

/** Bounded printf-style formatting. Returns the number of characters written, or -1 when the
    text was truncated or the format failed. */
int formatText (char* buffer, size_t size, const char* format, ...) __attribute__ ((format (printf, 3, 4)));

/** Copies text (at most 255 characters) into the wave bank's status text and returns it. */
const char* setWaveStatusText (const char* text);

/** Case-insensitive comparison: negative, 0 or positive. */
int compareTextNoCase (const char* a, const char* b);
