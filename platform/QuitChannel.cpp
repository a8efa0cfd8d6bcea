/*
 * Finds the socket from the title, connects within a second, checks that the listener runs as this
 * user, then writes the message number as four bytes.
 */
#include "QuitChannel.h"

#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>

#include "RuntimeFolder.h"

namespace QuitChannel {

namespace {
constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 1000;
}  // namespace

std::filesystem::path SocketPath(std::wstring_view title) { return RuntimeFolder::FileFor(title, ".window"); }

bool PostToWindow(std::wstring_view title, UINT message) {
    std::filesystem::path path = SocketPath(title);
    if (path.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path.string()));
    if (!socket.waitForConnected(kConnectMs)) return false;
    if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) return false;
    unsigned char bytes[4];
    // Least significant byte first, as the listener decodes it: 0x401 goes as 01 04 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((message >> (8 * i)) & 0xFF);
    socket.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // Also counts as sent when the bytes left the buffer before the wait began.
    bool sent = socket.waitForBytesWritten(kWriteMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

bool PeerIsThisUser(int socketFd) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (socketFd < 0 || getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    // The peer's user id comes from the kernel through SO_PEERCRED.
    return credentials.uid == geteuid();
}

}  // namespace QuitChannel
