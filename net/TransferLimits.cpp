#include "TransferLimits.h"

void TransferLimits::ApplyTo(CURL* curl) const {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    // Time-outs by signal are unsafe in a threaded program; the resolver here is local.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}
