#pragma once

#include <filesystem>
#include <string_view>

// A file a tool writes, made anew or emptied, with every write checked: a file that cannot be
// opened, or a write or close that the system refuses (a full disk, a folder that is not one),
// throws std::filesystem::filesystem_error naming the file and why. It is written where it
// stands, not beside and renamed, so a device such as /dev/full is written as itself. A regular
// file that was not closed whole is removed again, so a failure leaves no half-written file.
class CheckedFile {
  public:
    explicit CheckedFile(std::filesystem::path path);
    // Removes a file that Close did not close, without a word: the work failed on its way.
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    void Write(std::string_view bytes);
    void Close();

    // The whole file at once.
    static void WriteWhole(const std::filesystem::path& path, std::string_view bytes);

  private:
    [[noreturn]] void Fail(const char* what) const;

    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_regular = false;
};
