#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// A loaded resource library (a shared object exporting one lookup function) from which
// resources are read by type and numeric id. The bytes a lookup returns live only while the
// module is open; callers copy what they keep before Close().
class ResourceModule {
public:
    // The C function every resource library exports under this name: fills data and size and
    // returns 1 when the library holds a resource of that type ("PNG", "ICON") and id, else 0.
    using LookupFunction = int (*)(const char* type, int id, const unsigned char** data, size_t* size);
    static constexpr const char* kLookupSymbol = "OrbelleFindResource";

    ResourceModule() = default;
    ~ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // False when the file is missing, is no loadable library or lacks the lookup function.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_lookup != nullptr; }
    const std::string& LastError() const { return m_error; }

    // Empty span when the module is closed or has no such resource.
    std::span<const std::uint8_t> Find(const char* type, int id) const;

private:
    void* m_library = nullptr;
    LookupFunction m_lookup = nullptr;
    std::string m_error;
};
