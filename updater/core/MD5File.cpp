/*
 * Computes a file's MD5 by feeding it block by block to Qt's hash and writes the digest as
 * lower-case hex text. SameDigest compares that text with a listed digest.
 */
#include "MD5File.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QCryptographicHash>

#include "AsciiCase.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

constexpr size_t kBlockSize = 256 * 1024;

// Writes two digits per byte, high nibble first, then a terminating zero; MD5's 16 bytes need 33
// characters, and a byte 0x3c gives "3c".
void MD5ToHex(const QByteArray& digest, char* digestText) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < digest.size(); ++i) {
        auto byte = static_cast<unsigned char>(digest[i]);
        digestText[2 * i] = kDigits[byte >> 4];
        digestText[2 * i + 1] = kDigits[byte & 0x0F];
    }
    digestText[2 * digest.size()] = '\0';
}

}  // namespace

bool MD5File(const std::filesystem::path& path, char* digestText) {
    const int fd = Files::OpenRegularFile(path);
    if (fd < 0) return false;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    QCryptographicHash hash(QCryptographicHash::Md5);
    std::vector<char> block(kBlockSize);
    for (;;) {
        ssize_t n = read(fd, block.data(), block.size());
        // An interrupted read is retried; end of file (0) or any other error ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        hash.addData(QByteArrayView(block.data(), n));
    }
    close(fd);
    MD5ToHex(hash.result(), digestText);
    return true;
}

bool SameDigest(const char* digestText, const std::wstring& listed) {
    return LowerAscii(TextCodec::WideToUtf8(listed)) == digestText;
}
