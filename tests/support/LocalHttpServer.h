#pragma once
// A small HTTP/1.1 peer on 127.0.0.1 for tests of the clients that talk to outside services.
// It listens on an ephemeral port, answers every request through a handler, records what it
// received, and can be slow on purpose. One connection at a time, "Connection: close".
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeltest
{
struct HttpRequest
{
    std::string method, target, version;             // "POST", "/api/patches?x=1", "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order, names as sent
    std::string rawHead;                              // the request line and header lines as received
    std::string body;

    /** First header of that name (case-insensitive), or empty. */
    std::string header (const std::string& name) const;
    /** The target without its query. */
    std::string path() const;
};

struct HttpResponse
{
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int delayMs = 0; // wait this long before answering (a stalled server)
};

class LocalHttpServer
{
public:
    using Handler = std::function<HttpResponse (const HttpRequest&)>;

    explicit LocalHttpServer (Handler handler);
    ~LocalHttpServer(); // stops the server; a delayed answer is abandoned

    int port() const { return listenPort; }
    /** "http://127.0.0.1:<port>" */
    std::string baseUrl() const;

    std::vector<HttpRequest> requests() const; // copies of everything received so far
    size_t requestCount() const;
    void setHandler (Handler h);

private:
    void serve();
    void handleConnection (int fd);

    int listenFd = -1;
    int listenPort = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex lock;
    Handler handler;
    std::vector<HttpRequest> received;
    std::thread thread;
};

/** "http://127.0.0.1:<port>" of a port where nobody listens: a socket of this process holds it
    bound (without listening) until the process ends, so a connection there is refused and no other
    process, a parallel test's server for one, can take the port meanwhile. */
std::string closedPortBaseUrl();

/** A 200 reply with a body and content type. */
HttpResponse httpOk (std::string body, std::string contentType = "application/json");
/** A reply with a status, a reason and a body. */
HttpResponse httpStatus (int status, std::string reason, std::string body = {},
                         std::string contentType = "text/html");
/** A 302 redirect to location. */
HttpResponse httpRedirect (std::string location);
} // namespace zeltest
