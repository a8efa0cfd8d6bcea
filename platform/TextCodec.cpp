#include "TextCodec.h"

#include <cerrno>

#include <iconv.h>

namespace {

// One iconv descriptor per direction and thread; descriptors carry shift state.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts whole text; an input unit that cannot be converted is skipped and a '?'
    // in the target encoding (given as bytes) takes its place.
    std::string Convert(const char* data, size_t size, size_t unit, std::string_view question) {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(size * 2 + 16);
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        size_t used = 0;
        while (inLeft > 0) {
            char* dst = out.data() + used;
            size_t outLeft = out.size() - used;
            size_t rc = iconv(m_cd, &in, &inLeft, &dst, &outLeft);
            used = out.size() - outLeft;
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end): replace one unit and go on.
            size_t skip = inLeft < unit ? inLeft : unit;
            in += skip;
            inLeft -= skip;
            if (out.size() - used < question.size()) out.resize(out.size() * 2);
            out.replace(used, question.size(), question);
            used += question.size();
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t m_cd;
};

constexpr char kGbk[] = "GBK";
constexpr char kUtf8[] = "UTF-8";
constexpr char kWide[] = "WCHAR_T";
static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32");

template <const char* To, const char* From>
Converter& Get() {
    thread_local Converter converter(To, From);
    return converter;
}

std::wstring ToWide(std::string bytes) {
    std::wstring out(bytes.size() / sizeof(wchar_t), L'\0');
    bytes.copy(reinterpret_cast<char*>(out.data()), out.size() * sizeof(wchar_t));
    return out;
}

const std::string_view kWideQuestion(reinterpret_cast<const char*>(L"?"), sizeof(wchar_t));

}  // namespace

namespace TextCodec {

std::string WideToGbk(std::wstring_view text) {
    return Get<kGbk, kWide>().Convert(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
                                    sizeof(wchar_t), "?");
}

std::wstring GbkToWide(std::string_view text) {
    return ToWide(Get<kWide, kGbk>().Convert(text.data(), text.size(), 1, kWideQuestion));
}

std::string WideToUtf8(std::wstring_view text) {
    return Get<kUtf8, kWide>().Convert(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
                                     sizeof(wchar_t), "?");
}

std::wstring Utf8ToWide(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return ToWide(Get<kWide, kUtf8>().Convert(text.data(), text.size(), 1, kWideQuestion));
}

std::string GbkToUtf8(std::string_view text) { return WideToUtf8(GbkToWide(text)); }

std::string Utf8ToGbk(std::string_view text) { return WideToGbk(Utf8ToWide(text)); }

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        size_t length;
        unsigned min;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - p) < length) return false;
        unsigned value = c & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        p += length;
    }
    return true;
}

}  // namespace TextCodec
