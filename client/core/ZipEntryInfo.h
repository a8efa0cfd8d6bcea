#pragma once

#include <cstdint>
#include <string>

// What the archive says about one entry.
struct ZipEntryInfo {
    std::wstring name;  // path inside the archive, "\" as separator
    std::wstring comment;
    std::uint32_t version = 0;  // made by: the high byte names the system (3 is Unix)
    std::uint32_t versionNeeded = 0;
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint32_t dosDateTime = 0;  // DOS date in the high 16 bits, DOS time in the low 16 bits
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;  // made on Unix: the file mode in the high 16 bits
    bool isFolder = false;
    bool nameTooLong = false;  // the name did not fit the name buffer and was not read
};
