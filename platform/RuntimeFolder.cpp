/*
 * Builds paths in the user's runtime folder, taken from Qt's runtime location. A free-text name
 * becomes one file name by percent-escaping its UTF-8 bytes.
 */
#include "RuntimeFolder.h"

#include <cstdio>
#include <string>

#include <QStandardPaths>

#include "TextCodec.h"

namespace RuntimeFolder {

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
            // A space (0x20) becomes %20, and the two UTF-8 bytes of é become %C3%A9. The escape
            // buffer holds three characters plus the terminator.
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    encoded += suffix;
    return folder / encoded;
}

}  // namespace RuntimeFolder
