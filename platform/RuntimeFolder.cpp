#include "RuntimeFolder.h"

#include <cstdio>
#include <string>

#include <QCryptographicHash>
#include <QStandardPaths>

#include "TextCodec.h"

namespace RuntimeFolder {

namespace {
constexpr size_t kLongestName = 29;
constexpr size_t kKeptOfLongName = 12;
}  // namespace

std::filesystem::path Path() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    return std::filesystem::path(folder.toStdString());
}

std::filesystem::path FileFor(std::wstring_view name, std::string_view suffix) {
    std::filesystem::path folder = Path();
    if (folder.empty()) return {};
    std::string encoded;
    for (unsigned char c : TextCodec::WideToUtf8(name)) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    // Socket paths are short (108 bytes): a long name keeps its start and gains a digest of
    // the whole, so it stays unique.
    if (encoded.size() > kLongestName) {
        const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(encoded), QCryptographicHash::Sha1);
        encoded = encoded.substr(0, kKeptOfLongName) + "-" + digest.toHex().left(16).toStdString();
    }
    encoded += suffix;
    return folder / encoded;
}

}  // namespace RuntimeFolder
