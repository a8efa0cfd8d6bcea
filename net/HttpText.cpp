#include "HttpText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "net/DownloadMarker.h"
#include "net/HttpParsing.h"
#include "net/RangedGet.h"
#include "net/StallWatch.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"

namespace {

// Sent with every request, as a browser coming from a page would.
constexpr char kClientReferer[] = "http://www.example.com/";
constexpr char kHeadReferer[] = "http://www.example.org/";
constexpr char kUpdaterReferer[] = "http://www.example.net/";

constexpr long kHeadTimeoutMs = 5000;
// Larger blocks than libcurl's default mean fewer callbacks and writes per megabyte.
constexpr long kReceiveBufferBytes = 256 * 1024;
// A transfer is given the time that this many bytes a second would take, plus a second.
constexpr std::int64_t kSlowestBytesPerSecond = 5120;
// A transfer's pace is judged only once this long has passed since its first byte, so that its
// first pieces are not taken for its pace.
constexpr auto kPaceWindow = std::chrono::seconds(3);

using Clock = std::chrono::steady_clock;

// Under an overall bound, a transfer whose pace cannot bring what is still missing before the
// deadline is ended at once, rather than when the bound runs out. Its pace is that of the bytes
// it has brought since the first of them: a server slow to begin its answer shows no pace, and
// until the first byte only the bound ends the wait.
struct PaceWatch {
    std::optional<Clock::time_point> deadline;
    std::optional<Clock::time_point> firstByte;
    bool outpaced = false;

    // True too while no pace has shown.
    bool CanFinish(std::int64_t received, std::int64_t missing, Clock::time_point now) const {
        if (!deadline || !firstByte) return true;
        const double elapsed = std::chrono::duration<double>(now - *firstByte).count();
        const double left = std::chrono::duration<double>(*deadline - now).count();
        return static_cast<double>(received) * left >= static_cast<double>(missing) * elapsed;
    }
    // The answer of a progress callback: non-zero ends the transfer.
    int Watch(std::int64_t received, std::int64_t missing) {
        const auto now = Clock::now();
        if (received > 0 && !firstByte) firstByte = now;
        if (!firstByte || now - *firstByte < kPaceWindow || CanFinish(received, missing, now)) return 0;
        outpaced = true;
        return 1;
    }
};

// What the progress callback of a GET watches.
struct TextWatch {
    StallWatch stall;
    PaceWatch pace;
};

// The ranged GET of DownloadFile. Its answer is judged before the first byte is kept:
// a 206 of the range asked for appends, a 200 of the whole file starts it again from
// empty, anything else is an error page and is thrown away. Under an overall bound, a
// transfer whose pace cannot bring the rest of the file in time is ended.
struct RangedTransfer {
    std::filesystem::path path;
    std::string markerPath;
    std::string validator;  // of the version whose bytes the file holds
    std::int64_t from = 0;
    std::int64_t size = 0;
    std::int64_t have = 0;      // bytes of the file that count
    std::int64_t received = 0;  // bytes this transfer brought
    std::ofstream file;
    std::string headers;
    enum class Verdict { Undecided, Keep, Refuse } verdict = Verdict::Undecided;
    StallWatch stall;
    PaceWatch pace;

    explicit RangedTransfer(const TransferLimits& limits) : stall(limits) {}

    void Judge() {
        const std::string before = validator;
        const RangedAnswer answer = JudgeRangedAnswer(headers, from, size, validator);
        if (answer == RangedAnswer::Refuse) {
            verdict = Verdict::Refuse;
            return;
        }
        if (answer == RangedAnswer::Restart) {
            file.close();
            file.open(path, std::ios::binary | std::ios::trunc);
            have = 0;
        }
        // The marker names the version whose bytes come, before the first of them is kept.
        const bool named = (answer == RangedAnswer::Append && validator == before) ||
                           WriteVersionMarker(markerPath, validator, size);
        verdict = file && named ? Verdict::Keep : Verdict::Refuse;
    }

    bool CanFinish(Clock::time_point now) const { return pace.CanFinish(received, size - have, now); }
};

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    KeepLastAnswerHeader(static_cast<RangedTransfer*>(target)->headers, std::string_view(data, size * count));
    return size * count;
}

size_t WriteRangedBody(char* data, size_t size, size_t count, void* target) {
    auto* transfer = static_cast<RangedTransfer*>(target);
    if (transfer->verdict == RangedTransfer::Verdict::Undecided) transfer->Judge();
    if (transfer->verdict == RangedTransfer::Verdict::Refuse) return 0;
    const size_t written = WriteToStream(data, size, count, &transfer->file);
    transfer->have += static_cast<std::int64_t>(written);
    transfer->received += static_cast<std::int64_t>(written);
    return written;
}

// libcurl progress callback of the ranged GET: ends a stalled transfer, and one too slow for the
// overall bound.
int WatchRangedTransfer(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<RangedTransfer*>(target);
    if (transfer->stall.Stalled(transfer->received, false)) return 1;
    return transfer->pace.Watch(transfer->received, transfer->size - transfer->have);
}

// libcurl progress callback of a GET: the same; the pace once the answer has named its length.
int WatchText(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* watch = static_cast<TextWatch*>(target);
    if (watch->stall.Stalled(now, false)) return 1;
    if (total <= 0) return 0;
    return watch->pace.Watch(now, total - now);
}

// A body that is UTF-8 comes back in the local code page; anything else is taken to be
// in it already. A body that is clean in neither (a stray byte, a character outside the
// lenient test) is read the way that keeps more of its characters.
std::string BodyToLocal(const std::string& body) {
    if (IsUtf8(body.data(), body.size()) || TextCodec::IsValidUtf8(body))
        return WideToLocal(Utf8ToWide(body));
    const std::wstring asUtf8 = Utf8ToWide(body);
    if (std::ranges::count(asUtf8, L'?') < std::ranges::count(LocalToWide(body), L'?'))
        return WideToLocal(asUtf8);
    return body;
}

std::int64_t LocalFileSize(const std::string& localPath) {
    std::error_code error;
    auto size = std::filesystem::file_size(Files::FromGbk(localPath), error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t WriteToStream(const char* data, size_t size, size_t count, std::ofstream* stream) {
    // A failed write (a full disk, a file that would not open) ends the transfer at once.
    if (!stream->write(data, static_cast<std::streamsize>(size * count))) return 0;
    return size * count;
}

HttpText::HttpText(Program program, TransferLimits limits) : m_program(program), m_limits(limits) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_ALL); });
    m_pCurl = curl_easy_init();
    if (m_limits.totalSeconds > 0) m_deadline = Clock::now() + std::chrono::seconds(m_limits.totalSeconds);
}

HttpText::~HttpText() {
    if (m_pCurl) curl_easy_cleanup(m_pCurl);
}

std::optional<long> HttpText::TimeoutMs(long ownMs) const {
    if (!m_deadline) return ownMs;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*m_deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    return ownMs > 0 ? std::min<long>(ownMs, static_cast<long>(left)) : static_cast<long>(left);
}

std::string HttpText::Get(const std::string& url) {
    m_strUrl = url;
    m_nStatus = 0;
    std::string body;
    const std::optional<long> timeout = TimeoutMs(0);
    if (!m_pCurl || !timeout) return body;
    curl_easy_setopt(m_pCurl, CURLOPT_URL, m_strUrl.c_str());
    // A plain GET, whatever an earlier request of this handle set.
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT_MS, *timeout);
    curl_easy_setopt(m_pCurl, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(m_pCurl, CURLOPT_REFERER,
                     m_program == Program::Client ? kClientReferer : kUpdaterReferer);
    m_limits.ApplyTo(m_pCurl);
    TextWatch watch{StallWatch(m_limits), {}};
    watch.pace.deadline = m_deadline;
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFOFUNCTION, WatchText);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, &watch);
    CURLcode result = curl_easy_perform(m_pCurl);
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &m_nStatus);
    // A text that could not come in time at its pace: nothing after it can either.
    if (watch.pace.outpaced) m_deadline = Clock::now();
    // A body cut short is not the answer; it counts as nothing arrived.
    if (result != CURLE_OK || body.empty()) return {};

    const std::string refused = m_program == Program::Client ? std::string() : std::string("error");
    if (m_nStatus != 200) return refused;
    if (m_program == Program::Updater) {
        const char* type = nullptr;
        curl_easy_getinfo(m_pCurl, CURLINFO_CONTENT_TYPE, &type);
        if (!type || std::string_view(type).find("text") == std::string_view::npos) return refused;
    }
    return BodyToLocal(body);
}

std::string HttpText::Head(const std::string& url) {
    std::string headers;
    m_nStatus = 0;
    const std::optional<long> timeout = TimeoutMs(kHeadTimeoutMs);
    if (!m_pCurl || !timeout) return headers;
    m_limits.ApplyTo(m_pCurl);
    curl_easy_setopt(m_pCurl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT_MS, *timeout);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &headers);
    curl_easy_setopt(m_pCurl, CURLOPT_REFERER, kHeadReferer);
    curl_easy_perform(m_pCurl);
    curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &m_nStatus);
    return headers;
}

int HttpText::DownloadFile(const std::string& localPath, const std::string& url) {
    m_strLocalPath = localPath;
    m_strUrl = url;
    const std::string markerPath = MarkerPath(localPath);
    EscapeSpaces(m_strUrl);

    const std::string header = Head(m_strUrl);
    // Only a 200 describes the file; the length of an error page is not the file's.
    if (header.empty() || m_nStatus != 200) return -1;
    m_nRemoteSize = ParseContentLength(header);
    const std::string validator = ParseValidator(header);
    if (m_nRemoteSize < 1) return -1;

    m_nLocalSize = LocalFileSize(localPath);
    std::error_code error;
    // A marker beside a file of the remote size means that the bytes may be of another version.
    if (m_nLocalSize == m_nRemoteSize && !std::filesystem::exists(Files::FromGbk(markerPath), error))
        return 0;
    const std::optional<long> timeout =
        TimeoutMs(((m_nRemoteSize - m_nLocalSize) / kSlowestBytesPerSecond + 1) * 1000);
    if (!timeout) return -1;
    CheckMarker(markerPath, localPath, validator);
    if (m_nLocalSize == m_nRemoteSize) {
        // Its last transfer completed it, and ended before its marker went.
        DeleteFileNarrow(markerPath);
        return 0;
    }
    // A file from empty is named before its first byte, so a transfer cut short at any moment
    // leaves the version of its bytes beside them.
    if (m_nLocalSize == 0 && !WriteVersionMarker(markerPath, validator, m_nRemoteSize)) return -1;

    RangedTransfer transfer(m_limits);
    transfer.path = Files::FromGbk(localPath);
    transfer.markerPath = markerPath;
    transfer.validator = validator;
    transfer.from = m_nLocalSize;
    transfer.size = m_nRemoteSize;
    transfer.have = m_nLocalSize;
    transfer.pace.deadline = m_deadline;
    transfer.file.open(transfer.path,
                       std::ios::binary | (m_nLocalSize > 0 ? std::ios::app : std::ios::trunc));
    if (!transfer.file) return -1;

    curl_slist* ifRange = SetUpRangedGet(m_pCurl, m_strUrl, m_nLocalSize, m_nRemoteSize, validator);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT_MS, *timeout);
    curl_easy_setopt(m_pCurl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, WriteRangedBody);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFOFUNCTION, WatchRangedTransfer);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(m_pCurl);
    m_nStatus = ParseStatusCode(transfer.headers);
    transfer.file.close();
    // The handle must not keep pointers to this transfer.
    curl_easy_setopt(m_pCurl, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, nullptr);
    curl_slist_free_all(ifRange);

    // A file whose transfer could not finish in time at its pace, or whose own time-out passed
    // before its first byte: the files after it cannot either, so the bound ends now and the
    // start goes on.
    const bool timedOut = result == CURLE_OPERATION_TIMEDOUT;
    if (transfer.pace.outpaced || (timedOut && (transfer.received == 0 || !transfer.CanFinish(Clock::now()))))
        m_deadline = Clock::now();
    if (LocalFileSize(localPath) == m_nRemoteSize) {
        DeleteFileNarrow(markerPath);
        return 0;
    }
    return -1;
}

void HttpText::CheckMarker(const std::string& markerPath, const std::string& localPath,
                           const std::string& validator) {
    if (m_nLocalSize > 0 && m_nLocalSize <= m_nRemoteSize &&
        MarkerNamesVersion(markerPath, validator, m_nRemoteSize))
        return;
    DeleteFileNarrow(localPath);
    m_nLocalSize = 0;
}
