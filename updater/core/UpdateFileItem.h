#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "net/StallWatch.h"
#include "platform/WindowHandle.h"

typedef void CURL;
class UpdateJournal;

// One file of the update: downloaded beside its target under a working name ending in
// ".magic", checked against its digest, and swapped in at the commit with its old file
// kept under a second working name until the whole commit has succeeded. The journal
// records both names before they are made.
class UpdateFileItem {
  public:
    UpdateFileItem(std::wstring url, std::wstring save, WindowHandle notifyWnd, std::wstring folder,
                   std::wstring name, std::wstring md5);

    // Makes the missing folders up to the target, once the target is known to stay inside
    // the program folder; false when it cannot lie there.
    bool CreateTargetFolder(UpdateJournal& journal) const;
    // Fetches the file into its temporary file; true when it arrived whole and intact.
    bool Download(CURL* curl);
    // True when a plain file is at the target: the commit keeps it until the update is complete.
    bool HasOldFile() const;
    // Keeps the old target under the backup name (when there is one) and moves the
    // temporary file into its place.
    bool ReplaceFile();

    std::filesystem::path TargetPath() const;
    std::filesystem::path TempPath() const;
    std::filesystem::path BackupPath() const;

    std::int64_t m_nLastBytes = 0;
    std::wstring m_strSave;
    std::wstring m_strTempName;    // set when the journal reserves it
    std::wstring m_strBackupName;  // set at the commit when the target has an old file
    std::wstring m_strUrl;
    bool m_bDone = false;
    bool m_bProgramFile = false;  // made executable whether or not it existed before
    WindowHandle m_hNotifyWnd;
    std::wstring m_strFolder;  // the program folder, without a trailing "/"
    std::wstring m_strName;
    std::wstring m_strMd5;
    const std::atomic<bool>* m_pCancelled = nullptr;  // set while queued: ends the transfer early

  private:
    static size_t WriteToFile(char* data, size_t size, size_t count, void* item);
    static int ProgressCallback(void* item, std::int64_t dltotal, std::int64_t dlnow, std::int64_t ultotal,
                                std::int64_t ulnow);

    std::FILE* m_pFile = nullptr;
    StallWatch m_stall;
};
