#include "UpdateJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UpdateEntryPath.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

// The journal is a text file of lines, each written whole before the step it announces:
//   folder <folder>             a folder about to be made
//   file <target> <download>    the name the target's download is about to be made under
//   old <target> <backup>       the name the target's old file is about to be kept under
//   commit                      old files are about to be moved aside
//   done                        every new file is in place
// Fields are separated by tabs; "%", tabs and line ends inside them are written %XX. A last
// line without its line end was cut short by the end of the run and is ignored. The lines come
// in that order, and anything this program would not have written marks a journal that is not
// its own.
namespace {

constexpr char kFolder[] = "folder";
constexpr char kFile[] = "file";
constexpr char kOld[] = "old";
constexpr char kCommit[] = "commit";
constexpr char kDone[] = "done";

std::string Escape(const std::wstring& field) {
    std::string escaped;
    for (char c : TextCodec::WideToUtf8(field)) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The field as written, or nothing when this program could not have written it.
std::optional<std::wstring> Unescape(std::string_view field) {
    std::string bytes;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\r') return std::nullopt;
        if (field[i] != '%') {
            bytes += field[i];
            continue;
        }
        const int high = i + 1 < field.size() ? HexDigit(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? HexDigit(field[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // A NUL would end the name the file system is given; text that does not come back byte
    // for byte would name another file than the one judged.
    std::wstring text = TextCodec::Utf8ToWide(bytes);
    if (bytes.find('\0') != std::string::npos || TextCodec::WideToUtf8(text) != bytes) return std::nullopt;
    return text;
}

// How the journal was found: nothing, its text, something else under its name, or unreadable.
enum class Found { Nothing, Text, Foreign, Unreadable };

// Reads the journal without following a link, and opens nothing but a plain file (a FIFO
// would hold the read, a device might act on it). The kind is judged again on what was opened.
Found ReadJournal(const std::filesystem::path& path, std::string& text) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Found::Nothing : Found::Unreadable;
    if (!S_ISREG(info.st_mode)) return Found::Foreign;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Found::Nothing : errno == ELOOP ? Found::Foreign : Found::Unreadable;
    Found found = Found::Unreadable;
    if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        found = Found::Foreign;
    } else if (std::optional<std::string> bytes = Files::ReadWholeFile(fd)) {
        text = std::move(*bytes);
        found = Found::Text;
    }
    close(fd);
    return found;
}

bool Exists(const std::filesystem::path& path) {
    struct stat info {};
    // Anything that cannot be looked at counts as there, so it is neither taken nor removed.
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

bool Remove(const std::filesystem::path& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

UpdateJournal::UpdateJournal(std::filesystem::path folder) : m_folder(std::move(folder)) {}

UpdateJournal::~UpdateJournal() {
    if (m_fd >= 0) close(m_fd);
}

std::filesystem::path UpdateJournal::PathOf(std::wstring_view relative) const {
    return m_folder / Files::FromWide(relative);
}

UpdateJournal::Recovery UpdateJournal::Recover(const std::filesystem::path& folder) {
    UpdateJournal journal(folder);
    const std::filesystem::path path = journal.PathOf(UpdateEntryPath::kJournalName);
    std::string text;
    switch (ReadJournal(path, text)) {
    case Found::Nothing:
        return Recovery::Recovered;
    case Found::Unreadable:
        return Recovery::Failed;
    case Found::Text:
        if (journal.Parse(text)) {
            journal.m_begun = true;
            return journal.Finish() ? Recovery::Recovered : Recovery::Failed;
        }
        break;
    case Found::Foreign:
        break;
    }
    // Not this program's journal: what it names is left alone, and the journal is kept to be
    // looked at, out of the way of the next update's.
    return Files::SetAside(path, ".bad") ? Recovery::SetAside : Recovery::Failed;
}

bool UpdateJournal::Begin() {
    const std::filesystem::path path = PathOf(UpdateEntryPath::kJournalName);
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    m_begun = m_fd >= 0;
    return m_begun;
}

bool UpdateJournal::Append(std::string_view kind, const std::vector<std::wstring>& fields) {
    if (m_fd < 0) return false;
    std::string line(kind);
    for (const std::wstring& field : fields) line += "\t" + Escape(field);
    line += "\n";
    // One write for the whole line: a run ended in the middle of it leaves it without its end.
    for (size_t done = 0; done < line.size();) {
        ssize_t n = write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool UpdateJournal::Parse(const std::string& text) {
    // Folders and downloads are written down first, then the old files, then the commit.
    bool keepingOldFiles = false;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::vector<std::wstring> fields;
        const std::string_view line = std::string_view(text).substr(start, end - start);
        for (size_t from = 0; from <= line.size();) {
            size_t tab = std::min(line.find('\t', from), line.size());
            std::optional<std::wstring> field = Unescape(line.substr(from, tab - from));
            if (!field) return false;
            fields.push_back(*field);
            from = tab + 1;
        }
        const std::string kind = TextCodec::WideToUtf8(fields.front());
        // Only names of this folder are taken: a journal cannot make this run touch anything else.
        auto inside = [this](const std::wstring& relative) {
            return UpdateEntryPath::Normalise(relative) == relative &&
                   UpdateEntryPath::StaysInside(m_folder, relative);
        };
        const bool preparing = !keepingOldFiles && !m_committing;
        FileRecord* record = fields.size() == 3 ? RecordOf(fields[1]) : nullptr;
        if (kind == kFolder && fields.size() == 2 && preparing && inside(fields[1])) {
            m_folders.push_back(fields[1]);
        } else if (kind == kFile && fields.size() == 3 && preparing && !record && inside(fields[1]) &&
                   !UpdateEntryPath::IsWorkingName(fields[1]) &&
                   IsOwnName(fields[2], fields[1], UpdateEntryPath::kTempSuffix)) {
            m_files.push_back({fields[1], fields[2], {}});
        } else if (kind == kOld && fields.size() == 3 && !m_committing && record && record->backup.empty() &&
                   IsOwnName(fields[2], fields[1], UpdateEntryPath::kBackupSuffix)) {
            record->backup = fields[2];
            keepingOldFiles = true;
        } else if (kind == kCommit && fields.size() == 1 && !m_committing) {
            m_committing = true;
        } else if (kind == kDone && fields.size() == 1 && m_committing && !m_done) {
            m_done = true;
        } else {
            return false;
        }
    }
    return true;
}

bool UpdateJournal::IsOwnName(const std::wstring& name, const std::wstring& target,
                              std::wstring_view suffix) const {
    if (name.size() < target.size() + suffix.size() || !name.starts_with(target) || !name.ends_with(suffix))
        return false;
    // Only what FreeName makes: the suffix right after the target, or "." and a number between.
    const std::wstring_view number =
        std::wstring_view(name).substr(target.size(), name.size() - target.size() - suffix.size());
    const bool numbered =
        number.size() >= 2 && number[0] == L'.' && number[1] != L'0' &&
        std::all_of(number.begin() + 1, number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    if (!number.empty() && !numbered) return false;
    return UpdateEntryPath::Normalise(name) == name && UpdateEntryPath::StaysInside(m_folder, name);
}

UpdateJournal::FileRecord* UpdateJournal::RecordOf(const std::wstring& target) {
    auto found = std::find_if(m_files.begin(), m_files.end(),
                              [&](const FileRecord& file) { return file.target == target; });
    return found == m_files.end() ? nullptr : &*found;
}

std::wstring UpdateJournal::FreeName(const std::wstring& target, std::wstring_view suffix) const {
    for (unsigned number = 0;; ++number) {
        const std::wstring name =
            target + (number == 0 ? L"" : L"." + std::to_wstring(number)) + std::wstring(suffix);
        const bool recorded = std::any_of(m_files.begin(), m_files.end(), [&](const FileRecord& file) {
            return file.temp == name || file.backup == name;
        });
        if (!recorded && !Exists(PathOf(name))) return name;
    }
}

bool UpdateJournal::MakeFolder(const std::wstring& relative) {
    if (!Append(kFolder, {relative})) return false;
    m_folders.push_back(relative);
    return mkdir(PathOf(relative).c_str(), 0755) == 0;
}

std::optional<std::wstring> UpdateJournal::ReserveTempName(const std::wstring& target) {
    const std::wstring name = FreeName(target, UpdateEntryPath::kTempSuffix);
    if (RecordOf(target) || !Append(kFile, {target, name})) return std::nullopt;
    m_files.push_back({target, name, {}});
    return name;
}

std::optional<std::wstring> UpdateJournal::ReserveBackupName(const std::wstring& target) {
    const std::wstring name = FreeName(target, UpdateEntryPath::kBackupSuffix);
    FileRecord* file = RecordOf(target);
    if (!file || !file->backup.empty() || !Append(kOld, {target, name})) return std::nullopt;
    file->backup = name;
    return name;
}

bool UpdateJournal::BeginCommit() {
    // On disk before the first old file is touched, and so is every download.
    m_committing = Append(kCommit, {}) && fdatasync(m_fd) == 0;
    return m_committing;
}

bool UpdateJournal::MarkDone() {
    m_done = Append(kDone, {}) && fdatasync(m_fd) == 0;
    return m_done;
}

bool UpdateJournal::Finish() {
    if (!m_begun) return true;
    bool finished = true;
    for (auto file = m_files.rbegin(); file != m_files.rend(); ++file)
        finished = (m_done ? DropOldFile(*file) : PutBack(*file)) && finished;
    if (!finished) return false;
    if (!m_done)
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
            rmdir(PathOf(*folder).c_str());
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_begun = false;
    return Remove(PathOf(UpdateEntryPath::kJournalName));
}

bool UpdateJournal::PutBack(const FileRecord& file) const {
    const std::filesystem::path target = PathOf(file.target);
    const std::filesystem::path temp = PathOf(file.temp);
    // Until the download is swapped in, the target is untouched; the swap uses the download up.
    const bool swapped = m_committing && !Exists(temp);
    if (!file.backup.empty() && m_committing) {
        const std::filesystem::path backup = PathOf(file.backup);
        if (Exists(backup)) {
            // Before the swap the backup is a second name of the target, unless the old file
            // had to be moved aside to make it.
            const bool stillTheTarget = !swapped && Exists(target);
            if (stillTheTarget ? !Remove(backup) : std::rename(backup.c_str(), target.c_str()) != 0)
                return false;
        }
    } else if (swapped && !Remove(target)) {
        // The update added this file.
        return false;
    }
    return swapped || Remove(temp);
}

bool UpdateJournal::DropOldFile(const FileRecord& file) const {
    return file.backup.empty() || Remove(PathOf(file.backup));
}
