/*
 * Listen binds a local server to the socket path taken from the title. Accept checks each
 * connection's user and routes its data to Read. Read decodes one four-byte little-endian number,
 * closes the connection, and posts to the receiver only when the number equals the message given
 * at construction.
 */
#include "QuitChannelListener.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "QuitChannel.h"

namespace {
constexpr qint64 kMessageBytes = 4;
constexpr int kProbeMs = 500;
}  // namespace

QuitChannelListener::QuitChannelListener(std::wstring title, WindowHandle receiver, UINT message, QObject* parent)
    : QObject(parent), m_title(std::move(title)), m_receiver(receiver), m_message(message),
      m_server(new QLocalServer(this)) {
    // Limits the socket file's access to this user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &QuitChannelListener::Accept);
}

QuitChannelListener::~QuitChannelListener() { m_server->close(); }

bool QuitChannelListener::Listen() {
    std::filesystem::path path = QuitChannel::SocketPath(m_title);
    if (path.empty()) return false;
    const QString name = QString::fromStdString(path.string());
    std::error_code error;
    // An existing socket file is probed: if a server answers, the title is taken and listening
    // fails; otherwise the file is stale and is removed first.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeMs)) return false;
        QLocalServer::removeServer(name);
    }
    return m_server->listen(name);
}

void QuitChannelListener::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once disconnected, including after Read's disconnect.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!QuitChannel::PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // Bytes that arrived before the readyRead connection would not signal again, so they are
        // read now.
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

void QuitChannelListener::Read(QLocalSocket* socket) {
    // Fewer than four bytes waits for the next readyRead; bytes beyond the first four are not
    // read.
    if (socket->bytesAvailable() < kMessageBytes) return;
    const QByteArray bytes = socket->read(kMessageBytes);
    UINT message = 0;
    for (int i = 0; i < kMessageBytes; ++i) message |= static_cast<UINT>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    // One message per connection.
    socket->disconnectFromServer();
    if (message == m_message) PostMessage(m_receiver, m_message, 0, 0);
}
