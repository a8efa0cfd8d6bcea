/*
 * Drives the hand-over with the running client as a chain of steps on one single-shot timer. It
 * posts a quit message to the main window, then to the second window, then checks the process list
 * with growing waits. Once no process of the client's image in this program folder remains,
 * clientGone is emitted. Schedule rewires the timer to the next step each time, so only one step
 * is connected at once.
 */
#include "ClientHandOver.h"

#include <system_error>

#include "AsciiCase.h"
#include "UpdateMessages.h"
#include "platform/Files.h"
#include "platform/QuitChannel.h"
#include "platform/TextCodec.h"

ClientHandOver::ClientHandOver(Client client, Timings timings, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_clientImage(ClientImage(m_client)), m_timings(timings) {
    m_timer.setSingleShot(true);
}

// When the folder cannot be listed, the error code leaves the directory loop empty and the plain
// folder / name is returned.
std::filesystem::path ClientHandOver::ClientImage(const Client& client) {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(Files::FromWide(client.programFolder), error);
    const std::string name = TextCodec::WideToUtf8(client.exeName);
    if (std::filesystem::exists(folder / name, error)) return folder / name;
    // The configuration may write the name in other letter case than the file has.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (LowerAscii(entry.path().filename().string()) == LowerAscii(name)) return entry.path();
    return folder / name;
}

void ClientHandOver::Start() {
    Schedule(m_timings.closeDelay, &ClientHandOver::RequestMainWindowQuit);
}

void ClientHandOver::Schedule(std::chrono::milliseconds delay, void (ClientHandOver::*step)()) {
    // Drops the previous step's connection; without this a timeout would run every step connected
    // so far.
    m_timer.disconnect();
    connect(&m_timer, &QTimer::timeout, this, step);
    m_timer.start(delay);
}

// The waits between the steps are timers, so the window keeps painting meanwhile.
void ClientHandOver::RequestMainWindowQuit() {
    if (!m_client.windowName.empty()) QuitChannel::PostToWindow(m_client.windowName, WM_CLIENT_QUIT);
    Schedule(m_timings.afterFirstRequest, &ClientHandOver::RequestSecondWindowQuit);
}

void ClientHandOver::RequestSecondWindowQuit() {
    if (!m_client.mWindowName.empty() && QuitChannel::PostToWindow(m_client.mWindowName, WM_CLIENT_QUIT)) {
        Schedule(m_timings.afterSecondRequest, &ClientHandOver::BeginWaiting);
        return;
    }
    // No second window name, or the message could not be posted: the wait for that window is
    // skipped.
    BeginWaiting();
}

void ClientHandOver::BeginWaiting() {
    m_nWaitTicks = 0;
    Schedule(m_timings.firstCheck, &ClientHandOver::WaitTick);
}

void ClientHandOver::WaitTick() {
    ++m_nWaitTicks;
    if (IsClientRunning()) {
        // The n-th check is followed by a wait of n * checkStep: with 500 ms that is 500, 1000,
        // 1500 ms and so on.
        Schedule(m_nWaitTicks * m_timings.checkStep, &ClientHandOver::WaitTick);
        return;
    }
    emit clientGone();
}

bool ClientHandOver::IsClientRunning() const {
    bool found = false;
    // Every process is checked rather than stopping at the first match, so each copy of the client
    // past the limit is ended in the same pass.
    for (const Processes::ProcessEntry& process : Processes::List())
        if (CheckClientProcess(process)) found = true;
    return found;
}

bool ClientHandOver::CheckClientProcess(const Processes::ProcessEntry& process) const {
    // Another installation's client holds none of this folder's files: it is left alone.
    if (process.image.parent_path() != m_clientImage.parent_path()) return false;
    if (LowerAscii(m_clientImage.filename().string()) != LowerAscii(process.image.filename().string()))
        return false;
    if (m_nWaitTicks > kChecksBeforeKill) Processes::Kill(process.pid);
    // A process just ended still counts as running here; the next tick finds out whether it is
    // gone.
    return true;
}

bool ClientHandOver::StartClient() const {
    // Looked for again: the update may have added the client under other letter case.
    const std::filesystem::path image = ClientImage(m_client);
    return Processes::StartDetached(image, {}, image.parent_path());
}
