#include "CUnzipper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include "client/core/RelativePathInside.h"
#include "client/core/StagingFolder.h"
#include "client/core/ZipReadStream.h"
#include "platform/DiskSpace.h"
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
    // Plain ASCII reads the same in both encodings and needs no converter (most names are).
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::wstring(text.begin(), text.end());
    return (flags & kUtf8NameFlag) ? TextCodec::Utf8ToWide(text) : TextCodec::GbkToWide(text);
}

std::optional<mode_t> UnixMode(const ZipEntryInfo& info) {
    if ((info.version >> 8) != kMadeOnUnix) return std::nullopt;
    return static_cast<mode_t>(info.externalAttributes >> 16);
}

int CreateOutputFile(int folderFd, const std::string& name) {
    if (!IsWholePart(name)) return -1;
    // Whatever stands at the entry's place is replaced by a new file, never written through: not
    // a symbolic link, nor a hard link that shares its data with a file outside.
    if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
    return openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Where an entry goes below the target folder. Nothing when it is refused: a name that did not
// fit the name buffer, that leaves the folder or holds a control byte, that has a part longer
// than a file system takes, a file entry that names the folder itself, and a symbolic link.
std::optional<std::filesystem::path> EntryPath(const ZipEntryInfo& info) {
    if (info.nameTooLong || info.name.empty()) return std::nullopt;
    const std::optional<mode_t> mode = UnixMode(info);
    if (mode && S_ISLNK(*mode)) return std::nullopt;
    std::optional<std::filesystem::path> relative = RelativePathInside(info.name);
    if (!relative || (relative->empty() && !info.isFolder)) return std::nullopt;
    // A GBK name grows by half in UTF-8, so a part that fit the name buffer may still not fit.
    for (const std::filesystem::path& part : *relative)
        if (part.native().size() > NAME_MAX) return std::nullopt;
    return relative;
}

// The free space where the folder is or will be made: at its nearest existing parent.
std::optional<std::uint64_t> FreeSpaceFor(std::filesystem::path folder) {
    std::error_code error;
    while (!folder.empty() && !std::filesystem::exists(folder, error)) {
        if (!folder.has_relative_path()) break;
        folder = folder.parent_path();
    }
    return DiskSpace::FreeBytes(folder);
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
    zlib_filefunc64_def functions = ZipReadStream::Functions();
    m_zip = unzOpen2_64(Files::FromWide(path).c_str(), &functions);
    if (!m_zip) return false;
    std::filesystem::path withoutExtension = Files::FromWide(path);
    withoutExtension.replace_extension();
    m_defaultFolder = TextCodec::Utf8ToWide(withoutExtension.string());
    return true;
}

void CUnzipper::CloseZip() {
    CloseFolders();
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
    const std::wstring& target = folder.empty() ? m_defaultFolder : folder;
    if (FolderInside(target, {}, true) < 0) return false;
    ZipEntryInfo info;
    if (!GetEntryInfo(info)) return false;
    std::optional<std::filesystem::path> relative = EntryPath(info);
    if (!relative || (m_walk && !TakePlace(*m_walk, *relative, info.isFolder))) return false;
    // Folders come into being as the parents of files.
    if (info.isFolder) return true;
    const int folderFd = FolderInside(target, relative->parent_path(), true);
    if (folderFd < 0) {
        NoteDiskError();
        return false;
    }
    return CopyCurrentEntry(folderFd, relative->filename().native(), info);
}

bool CUnzipper::ReadCurrentEntry(const ZipEntryInfo& info,
                                 const std::function<bool(const char*, size_t)>& sink) {
    if (unzOpenCurrentFile(Zip(m_zip)) != UNZ_OK) return false;
    if (m_walk && !Admit(*m_walk, info)) {
        unzCloseCurrentFile(Zip(m_zip));
        return false;
    }
    m_buffer.resize(kCopyBufferSize);
    int n = 0;
    std::uint64_t size = 0;
    do {
        n = unzReadCurrentFile(Zip(m_zip), m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
        if (n > 0 && !sink(m_buffer.data(), static_cast<size_t>(n))) break;
        if (n > 0) size += static_cast<std::uint64_t>(n);
    } while (n > 0 && !StopRequested());
    // Closing the entry gives minizip's verdict on the CRC, but only once the declared size was
    // read: an entry whose data ends before it would pass unchecked.
    const bool checked = unzCloseCurrentFile(Zip(m_zip)) == UNZ_OK;
    return n == 0 && checked && size == info.uncompressedSize;
}

bool CUnzipper::TakePlace(Walk& walk, const std::filesystem::path& relative, bool isFolder) {
    std::string at;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (!at.empty()) at += '/';
        at += part->native();
        const bool folder = isFolder || std::next(part) != relative.end();
        const auto place = walk.places.emplace(at, folder).first;
        if (place->second != folder) return false;
    }
    return true;
}

bool CUnzipper::Admit(Walk& walk, const ZipEntryInfo& info) {
    const std::uint64_t start = unzGetCurrentFileZStreamPos64(Zip(m_zip));
    const std::uint64_t end = start + info.compressedSize;
    // Entries that share stored bytes would inflate the same data again and again.
    const auto next = walk.extents.lower_bound(start);
    const bool overlaps = (next != walk.extents.end() && (next->first < end || next->first == start)) ||
                          (next != walk.extents.begin() && std::prev(next)->second > start);
    if (overlaps) return false;
    if (walk.room && info.uncompressedSize > *walk.room) {
        m_outOfRoom = true;
        return false;
    }
    if (walk.room) *walk.room -= info.uncompressedSize;
    walk.extents.emplace(start, end);
    return true;
}

bool CUnzipper::CopyCurrentEntry(int folderFd, const std::string& name, const ZipEntryInfo& info) {
    int fd = CreateOutputFile(folderFd, name);
    if (fd < 0) {
        NoteDiskError();
        return false;
    }
    bool ok = ReadCurrentEntry(info, [this, fd](const char* data, size_t size) {
        if (WriteAll(fd, data, size)) return true;
        NoteDiskError();
        return false;
    });
    std::optional<mode_t> mode = UnixMode(info);
    if (ok && mode && (*mode & S_IXUSR)) ok = MarkExecutable(fd);
    if (ok) StampFileTime(fd, info.dosDateTime);
    if (close(fd) != 0) {
        NoteDiskError();
        ok = false;
    }
    // A damaged entry leaves no broken file behind.
    if (!ok) unlinkat(folderFd, name.c_str(), 0);
    return ok;
}

bool CUnzipper::ExtractAll(const std::wstring& folder) {
    m_failure = UnpackFailure::Failed;
    m_folderInTheWay.clear();
    m_outOfRoom = false;
    if (!m_zip || folder.empty()) return false;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(Zip(m_zip), &global) != UNZ_OK || global.number_entry == 0) return false;
    const std::filesystem::path target = Files::FromWide(folder);
    Walk walk;
    walk.room = m_freeSpace ? m_freeSpace : FreeSpaceFor(target);
    if (!walk.room) return false;
    // The whole archive is written beside the target before any of it goes in: nothing of an
    // archive that fails part way is left to be started, and nothing the target held is lost.
    StagingFolder staging(target, m_stop);
    if (!staging.Prepare()) {
        m_failure = StopRequested() ? UnpackFailure::Stopped : staging.Failure();
        return false;
    }
    const std::wstring into = TextCodec::Utf8ToWide(staging.NewFiles().string());
    m_walk = &walk;
    bool extracted = FirstEntry();
    while (extracted) {
        extracted = ExtractEntry(into);
        if (!extracted || !NextEntry()) break;
    }
    m_walk = nullptr;
    // The staging folder is moved or removed: no descriptor of it is kept for the next walk.
    CloseFolders();
    // Only the end of the list completes the extraction; a damaged directory does not.
    if (!extracted || m_lastStep != UNZ_END_OF_LIST_OF_FILE) {
        m_failure = StopRequested() ? UnpackFailure::Stopped
                    : m_outOfRoom   ? UnpackFailure::NoRoom
                                    : UnpackFailure::Failed;
        return false;
    }
    const bool committed = staging.Commit();
    m_failure = staging.Failure();
    m_folderInTheWay = staging.FolderInTheWay();
    return committed;
}

bool CUnzipper::TestArchive() {
    if (!m_zip || !FirstEntry()) return false;
    Walk walk;
    m_walk = &walk;
    bool whole = true;
    do {
        ZipEntryInfo info;
        std::optional<std::filesystem::path> relative;
        whole = GetEntryInfo(info) && (relative = EntryPath(info)) &&
                TakePlace(walk, *relative, info.isFolder) &&
                ReadCurrentEntry(info, [](const char*, size_t) { return true; });
    } while (whole && NextEntry());
    m_walk = nullptr;
    return whole && m_lastStep == UNZ_END_OF_LIST_OF_FILE;
}

int CUnzipper::FolderInside(const std::wstring& target, const std::filesystem::path& relative, bool make) {
    if (m_targetFd < 0 || target != m_targetPath) {
        CloseFolders();
        const std::filesystem::path path = Files::FromWide(target);
        if (make && !MakeFolder(path)) return -1;
        // The game folder itself is never reached through a link either.
        m_targetFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_targetFd < 0) return -1;
        m_targetPath = target;
    }
    if (relative.empty()) return m_targetFd;
    if (m_folderFd >= 0 && relative.native() == m_folderPath.native()) return m_folderFd;
    if (m_folderFd >= 0) close(m_folderFd);
    m_folderFd = OpenFolderBelow(m_targetFd, relative, make);
    m_folderPath = m_folderFd >= 0 ? relative : std::filesystem::path();
    return m_folderFd;
}

void CUnzipper::NoteDiskError() {
    if (FailureOfError(errno) == UnpackFailure::NoRoom) m_outOfRoom = true;
}

void CUnzipper::CloseFolders() {
    if (m_folderFd >= 0) close(m_folderFd);
    if (m_targetFd >= 0) close(m_targetFd);
    m_folderFd = m_targetFd = -1;
    m_targetPath.clear();
    m_folderPath.clear();
}

bool CUnzipper::MakeFolder(const std::filesystem::path& path) {
    if (path.empty()) return false;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return std::filesystem::is_directory(path, error);
    std::filesystem::create_directories(path, error);
    return !error;
}

bool CUnzipper::StampFileTime(int fd, std::uint32_t dosDateTime) {
    // The local hour is turned into a time once for all the entries stamped within it: mktime
    // asks for the time zone's file on every call.
    thread_local std::uint32_t cachedHour = 0;
    thread_local std::time_t cachedHourStart = -1;
    const std::uint32_t hour = dosDateTime >> 11;
    if (hour != cachedHour || cachedHourStart == static_cast<std::time_t>(-1)) {
        const unsigned date = dosDateTime >> 16;
        std::tm local{};
        local.tm_year = static_cast<int>((date >> 9) + 1980 - 1900);
        local.tm_mon = static_cast<int>(((date >> 5) & 0x0F)) - 1;
        local.tm_mday = static_cast<int>(date & 0x1F);
        local.tm_hour = static_cast<int>((dosDateTime & 0xFFFF) >> 11);
        local.tm_isdst = -1;
        cachedHour = hour;
        cachedHourStart = std::mktime(&local);
        if (cachedHourStart == static_cast<std::time_t>(-1)) return false;
    }
    const unsigned time = dosDateTime & 0xFFFF;
    const std::time_t stamp = cachedHourStart + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
    struct timespec times[2] = {{0, UTIME_OMIT}, {stamp, 0}};
    return futimens(fd, times) == 0;
}
