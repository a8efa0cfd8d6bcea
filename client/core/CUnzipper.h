#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZipEntryInfo.h"
#include "client/core/UnpackFailure.h"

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
    // none is given). Refuses names that leave the folder, that did not fit the name buffer, that
    // lead through a symbolic link inside the folder, and symbolic links themselves; a damaged
    // entry or a wrong CRC fails and leaves no file behind.
    bool ExtractEntry(const std::wstring& folder = {});
    // Writes every entry in archive order; stops at the first failure. An archive without
    // entries fails. An entry that shares stored bytes with one before it, that is a file where
    // one before it is a folder or the other way round, or that would not fit the free space of
    // the folder's file system, stops the extraction before it is written.
    // The entries are written beside the folder and go into it only once all are written, taking
    // the places of its files of the same names (see StagingFolder). Whatever fails it, the
    // folder stays exactly as it was, or missing when it was: nothing of an archive that failed
    // part way is left to be started, and nothing the folder held is lost. A stop while the files
    // move in leaves them where they are, the folder marked unfinished; a folder so marked stays
    // marked until an extraction succeeds. What the archive's files replaced goes to the leftovers
    // beside the folder (see StagingFolder).
    bool ExtractAll(const std::wstring& folder);
    // Why the last ExtractAll failed (None after one that succeeded).
    UnpackFailure LastFailure() const { return m_failure; }
    // The folder that stood where the archive has a file, when that failed the last ExtractAll:
    // relative to the target folder, "/"-separated.
    const std::string& FolderInTheWay() const { return m_folderInTheWay; }
    // Whether the archive is whole and acceptable: its directory reads to the end, no entry is
    // refused by its name or as a link, no entry is both a file and a folder of another, no two
    // entries share stored bytes, and every entry inflates to its size with the CRC it names.
    // Nothing is written.
    bool TestArchive();
    // While the flag is set, extraction and testing stop between blocks and fail, and what the
    // extraction wrote is left beside the folder for a later one to clear (a quit waits for none of it).
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    // The bytes extraction may write; unset, the free space of the folder's file system.
    void SetFreeSpace(std::uint64_t bytes) { m_freeSpace = bytes; }

    // Creates the folder and its missing parents; false when something else stands in the way.
    static bool MakeFolder(const std::filesystem::path& path);
    // Gives the open file the entry's date as its modification time (read as local time).
    static bool StampFileTime(int fd, std::uint32_t dosDateTime);

  private:
    // One walk over the entries (ExtractAll, TestArchive): what it has read so far.
    struct Walk {
        std::map<std::uint64_t, std::uint64_t> extents;  // stored bytes read, from start to end
        std::optional<std::uint64_t> room;               // bytes it may still write; unset: no bound
        std::unordered_map<std::string, bool> places;    // taken by the entries so far: true for a folder
    };

    // Inflates the current entry into the sink block by block; true when the sink took every
    // block and the entry's CRC held.
    bool ReadCurrentEntry(const ZipEntryInfo& info, const std::function<bool(const char*, size_t)>& sink);
    // Takes the entry's place below the target, and its parents' as folders; false when one of
    // them was taken as a file, or the entry's own place as a folder, by an entry before it.
    static bool TakePlace(Walk& walk, const std::filesystem::path& relative, bool isFolder);
    // Takes the open entry's stored bytes and declared size on the walk; false when they overlap
    // bytes read before or exceed the room left.
    bool Admit(Walk& walk, const ZipEntryInfo& info);
    // Writes the current entry as the file of that name in the folder; a failure leaves no file.
    bool CopyCurrentEntry(int folderFd, const std::string& name, const ZipEntryInfo& info);
    // The folder below the target, made where missing when asked, without following a symbolic
    // link at the target or any of its parts; -1 when it cannot be had. The descriptor stays open
    // for the next entry.
    int FolderInside(const std::wstring& target, const std::filesystem::path& relative, bool make);
    void CloseFolders();
    bool StopRequested() const { return m_stop && m_stop->load(); }
    // Notes a disk that refused the call that just failed for want of room.
    void NoteDiskError();

    void* m_zip = nullptr;
    int m_lastStep = 0;  // minizip's result of the last move between entries
    std::wstring m_defaultFolder;
    std::vector<char> m_buffer;
    const std::atomic<bool>* m_stop = nullptr;
    std::optional<std::uint64_t> m_freeSpace;
    Walk* m_walk = nullptr;  // the walk under way
    bool m_outOfRoom = false;  // the walk under way ran out of room
    UnpackFailure m_failure = UnpackFailure::None;
    std::string m_folderInTheWay;
    // The target folder and the last folder below it that an entry went to, kept open.
    std::wstring m_targetPath;
    int m_targetFd = -1;
    std::filesystem::path m_folderPath;
    int m_folderFd = -1;
};
