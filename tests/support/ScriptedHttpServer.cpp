/*
 * Test HTTP server on loopback. The constructor binds a port the kernel picks and starts an accept
 * thread, which starts one thread per connection. Each connection thread reads one request,
 * records it, asks the current script for a reply and writes that reply, which may be paced,
 * paused, cut short or stalled. A single mutex guards the requests, the script, the sent-byte
 * count and the stop and release flags. One condition variable wakes both waiting tests and held
 * connections.
 */
#include "ScriptedHttpServer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

// Reads up to the blank line that ends the headers; any body stays unread. Returns nothing when
// the peer closes first or a read fails.
std::optional<HttpRequest> ReadRequest(int fd) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        data.append(buffer, static_cast<size_t>(n));
        // The headers are capped at 1 << 20 = 1,048,576 bytes, so a client that never sends the
        // blank line cannot grow the buffer without bound.
        if (data.size() > 1 << 20) return std::nullopt;
    }
    std::istringstream lines(data.substr(0, data.find("\r\n\r\n")));
    HttpRequest request;
    std::string line;
    // Lines split on \n keep their trailing \r. Trim strips it from header values, and on the
    // request line it trails the version, which is never read.
    std::getline(lines, line);
    std::istringstream first(line);
    first >> request.method >> request.target;
    while (std::getline(lines, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return request;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name)) return value;
    return {};
}

HttpReply HttpReply::ForFile(const HttpRequest& request, const std::string& bytes,
                             const std::string& lastModified, const std::string& etag) {
    HttpReply reply;
    if (!lastModified.empty()) reply.headers.emplace_back("Last-Modified", lastModified);
    if (!etag.empty()) reply.headers.emplace_back("ETag", etag);
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    reply.body = bytes;
    std::string range = request.Header("Range");
    const std::string ifRange = request.Header("If-Range");
    // The range holds only for the version If-Range names, an entity tag or a date; otherwise the
    // whole file. A weak tag never names a version here.
    const bool isTag = ifRange.starts_with('"') || ifRange.starts_with("W/");
    const bool sameVersion = isTag ? !etag.starts_with("W/") && ifRange == etag : ifRange == lastModified;
    if (!ifRange.empty() && !sameVersion) range.clear();
    size_t from = 0;
    // start points just past "bytes=" (six characters), or at the end of a shorter string, so it
    // never runs past the data.
    const char* start = range.data() + std::min<size_t>(6, range.size());
    // A range that is not "bytes=FROM-..." is ignored, as real servers do: the whole file.
    if (range.rfind("bytes=", 0) == 0 &&
        std::from_chars(start, range.data() + range.size(), from).ec == std::errc()) {
        if (from >= bytes.size() && !bytes.empty()) {
            // Status replaces the whole reply, dropping the validator headers, Accept-Ranges and
            // the body.
            reply = Status(416, "Range Not Satisfiable");
            reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(bytes.size()));
        } else {
            reply.status = 206;
            reply.reason = "Partial Content";
            reply.body = bytes.substr(from);
            reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                            std::to_string(bytes.size() - 1) + "/" +
                                                            std::to_string(bytes.size()));
        }
    }
    return reply;
}

void HttpReply::SpaceOut(size_t from, size_t count, std::chrono::milliseconds gap) {
    // Adds one silence per byte: from=100, count=3 and gap=2 s wait 2 s before each of bytes 100,
    // 101 and 102, because Serve cuts every burst at the next silence.
    for (size_t byte = from; byte < from + count; ++byte) silences.emplace_back(byte, gap);
}

HttpReply HttpReply::Status(int status, std::string reason, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.body = std::move(body);
    return reply;
}

ScriptedHttpServer::ScriptedHttpServer(Script script) : m_script(std::move(script)) {
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 64) != 0)
        throw std::runtime_error("cannot listen on loopback");
    // The zeroed address left port 0, so the kernel chose a free port; getsockname reads that port
    // back.
    socklen_t length = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // A write to the eventfd ends the accept thread's poll, which would otherwise block in accept
    // forever.
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    {
        std::lock_guard guard(m_lock);
        // Setting the flag under the lock and then notifying releases stalled and silent
        // connections, so their threads can be joined.
        m_stopping = true;
    }
    m_changed.notify_all();
    uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    // The accept thread is joined first, so the connection list stops growing before it is walked.
    m_acceptThread.join();
    for (std::thread& connection : m_connections) connection.join();
    close(m_listenFd);
    close(m_wakeFd);
}

std::string ScriptedHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + std::string(path);
}

std::vector<HttpRequest> ScriptedHttpServer::Requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

void ScriptedHttpServer::SetScript(Script script) {
    std::lock_guard guard(m_lock);
    m_script = std::move(script);
}

void ScriptedHttpServer::EndStalls() {
    {
        std::lock_guard guard(m_lock);
        m_stallsEnded = true;
    }
    m_changed.notify_all();
}

bool ScriptedHttpServer::WaitForRequests(size_t count) const {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(60), [&] { return m_requests.size() >= count; });
}

bool ScriptedHttpServer::WaitForBodyBytes(size_t count) const {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(60), [&] { return m_bodyBytesSent >= count; });
}

size_t ScriptedHttpServer::BodyBytesSent() const {
    std::lock_guard guard(m_lock);
    return m_bodyBytesSent;
}

void ScriptedHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // Any activity on the eventfd means stop; connections still pending are never accepted.
        if (fds[1].revents) return;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard guard(m_lock);
        m_connections.emplace_back([this, fd] {
            Serve(fd);
            close(fd);
        });
    }
}

void ScriptedHttpServer::Stall() {
    std::unique_lock guard(m_lock);
    // Returns once the server stops or EndStalls has run; after EndStalls every later stall
    // returns at once.
    m_changed.wait(guard, [this] { return m_stopping || m_stallsEnded; });
}

bool ScriptedHttpServer::KeepSilent(std::chrono::milliseconds length) {
    std::unique_lock guard(m_lock);
    // wait_for is true only when a stop was seen, so the result is true when the whole length
    // passed quietly. EndStalls does not cut a silence short.
    return !m_changed.wait_for(guard, length, [this] { return m_stopping; });
}

bool ScriptedHttpServer::SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a peer that has gone into an error return instead of
        // SIGPIPE, which ends only this connection.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void ScriptedHttpServer::Serve(int fd) {
    std::optional<HttpRequest> request = ReadRequest(fd);
    if (!request) return;
    Script script;
    {
        std::lock_guard guard(m_lock);
        m_requests.push_back(*request);
        // The script is copied under the lock, so SetScript can replace it while this reply is
        // being built.
        script = m_script;
    }
    m_changed.notify_all();
    HttpReply reply = script(*request);
    // A silent reply sends not even headers; the socket is closed once the stall ends.
    if (reply.silent) return Stall();
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.sendContentLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // A HEAD answer keeps the Content-Length of the body it would have had, but sends no body.
    if (!SendAll(fd, head.data(), head.size()) || request->method == "HEAD") return;

    // When both dropAfter and stallAfter are set, the smaller one applies and the connection is
    // closed, not stalled.
    size_t limit = reply.body.size();
    if (reply.dropAfter) limit = std::min(limit, *reply.dropAfter);
    if (reply.stallAfter) limit = std::min(limit, *reply.stallAfter);
    // Twenty pieces a second, or one byte at a time as far apart as the pace asks.
    const size_t chunk = reply.bytesPerSecond ? std::max<size_t>(reply.bytesPerSecond / 20, 1) : limit;
    const auto pause = reply.bytesPerSecond ? std::chrono::milliseconds(chunk * 1000 / reply.bytesPerSecond)
                                            : std::chrono::milliseconds(0);
    auto silence = reply.silences.begin();
    for (size_t sent = 0; sent < limit;) {
        // Silences whose byte count has already been reached run back to back before more bytes go
        // out; a silence at 0 comes right after the headers.
        if (silence != reply.silences.end() && silence->first <= sent) {
            if (!KeepSilent((silence++)->second)) return;
            continue;
        }
        size_t n = std::min(chunk, limit - sent);
        // A burst ends where the next silence begins.
        if (silence != reply.silences.end()) n = std::min(n, silence->first - sent);
        if (!SendAll(fd, reply.body.data() + sent, n)) return;
        sent += n;
        {
            std::lock_guard guard(m_lock);
            m_bodyBytesSent += n;
        }
        m_changed.notify_all();
        if (reply.bytesPerSecond && !KeepSilent(pause)) return;
    }
    // After a stall cut the connection stays open until released; after a drop the function
    // returns and the socket is closed.
    if (reply.stallAfter && !reply.dropAfter) Stall();
}
