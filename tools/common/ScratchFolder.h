#pragma once

#include <filesystem>
#include <string_view>

// A folder of one run's own in the temporary folder (TMPDIR where it is set, else /tmp), for the
// files a tool makes only to work on. It goes with everything in it when the object does, on a
// failure's road as well, so a run leaves nothing in the temporary folder. Making it throws
// std::filesystem::filesystem_error, naming the folder and why, when the temporary folder
// cannot be used.
class ScratchFolder {
  public:
    // The folder is named "orbelle-" and the name, followed by letters of its own.
    explicit ScratchFolder(std::string_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};
