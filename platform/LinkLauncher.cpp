/*
 * Checks a link character by character against an allowed set, then passes it to an installed
 * function or to a spawned xdg-open process. isOpenableLink cuts the text into authority, path
 * with query, and fragment, and the helpers above it judge each piece without allocating or
 * changing the text. openLink runs that check before it looks for an installed function, so both
 * routes get checked links. The installed function is the one piece of shared state, and
 * openerLock guards each access to it.
 */
#include "platform/LinkLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

extern char** environ;

namespace platform
{
namespace
{
bool isAlpha (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUnreserved (char c)
{
    return isAlpha (c) || isDigit (c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter (char c)
{
    switch (c)
    {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

/** Every character of text is unreserved, a sub-delimiter, one of extra, or starts a "%XX". */
bool consistsOf (std::string_view text, std::string_view extra)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '%')
        {
            // Both digits must lie inside the text: in "a%2F" the '%' is at 1 and 1 + 2 < 4, so it
            // passes, while "a%2" is refused.
            if (i + 2 >= text.size() || !isHexDigit (text[i + 1]) || !isHexDigit (text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isUnreserved (c) && !isSubDelimiter (c) && extra.find (c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool isValidHost (std::string_view host)
{
    if (host.empty())
        return false;
    if (host.front() == '[')
    {
        // At least one character must stand between the brackets, so "[]" is refused. The content
        // is checked by character only, not parsed as an address.
        if (host.size() < 3 || host.back() != ']')
            return false;
        for (char c : host.substr (1, host.size() - 2))
            if (!isHexDigit (c) && c != ':' && c != '.')
                return false;
        return true;
    }
    return consistsOf (host, {});
}

bool isValidAuthority (std::string_view authority)
{
    // The last '@' ends the user part. An earlier one stays in that part and is refused there,
    // since only ':' is allowed in addition.
    if (const auto at = authority.rfind ('@'); at != std::string_view::npos)
    {
        if (!consistsOf (authority.substr (0, at), ":"))
            return false;
        authority.remove_prefix (at + 1);
    }
    // A port follows the last ':' outside an IPv6 literal.
    const auto colon = authority.rfind (':');
    const auto bracket = authority.rfind (']');
    // In "[::1]:8080" the last ':' is at 5, after the ']' at 4, so "8080" is the port. In "[::1]"
    // it is at 2, inside the brackets, and no port is cut off. An empty port, as in "host:",
    // passes.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
    {
        for (char c : authority.substr (colon + 1))
            if (!isDigit (c))
                return false;
        authority = authority.substr (0, colon);
    }
    return isValidHost (authority);
}

std::mutex openerLock;
ScopedLinkOpener::Opener installedOpener; // under openerLock

void reapInBackground (pid_t pid)
{
    const auto reap = [pid]
    {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    };
    try
    {
        std::thread (reap).detach();
    }
    catch (...)
    {
        // Without a thread the finished child stays a zombie until the process ends.
    }
}

bool spawnXdgOpen (const std::string& url)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The browser may outlive us: it must not hold our sockets, devices or lock files open.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
#endif

    // The argument vector takes pointers to mutable characters, hence a local array and a copy of
    // url.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};

    pid_t pid = 0;
    const int error = posix_spawnp (&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    if (error != 0)
        return false;
    reapInBackground (pid);
    // True means the program was started; its exit status is not looked at.
    return true;
}
} // namespace

bool isOpenableLink (std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
    {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? char (c - 'A' + 'a') : c;
        if (lower != scheme[i])
            return false;
    }
    url.remove_prefix (scheme.size());

    const auto authorityEnd = url.find_first_of ("/?#");
    if (!isValidAuthority (url.substr (0, authorityEnd)))
        return false;
    if (authorityEnd == std::string_view::npos)
        return true;

    auto rest = url.substr (authorityEnd);
    if (const auto hash = rest.find ('#'); hash != std::string_view::npos)
    {
        // '#' is not in the allowed set, so a second one in the fragment makes the link fail.
        if (!consistsOf (rest.substr (hash + 1), ":@/?"))
            return false;
        rest = rest.substr (0, hash);
    }
    return consistsOf (rest, ":@/?");
}

bool openLink (const std::string& url)
{
    if (!isOpenableLink (url))
        return false;
    ScopedLinkOpener::Opener opener;
    {
        // The function is copied under the lock and called after its release, so it can call
        // openLink itself without deadlock.
        const std::lock_guard<std::mutex> sl (openerLock);
        opener = installedOpener;
    }
    return opener ? opener (url) : spawnXdgOpen (url);
}

ScopedLinkOpener::ScopedLinkOpener (Opener opener)
{
    const std::lock_guard<std::mutex> sl (openerLock);
    previous = std::exchange (installedOpener, std::move (opener));
}

ScopedLinkOpener::~ScopedLinkOpener()
{
    const std::lock_guard<std::mutex> sl (openerLock);
    // Nested objects must be destroyed in reverse order of creation, or an outdated function is
    // put back.
    installedOpener = std::move (previous);
}
} // namespace platform
