#pragma once
// Making a folder with every missing parent, as mkdir -p does, with the mode given for each level
// it makes. Any thread; no shared state.
#include <string>

#include <sys/types.h>

namespace platform
{
/** Makes path (absolute, '/' separated) and every missing folder above it, each new one with
    mode (less the umask); folders that exist are left as they are. Another process making the
    same folders at the same time is harmless. True when path is a folder afterwards. */
bool makeFolders (const std::string& path, mode_t mode);
} // namespace platform
