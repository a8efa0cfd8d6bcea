/*
 * Prepares a libcurl handle for one ranged GET and returns the header list it attached, which must
 * outlive the transfer.
 */
#include "net/RangedGet.h"

curl_slist* SetUpRangedGet(CURL* curl, const std::string& url, std::int64_t from, std::int64_t to,
                           const std::string& validator) {
    // Both ends are inclusive: from 100 to 199 is 100 bytes.
    const std::string range = std::to_string(from) + "-" + std::to_string(to);
    curl_slist* ifRange = nullptr;
    if (from > 0) ifRange = curl_slist_append(nullptr, ("If-Range: " + validator).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // libcurl copies the range text, so it may end here.
    curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // A null list, when from is 0, clears any headers an earlier request left on the handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, ifRange);
    return ifRange;
}
