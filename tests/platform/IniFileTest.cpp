/*
 * Feeds in-memory INI texts to IniFile::ValueOf and checks the value of key file in section
 * config, with - as the fallback. The cases cover name case, trimming, removal of paired quotes,
 * the first key and the first matching section winning, comments, and keys outside any section.
 * They also cover texts in UTF-8 with a byte order mark, in GBK, and in UTF-16 with its mark.
 */
#include <gtest/gtest.h>

#include "platform/IniFile.h"

namespace {

// One row holds a label for SCOPED_TRACE, the raw bytes of the file and the value expected.
struct IniCase {
    const char* name;
    std::string text;
    std::wstring expected;
};

TEST(IniFile, ReadsWithTheWindowsRules) {
    // The UTF-16 case passes its byte count explicitly, because the zero bytes inside it would
    // otherwise end the string at the first one.
    const IniCase cases[] = {
        {"plain", "[config]\nfile=game.exe\n", L"game.exe"},
        {"names ignore case", "[CONFIG]\nFILE=game.exe\n", L"game.exe"},
        {"blanks trimmed", "  [ config ]  \r\n  file  =   bin\\game.exe  \r\n", L"bin\\game.exe"},
        {"double quotes removed", "[config]\nfile=\" game.exe \"\n", L" game.exe "},
        {"single quotes removed", "[config]\nfile='game.exe'\n", L"game.exe"},
        {"unpaired quote kept", "[config]\nfile=\"game.exe\n", L"\"game.exe"},
        {"first key wins", "[config]\nfile=a.exe\nfile=b.exe\n", L"a.exe"},
        {"other section skipped", "[other]\nfile=no.exe\n[config]\nfile=yes.exe\n", L"yes.exe"},
        {"comment skipped", "[config]\n;file=no.exe\nfile=yes.exe\n", L"yes.exe"},
        {"no final newline", "[config]\nfile=game.exe", L"game.exe"},
        {"empty value", "[config]\nfile=\n", L""},
        {"missing key", "[config]\nname=x\n", L"-"},
        {"missing section", "[other]\nfile=x\n", L"-"},
        {"key before any section", "file=x\n[config]\n", L"-"},
        {"only the first section", "[config]\nname=x\n[other]\n[config]\nfile=late.exe\n", L"-"},
        {"utf-8 with mark", "\xEF\xBB\xBF[config]\nfile=\xE6\xB8\xB8\xE6\x88\x8F.exe\n", L"游戏.exe"},
        {"gbk", "[config]\nfile=\xD3\xCE\xCF\xB7.exe\n", L"游戏.exe"},
        {"utf-16", std::string("\xFF\xFE[\0c\0o\0n\0f\0i\0g\0]\0\n\0f\0i\0l\0e\0=\0x\0\n\0", 32), L"x"},
        {"empty file", "", L"-"},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniFile::ValueOf(c.text, L"config", L"file", L"-"), c.expected);
    }
}

// Without a fourth argument, the fallback is the empty string.
TEST(IniFile, MissingKeyGivesTheFallback) {
    EXPECT_EQ(IniFile::ValueOf("[config]\n", L"config", L"file"), L"");
    EXPECT_EQ(IniFile::ValueOf("[config]\n", L"config", L"file", L"none"), L"none");
}

}  // namespace
