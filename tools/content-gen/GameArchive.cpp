/*
 * Writes a zip archive through minizip into a ".part" file beside the target and renames it over
 * the target only when every step succeeded. Every entry goes through Add, which opens it with
 * fixed metadata, lets a callback write the body and closes it, folding each result into m_ok.
 * After one failure, every later Add and Finish returns false.
 */
#include "GameArchive.h"

#include <vector>

#include <minizip/zip.h>

namespace {

// Every entry gets the same timestamp and attributes, so equal input gives equal archive bytes.
zip_fileinfo FixedInfo() {
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2026;
    info.tmz_date.tm_mon = 0;  // January
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_hour = 12;
    // Unix permission bits live in the top half of the external attributes.
    info.external_fa = 0644u << 16;
    return info;
}

}  // namespace

GameArchive::GameArchive(std::filesystem::path path) : m_path(std::move(path)) {
    m_temp = m_path;
    m_temp += ".part";
    m_zip = zipOpen64(m_temp.c_str(), APPEND_STATUS_CREATE);
    m_ok = m_zip != nullptr;
}

GameArchive::~GameArchive() {
    if (m_zip) {
        zipClose(static_cast<zipFile>(m_zip), nullptr);
        std::error_code error;
        std::filesystem::remove(m_temp, error);
    }
}

bool GameArchive::Add(const std::string& name, bool deflate, const auto& writeBody) {
    if (!m_ok) return false;
    auto* zip = static_cast<zipFile>(m_zip);
    zip_fileinfo info = FixedInfo();
    // Method 0 with level 0 stores the body uncompressed. The final 1 asks for zip64 headers, so
    // packs over 4 GiB fit.
    m_ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 deflate ? Z_DEFLATED : 0, deflate ? Z_DEFAULT_COMPRESSION : 0, 1) == ZIP_OK;
    m_ok = m_ok && writeBody(zip);
    m_ok = zipCloseFileInZip(zip) == ZIP_OK && m_ok;
    return m_ok;
}

bool GameArchive::AddText(const std::string& name, std::string_view bytes) {
    return Add(name, true, [&](zipFile zip) {
        return zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    });
}

bool GameArchive::AddPack(const std::string& name, std::uint64_t size, std::uint64_t seed) {
    return Add(name, false, [&](zipFile zip) {
        std::vector<std::uint64_t> block(8192);
        // Xorshift64 with shifts 13, 7 and 17. Setting the low bit keeps the state from ever being
        // zero, which would emit zeros forever.
        std::uint64_t state = seed | 1;
        for (std::uint64_t left = size; left > 0;) {
            for (std::uint64_t& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            const std::uint64_t bytes = std::min<std::uint64_t>(left, block.size() * sizeof(std::uint64_t));
            if (zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(bytes)) != ZIP_OK) return false;
            left -= bytes;
        }
        return true;
    });
}

bool GameArchive::Finish() {
    if (!m_zip) return false;
    m_ok = zipClose(static_cast<zipFile>(m_zip), nullptr) == ZIP_OK && m_ok;
    m_zip = nullptr;
    std::error_code error;
    if (m_ok) std::filesystem::rename(m_temp, m_path, error);
    if (!m_ok || error) {
        std::filesystem::remove(m_temp, error);
        return false;
    }
    return true;
}
