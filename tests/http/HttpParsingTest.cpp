#include <gtest/gtest.h>

#include "TempFolder.h"
#include "client/core/DownloadMarker.h"
#include "client/core/HttpParsing.h"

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
    for (const Case& c : cases) EXPECT_EQ(ParseContentLength(c.headers), c.length) << c.headers;
}

TEST(HttpParsing, LastModifiedKeepsTheLineAsMarkerText) {
    EXPECT_EQ(ParseLastModified("HTTP/1.1 200 OK\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n"),
              "Tue,15Dec202608:00:00GMT\r");
    EXPECT_EQ(ParseLastModified("HTTP/1.1 200 OK\r\nlast-modified: x\r\n"), "x\r");
    EXPECT_EQ(ParseLastModified("HTTP/1.1 200 OK\r\n\r\n"), "");
}

TEST(HttpParsing, StatusAndContentRange) {
    EXPECT_EQ(ParseStatusCode("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial Content\r\n"), 206);
    EXPECT_EQ(ParseStatusCode(""), 0);
    EXPECT_EQ(ParseContentRange("HTTP/1.1 206 x\r\ncontent-range: bytes 100-199/200\r\n")->from, 100);
    EXPECT_FALSE(ParseContentRange("HTTP/1.1 206 x\r\n\r\n").has_value());
    std::optional<ContentRange> range = ParseContentRange("HTTP/1.1 206 x\r\nContent-Range: bytes 5-9/*\r\n");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->to, 9);
    EXPECT_EQ(range->total, -1);
    EXPECT_FALSE(ParseContentRange("HTTP/1.1 206 x\r\nContent-Range: bytes */200\r\n").has_value());
}

TEST(HttpParsing, ValidatorIsTheStrongETagElseTheDateAsSent) {
    struct Case {
        const char* headers;
        const char* validator;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nETag: \"5f3a-493e0\"\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n",
         "\"5f3a-493e0\""},
        {"HTTP/1.1 200 OK\r\nETag: W/\"weak\"\r\nLast-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n",
         "Tue, 15 Dec 2026 08:00:00 GMT"},
        {"HTTP/1.1 200 OK\r\nlast-modified:  Tue, 15 Dec 2026 08:00:00 GMT \r\n",
         "Tue, 15 Dec 2026 08:00:00 GMT"},
        {"HTTP/1.1 200 OK\r\nETag: W/\"weak\"\r\n", ""},
        {"HTTP/1.1 200 OK\r\n\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseValidator(c.headers), c.validator) << c.headers;
}

TEST(HttpParsing, RangedAnswersAgreeWithTheHeaderRequest) {
    struct Case {
        const char* label;
        const char* headers;
        std::int64_t from;
        RangedAnswer answer;
    } cases[] = {
        {"the range asked for", "HTTP/1.1 206 P\r\nContent-Range: bytes 100-299/300\r\n", 100,
         RangedAnswer::Append},
        {"a range from elsewhere", "HTTP/1.1 206 P\r\nContent-Range: bytes 0-299/300\r\n", 100,
         RangedAnswer::Refuse},
        {"another total", "HTTP/1.1 206 P\r\nContent-Range: bytes 0-138/139\r\n", 0, RangedAnswer::Refuse},
        {"an unknown total", "HTTP/1.1 206 P\r\nContent-Range: bytes 100-299/*\r\n", 100,
         RangedAnswer::Refuse},
        {"206 without a range", "HTTP/1.1 206 P\r\nContent-Length: 200\r\n", 100, RangedAnswer::Refuse},
        {"the whole file", "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n", 100, RangedAnswer::Restart},
        {"a page of another length", "HTTP/1.1 200 OK\r\nContent-Length: 139\r\n", 100, RangedAnswer::Refuse},
        {"200 without a length", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", 0,
         RangedAnswer::Refuse},
        {"an error", "HTTP/1.1 500 E\r\nContent-Length: 300\r\n", 0, RangedAnswer::Refuse},
        {"after a redirect",
         "HTTP/1.1 302 F\r\nContent-Length: 300\r\n\r\nHTTP/1.1 206 P\r\nContent-Range: bytes "
         "100-299/300\r\n",
         100, RangedAnswer::Append},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgeRangedAnswer(c.headers, c.from, 300), c.answer) << c.label;
}

TEST(HttpParsing, OnlyTheLastAnswersHeadersAreKept) {
    std::string headers;
    for (const char* line :
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 206 P\r\n", "Content-Range: bytes 1-2/3\r\n"})
        KeepLastAnswerHeader(headers, line);
    EXPECT_EQ(headers, "HTTP/1.1 206 P\r\nContent-Range: bytes 1-2/3\r\n");
}

TEST(HttpParsing, EscapeSpacesTouchesOnlySpaces) {
    std::string url = "http://h/a b%20c  d.zip";
    EscapeSpaces(url);
    EXPECT_EQ(url, "http://h/a%20b%20c%20%20d.zip");
}

TEST(DownloadMarker, PathBesideTheFile) {
    EXPECT_EQ(MarkerPath("ico/1234.jpg"), "ico/1234.txt");
    EXPECT_EQ(MarkerPath("a.b/ico/1234"), "a.b/ico/1234.txt");
    EXPECT_EQ(MarkerPath("download/5.tar.gz"), "download/5.tar.txt");
    EXPECT_EQ(MarkerPath("plain"), "plain.txt");
}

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
