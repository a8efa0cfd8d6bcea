#include "TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

#include <iconv.h>
#include <sys/mman.h>

namespace {

// Results are built in a scratch buffer large enough for the longest result the input can
// give, and copied out at their exact size, so the catalogue's many texts carry no spare
// capacity. Small results use a buffer the thread keeps; a large one (a whole file) gets
// memory of its own that goes back to the system as soon as it is copied out, since a thread
// such as the saver's lives as long as the window and would keep it.
// Each use has a kept buffer of its own: a character iconv converts alone is converted while
// the text around it is being built.
constexpr size_t kKeptScratchBytes = 256 * 1024;
enum class ScratchUse { kText, kIconv };

template <typename Char, ScratchUse>
class Scratch {
  public:
    explicit Scratch(size_t size) : m_bytes(size * sizeof(Char)) {
        if (m_bytes <= kKeptScratchBytes) {
            thread_local std::basic_string<Char> kept;
            if (kept.size() < size) kept.resize(size);
            m_data = kept.data();
            return;
        }
        // Pages of it that are never written are never made resident.
        void* mapped = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        m_data = static_cast<Char*>(mapped);
        m_mapped = true;
    }
    ~Scratch() {
        if (m_mapped) munmap(m_data, m_bytes);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    Char* Data() const { return m_data; }

  private:
    size_t m_bytes;
    Char* m_data = nullptr;
    bool m_mapped = false;
};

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
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return {};
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // No conversion made here gives more than four bytes for a byte it reads (one UTF-8
        // byte becomes a wide character, or a wide "?").
        const size_t room = size * 4;
        const Scratch<char, ScratchUse::kIconv> scratch(room);
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        char* out = scratch.Data();
        size_t outLeft = room;
        while (inLeft > 0 && iconv(m_cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            // Should iconv ever want more room than that, the text ends there, within the buffer.
            if (errno == E2BIG || outLeft < question.size()) break;
            // EILSEQ or EINVAL (truncated sequence at the end): replace one unit and go on.
            const size_t skip = inLeft < unit ? inLeft : unit;
            in += skip;
            inLeft -= skip;
            out = std::copy(question.begin(), question.end(), out);
            outLeft -= question.size();
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return std::string(scratch.Data(), out);
    }

    // Converts the first character of the input alone: how many input bytes it took and
    // the bytes it became; nothing when iconv refuses the input's start.
    struct First {
        size_t consumed;
        std::string bytes;
    };
    std::optional<First> ConvertFirst(const char* data, size_t size, size_t outputLimit) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        char* dst = buffer;
        size_t outLeft = outputLimit;
        // Callers give one character, or room for one only: iconv stops after the first one,
        // whatever follows it.
        iconv(m_cd, &in, &inLeft, &dst, &outLeft);
        const size_t consumed = size - inLeft;
        if (consumed == 0) return std::nullopt;
        return First{consumed, std::string(buffer, outputLimit - outLeft)};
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
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string IconvWideToGbk(std::wstring_view text) {
    return Get<kGbk, kWide>().Convert(reinterpret_cast<const char*>(text.data()),
                                      text.size() * sizeof(wchar_t), sizeof(wchar_t), "?");
}

std::wstring IconvUtf8ToWide(std::string_view text) {
    return ToWide(Get<kWide, kUtf8>().Convert(text.data(), text.size(), 1, kWideQuestion));
}

std::string IconvWideToUtf8(std::wstring_view text) {
    return Get<kUtf8, kWide>().Convert(reinterpret_cast<const char*>(text.data()),
                                       text.size() * sizeof(wchar_t), sizeof(wchar_t), "?");
}

// iconv decides every character; what it said is kept in two tables shared by all threads.
// An entry is written once with the answer iconv gives for it, so a race between threads
// only writes the same value twice.
//
// Decoding GBK: for each byte of 0x80 and above, followed by each possible byte or by the
// end of the text, the character that starts there and its length in bytes (1 or 2), or a
// refusal (the byte becomes "?" and the next byte is read afresh).
// Encoding: for each character of the Basic Multilingual Plane, its GBK bytes (none, one
// or two), or a refusal (it becomes "?").
constexpr std::uint32_t kKnown = 1u << 31;
constexpr std::uint32_t kRefused = 1u << 30;
constexpr int kLengthShift = 24;
constexpr std::uint32_t kValueMask = 0xFFFFFF;
constexpr unsigned kAtEnd = 256;  // the "next byte" index of a byte that ends the text

std::atomic<std::uint32_t> g_gbkDecoded[128 * 257];
std::atomic<std::uint32_t> g_gbkEncoded[0x10000];

// What iconv makes of the GBK bytes (one or two); written into the slot.
std::uint32_t AskDecoded(unsigned char lead, unsigned next, std::atomic<std::uint32_t>& slot) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(next)};
    const auto first = Get<kWide, kGbk>().ConvertFirst(bytes, next == kAtEnd ? 1 : 2, sizeof(wchar_t));
    std::uint32_t entry = kKnown | kRefused;
    if (first && first->bytes.size() == sizeof(wchar_t)) {
        wchar_t character;
        first->bytes.copy(reinterpret_cast<char*>(&character), sizeof character);
        entry = kKnown | static_cast<std::uint32_t>(first->consumed) << kLengthShift |
                (static_cast<std::uint32_t>(character) & kValueMask);
    }
    slot.store(entry, std::memory_order_relaxed);
    return entry;
}

// What iconv makes of the character; written into the slot.
std::uint32_t AskEncoded(char32_t character, std::atomic<std::uint32_t>& slot) {
    const wchar_t wide = static_cast<wchar_t>(character);
    const auto first = Get<kGbk, kWide>().ConvertFirst(reinterpret_cast<const char*>(&wide), sizeof wide, 8);
    std::uint32_t entry = kKnown | kRefused;
    if (first && first->bytes.size() <= 2) {
        std::uint32_t value = 0;
        for (unsigned char byte : first->bytes) value = value << 8 | byte;
        entry = kKnown | static_cast<std::uint32_t>(first->bytes.size()) << kLengthShift | value;
    }
    slot.store(entry, std::memory_order_relaxed);
    return entry;
}

inline std::uint32_t GbkDecodeEntry(unsigned char lead, unsigned next) {
    std::atomic<std::uint32_t>& slot = g_gbkDecoded[(lead - 0x80u) * 257u + next];
    const std::uint32_t entry = slot.load(std::memory_order_relaxed);
    return entry != 0 ? entry : AskDecoded(lead, next, slot);
}

inline std::uint32_t GbkEncodeEntry(char32_t character) {
    std::atomic<std::uint32_t>& slot = g_gbkEncoded[character];
    const std::uint32_t entry = slot.load(std::memory_order_relaxed);
    return entry != 0 ? entry : AskEncoded(character, slot);
}

// The GBK character at p (before end): its value, or -1 when it is refused, and its length.
struct Character {
    std::int32_t value;
    unsigned length;
};

inline Character DecodeGbk(const unsigned char* p, const unsigned char* end) {
    if (*p < 0x80) return {*p, 1};
    const std::uint32_t entry = GbkDecodeEntry(*p, p + 1 < end ? p[1] : kAtEnd);
    if (entry & kRefused) return {-1, 1};
    return {static_cast<std::int32_t>(entry & kValueMask), (entry >> kLengthShift) & 3};
}

// Writes the GBK bytes of a character at out (at most two bytes) and returns the end; "?"
// for one that GBK cannot hold.
inline char* EncodeGbk(char32_t character, char* out) {
    if (character < 0x80) {
        *out++ = static_cast<char>(character);
        return out;
    }
    if (character >= 0x10000) {
        // Outside the tables: iconv answers each time (it drops some such characters).
        const std::string bytes =
            IconvWideToGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(&character), 1));
        for (size_t i = 0; i < bytes.size() && i < 2; ++i) *out++ = bytes[i];
        return out;
    }
    const std::uint32_t entry = GbkEncodeEntry(character);
    if (entry & kRefused) {
        *out++ = '?';
        return out;
    }
    const unsigned length = (entry >> kLengthShift) & 3;
    if (length == 2) *out++ = static_cast<char>((entry >> 8) & 0xFF);
    if (length >= 1) *out++ = static_cast<char>(entry & 0xFF);
    return out;
}

// The strictly well formed UTF-8 character at p (before end) and its length; nothing for
// anything else (overlong forms, surrogates, values beyond U+10FFFF, a cut sequence), which
// the callers leave to iconv so that its rules decide.
inline std::optional<std::pair<char32_t, unsigned>> DecodeUtf8(const unsigned char* p,
                                                               const unsigned char* end) {
    const unsigned lead = *p;
    unsigned length;
    char32_t value;
    char32_t least;
    if (lead < 0x80) return std::pair<char32_t, unsigned>{lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (static_cast<size_t>(end - p) < length) return std::nullopt;
    for (unsigned i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return std::nullopt;
        value = value << 6 | (p[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::pair<char32_t, unsigned>{value, length};
}

// Writes the UTF-8 bytes of a scalar value at out and returns the end.
inline char* EncodeUtf8(char32_t value, char* out) {
    if (value < 0x80) {
        *out++ = static_cast<char>(value);
    } else if (value < 0x800) {
        *out++ = static_cast<char>(0xC0 | value >> 6);
        *out++ = static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        *out++ = static_cast<char>(0xE0 | value >> 12);
        *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (value & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | value >> 18);
        *out++ = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (value & 0x3F));
    }
    return out;
}

bool IsScalarValue(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// A character read from a text, and how many of the text's units it took; a length of 0
// means that iconv's own rules must decide for the whole text.
struct Read {
    char32_t value;
    unsigned length;
};

Read ReadGbk(const unsigned char* p, const unsigned char* end) {
    const Character character = DecodeGbk(p, end);
    return {character.value < 0 ? U'?' : static_cast<char32_t>(character.value), character.length};
}

Read ReadUtf8(const unsigned char* p, const unsigned char* end) {
    const auto character = DecodeUtf8(p, end);
    return character ? Read{character->first, character->second} : Read{0, 0};
}

Read ReadWide(const wchar_t* p, const wchar_t*) {
    const char32_t value = static_cast<char32_t>(*p);
    return IsScalarValue(value) ? Read{value, 1} : Read{0, 0};
}

wchar_t* WriteWide(char32_t value, wchar_t* out) {
    *out++ = static_cast<wchar_t>(value);
    return out;
}

// Converts character by character: ASCII as it is, anything else read and written by the
// given steps, at most `widest` output units for each input unit.
template <typename Out, typename Unit, typename Reader, typename Writer, typename Fallback>
std::basic_string<Out> Transcode(const Unit* p, size_t size, size_t widest, Reader read, Writer write,
                                 Fallback fallback) {
    const Scratch<Out, ScratchUse::kText> scratch(size * widest);
    Out* const begin = scratch.Data();
    Out* out = begin;
    const Unit* end = p + size;
    while (p < end) {
        if (static_cast<std::make_unsigned_t<Unit>>(*p) < 0x80) {
            *out++ = static_cast<Out>(*p++);
            continue;
        }
        const Read character = read(p, end);
        if (character.length == 0) return fallback();
        out = write(character.value, out);
        p += character.length;
    }
    return std::basic_string<Out>(begin, out);
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

}  // namespace

namespace TextCodec {

std::string WideToGbk(std::wstring_view text) {
    // Values that are no character at all are iconv's to refuse.
    return Transcode<char>(text.data(), text.size(), 2, ReadWide, EncodeGbk,
                           [&] { return IconvWideToGbk(text); });
}

std::wstring GbkToWide(std::string_view text) {
    // A refused byte reads as "?", so nothing falls back.
    return Transcode<wchar_t>(Bytes(text), text.size(), 1, ReadGbk, WriteWide, [] { return std::wstring(); });
}

std::string WideToUtf8(std::wstring_view text) {
    return Transcode<char>(text.data(), text.size(), 4, ReadWide, EncodeUtf8,
                           [&] { return IconvWideToUtf8(text); });
}

std::wstring Utf8ToWide(std::string_view text) {
    text = WithoutByteOrderMark(text);
    return Transcode<wchar_t>(Bytes(text), text.size(), 1, ReadUtf8, WriteWide,
                              [&] { return IconvUtf8ToWide(text); });
}

std::string GbkToUtf8(std::string_view text) {
    // A GBK byte or pair becomes at most three bytes.
    return Transcode<char>(Bytes(text), text.size(), 3, ReadGbk, EncodeUtf8, [] { return std::string(); });
}

std::string Utf8ToGbk(std::string_view text) {
    text = WithoutByteOrderMark(text);
    // A UTF-8 sequence never becomes more GBK bytes than it has.
    return Transcode<char>(Bytes(text), text.size(), 1, ReadUtf8, EncodeGbk,
                           [&] { return IconvWideToGbk(IconvUtf8ToWide(text)); });
}

bool IsValidUtf8(std::string_view text) {
    const unsigned char* p = Bytes(text);
    const unsigned char* end = p + text.size();
    while (p < end) {
        const auto character = DecodeUtf8(p, end);
        if (!character) return false;
        p += character->second;
    }
    return true;
}

bool GbkContains(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    // A part that decodes without any "?" can only match characters that decoded cleanly,
    // and every such character has exactly one spelling in GBK: its bytes matching at a
    // character's start is the same as its characters matching.
    for (const unsigned char *p = Bytes(part), *partEnd = p + part.size(); p < partEnd;) {
        const Character character = DecodeGbk(p, partEnd);
        if (character.value < 0 || character.value == '?')
            return GbkToWide(text).find(GbkToWide(part)) != std::wstring::npos;
        p += character.length;
    }
    const unsigned char* begin = Bytes(text);
    const unsigned char* end = begin + text.size();
    const unsigned char* boundary = begin;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        while (boundary < begin + at) boundary += DecodeGbk(boundary, end).length;
        if (boundary == begin + at) return true;
    }
    return false;
}

}  // namespace TextCodec
