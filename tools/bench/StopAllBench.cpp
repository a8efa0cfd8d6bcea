// DownControlThread::StopAll with eight stalled transfers against the stop of a single stalled
// transfer, the median of several rounds. A loopback server sends the first bytes of every answer and
// then nothing, as a server that hangs does; the exit of the client must not wait on each in turn.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RunCommand.h"
#include "client/core/ClientTables.h"
#include "client/core/DownControlThread.h"
#include "client/core/DownloadMessages.h"
#include "platform/MessageQueue.h"
#include "platform/TextCodec.h"
#include "tools/common/ScratchFolder.h"
#include "tools/common/ToolCommandLine.h"

namespace {

// Rounds per measurement; odd, so the median is a single middle sample.
constexpr int kRounds = 7;
// Transfers in the larger case; the smaller case always has one.
constexpr int kStalledTransfers = 8;
// The archive length the server announces, far more than the 1024 bytes it ever sends, so no
// transfer can finish.
constexpr long kArchiveBytes = 1000000;

// Answers HEAD with the archive's length, and GET with its first kilobyte and then silence until
// the connection is closed by the client or the server ends.
class StallingServer {
  public:
    // Binds a loopback socket to port 0 so the kernel picks a free port, listens with a backlog of
    // 64, reads the port back for Url, then starts the accept thread last, after m_listen is
    // ready.
    StallingServer() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 64);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_accept = std::thread([this] { AcceptLoop(); });
    }
    // m_stopping is set before shutdown so that the failing accept4 and every Serve loop see it;
    // the accept thread is joined first, so no connection thread is added while the others are
    // joined, and each Serve loop leaves within one 100 ms poll.
    ~StallingServer() {
        m_stopping = true;
        shutdown(m_listen, SHUT_RDWR);
        m_accept.join();
        for (std::thread& connection : m_connections) connection.join();
        close(m_listen);
    }

    std::string Url(int id) const {
        // One archive URL per transfer id on this server's port, e.g. id 3 gives
        // /download/0/3.zip.
        return "http://127.0.0.1:" + std::to_string(m_port) + "/download/0/" + std::to_string(id) + ".zip";
    }
    int StalledCount() const { return m_stalled.load(); }
    // Called before each measurement so StalledCount counts only that measurement's transfers.
    void ResetStalledCount() { m_stalled = 0; }

  private:
    void AcceptLoop() {
        while (!m_stopping) {
            // accept4 fails once the destructor shuts the listening socket down, which ends this
            // loop.
            int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            // Only this thread appends to m_connections, and the destructor reads it only after
            // the accept thread is joined.
            std::lock_guard guard(m_lock);
            m_connections.emplace_back([this, fd] {
                Serve(fd);
                close(fd);
            });
        }
    }

    // Reads until the blank line that ends the request headers; a client that closes first gets no
    // answer.
    void Serve(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        const std::string length = std::to_string(kArchiveBytes);
        // HEAD gets the full length, an ETag and Accept-Ranges: bytes, and the connection then
        // closes.
        if (request.starts_with("HEAD")) {
            Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + length +
                         "\r\nETag: \"stall\"\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n");
            return;
        }
        // GET gets a 206 claiming bytes 0-999999 of 1000000, but only 1024 bytes of body follow
        // before the silence.
        Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: " + length + "\r\nContent-Range: bytes 0-" +
                     std::to_string(kArchiveBytes - 1) + "/" + length +
                     "\r\nETag: \"stall\"\r\nConnection: close\r\n\r\n" + std::string(1024, 'x'));
        // Counted once the first kilobyte is sent, which is what StopAllSeconds waits for.
        ++m_stalled;
        // Silence until the client goes away or the server ends.
        while (!m_stopping) {
            pollfd wait{fd, POLLIN, 0};
            // The 100 ms poll makes m_stopping be checked often; recv of 0 or less means the
            // client closed its end, and any data received is dropped.
            if (poll(&wait, 1, 100) > 0 && recv(fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

    static void Send(int fd, const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            // MSG_NOSIGNAL makes a write to a closed client fail with an error rather than raise
            // SIGPIPE and end the bench.
            ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    // Atomic because every connection thread increments it while the measuring thread reads and
    // resets it.
    std::atomic<int> m_stalled{0};
    std::mutex m_lock;
    std::vector<std::thread> m_connections;
    std::thread m_accept;
};

// Seconds that StopAll takes once this many transfers have received their first bytes and stalled.
double StopAllSeconds(StallingServer& server, const std::filesystem::path& folder, int transfers) {
    // The folder is wiped so every measurement starts with no downloaded or game files left by the
    // last one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "download");
    std::filesystem::create_directories(folder / "game");
    ClientTables tables;
    tables.m_pSetInfo = std::make_unique<SetInfo>();
    tables.m_pSetInfo->maxnum = transfers;
    tables.m_strProgramFolder = TextCodec::Utf8ToWide(folder.string() + "/");
    MessageQueue window;
    HandleRegistration registration(window);
    DownControlThread control(registration.Handle(), tables);
    control.Start();
    server.ResetStalledCount();
    for (int id = 1; id <= transfers; ++id)
        control.AddDownload(id, (folder / "download" / (std::to_string(id) + ".zip")).string(),
                            server.Url(id), "1k", 0);
    // A 60-second limit keeps a transfer that never reaches the server from hanging the bench;
    // StopAll is then timed anyway.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.StalledCount() < transfers && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Long enough for every worker to have taken its bytes and to be waiting on the silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Only StopAll is timed; the destruction of control and the message queue at return is left
    // out of the figure.
    return SecondsOf([&] { control.StopAll(); });
}

int Measure() {
    const ScratchFolder scratch("stop-all-bench");
    const std::filesystem::path work = scratch.Path() / "program";
    StallingServer server;
    std::vector<double> all, one;
    for (int round = 0; round < kRounds; ++round) {
        // Both cases run in each round against the same server, the single transfer first; every
        // call resets the stalled count.
        one.push_back(StopAllSeconds(server, work, 1));
        all.push_back(StopAllSeconds(server, work, kStalledTransfers));
    }
    auto median = [](std::vector<double> seconds) {
        std::sort(seconds.begin(), seconds.end());
        return seconds[seconds.size() / 2];
    };
    const double medianAll = median(all), medianOne = median(one);
    std::printf(
        "StopAll, median of %d: %d stalled transfers %.3f s (aim: under 0.3 s), one stalled transfer %.3f "
        "s\n",
        kRounds, kStalledTransfers, medianAll, medianOne);
    // Near 1 means the stalled transfers were stopped together; stopping them one after another
    // would bring it near eight.
    std::printf("time ratio %d transfers / one transfer: %.2f\n", kStalledTransfers, medianAll / medianOne);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {""},
        "Times DownControlThread::StopAll with eight transfers stalled on a loopback server\n"
        "against the stop of one, in a folder under the temporary folder, and prints both medians\n"
        "and their ratio.");
    commandLine.ExpectPlain(0, 0);
    return commandLine.Run(Measure);
}
