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

/** Removes from folder the temporary files that writes killed before their rename left behind:
    this writer's ".<name>.tmp-<pid>-<n>-<hex>", and "<target>.XXXXXX" (mkstemp's six letters and
    digits) for every name in mkstempTargets. Only regular files last changed before the running
    process started are taken, and of this writer's only those whose process has ended, so that a
    write under way in another process keeps its file. Any other file is left alone. Returns how
    many files were removed. */
int removeStaleTemporaryFiles (const std::string& folder,
                               const std::vector<std::string>& mkstempTargets = {});
/** The path that path's symbolic links lead to, link by link (a relative link counts from its own
    folder); the path itself when it is no link. The last target need not exist (a dangling link
    names the file a write would create). Empty after 40 links (a loop). */
std::string resolveSymbolicLinks (const std::string& path);
} // namespace platform
