/*
 * Finds the file behind a memory address in the process's own map list, and moves whole files to
 * and from byte vectors. The helpers share no state. Failure shows only in the result: a question
 * mark or false, while an unreadable file gives the same empty vector as an empty one.
 */
#include "WaveBankTestUtil.h"

#include <cstdio>
#include <sys/stat.h>

namespace wavetest
{
std::string backingFile (const void* p)
{
    const auto at = reinterpret_cast<uintptr_t> (p);
    FILE* maps = std::fopen ("/proc/self/maps", "re");
    if (maps == nullptr)
        return "?";
    std::string found = "?";
    char line[4096];
    while (std::fgets (line, sizeof line, maps) != nullptr)
    {
        unsigned long begin = 0, end = 0;
        int pathAt = 0;
        // The end of a range is exclusive. %n stores where the path starts without adding to
        // sscanf's count, so 2 is enough; anonymous memory has no path and gives an empty string.
        if (std::sscanf (line, "%lx-%lx %*s %*s %*s %*s %n", &begin, &end, &pathAt) < 2 || at < begin || at >= end)
            continue;
        found = line + pathAt;
        while (!found.empty() && (found.back() == '\n' || found.back() == ' '))
            found.pop_back();
        break;
    }
    std::fclose (maps);
    return found;
}

std::vector<unsigned char> readFile (const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen (path.c_str(), "rb"))
    {
        unsigned char buffer[65536];
        for (size_t n; (n = std::fread (buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert (bytes.end(), buffer, buffer + n);
        std::fclose (f);
    }
    return bytes;
}

bool writeFile (const std::string& path, const std::vector<unsigned char>& bytes)
{
    const auto slash = path.rfind ('/');
    ::mkdir (path.substr (0, slash).c_str(), 0755);
    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose (f) == 0 && ok;
}
} // namespace wavetest
