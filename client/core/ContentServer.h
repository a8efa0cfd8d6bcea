#pragma once

#include <string>

// The one place that knows where the content server is. Every class that fetches
// builds its URLs from BaseAddress(); tests point it at their own server.
namespace ContentServer {

// Scheme, host, port and a trailing "/", e.g. "http://127.0.0.1:18080/".
std::string BaseAddress();
// A missing trailing "/" is added.
void SetBaseAddress(std::string address);

}  // namespace ContentServer
