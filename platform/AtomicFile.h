#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

// A file written whole or not at all: the bytes go to a temporary file beside the target
// ("NAME.tmp-XXXXXX"), which Commit flushes and renames over the target, so the target is
// always either the old file or the whole new one. A file that is not committed is
// removed again. Large content can be written piece by piece.
class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once anything failed, the temporary file not being made included.
    bool Write(std::string_view bytes);
    bool Commit();
    // Puts the file in place only when nothing has the target's name yet, with this mode; what
    // has the name is left as it is, and the result is false.
    bool CommitNew(mode_t mode);

    // The start of the temporary files' names after the target's name.
    static constexpr char kTemporaryInfix[] = ".tmp-";
    static constexpr size_t kTemporaryLetters = 6;

  private:
    bool Finish(mode_t mode, bool replace);

    std::filesystem::path m_target;
    std::string m_temporary;
    int m_fd = -1;
    bool m_ok = false;
};
