#include "CUnzipper.h"

#include <cerrno>
#include <ctime>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include "client/core/RelativePathInside.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

constexpr size_t kNameBufferSize = 260;
constexpr size_t kCommentBufferSize = 256;
constexpr size_t kCopyBufferSize = 256 * 1024;
constexpr unsigned kUtf8NameFlag = 1u << 11;
constexpr unsigned kMadeOnUnix = 3;

unzFile Zip(void* handle) {
    return static_cast<unzFile>(handle);
}

std::wstring DecodeName(const char* bytes, size_t size, unsigned flags) {
    std::string_view text(bytes, size);
    return (flags & kUtf8NameFlag) ? TextCodec::Utf8ToWide(text) : TextCodec::GbkToWide(text);
}

std::optional<mode_t> UnixMode(const ZipEntryInfo& info) {
    if ((info.version >> 8) != kMadeOnUnix) return std::nullopt;
    return static_cast<mode_t>(info.externalAttributes >> 16);
}

int CreateOutputFile(const std::filesystem::path& path) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0666);
    // A symbolic link standing at the entry's place is replaced, never written through.
    if (fd < 0 && errno == ELOOP && unlink(path.c_str()) == 0) fd = open(path.c_str(), flags, 0666);
    return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Adds execute permission for whoever may read the file, as "chmod +x" under the umask does.
bool MarkExecutable(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    mode_t mode = info.st_mode & 07777;
    mode |= S_IXUSR | ((mode & S_IRGRP) ? S_IXGRP : 0) | ((mode & S_IROTH) ? S_IXOTH : 0);
    return fchmod(fd, mode) == 0;
}

}  // namespace

CUnzipper::CUnzipper() = default;

CUnzipper::~CUnzipper() {
    CloseZip();
}

bool CUnzipper::OpenZip(const std::wstring& path) {
    CloseZip();
    m_zip = unzOpen64(Files::FromWide(path).c_str());
    if (!m_zip) return false;
    std::filesystem::path withoutExtension = Files::FromWide(path);
    withoutExtension.replace_extension();
    m_defaultFolder = TextCodec::Utf8ToWide(withoutExtension.string());
    return true;
}

void CUnzipper::CloseZip() {
    if (!m_zip) return;
    unzCloseCurrentFile(Zip(m_zip));
    unzClose(Zip(m_zip));
    m_zip = nullptr;
}

bool CUnzipper::FirstEntry() {
    if (!m_zip) return false;
    m_lastStep = unzGoToFirstFile(Zip(m_zip));
    return m_lastStep == UNZ_OK;
}

bool CUnzipper::NextEntry() {
    if (!m_zip) return false;
    m_lastStep = unzGoToNextFile(Zip(m_zip));
    return m_lastStep == UNZ_OK;
}

bool CUnzipper::GetEntryInfo(ZipEntryInfo& info) {
    info = ZipEntryInfo();
    if (!m_zip) return false;
    unz_file_info64 raw{};
    char name[kNameBufferSize];
    char comment[kCommentBufferSize];
    if (unzGetCurrentFileInfo64(Zip(m_zip), &raw, name, sizeof name, nullptr, 0, comment, sizeof comment) !=
        UNZ_OK)
        return false;
    info.version = static_cast<std::uint32_t>(raw.version);
    info.versionNeeded = static_cast<std::uint32_t>(raw.version_needed);
    info.flags = static_cast<std::uint32_t>(raw.flag);
    info.method = static_cast<std::uint32_t>(raw.compression_method);
    info.dosDateTime = static_cast<std::uint32_t>(raw.dosDate);
    info.crc = static_cast<std::uint32_t>(raw.crc);
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = static_cast<std::uint32_t>(raw.internal_fa);
    info.externalAttributes = static_cast<std::uint32_t>(raw.external_fa);
    // A name that fills the buffer has lost its end (and its terminator): it is never guessed at.
    info.nameTooLong = raw.size_filename >= sizeof name;
    if (!info.nameTooLong) info.name = DecodeName(name, raw.size_filename, info.flags);
    info.comment =
        DecodeName(comment, std::min<size_t>(raw.size_file_comment, sizeof comment - 1), info.flags);
    for (wchar_t& c : info.name)
        if (c == L'/') c = L'\\';
    info.isFolder = !info.name.empty() && info.name.back() == L'\\';
    return true;
}

bool CUnzipper::ExtractEntry(const std::wstring& folder) {
    if (!m_zip) return false;
    std::filesystem::path target = Files::FromWide(folder.empty() ? m_defaultFolder : folder);
    if (!MakeFolder(target)) return false;
    ZipEntryInfo info;
    if (!GetEntryInfo(info) || info.nameTooLong) return false;
    std::optional<std::filesystem::path> relative = RelativePathInside(info.name);
    if (info.name.empty() || !relative) return false;
    std::optional<mode_t> mode = UnixMode(info);
    if (mode && S_ISLNK(*mode)) return false;
    // Folders come into being as the parents of files.
    if (info.isFolder) return true;
    if (relative->empty()) return false;
    std::filesystem::path path = target / *relative;
    if (!MakeParentFolder(path)) return false;
    if (!CopyCurrentEntry(path, info)) {
        unlink(path.c_str());
        return false;
    }
    StampFileTime(path, info.dosDateTime);
    return true;
}

bool CUnzipper::CopyCurrentEntry(const std::filesystem::path& path, const ZipEntryInfo& info) {
    int fd = CreateOutputFile(path);
    if (fd < 0) return false;
    if (unzOpenCurrentFile(Zip(m_zip)) != UNZ_OK) {
        close(fd);
        return false;
    }
    m_buffer.resize(kCopyBufferSize);
    bool ok = true;
    while (!StopRequested()) {
        int n = unzReadCurrentFile(Zip(m_zip), m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
        if (n == 0) break;
        if (n < 0 || !WriteAll(fd, m_buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (StopRequested()) ok = false;
    std::optional<mode_t> mode = UnixMode(info);
    if (ok && mode && (*mode & S_IXUSR)) ok = MarkExecutable(fd);
    ok = (close(fd) == 0) && ok;
    // Closing the entry gives minizip's verdict on the CRC of everything read.
    ok = (unzCloseCurrentFile(Zip(m_zip)) == UNZ_OK) && ok;
    return ok;
}

bool CUnzipper::ExtractAll(const std::wstring& folder) {
    if (!m_zip || folder.empty() || !MakeFolder(Files::FromWide(folder))) return false;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(Zip(m_zip), &global) != UNZ_OK || global.number_entry == 0 || !FirstEntry())
        return false;
    do {
        if (!ExtractEntry(folder)) return false;
    } while (NextEntry());
    // Only the end of the list completes the extraction; a damaged directory does not.
    return m_lastStep == UNZ_END_OF_LIST_OF_FILE;
}

bool CUnzipper::MakeFolder(const std::filesystem::path& path) {
    if (path.empty()) return false;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return std::filesystem::is_directory(path, error);
    std::filesystem::create_directories(path, error);
    return !error;
}

bool CUnzipper::MakeParentFolder(const std::filesystem::path& path) {
    return path.has_parent_path() && MakeFolder(path.parent_path());
}

bool CUnzipper::StampFileTime(const std::filesystem::path& path, std::uint32_t dosDateTime) {
    const unsigned date = dosDateTime >> 16;
    const unsigned time = dosDateTime & 0xFFFF;
    std::tm local{};
    local.tm_year = static_cast<int>((date >> 9) + 1980 - 1900);
    local.tm_mon = static_cast<int>(((date >> 5) & 0x0F)) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>(time >> 11);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((time & 0x1F) * 2);
    local.tm_isdst = -1;
    std::time_t stamp = std::mktime(&local);
    if (stamp == static_cast<std::time_t>(-1)) return false;
    struct timespec times[2] = {{0, UTIME_OMIT}, {stamp, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
