#pragma once
// Writing a user file so that it is never half-written: the bytes go to a temporary file in the
// same folder, are flushed to the disk, and the temporary file is renamed over the target. A failed
// write leaves the old file as it was and removes the temporary file. A target that is a symbolic
// link is written through it: the link stays and the file it points to is replaced.
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct AtomicWriteOptions
{
    /** Mode of a file that does not exist yet (the process umask applies). An existing target
        keeps its own mode. */
    unsigned int newFileMode = 0666;
};

/** Replaces the file at path with bytes. The folder must exist. Returns false on failure and puts
    a short reason (the failing step and the system's error text, never the data) in *error. */
bool writeFileAtomically (const std::string& path, std::string_view bytes, std::string* error = nullptr,
                          AtomicWriteOptions options = {});

/** Writes all of bytes to fd (a write cut short or interrupted goes on); false on an error, with
    errno set. */
bool writeAll (int fd, std::string_view bytes);

/** Creates a new, empty temporary file beside path under this writer's own name
    (".<name>.tmp-<pid>-<n>-<hex>", which no file of a user's is taken for) with mode (the umask
    applies), and returns its descriptor (open for writing), its path in temp; -1 with errno on
    failure. A writer renames it over path when done or unlinks it. */
int createTemporaryBeside (const std::string& path, unsigned int mode, std::string& temp);

/** Removes from folder the temporary files that writes killed before their rename left behind:
    this writer's ".<name>.tmp-<pid>-<n>-<hex>" (createTemporaryBeside), and nothing else. Only
    regular files last changed before the running process started are taken, and only those whose
    writing process has ended, so that a write under way in another process keeps its file.
    Returns how many files were removed. */
int removeStaleTemporaryFiles (const std::string& folder);
/** The path that path's symbolic links lead to, link by link (a relative link counts from its own
    folder); the path itself when it is no link. The last target need not exist (a dangling link
    names the file a write would create). Empty after 40 links (a loop). */
std::string resolveSymbolicLinks (const std::string& path);
} // namespace platform
