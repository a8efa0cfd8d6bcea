/*
 * Holds the server address under a mutex, so readers and the setter on other threads always see
 * whole strings.
 */
#include "ContentServer.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::string g_address = ORBELLE_CONTENT_SERVER_DEFAULT;

}  // namespace

namespace ContentServer {

std::string BaseAddress() {
    std::lock_guard guard(g_lock);
    return g_address;
}

void SetBaseAddress(std::string address) {
    // An empty address becomes "/".
    if (address.empty() || address.back() != '/') address += '/';
    std::lock_guard guard(g_lock);
    g_address = std::move(address);
}

}  // namespace ContentServer
