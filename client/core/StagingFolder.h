#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/core/UnpackFailure.h"

// The folder beside an extraction's target (".NAME.unpacking" for the target NAME) where an archive
// is written whole before it goes into the target, so that an archive that fails part way leaves
// the target exactly as it was. A missing target becomes the new folder in one rename. An existing
// one takes the new files and folders in place of its own of the same names; what they replace is
// kept until the last of them is in, and put back when one cannot be. The target's other files
// stay as they are.
//
// While the folder stands, the unpacking into the target has not finished: a kill in the middle of
// the moves leaves the target part old and part new. It goes only once an archive is in whole, so
// a target beside it is never to be started or taken for its archive's files as it is.
// What is no longer needed is moved into the leftovers folder beside (".leftovers"); what the new
// files replaced waits there until a removal in the background, so that a game counts as unpacked
// as soon as its files are in. A removal that is stopped leaves the rest for a later one.
class StagingFolder {
  public:
    // While the flag is set, removals stop where they are (a quit leaves the rest for later).
    explicit StagingFolder(const std::filesystem::path& target, const std::atomic<bool>* stop = nullptr);
    // Removes the new files of an archive that failed, keeping the folder itself when it stood
    // before, as the mark of an unpacking still to finish; after a commit, the folder goes to the
    // leftovers in one rename, with the files the new ones replaced. A stopped extraction leaves
    // it as it is.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Makes the folder, emptying what an interrupted extraction left there; false when the target
    // is neither missing nor a folder (a symbolic link, a file), or the folder cannot be made.
    bool Prepare();
    // Where the archive's entries are written.
    std::filesystem::path NewFiles() const;
    // Moves the new files into the target: all of them, or, on a failure, none, with the target's
    // own put back. A new file or folder takes the place of whatever the target has of that name
    // but a folder: a new folder joins the target's, and a new file where the target has a folder
    // fails it (that folder may hold the player's own files). Nothing is followed through a
    // symbolic link. A stop ends the moves where they are, the target left unfinished.
    bool Commit();
    // Why Prepare or Commit failed.
    UnpackFailure Failure() const { return m_failure; }
    // The folder of the target that stood where the archive has a file, relative to the target and
    // "/"-separated; empty unless that failed the commit.
    const std::string& FolderInTheWay() const { return m_folderInTheWay; }

    // Whether an unpacking into the target did not finish.
    static bool IsUnfinished(const std::filesystem::path& target);
    // The names of the targets in the folder whose unpacking did not finish.
    static std::vector<std::string> UnfinishedIn(const std::filesystem::path& parent);
    // Gives up the unfinished unpacking into the target, for the target to be unpacked afresh
    // before it is used: its staging folder goes to the leftovers. False when it could not.
    static bool SetAside(const std::filesystem::path& target);
    enum class Removal { Done, Halted, Failed };
    // Removes the leftovers in the folder until the flag is set or the time given has come, leaving
    // the rest for a later removal (Halted); Failed when something could not be removed.
    static Removal RemoveLeftovers(const std::filesystem::path& parent, const std::atomic<bool>* stop,
                                   std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);

  private:
    // One file or folder moved into the target, and where its predecessor waits.
    struct Move {
        std::filesystem::path relative;   // below the target
        std::optional<std::string> kept;  // in the kept folder; none when nothing stood there
        bool movedIn = false;             // the new one is in the target
        bool swapped = false;             // it swapped places with its predecessor, now in the new tree
    };

    bool Merge(int newFd, int targetFd, const std::filesystem::path& relative);
    // Puts the new one in the place of what the target has of that name, which is kept.
    bool Replace(int newFd, int targetFd, const std::string& name, const std::filesystem::path& relative);
    void Undo(int newFd, int targetFd);
    void RemoveWhatIsLeft();
    // Always false: the failure is noted as the error of the call that failed.
    bool FailWith(int error);

    std::filesystem::path m_parent;
    std::string m_name;
    std::string m_stagingName;
    const std::atomic<bool>* m_stop = nullptr;
    int m_parentFd = -1;
    int m_stagingFd = -1;
    int m_keptFd = -1;
    bool m_stoodBefore = false;  // an earlier unpacking into the target did not finish
    bool m_committed = false;
    bool m_swapRefused = false;  // the file system cannot swap two names in one call
    std::vector<Move> m_moves;
    UnpackFailure m_failure = UnpackFailure::None;
    std::string m_folderInTheWay;
};
