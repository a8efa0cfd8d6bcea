/*
 * Makes a uniquely named folder with mkdtemp and removes it recursively on destruction; Write and
 * Read take paths relative to it.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/TextCodec.h"

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbelle-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the path of the folder it created.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // Owner permissions on the top folder are restored first, so a test that locked the folder
    // does not stop its removal; errors are ignored.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(m_path, error);
}

std::wstring TempFolder::WideFolder() const { return TextCodec::Utf8ToWide(m_path.string() + "/"); }

std::filesystem::path TempFolder::Write(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    // Creates missing parent folders and replaces any earlier file with the given bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempFolder::Read(std::string_view relative) const {
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
