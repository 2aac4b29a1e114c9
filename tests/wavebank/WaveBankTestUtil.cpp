/*
 * Moves whole binary files between disk and byte vectors.
 */
#include "WaveBankTestUtil.h"

#include <cstdio>
#include <sys/stat.h>

namespace wavetest
{
// A file that cannot be opened gives an empty vector, the same as an empty file.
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
    // The close is evaluated first, so the file is closed even after a short write, and a failed
    // final flush counts as failure.
    return std::fclose (f) == 0 && ok;
}
} // namespace wavetest
