#include "UpdateFileItem.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MD5File.h"
#include "UpdateEntryPath.h"
#include "UpdateJournal.h"
#include "UpdateMessages.h"
#include "net/TransferLimits.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

// Connecting gets 15 seconds. Nobody watches the updater while the client waits for it, so a file
// that brings less than a kilobyte (or its rest) in a minute is given up: a server that sends a
// byte now and then cannot hold the update for ever.
constexpr TransferLimits kLimits{.connectSeconds = 15, .stallBytes = 1024};

}  // namespace

UpdateFileItem::UpdateFileItem(std::wstring url, std::wstring save, WindowHandle notifyWnd,
                               std::wstring folder, std::wstring name, std::wstring md5)
    : m_strSave(std::move(save)),
      m_strUrl(std::move(url)),
      m_hNotifyWnd(notifyWnd),
      m_strFolder(std::move(folder)),
      m_strName(std::move(name)),
      m_strMd5(std::move(md5)),
      m_stall(kLimits) {}

std::filesystem::path UpdateFileItem::TargetPath() const {
    return Files::FromWide(m_strFolder + L"/" + m_strSave);
}

std::filesystem::path UpdateFileItem::TempPath() const {
    return Files::FromWide(m_strFolder + L"/" + m_strTempName);
}

std::filesystem::path UpdateFileItem::BackupPath() const {
    return Files::FromWide(m_strFolder + L"/" + m_strBackupName);
}

bool UpdateFileItem::CreateTargetFolder(UpdateJournal& journal) const {
    // Nothing is made before the whole path is known to stay inside the program folder.
    if (!UpdateEntryPath::StaysInside(Files::FromWide(m_strFolder), m_strSave)) return false;
    for (size_t slash = m_strSave.find(L'/'); slash != std::wstring::npos;
         slash = m_strSave.find(L'/', slash + 1)) {
        const std::wstring folder = m_strSave.substr(0, slash);
        struct stat info {};
        if (stat(Files::FromWide(m_strFolder + L"/" + folder).c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return false;
        } else if (errno != ENOENT || !journal.MakeFolder(folder)) {
            return false;
        }
    }
    return true;
}

bool UpdateFileItem::Download(CURL* curl) {
    curl_easy_reset(curl);
    const std::filesystem::path temp = TempPath();
    struct stat old {};
    mode_t mode = stat(TargetPath().c_str(), &old) == 0 ? (old.st_mode & 0777) : 0644;
    if (m_bProgramFile) mode |= 0111;
    // The journal chose a free name; anything found under it now is not this run's to overwrite.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (fchmod(fd, mode) != 0 || !(m_pFile = fdopen(fd, "wb"))) {
        close(fd);
        return false;
    }
    m_nLastBytes = 0;
    m_stall.Restart();

    const std::string url = TextCodec::WideToUtf8(m_strUrl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    kLimits.ApplyTo(curl);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &UpdateFileItem::ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &UpdateFileItem::WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, m_pFile);

    CURLcode result = curl_easy_perform(curl);
    bool written = std::fflush(m_pFile) == 0 && fsync(fileno(m_pFile)) == 0;
    written = std::fclose(m_pFile) == 0 && written;
    m_pFile = nullptr;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK || !written || status != 200) return false;

    char digest[kMd5TextSize];
    if (!MD5File(temp, digest) || !SameDigest(digest, m_strMd5)) return false;
    m_bDone = true;
    return true;
}

size_t UpdateFileItem::WriteToFile(char* data, size_t size, size_t count, void* file) {
    // A short write (a full disk) ends the transfer with an error.
    return std::fwrite(data, 1, size * count, static_cast<std::FILE*>(file));
}

int UpdateFileItem::ProgressCallback(void* itemPointer, std::int64_t, std::int64_t dlnow, std::int64_t,
                                     std::int64_t) {
    auto* item = static_cast<UpdateFileItem*>(itemPointer);
    const std::int64_t difference = dlnow - item->m_nLastBytes;
    item->m_nLastBytes = dlnow;
    if (!item->m_hNotifyWnd.IsNull())
        PostMessage(item->m_hNotifyWnd, WM_UPDATE_PROGRESS, static_cast<WPARAM>(difference), 0);
    const bool cancelled = item->m_pCancelled && item->m_pCancelled->load();
    return cancelled || item->m_stall.Stalled(dlnow, false) ? 1 : 0;
}

bool UpdateFileItem::HasOldFile() const {
    struct stat info {};
    return lstat(TargetPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool UpdateFileItem::ReplaceFile() {
    if (!m_bDone) return false;
    const std::filesystem::path target = TargetPath();
    if (m_strBackupName.empty()) {
        // Nothing was at the target when the commit began; whatever is there now stays.
        struct stat info {};
        if (lstat(target.c_str(), &info) == 0 || errno != ENOENT) return false;
    } else {
        // A second name for the old file keeps it; the rename below then swaps the new one in
        // at once, so the target is never missing. Without hard links it is moved aside.
        const std::filesystem::path backup = BackupPath();
        if (link(target.c_str(), backup.c_str()) != 0 &&
            (errno != EPERM || std::rename(target.c_str(), backup.c_str()) != 0))
            return false;
    }
    return std::rename(TempPath().c_str(), target.c_str()) == 0;
}
