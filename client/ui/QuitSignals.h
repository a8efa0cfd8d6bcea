#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP (Ctrl+C, the session ending) into a call on the UI thread,
// so the client ends its regular way and saves what it holds. One instance at a time; the
// signals stay caught after it has gone, so a later one cannot cut the end of the process short.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);

private:
    void Drain();

    std::function<void()> m_onQuit;
    QSocketNotifier* m_notifier = nullptr;
};
