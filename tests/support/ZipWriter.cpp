#include "ZipWriter.h"

#include <stdexcept>

#include <zip.h>
#include <zlib.h>

ZipWriter& ZipWriter::Add(Entry entry) {
    m_entries.push_back(std::move(entry));
    return *this;
}

ZipWriter& ZipWriter::Add(const std::string& name, const std::string& data) {
    Entry entry;
    entry.name = name;
    entry.data = data;
    return Add(std::move(entry));
}

void ZipWriter::Write(const std::filesystem::path& path) const {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot create " + path.string());
    for (const Entry& entry : m_entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDateTime;
        info.external_fa = entry.externalAttributes;
        int method = entry.stored ? 0 : Z_DEFLATED;
        int level = entry.stored ? 0 : Z_DEFAULT_COMPRESSION;
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, entry.versionMadeBy,
                                    entry.flags, entry.zip64 ? 1 : 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot add " + entry.name);
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot close " + path.string());
}

ZipWriter::Entry UnixEntry(const std::string& name, const std::string& data, std::uint32_t mode) {
    ZipWriter::Entry entry;
    entry.name = name;
    entry.data = data;
    entry.versionMadeBy = 3 << 8;
    entry.externalAttributes = mode << 16;
    return entry;
}
