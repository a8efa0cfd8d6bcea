#pragma once

#include <string>

#include <QObject>

#include "Message.h"
#include "WindowHandle.h"

class QLocalServer;
class QLocalSocket;

// The listening end of the quit channel, owned by a program's main window: a sender that
// names the window's title and the one message this listener relays gets that message
// posted to the window (wParam and lParam 0). Anything else is dropped.
class QuitChannelListener : public QObject {
    Q_OBJECT
public:
    QuitChannelListener(std::wstring title, WindowHandle receiver, UINT message, QObject* parent = nullptr);
    ~QuitChannelListener() override;

    // Starts listening. False when another live window already listens under the title or
    // the socket cannot be made; a socket file left by a program that died is replaced.
    bool Listen();

private:
    void Accept();
    void Read(QLocalSocket* socket);

    std::wstring m_title;
    WindowHandle m_receiver;
    UINT m_message;
    QLocalServer* m_server;
};
