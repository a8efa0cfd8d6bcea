#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP (Ctrl+C, the session ending) into a call on the UI thread,
// so the client ends its regular way and saves what it holds. One instance at a time.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void Drain();

    std::function<void()> m_onQuit;
    QSocketNotifier* m_notifier = nullptr;
};
