#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <QObject>
#include <QTimer>

#include "platform/Processes.h"

// The updater's side of the hand-over with the client: asks the client's windows to quit,
// waits until no client of this program folder runs (ending it from the sixth check on),
// and starts the client again after the update.
class ClientHandOver : public QObject {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds closeDelay{100};           // from the window's opening to the first request
        std::chrono::milliseconds afterFirstRequest{3000};   // for the main window to go
        std::chrono::milliseconds afterSecondRequest{1500};  // for the second window to go
        std::chrono::milliseconds firstCheck{2000};          // from the requests to the first check
        std::chrono::milliseconds checkStep{500};            // the n-th wait after it is n steps long
    };
    static constexpr int kChecksBeforeKill = 5;

    struct Client {
        std::wstring programFolder;  // with a trailing "/"
        std::wstring windowName;
        std::wstring mWindowName;
        std::wstring exeName;
    };

    ClientHandOver(Client client, Timings timings, QObject* parent = nullptr);

    // Begins: the first quit request follows after closeDelay.
    void Start();
    // True when the process is this folder's client (its name compared without regard to
    // case); from the sixth check on such a process is ended.
    bool CheckClientProcess(const Processes::ProcessEntry& process) const;
    bool IsClientRunning() const;
    // Starts the client detached, in the program folder. False when it cannot be run.
    bool StartClient() const;

signals:
    // No client runs any more: the files may be replaced.
    void clientGone();

private:
    void RequestMainWindowQuit();
    void RequestSecondWindowQuit();
    void BeginWaiting();
    void WaitTick();
    void Schedule(std::chrono::milliseconds delay, void (ClientHandOver::*step)());

    Client m_client;
    std::filesystem::path m_clientImage;
    Timings m_timings;
    int m_nWaitTicks = 0;
    QTimer m_timer;
};
