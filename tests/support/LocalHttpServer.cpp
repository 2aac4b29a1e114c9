/*
 * Serves HTTP to tests from one background thread: serve polls the listening socket and hands an
 * accepted connection to handleConnection, which reads one request, records it, asks the handler
 * for a response and sends that back. The mutex guards the handler and the list of received
 * requests, because the test thread uses both while the server thread runs. Waits for input and
 * the artificial delay run in short slices that check the atomic stopping flag, which lets the
 * destructor join the thread. The free functions at the end build responses for handlers to
 * return.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltest
{
namespace
{
std::string lower (std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char from 0x80 up can be.
    for (auto& c : s)
        c = (char) std::tolower ((unsigned char) c);
    return s;
}

// A timeout and a poll error both give false, so callers loop and check their own stop condition.
// A peer that hangs up counts as readable, and the recv that follows then reports the end.
bool waitReadable (int fd, int ms)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll (&p, 1, ms) > 0;
}

void sendAll (int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has already gone into an error return, where SIGPIPE would otherwise end the test
        // process.
        const auto n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += (size_t) n;
    }
}
} // namespace

std::string HttpRequest::header (const std::string& name) const
{
    const auto wanted = lower (name);
    for (const auto& [k, v] : headers)
        if (lower (k) == wanted)
            return v;
    return {};
}

std::string HttpRequest::path() const
{
    // "/a?x=1" gives "/a"; without a '?' find returns npos and substr keeps the whole target.
    return target.substr (0, target.find ('?'));
}

LocalHttpServer::LocalHttpServer (Handler h) : handler (std::move (h))
{
    listenFd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt (listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    ::bind (listenFd, (sockaddr*) &addr, sizeof addr);
    ::listen (listenFd, 16);
    socklen_t len = sizeof addr;
    ::getsockname (listenFd, (sockaddr*) &addr, &len);
    listenPort = ntohs (addr.sin_port);
    // Started last, so the socket already listens and listenPort is set before the server thread
    // runs.
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The flag comes before the join, or the thread would never leave its loop. The descriptor is
    // closed only after the join, so the thread cannot poll a number that has been closed or
    // reused.
    stopping = true;
    if (thread.joinable())
        thread.join();
    ::close (listenFd);
}

std::string closedPortBaseUrl()
{
    // Bound and never listened on, and never closed: a port released again could be taken by
    // another process's server before the case connects.
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind (fd, (sockaddr*) &address, sizeof address) != 0
        || ::getsockname (fd, (sockaddr*) &address, &length) != 0)
        return "http://127.0.0.1:1"; // a privileged port where no test server listens
    return "http://127.0.0.1:" + std::to_string (ntohs (address.sin_port));
}

std::string LocalHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string (listenPort);
}

std::vector<HttpRequest> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> g (lock);
    return received;
}

size_t LocalHttpServer::requestCount() const
{
    std::lock_guard<std::mutex> g (lock);
    return received.size();
}

void LocalHttpServer::setHandler (Handler h)
{
    // handleConnection copies the handler for each request, so a call already under way finishes
    // with the old one.
    std::lock_guard<std::mutex> g (lock);
    handler = std::move (h);
}

void LocalHttpServer::serve()
{
    while (! stopping)
    {
        if (! waitReadable (listenFd, 50))
            continue;
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        handleConnection (fd);
        ::close (fd);
    }
}

void LocalHttpServer::handleConnection (int fd)
{
    std::string data;
    char buf[8192];
    size_t headEnd = std::string::npos;
    // One limit for the whole request, head and body together, not for each read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    // True only after at least one more byte was appended; false on stop, deadline, end of stream
    // or a receive error.
    auto readMore = [&]() -> bool {
        while (! stopping && std::chrono::steady_clock::now() < deadline)
        {
            if (! waitReadable (fd, 50))
                continue;
            const auto n = ::recv (fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            data.append (buf, (size_t) n);
            return true;
        }
        return false;
    };

    // Searching all of data again finds a blank line that was split between two reads. A peer that
    // leaves before it gets no reply and is not recorded.
    while ((headEnd = data.find ("\r\n\r\n")) == std::string::npos)
        if (! readMore())
            return;

    HttpRequest req;
    req.rawHead = data.substr (0, headEnd);
    size_t lineStart = 0;
    bool first = true;
    size_t contentLength = 0;
    while (lineStart < headEnd)
    {
        auto lineEnd = data.find ("\r\n", lineStart);
        if (lineEnd == std::string::npos || lineEnd > headEnd)
            lineEnd = headEnd;
        const auto line = data.substr (lineStart, lineEnd - lineStart);
        if (first)
        {
            // For "POST /api?x=1 HTTP/1.1", s1 is 4 and s2 is 13, so the target is the 8
            // characters from index 5.
            const auto s1 = line.find (' '), s2 = line.rfind (' ');
            req.method = line.substr (0, s1);
            req.target = line.substr (s1 + 1, s2 - s1 - 1);
            req.version = line.substr (s2 + 1);
            first = false;
        }
        else if (const auto colon = line.find (':'); colon != std::string::npos)
        {
            auto value = line.substr (colon + 1);
            while (! value.empty() && value.front() == ' ')
                value.erase (0, 1);
            req.headers.emplace_back (line.substr (0, colon), value);
            if (lower (line.substr (0, colon)) == "content-length")
                contentLength = (size_t) std::stoull (value);
        }
        lineStart = lineEnd + 2;
    }
    const auto bodyStart = headEnd + 4;
    // If the peer stops early, the request is still recorded and answered with the part of the
    // body that arrived. Without a Content-Length the body stays empty.
    while (data.size() < bodyStart + contentLength)
        if (! readMore())
            break;
    req.body = data.substr (bodyStart, contentLength);

    // The request is recorded before the handler runs, so a test can see it while the answer is
    // still delayed. The handler is called on a copy outside the lock, so it may itself call
    // requests or setHandler without a deadlock.
    Handler h;
    {
        std::lock_guard<std::mutex> g (lock);
        received.push_back (req);
        h = handler;
    }
    HttpResponse res = h ? h (req) : httpStatus (404, "Not Found");

    // The delay is rounded up to 20 ms steps: a delayMs of 50 sleeps three times, about 60 ms.
    for (int waited = 0; waited < res.delayMs && ! stopping; waited += 20)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    if (stopping)
        return;

    std::string out = "HTTP/1.1 " + std::to_string (res.status) + " " + res.reason + "\r\n";
    for (const auto& [k, v] : res.headers)
        out += k + ": " + v + "\r\n";
    out += "Content-Length: " + std::to_string (res.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += res.body;
    sendAll (fd, out);
}

HttpResponse httpOk (std::string body, std::string contentType)
{
    HttpResponse r;
    r.body = std::move (body);
    r.headers.emplace_back ("Content-Type", std::move (contentType));
    return r;
}

HttpResponse httpStatus (int status, std::string reason, std::string body, std::string contentType)
{
    HttpResponse r;
    r.status = status;
    r.reason = std::move (reason);
    r.body = std::move (body);
    r.headers.emplace_back ("Content-Type", std::move (contentType));
    return r;
}

HttpResponse httpRedirect (std::string location)
{
    HttpResponse r;
    r.status = 302;
    r.reason = "Found";
    // The body stays empty, so the reply carries "Content-Length: 0".
    r.headers.emplace_back ("Location", std::move (location));
    return r;
}
} // namespace zeltest
