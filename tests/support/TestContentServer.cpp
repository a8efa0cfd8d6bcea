/*
 * Helpers for tests against an outside content server whose URL, root and log file come from
 * environment variables. Log lines appear only once each answer is out. So LogUntilNow sends a
 * uniquely tagged HEAD request and polls the log until that line appears, and everything logged
 * before the tag is then complete. LogMark gives a count to slice from, and Requests filters what
 * came after it by URI.
 */
#include "TestContentServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Eventually.h"

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set: the test needs CONTENT_SERVER");
    return value;
}

std::vector<TestContentServer::LoggedRequest> ReadLog() {
    std::vector<TestContentServer::LoggedRequest> lines;
    std::ifstream log(Setting("ORBELLE_TEST_CONTENT_LOG"));
    std::string msec, bytes;
    TestContentServer::LoggedRequest line;
    // Each log line is read as seven whitespace-separated fields, of which the time and byte count
    // are not kept; reading stops at the first line that does not fit.
    while (log >> msec >> line.method >> line.uri >> line.status >> bytes >> line.range >> line.connection) {
        // A quoted "bytes=0-99" becomes bytes=0-99.
        if (line.range.size() >= 2) line.range = line.range.substr(1, line.range.size() - 2);  // unquoted
        lines.push_back(line);
    }
    return lines;
}

// A HEAD request over a plain socket, answered and logged before this returns its answer.
void Head(const std::string& target) {
    const std::string url = Setting("ORBELLE_TEST_CONTENT_SERVER");
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "HEAD " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[1024];
        // Reads until the server closes, which it does after an HTTP/1.0 answer, so the request
        // has been answered when this returns.
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }
    close(fd);
}

}  // namespace

namespace TestContentServer {

std::string Url(std::string_view path) {
    return Setting("ORBELLE_TEST_CONTENT_SERVER") + std::string(path);
}

std::filesystem::path Root() {
    return Setting("ORBELLE_TEST_CONTENT_ROOT");
}

std::string RunTag() {
    // The process id and the clock time at first use keep sentinels distinct across runs that
    // share one log.
    static const std::string tag =
        std::to_string(getpid()) + "-" +
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    return tag;
}

namespace {

// Everything answered until now: nginx logs a request once its answer is out, and its one
// worker answers in turn, so a request made now is logged after everything before it.
std::vector<LoggedRequest> LogUntilNow() {
    static int count = 0;
    const std::string sentinel = "/?sentinel=" + RunTag() + "-" + std::to_string(++count);
    Head(sentinel);
    std::vector<LoggedRequest> lines;
    auto sentinelAt = lines.end();
    const bool logged = Eventually::Holds([&] {
        lines = ReadLog();
        sentinelAt = std::find_if(lines.begin(), lines.end(),
                                  [&](const LoggedRequest& line) { return line.uri == sentinel; });
        return sentinelAt != lines.end();
    });
    if (!logged) {
        ADD_FAILURE() << "the content server did not log " << sentinel;
        return {};
    }
    // Drops the sentinel and anything logged after it.
    lines.erase(sentinelAt, lines.end());
    return lines;
}

}  // namespace

size_t LogMark() {
    return LogUntilNow().size();
}

std::vector<LoggedRequest> Requests(const std::function<bool(const std::string& uri)>& filter, size_t mark) {
    std::vector<LoggedRequest> lines = LogUntilNow();
    // The line at the mark is the sentinel LogMark itself sent, so the filter sees it too; a mark
    // past the end leaves nothing.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())));
    std::erase_if(lines, [&](const LoggedRequest& line) { return !filter(line.uri); });
    return lines;
}

}  // namespace TestContentServer
