#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <ioapi.h>

// An archive file as minizip reads it, through two windows of buffered bytes. minizip reads the
// directory field by field and seeks between the directory and the entries for every entry; the
// windows keep both places at hand, so a walk over many small entries costs one read for each
// window's worth of bytes instead of a seek and a read for every field.
class ZipReadStream {
  public:
    ZipReadStream(int fd, std::uint64_t size);
    ~ZipReadStream();
    ZipReadStream(const ZipReadStream&) = delete;
    ZipReadStream& operator=(const ZipReadStream&) = delete;

    // minizip's file functions: they open a ZipReadStream by a UTF-8 path, for reading only.
    static zlib_filefunc64_def Functions();

    unsigned long Read(void* buffer, unsigned long size);
    std::uint64_t Tell() const { return m_position; }
    // Origin as minizip gives it (ZLIB_FILEFUNC_SEEK_*); false for an origin it does not know.
    bool Seek(std::uint64_t offset, int origin);
    bool Failed() const { return m_failed; }

  private:
    struct Window {
        std::uint64_t start = 0;
        size_t length = 0;
        std::uint64_t lastUse = 0;
        std::vector<char> bytes;
    };

    // The window that holds the byte at the position, filled from the file when none does;
    // nothing at the end of the file or on a read error.
    Window* WindowAt(std::uint64_t position);

    int m_fd;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    std::uint64_t m_uses = 0;
    bool m_failed = false;
    std::array<Window, 2> m_windows;
    Window* m_last = nullptr;  // the window of the last read
};
