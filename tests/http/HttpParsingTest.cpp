/*
 * Tests the header parsers and the download-marker helpers against literal header text and files
 * in a temporary folder. The parsers read raw header blocks that may hold several replies, and
 * JudgeRangedAnswer builds on them to decide whether a reply may be appended to a partial file,
 * must restart it, or is refused. It may also rewrite the validator kept for the file. The marker
 * tests cover the "##value##" file written beside a download, and check that MarkerNamesVersion
 * accepts only a marker written by WriteVersionMarker for the same validator and size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "TempFolder.h"
#include "net/DownloadMarker.h"
#include "net/HttpParsing.h"

// The header name matches in any case, and digits are gathered across spaces, so "  1 2 3" gives
// 123. A value past 32 bits survives, and a name that only ends in Content-Length is skipped. A
// non-number, an unended line or an absent header each give 0.
TEST(HttpParsing, ContentLengthCases) {
    struct Case {
        const char* headers;
        std::int64_t length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
        {"HTTP/1.1 200 OK\r\ncontent-length: 77\r\n\r\n", 77},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:  1 2 3\r\n\r\n", 123},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n", 5000000000},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 9\r\nContent-Length: 4\r\n\r\n", 4},
        {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12", 0},  // no line end
        {"HTTP/1.1 200 OK\r\n\r\n", 0},
    };
    // Streaming the headers into the expectation labels a failing case with its input.
    for (const Case& c : cases) EXPECT_EQ(ParseContentLength(c.headers), c.length) << c.headers;
}

// Spaces are dropped but the carriage return stays, because the value runs up to the line feed.
// This is the text older markers hold, and an absent header gives an empty string.
TEST(HttpParsing, LastModifiedKeepsTheLineAsMarkerText) {
    EXPECT_EQ(ParseLastModified("HTTP/1.1 200 OK\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n"),
              "Tue,15Dec202608:00:00GMT\r");
    EXPECT_EQ(ParseLastModified("HTTP/1.1 200 OK\r\nlast-modified: x\r\n"), "x\r");
    EXPECT_EQ(ParseLastModified("HTTP/1.1 200 OK\r\n\r\n"), "");
}

TEST(HttpParsing, StatusAndContentRange) {
    // Only the last status line counts, so an interim 100 Continue before the real reply still
    // yields 206. Empty input gives 0.
    EXPECT_EQ(ParseStatusCode("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial Content\r\n"), 206);
    EXPECT_EQ(ParseStatusCode(""), 0);
    EXPECT_EQ(ParseContentRange("HTTP/1.1 206 x\r\ncontent-range: bytes 100-199/200\r\n")->from, 100);
    EXPECT_FALSE(ParseContentRange("HTTP/1.1 206 x\r\n\r\n").has_value());
    std::optional<ContentRange> range = ParseContentRange("HTTP/1.1 206 x\r\nContent-Range: bytes 5-9/*\r\n");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->to, 9);
    // A total of "*" comes back as -1, while a "*" in place of the byte positions gives no range
    // at all.
    EXPECT_EQ(range->total, -1);
    EXPECT_FALSE(ParseContentRange("HTTP/1.1 206 x\r\nContent-Range: bytes */200\r\n").has_value());
}

// A strong ETag is returned as sent, quotes included. Without an ETag, the Last-Modified value is
// used, trimmed of surrounding spaces. A weak ETag blocks the date as well, and any control byte
// such as CR, 0x01 or DEL makes the result empty.
TEST(HttpParsing, ValidatorIsTheStrongETagElseWithoutAnETagTheDateAsSent) {
    struct Case {
        const char* headers;
        const char* validator;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nETag: \"5f3a-493e0\"\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n",
         "\"5f3a-493e0\""},
        // A weak ETag names no exact bytes, and the date may not stand in for it.
        {"HTTP/1.1 200 OK\r\nETag: W/\"weak\"\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n", ""},
        {"HTTP/1.1 200 OK\r\nlast-modified:  Tue, 15 Dec 2026 08:00:00 GMT \r\n",
         "Tue, 15 Dec 2026 08:00:00 GMT"},
        {"HTTP/1.1 200 OK\r\nETag: W/\"weak\"\r\n", ""},
        {"HTTP/1.1 200 OK\r\n\r\n", ""},
        // A value that If-Range could not carry back as it came names no version.
        {"HTTP/1.1 200 OK\r\nETag: \"a\rX-Injected: 1\"\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n",
         ""},
        {"HTTP/1.1 200 OK\r\nETag: \"a\x01b\"\r\n", ""},
        {"HTTP/1.1 200 OK\r\nLast-Modified: Tue, 15 Dec\x7f 2026\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseValidator(c.headers), c.validator) << c.headers;
    using namespace std::string_literals;
    // The std::string literal keeps the embedded NUL that a const char* would end at, so the
    // parser really sees a NUL inside the ETag.
    EXPECT_EQ(ParseValidator("HTTP/1.1 200 OK\r\nETag: \"a\0b\"\r\n"s), "");
}

// Each case holds `from` bytes under the kept validator, with 300 as the expected total. Append
// needs a 206 whose range starts at `from` with a known total of 300, and whose ETag, if any,
// equals the kept one; at `from` 0 any ETag is adopted. A 200 of length 300 restarts and adopts
// its validator, even an empty one. Every other reply is refused and leaves the validator alone,
// and only the reply after a redirect is judged.
TEST(HttpParsing, RangedAnswersAgreeWithTheHeaderRequest) {
    const std::string kept = "\"v1\"";
    struct Case {
        const char* label;
        const char* headers;
        std::int64_t from;
        RangedAnswer answer;
        std::string validator;  // of the bytes the file then holds
    } cases[] = {
        {"the range asked for", "HTTP/1.1 206 P\r\nContent-Range: bytes 100-299/300\r\n", 100,
         RangedAnswer::Append, kept},
        {"the range of the kept version",
         "HTTP/1.1 206 P\r\nETag: \"v1\"\r\nContent-Range: bytes 100-299/300\r\n", 100, RangedAnswer::Append,
         kept},
        {"the range of another version",
         "HTTP/1.1 206 P\r\nETag: \"v2\"\r\nContent-Range: bytes 100-299/300\r\n", 100, RangedAnswer::Refuse,
         kept},
        {"an empty file takes the version that comes",
         "HTTP/1.1 206 P\r\nETag: \"v2\"\r\nContent-Range: bytes 0-299/300\r\n", 0, RangedAnswer::Append,
         "\"v2\""},
        {"a range from elsewhere", "HTTP/1.1 206 P\r\nContent-Range: bytes 0-299/300\r\n", 100,
         RangedAnswer::Refuse, kept},
        {"another total", "HTTP/1.1 206 P\r\nContent-Range: bytes 0-138/139\r\n", 0, RangedAnswer::Refuse,
         kept},
        {"an unknown total", "HTTP/1.1 206 P\r\nContent-Range: bytes 100-299/*\r\n", 100,
         RangedAnswer::Refuse, kept},
        {"206 without a range", "HTTP/1.1 206 P\r\nContent-Length: 200\r\n", 100, RangedAnswer::Refuse, kept},
        {"the whole file", "HTTP/1.1 200 OK\r\nETag: \"v2\"\r\nContent-Length: 300\r\n", 100,
         RangedAnswer::Restart, "\"v2\""},
        {"the whole file of a version without a name", "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n", 100,
         RangedAnswer::Restart, ""},
        {"a page of another length", "HTTP/1.1 200 OK\r\nContent-Length: 139\r\n", 100, RangedAnswer::Refuse,
         kept},
        {"200 without a length", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", 0, RangedAnswer::Refuse,
         kept},
        {"an error", "HTTP/1.1 500 E\r\nContent-Length: 300\r\n", 0, RangedAnswer::Refuse, kept},
        {"after a redirect",
         "HTTP/1.1 302 F\r\nContent-Length: 300\r\n\r\nHTTP/1.1 206 P\r\nContent-Range: bytes "
         "100-299/300\r\n",
         100, RangedAnswer::Append, kept},
    };
    for (const Case& c : cases) {
        // JudgeRangedAnswer may overwrite the validator, so each case starts again from the kept
        // one.
        std::string validator = kept;
        EXPECT_EQ(JudgeRangedAnswer(c.headers, c.from, 300, validator), c.answer) << c.label;
        EXPECT_EQ(validator, c.validator) << c.label;
    }
}

// Lines arrive one at a time, and a new status line discards everything gathered so far, the blank
// separator included, so only the final reply remains.
TEST(HttpParsing, OnlyTheLastAnswersHeadersAreKept) {
    std::string headers;
    for (const char* line :
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 206 P\r\n", "Content-Range: bytes 1-2/3\r\n"})
        KeepLastAnswerHeader(headers, line);
    EXPECT_EQ(headers, "HTTP/1.1 206 P\r\nContent-Range: bytes 1-2/3\r\n");
}

// An existing %20 is not escaped again, and two spaces become two escapes.
TEST(HttpParsing, EscapeSpacesTouchesOnlySpaces) {
    std::string url = "http://h/a b%20c  d.zip";
    EscapeSpaces(url);
    EXPECT_EQ(url, "http://h/a%20b%20c%20%20d.zip");
}

// The last extension of the file name is replaced by .txt, or .txt is appended when there is none.
// A dot in a folder name does not count, and "5.tar.gz" keeps ".tar".
TEST(DownloadMarker, PathBesideTheFile) {
    EXPECT_EQ(MarkerPath("ico/1234.jpg"), "ico/1234.txt");
    EXPECT_EQ(MarkerPath("a.b/ico/1234"), "a.b/ico/1234.txt");
    EXPECT_EQ(MarkerPath("download/5.tar.gz"), "download/5.tar.txt");
    EXPECT_EQ(MarkerPath("plain"), "plain.txt");
}

// Writing wraps the value in "##" on both sides, and reading returns what lies between them. An
// empty file, a file without marks or one with only an opening mark fails, as do a missing file or
// a missing folder. A second delete fails because the file is gone.
TEST(DownloadMarker, RoundTripAndMalformedFiles) {
    TempFolder folder;
    const std::string path = (folder.Path() / "m.txt").string();
    std::string value = "Tue,15Dec202608:00:00GMT\r";
    ASSERT_TRUE(ReadWriteMarker(value, path, MarkerMode::Write));
    EXPECT_EQ(folder.Read("m.txt"), "##Tue,15Dec202608:00:00GMT\r##");
    std::string read;
    ASSERT_TRUE(ReadWriteMarker(read, path, MarkerMode::Read));
    EXPECT_EQ(read, value);

    for (const char* bad : {"", "no marks", "##only one"}) {
        folder.Write("m.txt", bad);
        EXPECT_FALSE(ReadWriteMarker(read, path, MarkerMode::Read)) << bad;
    }
    EXPECT_FALSE(ReadWriteMarker(read, (folder.Path() / "missing.txt").string(), MarkerMode::Read));
    EXPECT_FALSE(ReadWriteMarker(value, (folder.Path() / "no/such/m.txt").string(), MarkerMode::Write));
    EXPECT_TRUE(DeleteFileNarrow(path));
    EXPECT_FALSE(DeleteFileNarrow(path));
}

// A FIFO in the marker's place is refused both ways instead of being opened, and it is still a
// FIFO afterwards, so the write did not replace it.
TEST(DownloadMarker, APipeInTheMarkersPlaceIsNeitherReadNorWritten) {
    TempFolder folder;
    const std::filesystem::path pipe = folder.Path() / "m.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string value = "20000 \"5f3a\"";
    EXPECT_FALSE(ReadWriteMarker(value, pipe.string(), MarkerMode::Read));
    EXPECT_FALSE(ReadWriteMarker(value, pipe.string(), MarkerMode::Write));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// The marker stores "size validator" between the marks, and MarkerNamesVersion needs both parts to
// match: 19999 or another validator is no match.
TEST(DownloadMarker, OnlyTheVersionItWasWrittenForIsNamed) {
    TempFolder folder;
    const std::string path = (folder.Path() / "m.txt").string();
    const std::string date = "Tue, 15 Dec 2026 08:00:00 GMT";
    ASSERT_TRUE(WriteVersionMarker(path, date, 20000));
    EXPECT_EQ(folder.Read("m.txt"), "##20000 Tue, 15 Dec 2026 08:00:00 GMT##");
    EXPECT_TRUE(MarkerNamesVersion(path, date, 20000));
    EXPECT_FALSE(MarkerNamesVersion(path, date, 19999));
    EXPECT_FALSE(MarkerNamesVersion(path, "\"5f3a\"", 20000));

    struct Case {
        const char* label;
        std::string marker;  // as found on disk
    } cases[] = {
        {"an older client's date, spaces removed", "##Tue,15Dec202608:00:00GMT\r##"},
        {"an older client's marker of a server without a date", "####"},
        {"a size alone", "##20000##"},
        {"garbage", "20000 Tue, 15 Dec 2026 08:00:00 GMT"},
    };
    // Markers of any other shape never name a version, even when the old space-stripped date is
    // offered as the validator.
    for (const Case& c : cases) {
        folder.Write("m.txt", c.marker);
        EXPECT_FALSE(MarkerNamesVersion(path, date, 20000)) << c.label;
        EXPECT_FALSE(MarkerNamesVersion(path, "Tue,15Dec202608:00:00GMT\r", 20000)) << c.label;
    }

    // A server that names no version: the marker only says that the file is short.
    ASSERT_TRUE(WriteVersionMarker(path, "", 20000));
    // An empty validator leaves the size and a trailing space, and it matches nothing, not even
    // the same empty validator.
    EXPECT_EQ(folder.Read("m.txt"), "##20000 ##");
    EXPECT_FALSE(MarkerNamesVersion(path, "", 20000));
    // A missing marker file is no match.
    EXPECT_FALSE(MarkerNamesVersion((folder.Path() / "missing.txt").string(), date, 20000));
}
