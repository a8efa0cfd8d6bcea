#include "HttpText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "client/core/DownloadMarker.h"
#include "client/core/HttpParsing.h"
#include "client/core/TextEncoding.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

// Sent with every request, as a browser coming from a page would.
constexpr char kClientReferer[] = "http://www.example.com/";
constexpr char kHeadReferer[] = "http://www.example.org/";
constexpr char kUpdaterReferer[] = "http://www.example.net/";

constexpr long kHeadTimeoutSeconds = 5;
// Larger blocks than libcurl's default mean fewer callbacks and writes per megabyte.
constexpr long kReceiveBufferBytes = 256 * 1024;
// A transfer is given the time that this many bytes a second would take, plus a second.
constexpr std::int64_t kSlowestBytesPerSecond = 5120;

// The ranged GET of DownloadFile. Its answer is judged before the first byte is kept:
// a 206 of the range asked for appends, a 200 of the whole file starts it again from
// empty, anything else is an error page and is thrown away.
struct RangedTransfer {
    std::filesystem::path path;
    std::string markerPath;
    std::string validator;  // of the version whose bytes the file holds
    std::int64_t from = 0;
    std::int64_t size = 0;
    std::ofstream file;
    std::string headers;
    enum class Verdict { Undecided, Keep, Refuse } verdict = Verdict::Undecided;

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
        }
        // The marker names the version whose bytes come, before the first of them is kept.
        const bool named = (answer == RangedAnswer::Append && validator == before) ||
                           WriteVersionMarker(markerPath, validator, size);
        verdict = file && named ? Verdict::Keep : Verdict::Refuse;
    }
};

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    KeepLastAnswerHeader(static_cast<RangedTransfer*>(target)->headers, std::string_view(data, size * count));
    return size * count;
}

size_t WriteRangedBody(char* data, size_t size, size_t count, void* target) {
    auto* transfer = static_cast<RangedTransfer*>(target);
    if (transfer->verdict == RangedTransfer::Verdict::Undecided) transfer->Judge();
    if (transfer->verdict == RangedTransfer::Verdict::Refuse) return 0;
    return WriteToStream(data, size, count, &transfer->file);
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
}

HttpText::~HttpText() {
    if (m_pCurl) curl_easy_cleanup(m_pCurl);
}

std::string HttpText::Get(const std::string& url) {
    m_strUrl = url;
    m_nStatus = 0;
    std::string body;
    if (!m_pCurl) return body;
    curl_easy_setopt(m_pCurl, CURLOPT_URL, m_strUrl.c_str());
    // A plain GET without a time-out, whatever an earlier request of this handle set.
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(m_pCurl, CURLOPT_REFERER,
                     m_program == Program::Client ? kClientReferer : kUpdaterReferer);
    m_limits.ApplyTo(m_pCurl);
    CURLcode result = curl_easy_perform(m_pCurl);
    curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &m_nStatus);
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
    if (!m_pCurl) return headers;
    m_limits.ApplyTo(m_pCurl);
    curl_easy_setopt(m_pCurl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT,
                     m_limits.totalSeconds > 0 ? std::min(kHeadTimeoutSeconds, m_limits.totalSeconds)
                                               : kHeadTimeoutSeconds);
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
    const auto started = std::chrono::steady_clock::now();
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
    CheckMarker(markerPath, localPath, validator);
    if (m_nLocalSize == m_nRemoteSize) {
        // Its last transfer completed it, and ended before its marker went.
        DeleteFileNarrow(markerPath);
        return 0;
    }
    // A file from empty is named before its first byte, so a transfer cut short at any moment
    // leaves the version of its bytes beside them.
    if (m_nLocalSize == 0 && !WriteVersionMarker(markerPath, validator, m_nRemoteSize)) return -1;

    RangedTransfer transfer;
    transfer.path = Files::FromGbk(localPath);
    transfer.markerPath = markerPath;
    transfer.validator = validator;
    transfer.from = m_nLocalSize;
    transfer.size = m_nRemoteSize;
    transfer.file.open(transfer.path,
                       std::ios::binary | (m_nLocalSize > 0 ? std::ios::app : std::ios::trunc));
    if (!transfer.file) return -1;

    const std::string range = std::to_string(m_nLocalSize) + "-" + std::to_string(m_nRemoteSize);
    long timeout = static_cast<long>((m_nRemoteSize - m_nLocalSize) / kSlowestBytesPerSecond + 1);
    if (m_limits.totalSeconds > 0) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        timeout = std::clamp(m_limits.totalSeconds - static_cast<long>(spent.count()), 1L, timeout);
    }
    // A server whose file has changed since the kept bytes answers with the whole new file.
    curl_slist* ifRange = nullptr;
    if (m_nLocalSize > 0) ifRange = curl_slist_append(nullptr, ("If-Range: " + validator).c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_URL, m_strUrl.c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, ifRange);
    curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(m_pCurl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, WriteRangedBody);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_perform(m_pCurl);
    m_nStatus = ParseStatusCode(transfer.headers);
    transfer.file.close();
    // The handle must not keep pointers to this transfer.
    curl_easy_setopt(m_pCurl, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, nullptr);
    curl_slist_free_all(ifRange);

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
