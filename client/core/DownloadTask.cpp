#include "DownloadTask.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "client/core/CZipFile.h"
#include "client/core/DownloadMessages.h"
#include "client/core/FoldersInTheWay.h"
#include "net/DownloadMarker.h"
#include "net/HttpParsing.h"
#include "net/HttpText.h"
#include "net/RangedGet.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

constexpr long kHeadTimeoutSeconds = 5;
constexpr long kReceiveBufferBytes = 256 * 1024;
// How long a quiet transfer is left before the worker looks at it again; requests wake it sooner.
constexpr int kPollMilliseconds = 1000;

std::int64_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// A transfer held when its perform ends would stay held into the next request.
void ReleaseHold(CURL* curl, bool& held) {
    if (held) curl_easy_pause(curl, CURLPAUSE_CONT);
    held = false;
}

}  // namespace

KeptArchive KeptArchiveOf(const std::string& archivePath) {
    const std::optional<std::int64_t> size = MarkedVersionSize(MarkerPath(archivePath));
    const std::int64_t bytes = FileSize(Files::FromGbk(archivePath));
    if (!size || bytes < 1 || bytes > *size) return {};
    return {bytes, *size};
}

DownloadTask::DownloadTask(std::wstring programFolder, TransferLimits limits)
    : m_strProgramFolder(std::move(programFolder)), m_limits(limits), m_stall(limits) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_ALL); });
    m_pCurl = curl_easy_init();
    m_pMulti = curl_multi_init();
}

DownloadTask::~DownloadTask() {
    Stop();
    if (m_pFile) std::fclose(m_pFile);
    if (m_pMulti) curl_multi_cleanup(m_pMulti);
    if (m_pCurl) curl_easy_cleanup(m_pCurl);
}

int DownloadTask::Start(WindowHandle notifyWindow, int gameId, std::string archivePath, std::string url,
                        int startPaused, std::int64_t expectedTotal, std::int64_t initialDone) {
    m_hNotifyWnd = notifyWindow;
    m_nGameId = gameId;
    m_strArchivePath = std::move(archivePath);
    m_strUrl = std::move(url);
    m_total = expectedTotal;
    m_done = initialDone;
    m_speed.Restart(initialDone, SpeedFigure::Clock::now());
    m_paused = startPaused ? 1 : 0;
    if (startPaused)
        Post(DL_PAUSE);
    else
        StartWorker();
    return 0;
}

void DownloadTask::Resume() {
    if (m_worker.joinable())
        SetPaused(false);
    else
        StartWorker();
}

void DownloadTask::StartWorker() {
    if (m_worker.joinable()) return;
    m_paused = 0;
    m_speed.Continue(SpeedFigure::Clock::now());
    m_worker = std::thread(DownloadThreadProc, this);
}

void DownloadTask::SetPaused(bool paused) {
    if (paused)
        m_speed.Hold();
    else
        m_speed.Continue(SpeedFigure::Clock::now());
    {
        std::lock_guard lock(m_requestLock);
        m_paused = paused ? 1 : 0;
        if (paused) m_pauseAsked = true;
    }
    Wake();
}

std::int64_t DownloadTask::TakeSpeed() {
    return m_speed.Take(Done(), SpeedFigure::Clock::now());
}

void DownloadTask::RequestStop() {
    {
        std::lock_guard lock(m_requestLock);
        m_stopRequested = true;
    }
    Wake();
}

bool DownloadTask::WaitForWorker(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(m_requestLock);
    return m_requestChanged.wait_until(lock, until, [this] { return m_workerEnded || !m_worker.joinable(); });
}

void DownloadTask::Cut() {
    m_cutRequested = true;
}

void DownloadTask::Stop() {
    RequestStop();
    if (!m_worker.joinable()) return;
    Cut();
    m_worker.join();
}

std::optional<DownloadStatus> DownloadTask::FinalStatus() const {
    const int status = m_finalStatus.load();
    if (status < 0) return std::nullopt;
    return static_cast<DownloadStatus>(status);
}

void DownloadTask::Wake() {
    m_requestChanged.notify_all();
    if (m_pMulti) curl_multi_wakeup(m_pMulti);
}

void DownloadTask::Post(unsigned status, LPARAM lParam) const {
    if (!StopRequested()) PostMessage(m_hNotifyWnd, WM_DOWNLOAD_STATUS, MakeParam(m_nGameId, status), lParam);
}

void DownloadTask::End(DownloadStatus status, DownloadFailure failure) {
    m_finalStatus = static_cast<int>(status);
    Post(status, status == DL_INCOMPLETE ? static_cast<LPARAM>(failure) : 0);
}

bool DownloadTask::WaitWhilePaused() {
    std::unique_lock lock(m_requestLock);
    m_requestChanged.wait(lock, [this] { return StopRequested() || !IsPaused(); });
    return !StopRequested();
}

void DownloadTask::Perform() {
    if (curl_multi_add_handle(m_pMulti, m_pCurl) != CURLM_OK) return;
    m_stall.Restart();
    for (int running = 1; running && !StopRequested();) {
        if (curl_multi_perform(m_pMulti, &running) != CURLM_OK) break;
        if (running) curl_multi_poll(m_pMulti, nullptr, 0, kPollMilliseconds, nullptr);
    }
    ReleaseHold(m_pCurl, m_held);
    curl_multi_remove_handle(m_pMulti, m_pCurl);
}

std::string DownloadTask::HeadRequest() {
    std::string headers;
    curl_easy_setopt(m_pCurl, CURLOPT_URL, m_strUrl.c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT, kHeadTimeoutSeconds);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &headers);
    Perform();
    return headers;
}

void DownloadTask::WriteMarker() const {
    if (m_validator.empty() || !WriteVersionMarker(m_markerPath, m_validator, m_remote))
        DeleteFileNarrow(m_markerPath);
}

std::int64_t DownloadTask::OpenArchive(std::int64_t have) {
    // A pipe in the archive's place would hold the open until a reader came, and the quit with it.
    const int fd = open(m_archive.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    m_pFile = fd < 0 ? nullptr : fdopen(fd, "ab");
    if (fd >= 0 && !m_pFile) close(fd);
    const bool sameVersion =
        have > 0 && have < m_remote && MarkerNamesVersion(m_markerPath, m_validator, m_remote);
    if (sameVersion) return have;
    // Bytes of another version, or of a version the server cannot name, are never joined to
    // these: the file starts again from empty, and only then is the new version named beside it.
    const bool emptied = m_pFile && (have == 0 || ftruncate(fileno(m_pFile), 0) == 0);
    if (emptied) {
        WriteMarker();
    } else {
        if (m_pFile) std::fclose(m_pFile);
        m_pFile = nullptr;
        DeleteFileNarrow(m_markerPath);
    }
    return 0;
}

void DownloadTask::TransferFrom(std::int64_t have) {
    // A new connection: nothing was received on its way while the worker waited for it.
    m_speed.Restart(have, SpeedFigure::Clock::now());
    m_rangeStart = have;
    m_answer = Answer::Undecided;
    m_answerHeaders.clear();
    curl_slist* ifRange = SetUpRangedGet(m_pCurl, m_strUrl, have, m_remote, m_validator);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, CollectAnswerHeader);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, WriteToTaskFile);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, this);
    // No bound on the whole transfer: a slow link is never cut while it moves, only the
    // connect time-out and the stall rule apply.
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    Perform();
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(ifRange);
    if (m_pFile && std::fflush(m_pFile) != 0) m_writeFailure = DownloadFailureOf(FailureOfError(errno));
}

bool DownloadTask::AcceptAnswer() {
    const std::string before = m_validator;
    switch (JudgeRangedAnswer(m_answerHeaders, m_rangeStart, m_remote, m_validator)) {
        case RangedAnswer::Append:
            // An empty file takes the version the answer names.
            if (m_validator != before) WriteMarker();
            return true;
        case RangedAnswer::Restart:
            // The whole file (a new version, or a server that ignores ranges): from empty again.
            if (!m_pFile || ftruncate(fileno(m_pFile), 0) != 0) return false;
            m_done = 0;
            m_rangeStart = 0;
            WriteMarker();
            return true;
        case RangedAnswer::Refuse:
            break;
    }
    return false;
}

void DownloadTask::Finish() {
    // A stop lets the unpacking finish, so that a quit keeps a game that was nearly there;
    // only a cut ends it early.
    CZipFile zip;
    zip.SetStopFlag(&m_cutRequested);
    const bool opened = zip.Open(TextCodec::GbkToWide(m_strArchivePath));
    const std::wstring gameFolder = m_strProgramFolder + L"game/" + std::to_wstring(m_nGameId);
    if (opened && zip.ExtractTo(gameFolder)) {
        m_paused = 1;
        DeleteFileNarrow(m_markerPath);
        return End(DL_COMPLETE);
    }
    // Not in: the archive stays for the next attempt when it is whole (no room, or a folder of the
    // game where the archive has a file), and goes when it is broken or not the server's (a
    // refused entry fails the test too).
    const bool whole = opened && zip.TestArchive();
    // Cut short, the archive was judged by nothing: it stays, and the game is unpacked next time.
    if (m_cutRequested) return;
    m_paused = 1;
    if (!whole) {
        DeleteFileNarrow(m_strArchivePath);
        DeleteFileNarrow(m_markerPath);
        return End(DL_INCOMPLETE);
    }
    const DownloadFailure failure = DownloadFailureOf(zip.LastFailure());
    if (failure == DF_FOLDER_IN_THE_WAY) FoldersInTheWay::Keep(m_nGameId, zip.FolderInTheWay());
    End(DL_INCOMPLETE, failure);
}

size_t WriteToTaskFile(char* data, size_t size, size_t count, void* context) {
    auto* task = static_cast<DownloadTask*>(context);
    const size_t bytes = size * count;
    if (task->m_answer == DownloadTask::Answer::Undecided)
        task->m_answer = task->AcceptAnswer() ? DownloadTask::Answer::Kept : DownloadTask::Answer::Refused;
    // A refused answer's body is never stored; a failed write (a full disk) ends the transfer.
    if (task->m_answer == DownloadTask::Answer::Refused || !task->m_pFile) return 0;
    if (std::fwrite(data, 1, bytes, task->m_pFile) != bytes) {
        task->m_writeFailure = DownloadFailureOf(FailureOfError(errno));
        return 0;
    }
    task->m_done += static_cast<std::int64_t>(bytes);
    return bytes;
}

size_t CollectAnswerHeader(char* data, size_t size, size_t count, void* context) {
    KeepLastAnswerHeader(static_cast<DownloadTask*>(context)->m_answerHeaders,
                         std::string_view(data, size * count));
    return size * count;
}

int PollTaskRequests(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* task = static_cast<DownloadTask*>(context);
    if (task->StopRequested()) return 1;
    // The header request is never held: a pause given meanwhile holds the body transfer.
    const bool paused = task->m_holdAllowed && task->IsPaused();
    if (paused && !task->m_held) {
        curl_easy_pause(task->m_pCurl, CURLPAUSE_RECV);
        task->m_held = true;
    } else if (!paused && task->m_held) {
        curl_easy_pause(task->m_pCurl, CURLPAUSE_CONT);
        task->m_held = false;
    }
    return task->m_stall.Stalled(received, task->m_held) ? 1 : 0;
}

void DownloadTask::RunWorker() {
    if (!m_pCurl || !m_pMulti) return End(DL_NO_HEADERS);
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFOFUNCTION, PollTaskRequests);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, this);
    m_limits.ApplyTo(m_pCurl);

    EscapeSpaces(m_strUrl);
    Post(DL_STARTED);
    const std::string header = HeadRequest();
    if (StopRequested()) return;
    if (header.empty()) return End(DL_NO_HEADERS);
    // The length of an error page is not the archive's.
    m_remote = ParseStatusCode(header) == 200 ? ParseContentLength(header) : 0;
    if (m_remote < 1) return End(DL_BAD_LENGTH);
    m_validator = ParseValidator(header);
    m_archive = Files::FromGbk(m_strArchivePath);
    m_markerPath = MarkerPath(m_strArchivePath);

    std::int64_t have = FileSize(m_archive);
    m_total = m_remote;
    // Whole already: an earlier attempt was cut or killed before its files were all in the game
    // folder, which may hold an older version, or part of each.
    if (have == m_remote) {
        m_done = have;
        return Finish();
    }
    // A pause given during the header request holds the download before its transfer begins.
    if (!WaitWhilePaused()) return;
    have = OpenArchive(have);
    m_done = have;

    Post(DL_TRANSFERRING);
    m_holdAllowed = true;
    for (;;) {
        TransferFrom(have);
        if (StopRequested()) break;
        have = FileSize(m_archive);
        const bool heldByUser = m_pauseAsked.exchange(false) || IsPaused();
        if (have == m_remote || m_answer == Answer::Refused || !heldByUser) break;
        // The server may give up on a connection the user holds: once the hold is lifted, the
        // transfer asks again from the end of the file.
        if (!WaitWhilePaused()) break;
        m_done = have;
    }
    m_holdAllowed = false;
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;

    // A whole archive is unpacked even when a stop came with its last bytes: that is work
    // finishing, not a transfer going on.
    const bool whole = FileSize(m_archive) == m_remote;
    if (!whole && StopRequested()) return;
    if (!whole) {
        m_paused = 1;
        return End(DL_INCOMPLETE, m_writeFailure);
    }
    Finish();
}

void DownloadThreadProc(DownloadTask* task) {
    task->RunWorker();
    std::lock_guard lock(task->m_requestLock);
    task->m_workerEnded = true;
    task->m_requestChanged.notify_all();
}
