#pragma once

#include <filesystem>
#include <string_view>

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

    // The start of the temporary files' names after the target's name.
    static constexpr char kTemporaryInfix[] = ".tmp-";
    static constexpr size_t kTemporaryLetters = 6;

  private:
    std::filesystem::path m_target;
    std::string m_temporary;
    int m_fd = -1;
    bool m_ok = false;
};
