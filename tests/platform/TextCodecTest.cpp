/*
 * Compares TextCodec's conversions between GBK, UTF-8 and wchar_t text with iconv used as the
 * reference. The comparisons run over every GBK lead and trail byte pair and every value below
 * 0x10000 plus some beyond, then over random byte texts. They also run over texts long enough to
 * pass the codec's per-thread buffer size, and on four threads at once. Fixed examples then check
 * round trips, question marks for what cannot convert, byte order marks, empty text, UTF-8
 * validation and GbkContains.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include <iconv.h>

#include "platform/TextCodec.h"

namespace {

// iconv's own answer, as the codec promises to give it: a unit iconv refuses becomes the
// question mark of the target and the rest is converted on.
std::string Iconv(const char* to, const char* from, std::string_view in, size_t unit,
                  std::string_view question) {
    iconv_t cd = iconv_open(to, from);
    std::string out;
    char buffer[64];
    char* p = const_cast<char*>(in.data());
    size_t left = in.size();
    // iconv returns -1 with E2BIG when only the output buffer is full; the loop then flushes and
    // goes on. On any other error it skips at most unit bytes of input, appends the target's
    // question mark and resets iconv's shift state.
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        const size_t rc = iconv(cd, &p, &left, &dst, &room);
        // Output produced before iconv stopped is kept, whatever the reason it stopped.
        out.append(buffer, sizeof buffer - room);
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // unit is 1 for GBK and UTF-8 input and 4 for wide input, one wchar_t here; min keeps the
        // skip from running past the end.
        const size_t skip = std::min(unit, left);
        p += skip;
        left -= skip;
        out += question;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// Reads iconv's WCHAR_T output bytes as wide characters; the division drops any trailing partial
// unit.
std::wstring AsWide(const std::string& bytes) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::string_view AsBytes(const std::wstring& text) {
    return std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// The bytes of one wide question mark, the replacement that wide output gets.
const std::string kWideQuestion(reinterpret_cast<const char*>(L"?"), sizeof(wchar_t));

std::wstring IconvGbkToWide(std::string_view text) {
    return AsWide(Iconv("WCHAR_T", "GBK", text, 1, kWideQuestion));
}
std::string IconvWideToGbk(const std::wstring& text) {
    return Iconv("GBK", "WCHAR_T", AsBytes(text), 4, "?");
}
std::wstring IconvUtf8ToWide(std::string_view text) {
    // The codec drops a UTF-8 byte order mark, so the reference strips it before iconv sees it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return AsWide(Iconv("WCHAR_T", "UTF-8", text, 1, kWideQuestion));
}
std::string IconvWideToUtf8(const std::wstring& text) {
    return Iconv("UTF-8", "WCHAR_T", AsBytes(text), 4, "?");
}

TEST(TextCodec, EveryGbkByteAndPairDecodesAsIconvDecodesIt) {
    // Each lead byte from 0x80 to 0xFF is tried alone after a letter and with each of the 256
    // trail bytes between two letters, 128 × 256 pairs in all.
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        const std::string alone = {'a', static_cast<char>(lead)};
        ASSERT_EQ(TextCodec::GbkToWide(alone), IconvGbkToWide(alone)) << std::hex << lead;
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const std::string text = {'x', static_cast<char>(lead), static_cast<char>(trail), 'y'};
            ASSERT_EQ(TextCodec::GbkToWide(text), IconvGbkToWide(text)) << std::hex << lead << " " << trail;
            ASSERT_EQ(TextCodec::GbkToUtf8(text), IconvWideToUtf8(IconvGbkToWide(text)))
                << std::hex << lead << " " << trail;
        }
    }
}

TEST(TextCodec, EveryCharacterEncodesAsIconvEncodesIt) {
    std::vector<char32_t> characters;
    // Every value below 0x10000 is tried between two letters, including the range 0xD800 to
    // 0xDFFF, which holds no characters.
    for (char32_t c = 0; c < 0x10000; ++c) characters.push_back(c);
    // Beyond the plane: faces, the tag characters iconv drops, the last one, and values that are no
    // character.
    for (char32_t c : {0x1F600u, 0xE0001u, 0xE007Fu, 0x10FFFFu, 0x110000u, 0x7FFFFFFFu})
        characters.push_back(c);
    for (char32_t c : characters) {
        const std::wstring text = {L'a', static_cast<wchar_t>(c), L'b'};
        ASSERT_EQ(TextCodec::WideToGbk(text), IconvWideToGbk(text))
            << std::hex << static_cast<std::uint32_t>(c);
        ASSERT_EQ(TextCodec::WideToUtf8(text), IconvWideToUtf8(text))
            << std::hex << static_cast<std::uint32_t>(c);
    }
}

// Texts of ASCII, GBK pairs, UTF-8 of every length, cut sequences and stray bytes.
const std::vector<std::string> kPieces = {"a",
                                          " ",
                                          "\xD6\xD0",
                                          "\x81\x61",
                                          "\x80",
                                          "\xFF",
                                          "\xE4\xB8\xAD",
                                          "\xF0\x9F\x98\x80",
                                          "\xC3",
                                          "\xE4\xB8",
                                          "\xC0\x80",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          "\xF8\x88\x80\x80\x80",
                                          "\xEF\xBB\xBF",
                                          "?",
                                          "\xA1",
                                          "\x40",
                                          std::string(1, '\0')};

// Joins pieces picked from kPieces; mt19937 with a fixed seed gives the same texts each run, so a
// failing round number can be reproduced.
std::string RandomText(std::mt19937& random, size_t pieces) {
    std::string text;
    for (size_t i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
    return text;
}

TEST(TextCodec, AnyBytesConvertAsIconvConvertsThem) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 20000; ++round) {
        // Each round joins random() % 8 pieces, zero to seven, and compares all four byte
        // conversions with iconv's.
        const std::string text = RandomText(random, random() % 8);
        ASSERT_EQ(TextCodec::GbkToWide(text), IconvGbkToWide(text)) << round;
        ASSERT_EQ(TextCodec::Utf8ToWide(text), IconvUtf8ToWide(text)) << round;
        ASSERT_EQ(TextCodec::Utf8ToGbk(text), IconvWideToGbk(IconvUtf8ToWide(text))) << round;
        ASSERT_EQ(TextCodec::GbkToUtf8(text), IconvWideToUtf8(IconvGbkToWide(text))) << round;
    }
}

// Texts on both sides of the size up to which a thread keeps its buffer, and whole files:
// the same results, also where iconv takes over a whole wide text (a value that is no
// character) or one character of it (outside the tables).
TEST(TextCodec, LargeTextsConvertAsSmallOnes) {
    std::mt19937 random(20261216);
    for (const size_t pieces : {20000u, 30000u, 60000u, 400000u}) {
        SCOPED_TRACE(pieces);
        const std::string text = RandomText(random, pieces);
        ASSERT_EQ(TextCodec::GbkToWide(text), IconvGbkToWide(text));
        ASSERT_EQ(TextCodec::Utf8ToWide(text), IconvUtf8ToWide(text));
        ASSERT_EQ(TextCodec::Utf8ToGbk(text), IconvWideToGbk(IconvUtf8ToWide(text)));
        ASSERT_EQ(TextCodec::GbkToUtf8(text), IconvWideToUtf8(IconvGbkToWide(text)));
        std::wstring wide = IconvGbkToWide(text);
        // A character outside GBK in the middle of the text.
        wide.insert(wide.size() / 2, L"\U0001F600");
        ASSERT_EQ(TextCodec::WideToGbk(wide), IconvWideToGbk(wide));
        // 0xD800 on its own is no character.
        wide.insert(wide.size() / 3, 1, static_cast<wchar_t>(0xD800));
        ASSERT_EQ(TextCodec::WideToGbk(wide), IconvWideToGbk(wide));
        ASSERT_EQ(TextCodec::WideToUtf8(wide), IconvWideToUtf8(wide));
    }
}

TEST(TextCodec, ConvertsOnSeveralThreadsAtOnce) {
    std::wstring text;
    // 0x9FA5 − 0x4E00 gives 20901 characters; each thread converts them both ways five times, and
    // any mismatch with the single-threaded result is counted.
    for (wchar_t c = 0x4E00; c < 0x9FA5; ++c) text += c;
    const std::string expected = IconvWideToGbk(text);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                if (TextCodec::WideToGbk(text) != expected || TextCodec::GbkToWide(expected) != text) ++wrong;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(TextCodec, GbkContainsMatchesWholeCharactersOnly) {
    const std::string zhongwen = "\xD6\xD0\xCE\xC4";  // 中文
    const struct {
        const char* what;
        std::string text;
        std::string part;
        bool found;
    } cases[] = {
        {"the trail byte of 乤 is the letter a",
         "\x81\x61"
         "b",
         "ab", false},
        {"after a whole character",
         "\xB3\xAC"
         "ab",
         "ab", true},
        {"bytes across two characters", zhongwen, "\xD0\xCE", false},
        {"a whole character", zhongwen, "\xCE\xC4", true},
        {"letter case counts", "ab", "AB", false},
        {"an empty part is in every text", "", "", true},
        {"an empty text holds nothing else", "", "a", false},
        {"a stray byte reads as a question mark", "a\xFFz", "?", true},
        {"a lead byte at the end too", "ab\xD6", "b?", true},
        {"a question mark itself", "a?z", "?", true},
        {"the euro sign of one byte", "x\x80y", "\x80y", true},
        {"a later match after one inside a character",
         "\x81\x61"
         "a",
         "a", true},
    };
    // The rows show that GbkContains compares whole GBK characters, so a match can start only on a
    // character boundary, and a byte that does not decode compares as a question mark.
    for (const auto& c : cases) EXPECT_EQ(TextCodec::GbkContains(c.text, c.part), c.found) << c.what;
}

const std::string kZhongGbk = "\xD6\xD0";       // 中
const std::string kZhongUtf8 = "\xE4\xB8\xAD";  // 中

TEST(TextCodec, GbkAndWideRoundTrip) {
    EXPECT_EQ(TextCodec::GbkToWide("abc" + kZhongGbk), L"abc中");
    EXPECT_EQ(TextCodec::WideToGbk(L"abc中文"), "abc" + kZhongGbk + "\xCE\xC4");
    EXPECT_EQ(TextCodec::GbkToWide(TextCodec::WideToGbk(L"2.0正式版")), L"2.0正式版");
}

TEST(TextCodec, CharacterOutsideGbkBecomesQuestionMarkAndTheRestSurvives) {
    EXPECT_EQ(TextCodec::WideToGbk(L"a\U0001F600b中"), "a?b" + kZhongGbk);
    // A character outside GBK is replaced by a question mark, and the character after it still
    // converts.
    EXPECT_EQ(TextCodec::WideToGbk(L"\u0E01x"), "?x");  // Thai letter: not in GBK
}

TEST(TextCodec, BrokenInputIsReplacedNotCut) {
    // A lone GBK lead byte at the end, and invalid UTF-8 in the middle.
    EXPECT_EQ(TextCodec::GbkToWide("ab\xD6"), L"ab?");
    EXPECT_EQ(TextCodec::Utf8ToWide("a\xC3\x28z"), L"a?(z");
}

TEST(TextCodec, Utf8DropsByteOrderMark) {
    EXPECT_EQ(TextCodec::Utf8ToWide("\xEF\xBB\xBF" + kZhongUtf8), L"中");
    EXPECT_EQ(TextCodec::WideToUtf8(L"中"), kZhongUtf8);
    EXPECT_EQ(TextCodec::GbkToUtf8(kZhongGbk), kZhongUtf8);
    EXPECT_EQ(TextCodec::Utf8ToGbk(kZhongUtf8), kZhongGbk);
}

TEST(TextCodec, EmptyText) {
    EXPECT_EQ(TextCodec::WideToGbk(L""), "");
    EXPECT_EQ(TextCodec::Utf8ToWide(""), L"");
}

TEST(TextCodec, IsValidUtf8) {
    struct Row {
        const char* bytes;
        bool valid;
    } rows[] = {
        {"plain", true},         {"\xE4\xB8\xAD", true},      {"\xF0\x9F\x98\x80", true},
        {"\xC3\x28", false},     {"\xC0\x80", false},         {"\xE4\xB8", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false},
    };
    // The rows mix well-formed sequences of one to four bytes with broken ones, and only the first
    // three rows are valid.
    for (const Row& row : rows) EXPECT_EQ(TextCodec::IsValidUtf8(row.bytes), row.valid) << row.bytes;
}

TEST(TextCodec, LongTextGrowsTheBuffer) {
    // 100000 characters of the kind kZhongGbk encodes in two bytes make 200000 bytes of GBK for
    // the round trip.
    std::wstring text(100000, L'中');
    EXPECT_EQ(TextCodec::GbkToWide(TextCodec::WideToGbk(text)), text);
}

}  // namespace
