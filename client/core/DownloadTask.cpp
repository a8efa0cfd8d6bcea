#include "DownloadTask.h"

#include <mutex>
#include <system_error>

#include <unistd.h>

#include "client/core/CZipFile.h"
#include "client/core/DownloadMessages.h"
#include "client/core/HttpParsing.h"
#include "client/core/HttpText.h"
#include "client/core/TransferLimits.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

constexpr long kHeadTimeoutSeconds = 5;
// A transfer is given the time that this many bytes a second would take, plus a second.
constexpr std::int64_t kSlowestBytesPerSecond = 5120;
constexpr long kReceiveBufferBytes = 256 * 1024;

std::int64_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// A transfer held when its perform ended would stay held into the next request.
void ReleaseHold(CURL* curl, bool& held) {
    if (held) curl_easy_pause(curl, CURLPAUSE_CONT);
    held = false;
}

}  // namespace

DownloadTask::DownloadTask(std::wstring programFolder) : m_strProgramFolder(std::move(programFolder)) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_ALL); });
    m_pCurl = curl_easy_init();
}

DownloadTask::~DownloadTask() {
    Stop();
    if (m_pFile) std::fclose(m_pFile);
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
    m_last = initialDone;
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
    m_worker = std::thread(DownloadThreadProc, this);
}

void DownloadTask::Stop() {
    m_stopRequested = true;
    if (m_worker.joinable()) m_worker.join();
}

void DownloadTask::Post(unsigned status) const {
    if (!StopRequested()) PostMessage(m_hNotifyWnd, WM_DOWNLOAD_STATUS, MakeParam(m_nGameId, status), 0);
}

bool DownloadTask::AcceptAnswer() {
    long status = 0;
    curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &status);
    if (status == 206) {
        // Only the bytes from where the file on disk ends may be appended.
        curl_header* range = nullptr;
        if (curl_easy_header(m_pCurl, "Content-Range", 0, CURLH_HEADER, -1, &range) != CURLHE_OK)
            return false;
        return ParseContentRangeStart(std::string("Content-Range:") + range->value + "\n") == m_rangeStart;
    }
    if (status == 200) {
        // The whole file: it starts again from empty.
        if (!m_pFile || ftruncate(fileno(m_pFile), 0) != 0) return false;
        m_done = 0;
        return true;
    }
    return false;
}

std::string HeadRequest(CURL* curl, const std::string& url) {
    std::string headers;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kHeadTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &headers);
    curl_easy_perform(curl);
    return headers;
}

size_t WriteToTaskFile(char* data, size_t size, size_t count, void* context) {
    auto* task = static_cast<DownloadTask*>(context);
    const size_t bytes = size * count;
    if (task->m_answer == DownloadTask::Answer::Undecided)
        task->m_answer = task->AcceptAnswer() ? DownloadTask::Answer::Kept : DownloadTask::Answer::Refused;
    // A refused answer's body is never stored; a failed write (a full disk) ends the transfer.
    if (task->m_answer == DownloadTask::Answer::Refused || !task->m_pFile ||
        std::fwrite(data, 1, bytes, task->m_pFile) != bytes)
        return 0;
    task->m_done += static_cast<std::int64_t>(bytes);
    return bytes;
}

int PollTaskRequests(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* task = static_cast<DownloadTask*>(context);
    if (task->StopRequested()) return 1;
    const bool paused = task->IsPaused();
    if (paused && !task->m_held) {
        curl_easy_pause(task->m_pCurl, CURLPAUSE_RECV);
        task->m_held = true;
    } else if (!paused && task->m_held) {
        curl_easy_pause(task->m_pCurl, CURLPAUSE_CONT);
        task->m_held = false;
    }
    return 0;
}

void DownloadThreadProc(DownloadTask* task) {
    CURL* curl = task->m_pCurl;
    if (!curl) return task->Post(DL_NO_HEADERS);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, PollTaskRequests);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, task);
    TransferLimits().ApplyTo(curl);

    EscapeSpaces(task->m_strUrl);
    task->Post(DL_STARTED);
    const std::string header = HeadRequest(curl, task->m_strUrl);
    ReleaseHold(curl, task->m_held);
    if (task->StopRequested()) return;
    if (header.empty()) return task->Post(DL_NO_HEADERS);
    // The length of an error page is not the archive's.
    const std::int64_t remote = ParseStatusCode(header) == 200 ? ParseContentLength(header) : 0;
    if (remote < 1) return task->Post(DL_BAD_LENGTH);

    const std::filesystem::path archive = Files::FromGbk(task->m_strArchivePath);
    std::int64_t have = FileSize(archive);
    if (have == remote) {
        task->m_paused = 1;
        return task->Post(DL_COMPLETE);
    }
    task->m_pFile = std::fopen(archive.c_str(), "ab");
    // Longer than the remote file: fetched again from the start.
    if (have > remote && task->m_pFile && ftruncate(fileno(task->m_pFile), 0) == 0) have = 0;
    task->m_done = have;
    task->m_last = have;
    task->m_total = remote;
    task->m_rangeStart = have;
    task->m_answer = DownloadTask::Answer::Undecided;

    const std::string range = std::to_string(have) + "-" + std::to_string(remote);
    const long timeout = static_cast<long>((remote - have) / kSlowestBytesPerSecond + 1);
    curl_easy_setopt(curl, CURLOPT_URL, task->m_strUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToTaskFile);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, task);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);

    task->m_paused = 0;
    task->Post(DL_TRANSFERRING);
    curl_easy_perform(curl);
    ReleaseHold(curl, task->m_held);
    if (task->m_pFile) std::fclose(task->m_pFile);
    task->m_pFile = nullptr;
    if (task->StopRequested()) return;

    if (FileSize(archive) != remote) {
        task->m_paused = 1;
        return task->Post(DL_INCOMPLETE);
    }
    // The unzip thread unpacks again when the game is run and its folder is not usable.
    const std::wstring gameFolder = task->m_strProgramFolder + L"game/" + std::to_wstring(task->m_nGameId);
    CZipFile zip;
    zip.SetStopFlag(&task->m_stopRequested);
    if (zip.Open(TextCodec::GbkToWide(task->m_strArchivePath))) zip.ExtractTo(gameFolder);
    task->m_paused = 1;
    task->Post(DL_COMPLETE);
}
