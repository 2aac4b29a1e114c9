#pragma once
// Opening a web page in the user's browser. The page is handed to xdg-open as one argument of an
// argument vector (no shell ever sees it), and only well-formed https: addresses are opened, so an
// address that comes from a server cannot run commands, open local files or start other handlers.
#include <functional>
#include <string>
#include <string_view>

namespace platform
{
/** True when url is an absolute https: address with a host, written only with the characters an
    address may hold (RFC 3986; "%" followed by two hex digits). The scheme is matched without
    regard to case. */
bool isOpenableLink (std::string_view url);

/** Opens url in the default browser: starts xdg-open with url as its only argument (found on PATH,
    stdin from /dev/null, no descriptor of ours beyond stdout and stderr) and reaps it on a
    background thread. Opens nothing and returns false when
    isOpenableLink (url) is false or the program cannot be started. Any thread. */
bool openLink (const std::string& url);

/** Replaces the start of xdg-open with a function of the caller's while the object lives (tests
    record the links instead of opening a browser). openLink still refuses what isOpenableLink
    refuses before the function is called; its result is openLink's result. Install and remove it
    on one thread while nothing else opens links. */
class ScopedLinkOpener
{
public:
    using Opener = std::function<bool (const std::string& url)>;
    explicit ScopedLinkOpener (Opener opener);
    ~ScopedLinkOpener();

    ScopedLinkOpener (const ScopedLinkOpener&) = delete;
    ScopedLinkOpener& operator= (const ScopedLinkOpener&) = delete;

private:
    Opener previous;
};
} // namespace platform
