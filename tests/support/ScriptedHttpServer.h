#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent

    // Value of a header, looked up without regard to case; empty when absent.
    std::string Header(std::string_view name) const;
};

// The Last-Modified date HttpReply::ForFile gives a file unless told otherwise.
inline constexpr char kFileLastModified[] = "Tue, 15 Dec 2026 08:00:00 GMT";

// What the server answers, including the misbehaviour a well-kept server never shows.
struct HttpReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;  // sent exactly as given
    std::string body;
    bool sendContentLength = true;     // "Content-Length" with the body's size
    std::optional<size_t> dropAfter;   // close the connection after this many body bytes
    std::optional<size_t> stallAfter;  // send this many body bytes, then nothing until released
    bool silent = false;               // send nothing at all until released
    size_t bytesPerSecond = 0;         // pace the body; 0 sends at full speed
    // Pauses in the body, in order: after this many body bytes, nothing for this long (a pause
    // at 0 bytes comes after the headers), as a server that sends in bursts keeps them.
    std::vector<std::pair<size_t, std::chrono::milliseconds>> silences;

    // Silences of this length before each of `count` bytes from `from` on: a pace of under a byte
    // a second while they last, which a speed averaged over a few seconds takes for none.
    void SpaceOut(size_t from, size_t count, std::chrono::milliseconds gap);

    // A file served as a real server does: Range gives 206 with Content-Range (unless an If-Range
    // names another version than the strong ETag or the Last-Modified given here), HEAD only
    // headers. An empty Last-Modified or ETag is not sent.
    static HttpReply ForFile(const HttpRequest& request, const std::string& bytes,
                             const std::string& lastModified = kFileLastModified,
                             const std::string& etag = {});
    static HttpReply Status(int status, std::string reason, std::string body = {});
};

// A loopback HTTP/1.1 server inside a test, answering every request through a script.
// Each connection carries one request and is closed after the answer.
class ScriptedHttpServer {
  public:
    using Script = std::function<HttpReply(const HttpRequest&)>;

    explicit ScriptedHttpServer(Script script);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:PORT/" followed by the path.
    std::string Url(std::string_view path = "") const;
    std::vector<HttpRequest> Requests() const;
    void SetScript(Script script);
    // From now on a stalling connection is closed, as a server gives up on a client that reads
    // nothing: those that stall now and those that stall later.
    void EndStalls();
    // Waits until the server has received this many requests; false after a long time without.
    bool WaitForRequests(size_t count) const;
    // Waits until the server has handed this many body bytes to its connections, all answers
    // together (a client that holds its transfer leaves them in the connection's buffers); false
    // after a long time without.
    bool WaitForBodyBytes(size_t count) const;
    size_t BodyBytesSent() const;

  private:
    void AcceptLoop();
    void Serve(int fd);
    bool SendAll(int fd, const char* data, size_t size);
    // Waits until the server stops or stalls are ended.
    void Stall();
    // Sends nothing for this long; false when the server stops meanwhile.
    bool KeepSilent(std::chrono::milliseconds length);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;  // stopping, a release, a new request
    bool m_stopping = false;
    bool m_stallsEnded = false;
    Script m_script;
    std::vector<HttpRequest> m_requests;
    size_t m_bodyBytesSent = 0;
    std::vector<std::thread> m_connections;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    uint16_t m_port = 0;
    std::thread m_acceptThread;
};
