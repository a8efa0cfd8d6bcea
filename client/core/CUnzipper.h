#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ZipEntryInfo.h"

// A thin layer over minizip's unzip half: one open archive, a current entry, and extraction
// of entries below a folder that never writes outside it.
class CUnzipper {
  public:
    CUnzipper();
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    // Closes what is open first. True when the archive is now open.
    bool OpenZip(const std::wstring& path);
    void CloseZip();

    bool FirstEntry();
    bool NextEntry();
    bool GetEntryInfo(ZipEntryInfo& info);

    // Writes the current entry below the folder (the archive's path without its extension when
    // none is given). Refuses names that leave the folder, that did not fit the name buffer, and
    // symbolic links; a damaged entry or a wrong CRC fails and leaves no file behind.
    bool ExtractEntry(const std::wstring& folder = {});
    // Writes every entry in archive order; stops at the first failure. An archive without
    // entries fails.
    bool ExtractAll(const std::wstring& folder);
    // While the flag is set, extraction stops between blocks and fails (a download being
    // stopped does not wait for the rest of a large archive).
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // Creates the folder and its missing parents; false when something else stands in the way.
    static bool MakeFolder(const std::filesystem::path& path);
    static bool MakeParentFolder(const std::filesystem::path& path);
    // Gives the file the entry's date as its modification time (read as local time).
    static bool StampFileTime(const std::filesystem::path& path, std::uint32_t dosDateTime);

  private:
    bool CopyCurrentEntry(const std::filesystem::path& path, const ZipEntryInfo& info);
    bool StopRequested() const { return m_stop && m_stop->load(); }

    void* m_zip = nullptr;
    int m_lastStep = 0;  // minizip's result of the last move between entries
    std::wstring m_defaultFolder;
    std::vector<char> m_buffer;
    const std::atomic<bool>* m_stop = nullptr;
};
