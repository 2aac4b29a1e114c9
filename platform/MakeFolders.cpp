#include "platform/MakeFolders.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform
{
namespace
{
bool isFolder (const std::string& path)
{
    struct stat st
    {
    };
    return ::stat (path.c_str(), &st) == 0 && S_ISDIR (st.st_mode);
}
} // namespace

bool makeFolders (const std::string& path, mode_t mode)
{
    if (path.empty() || path[0] != '/')
        return false;
    // Every prefix that ends before a '/', then the path itself, from the top down.
    for (size_t end = path.find ('/', 1);; end = path.find ('/', end + 1))
    {
        const auto level = path.substr (0, end);
        if (!level.empty() && level.back() != '/' && ::mkdir (level.c_str(), mode) != 0 && errno != EEXIST &&
            !isFolder (level))
            return false;
        if (end == std::string::npos)
            break;
    }
    return isFolder (path);
}
} // namespace platform
