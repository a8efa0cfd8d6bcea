#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folder beside an extraction's target (".NAME.unpacking" for the target NAME) where an archive
// is written whole before it goes into the target, so that an archive that fails part way leaves
// the target exactly as it was. A missing target becomes the new folder in one rename. An existing
// one takes the new files and folders in place of its own of the same names; what they replace is
// kept until the last of them is in, and put back when one cannot be. The target's other files
// stay as they are.
class StagingFolder {
  public:
    explicit StagingFolder(const std::filesystem::path& target);
    // Removes what is left of the folder: the new files of an archive that failed, or the files
    // they replaced.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Makes the folder afresh, after removing what an interrupted extraction left there; false
    // when the target is neither missing nor a folder (a symbolic link, a file), or the folder
    // cannot be made.
    bool Prepare();
    // Where the archive's entries are written.
    std::filesystem::path NewFiles() const;
    // Moves the new files into the target: all of them, or, on a failure, none, with the target's
    // own put back. A new file where the target has a folder, or a new folder where it has
    // anything else, fails it; nothing is followed through a symbolic link.
    bool Commit();

  private:
    // One file or folder moved into the target, with the name its predecessor is kept under.
    struct Move {
        std::filesystem::path relative;   // below the target
        std::optional<std::string> kept;  // in the kept folder; none when nothing stood there
        bool movedIn = false;             // the new one is in the target
    };

    bool Merge(int newFd, int targetFd, const std::filesystem::path& relative);
    void Undo(int newFd, int targetFd);

    std::filesystem::path m_parent;
    std::string m_name;
    std::string m_stagingName;
    int m_parentFd = -1;
    int m_stagingFd = -1;
    int m_keptFd = -1;
    std::vector<Move> m_moves;
};
