/*
 * Finds the user's folders from environment variables and JUCE, and trims trailing slashes so that
 * callers can append "/name".
 */
#include "platform/Folders.h"

#include <juce_core/juce_core.h>
#include <cstdlib>

namespace platform
{
namespace
{
std::string withoutTrailingSlash (std::string path)
{
    // "/x/cfg//" becomes "/x/cfg", but a lone "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::string appDataFolder()
{
    // An empty or relative value is ignored and HOME is tried next.
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return withoutTrailingSlash (xdg);
    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return withoutTrailingSlash (std::string (home) + "/.config");
    return {};
}

std::string documentsFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return withoutTrailingSlash (dir.getFullPathName().toStdString());
}
} // namespace platform
