/*
 * Reads one value from INI bytes with no state kept between calls: the bytes are decoded to wide
 * text and scanned line by line for the section and key, both matched without regard to case, and
 * the value is trimmed and unquoted, or the fallback is returned.
 */
#include "IniFile.h"

#include <QString>

#include "TextCodec.h"

namespace IniFile {
namespace {

std::wstring Decode(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // Bytes after the FF FE mark are little-endian UTF-16 pairs; an odd last byte is dropped,
        // so 7 bytes give 2 units.
        std::u16string utf16((bytes.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < utf16.size(); ++i)
            utf16[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                             (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        return QString::fromStdU16String(utf16).toStdWString();
    }
    // Without that mark, valid UTF-8 is preferred and anything else is taken as GBK.
    if (TextCodec::IsValidUtf8(bytes)) return TextCodec::Utf8ToWide(bytes);
    return TextCodec::GbkToWide(bytes);
}

std::wstring_view Trim(std::wstring_view text) {
    const wchar_t* blanks = L" \t\r\n\f\v";
    size_t start = text.find_first_not_of(blanks);
    if (start == std::wstring_view::npos) return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(start, end - start + 1);
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    return QString::fromWCharArray(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromWCharArray(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

std::wstring Unquote(std::wstring_view value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::wstring(value);
}

}  // namespace

std::wstring ValueOf(std::string_view bytes, std::wstring_view section, std::wstring_view key,
                     std::wstring_view fallback) {
    const std::wstring text = Decode(bytes);
    bool inSection = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line = Trim(std::wstring_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == L';') continue;
        if (line.front() == L'[') {
            size_t close = line.find(L']');
            // A header without a closing bracket is skipped and leaves the current section in
            // force.
            if (close == std::wstring_view::npos) continue;
            // Only the first section of a name counts.
            if (inSection) return std::wstring(fallback);
            inSection = SameName(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        size_t equals = line.find(L'=');
        // Key lines before the wanted section, and lines without an equals sign, are ignored.
        if (!inSection || equals == std::wstring_view::npos) continue;
        if (SameName(Trim(line.substr(0, equals)), key)) return Unquote(Trim(line.substr(equals + 1)));
    }
    return std::wstring(fallback);
}

}  // namespace IniFile
