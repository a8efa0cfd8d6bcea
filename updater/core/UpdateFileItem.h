#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/WindowHandle.h"

typedef void CURL;

// One file of the update: downloaded beside its target under the target's name with
// ".magic" appended, checked against its digest, and put in place at the commit in a way
// that can be undone until the whole commit has succeeded.
class UpdateFileItem {
  public:
    UpdateFileItem(std::wstring url, std::wstring save, WindowHandle notifyWnd, std::wstring folder,
                   std::wstring name, std::wstring md5);

    // Makes the folders up to the target; false when the target cannot lie there.
    bool CreateTargetFolder() const;
    // Fetches the file into its temporary file; true when it arrived whole and intact.
    bool Download(CURL* curl);
    // Moves the target aside and the temporary file into its place.
    bool ReplaceFile();
    // Puts back what ReplaceFile changed: the old target, or no target when there was none.
    bool RestoreFile();
    // After a complete commit: the old target is no longer needed.
    void DropBackup();
    bool DeleteTempFile() const;

    std::filesystem::path TargetPath() const;
    std::filesystem::path TempPath() const;
    std::filesystem::path BackupPath() const;

    std::int64_t m_nLastBytes = 0;
    std::wstring m_strSave;
    std::wstring m_strTempName;
    std::wstring m_strUrl;
    bool m_bDone = false;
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
    bool m_bBackedUp = false;  // the old target is at BackupPath()
    bool m_bReplaced = false;  // the new file is at TargetPath()
};
