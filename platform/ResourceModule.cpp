/*
 * Loads a resource library with dlopen, binds its lookup function by name and answers Find through
 * it. Open first closes any earlier library, and a library without the lookup is unloaded again,
 * so IsOpen stays false.
 */
#include "ResourceModule.h"

#include <dlfcn.h>

ResourceModule::~ResourceModule() { Close(); }

bool ResourceModule::Open(const std::filesystem::path& path) {
    Close();
    // RTLD_LOCAL keeps the library's symbols out of the process, so nothing binds to it and
    // Close() can really unload it.
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char* error = dlerror();
        m_error = error ? error : "cannot load " + path.string();
        return false;
    }
    m_lookup = reinterpret_cast<LookupFunction>(dlsym(m_library, kLookupSymbol));
    if (!m_lookup) {
        m_error = path.string() + " has no " + kLookupSymbol;
        // Unloading leaves the module closed but keeps m_error, since Close never clears it.
        Close();
        return false;
    }
    m_error.clear();
    return true;
}

void ResourceModule::Close() {
    m_lookup = nullptr;
    if (m_library) dlclose(m_library);
    m_library = nullptr;
}

std::span<const std::uint8_t> ResourceModule::Find(const char* type, int id) const {
    if (!m_lookup) return {};
    const unsigned char* data = nullptr;
    size_t size = 0;
    // Only a return of exactly 1 with non-null data counts as found; the span points into the
    // library's memory.
    if (m_lookup(type, id, &data, &size) != 1 || !data) return {};
    return {data, size};
}
