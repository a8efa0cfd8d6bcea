#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The journal of one update in the program folder ("Novalift.journal"). Every working file
// and folder of the update is written down before it is made, and the start and the end of
// the commit are marked, so that whenever a run is ended, the next run can put the old
// files back (or, once every new file was in place, drop the old ones) and remove every
// working file: the folder then holds the old set of files or the new one, and nothing else.
class UpdateJournal {
  public:
    // folder: the program folder.
    explicit UpdateJournal(std::filesystem::path folder);
    ~UpdateJournal();
    UpdateJournal(const UpdateJournal&) = delete;
    UpdateJournal& operator=(const UpdateJournal&) = delete;

    // What the start of a run made of the journal that an ended run left.
    enum class Recovery {
        Recovered,  // none was left, or it was carried out and removed
        SetAside,   // it was not this program's: kept as "Novalift.journal.bad" (".bad-1", ...)
                    // so that none kept earlier is replaced, and nothing it names was touched
        Failed,     // it could not be read or carried out on the disk; it stays for the next run
    };

    // At the start of a run: carries out the journal that an ended run left.
    static Recovery Recover(const std::filesystem::path& folder);

    // Starts this run's journal; false when one is there already or none can be made.
    bool Begin();
    // Makes a folder that does not exist (relative to the program folder), written down first.
    bool MakeFolder(const std::wstring& relative);
    // A name for the target's download, free in the folder and in this journal: the target
    // followed by ".magic", or by a number and ".magic" when that is taken.
    std::optional<std::wstring> ReserveTempName(const std::wstring& target);
    // A free name under which the target's old file is kept until the update is complete.
    std::optional<std::wstring> ReserveBackupName(const std::wstring& target);
    // From here on old files are moved aside and new ones put in their place.
    bool BeginCommit();
    // Every new file is in place.
    bool MarkDone();
    // Once the update is done: removes the old files. Otherwise puts every old file back and
    // removes what the update added, the downloads and the folders it made. Then removes the
    // journal. False when something could not be carried out: the journal then stays for the
    // next run.
    bool Finish();

  private:
    struct FileRecord {
        std::wstring target;
        std::wstring temp;
        std::wstring backup;  // empty: the target had no old file
    };

    std::filesystem::path PathOf(std::wstring_view relative) const;
    bool Append(std::string_view kind, const std::vector<std::wstring>& fields);
    bool Parse(const std::string& text);
    bool IsOwnName(const std::wstring& name, const std::wstring& target, std::wstring_view suffix) const;
    std::wstring FreeName(const std::wstring& target, std::wstring_view suffix) const;
    FileRecord* RecordOf(const std::wstring& target);
    bool PutBack(const FileRecord& file) const;
    bool DropOldFile(const FileRecord& file) const;

    const std::filesystem::path m_folder;
    int m_fd = -1;
    bool m_begun = false;
    std::vector<std::wstring> m_folders;
    std::vector<FileRecord> m_files;
    bool m_committing = false;
    bool m_done = false;
};
