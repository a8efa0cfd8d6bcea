/*
 * Wraps TextCodec to convert between GBK, wide and UTF-8 text, cutting each input at its first
 * zero character before converting. IsUtf8 also checks UTF-8 byte by byte.
 */
#include "TextEncoding.h"

#include "platform/TextCodec.h"

namespace {

template <typename Char>
std::basic_string_view<Char> UpToZero(std::basic_string_view<Char> text) {
    // When there is no zero, find returns npos and substr keeps the whole view, so a text without
    // a terminator converts in full.
    return text.substr(0, text.find(Char(0)));
}

bool IsContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

std::string WideToLocal(std::wstring_view text) {
    return TextCodec::WideToGbk(UpToZero(text));
}

std::wstring LocalToWide(std::string_view text) {
    return TextCodec::GbkToWide(UpToZero(text));
}

std::string Utf8ToLocal(std::string_view text) {
    return TextCodec::Utf8ToGbk(UpToZero(text));
}

std::string LocalToUtf8(std::string_view text) {
    return TextCodec::GbkToUtf8(UpToZero(text));
}

bool IsUtf8(const char* bytes, std::size_t count) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < count) {
        unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
        } else if (lead <= 0xBF || lead >= 0xF0) {
            return false;
        } else {
            // Leads 0xC0 to 0xDF open two-byte sequences and 0xE0 to 0xEF open three-byte ones.
            // For example, 0xE4 must be followed by two bytes in 0x80 to 0xBF.
            std::size_t length = lead <= 0xDF ? 2 : 3;
            if (count - i < length) return true;
            for (std::size_t k = 1; k < length; ++k) {
                if (!IsContinuation(p[i + k])) return false;
            }
            i += length;
        }
    }
    return true;
}

std::wstring Utf8ToWide(std::string_view text) {
    return TextCodec::Utf8ToWide(UpToZero(text));
}
