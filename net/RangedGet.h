#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

// Sets the handle up to GET url's bytes from `from` to `to`. With bytes kept (from > 0) the
// request carries If-Range: validator, so a server whose file has changed since they came
// answers with the whole new file. Returns the header list, for the caller to free with
// curl_slist_free_all once the transfer is over.
curl_slist* SetUpRangedGet(CURL* curl, const std::string& url, std::int64_t from, std::int64_t to,
                           const std::string& validator);
