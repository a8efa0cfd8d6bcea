/*
 * Gives minizip a read-only archive file through two cached windows of its bytes. Functions hands
 * minizip a table of callbacks. OpenStream opens a regular file and creates a ZipReadStream that
 * minizip's handle owns until CloseStream deletes it, which closes the descriptor. The other
 * callbacks forward to Read, Tell, Seek and Failed. Seek only moves the position; Read takes bytes
 * from the last window used, or has WindowAt fill the least recently used window from the file.
 */
#include "ZipReadStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace {

// Windows start at multiples of their size, so that minizip's backward search for the end of
// the directory finds the bytes before a position in the same window.
constexpr size_t kWindowBytes = 256 * 1024;

ZipReadStream* Stream(voidpf stream) {
    return static_cast<ZipReadStream*>(stream);
}

voidpf ZCALLBACK OpenStream(voidpf, const void* path, int mode) {
    // Any mode other than plain reading fails the open.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !path) return nullptr;
    const int fd = Files::OpenRegularFile(static_cast<const char*>(path));
    if (fd < 0) return nullptr;
    struct stat info {};
    // The descriptor is closed here because no stream owns it yet.
    if (fstat(fd, &info) != 0) {
        close(fd);
        return nullptr;
    }
    // The size is fixed at open; reads stop there even if the file grows.
    return new ZipReadStream(fd, static_cast<std::uint64_t>(info.st_size));
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
    return Stream(stream)->Read(buffer, size);
}

// The stream is read-only, so every write reports zero bytes written.
uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream) {
    return Stream(stream)->Tell();
}

// minizip takes 0 for success and -1 for failure.
long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    return Stream(stream)->Seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK CloseStream(voidpf, voidpf stream) {
    delete Stream(stream);
    return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf stream) {
    return Stream(stream)->Failed() ? -1 : 0;
}

}  // namespace

ZipReadStream::ZipReadStream(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

ZipReadStream::~ZipReadStream() {
    close(m_fd);
}

zlib_filefunc64_def ZipReadStream::Functions() {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    return functions;
}

unsigned long ZipReadStream::Read(void* buffer, unsigned long size) {
    auto* out = static_cast<char*>(buffer);
    // minizip reads the directory a byte or two at a time: those come from the last window used.
    if (m_last && m_position >= m_last->start && m_position - m_last->start + size <= m_last->length) {
        const char* from = m_last->bytes.data() + (m_position - m_last->start);
        if (size == 1)
            *out = *from;
        else
            std::memcpy(out, from, size);
        m_position += size;
        m_last->lastUse = ++m_uses;
        return size;
    }
    unsigned long copied = 0;
    // A read may span both windows. It stops short at the end of the file or on a read error, and
    // the short count tells minizip.
    while (copied < size) {
        Window* window = WindowAt(m_position);
        if (!window) break;
        const size_t offset = static_cast<size_t>(m_position - window->start);
        const size_t n = std::min<size_t>(size - copied, window->length - offset);
        std::memcpy(out + copied, window->bytes.data() + offset, n);
        copied += n;
        m_position += n;
    }
    return copied;
}

bool ZipReadStream::Seek(std::uint64_t offset, int origin) {
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = m_position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = m_size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return false;
    // No bound is checked here: a position past the end only makes later reads give 0.
    m_position = base + offset;
    return true;
}

ZipReadStream::Window* ZipReadStream::WindowAt(std::uint64_t position) {
    // Past the end nothing is read, and m_failed stays as it was.
    if (position >= m_size) return nullptr;
    ++m_uses;
    for (Window& window : m_windows) {
        // Length 0 marks a window that was never filled or whose fill failed, so it must not
        // match.
        if (window.length > 0 && position >= window.start && position - window.start < window.length) {
            window.lastUse = m_uses;
            m_last = &window;
            return &window;
        }
    }
    // On ties the first window is taken, so the first two fills use both windows.
    Window& window =
        *std::min_element(m_windows.begin(), m_windows.end(),
                          [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
    window.bytes.resize(kWindowBytes);
    // Example: position 300000 gives start 262144, the window of bytes 262144–524287.
    window.start = position - position % kWindowBytes;
    window.length = 0;
    // Cleared before the read, so a failed fill leaves no window for Read's fast path.
    m_last = nullptr;
    for (;;) {
        ssize_t n = pread(m_fd, window.bytes.data(), kWindowBytes, static_cast<off_t>(window.start));
        // Interrupted reads are retried; a read of 0 bytes ends the fill without marking failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) m_failed = true;
        if (n <= 0) return nullptr;
        window.length = static_cast<size_t>(n);
        break;
    }
    window.lastUse = m_uses;
    m_last = &window;
    // A short read may end before the position, which is then not served.
    return position - window.start < window.length ? &window : nullptr;
}
