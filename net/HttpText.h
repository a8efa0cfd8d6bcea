#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "TransferLimits.h"

// One libcurl handle for one short sequence of requests: a URL fetched into text (Get),
// or into a local file that resumes where an earlier attempt stopped (DownloadFile).
// URLs and local paths are narrow text in the local (GBK) code page. Not copied; used
// by one thread. The limits' overall bound holds for all its requests together.
class HttpText {
  public:
    // The client keeps any 200 answer; the updater also wants a text Content-Type and
    // reports a refusal as "error".
    enum class Program { Client, Updater };

    explicit HttpText(Program program = Program::Client, TransferLimits limits = {});
    ~HttpText();
    HttpText(const HttpText&) = delete;
    HttpText& operator=(const HttpText&) = delete;

    // The body of a 200 answer, converted to the local code page when it is UTF-8; an
    // empty text when nothing (or a transfer cut short) arrived; a refusal gives an empty
    // text (client) or "error" (updater).
    std::string Get(const std::string& url);
    // The status line and header lines as received; empty when nothing arrived.
    std::string Head(const std::string& url);
    // 0 when the local file is complete, -1 when it is not. While it is not, the marker beside
    // it names the version its bytes come from (DownloadMarker.h), and only that version's
    // bytes are ever added to them. Once the overall bound has passed, nothing is asked.
    int DownloadFile(const std::string& localPath, const std::string& url);

  private:
    // Keeps the partial local file only while the marker names the version the HEAD names;
    // otherwise deletes it and sets m_nLocalSize to 0.
    void CheckMarker(const std::string& markerPath, const std::string& localPath,
                     const std::string& validator);
    // The time-out of a request whose own bound is ownMs (0: none), within what is left of the
    // overall bound; nothing once that has passed.
    std::optional<long> TimeoutMs(long ownMs) const;

    std::string m_strUrl;
    CURL* m_pCurl = nullptr;
    std::int64_t m_nRemoteSize = 0;
    std::int64_t m_nLocalSize = 0;
    std::string m_strLocalPath;
    long m_nStatus = 0;  // of the last request; 0 when no answer arrived
    Program m_program;
    TransferLimits m_limits;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;  // of the overall bound
};

// libcurl write callback that appends every delivered block to a std::string.
size_t AppendToString(char* data, size_t size, size_t count, void* target);

// libcurl write callback for a file: writes every delivered byte; a failed write gives 0,
// which ends the transfer.
size_t WriteToStream(const char* data, size_t size, size_t count, std::ofstream* stream);
