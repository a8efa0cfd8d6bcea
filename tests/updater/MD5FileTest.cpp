/*
 * Tests MD5File, which writes a file's MD5 as text into a fixed buffer, and SameDigest, which
 * compares that text with a listed digest. The tests cover standard vectors, inputs that cannot be
 * read as files, and letter case.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"
#include "updater/core/MD5File.h"

namespace {

std::string Digest(const std::filesystem::path& path) {
    // The buffer starts with a marker, and a false return gives "failed" without reading the
    // buffer, so a failure cannot look like a digest.
    char text[kMd5TextSize] = "unchanged";
    if (!MD5File(path, text)) return "failed";
    return text;
}

TEST(MD5File, Rfc1321TestSuite) {
    const struct {
        std::string input;
        const char* digest;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Many reads: a million "a", larger than any read block.
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    TempFolder folder;
    for (const auto& vector : vectors) {
        // Each vector is written to the same file name in turn, and its digest is taken before the
        // next write.
        std::filesystem::path file = folder.Write("input.bin", vector.input);
        EXPECT_EQ(Digest(file), vector.digest) << vector.input.substr(0, 20);
    }
}

TEST(MD5File, WhatCannotBeReadAsAFileGivesNoDigest) {
    TempFolder folder;
    EXPECT_EQ(Digest(folder.Path() / "missing"), "failed");
    // A directory exists but cannot be read as a file, so it fails as well.
    EXPECT_EQ(Digest(folder.Path()), "failed");
    // A pipe with no writer is refused at once rather than waited on.
    ASSERT_EQ(mkfifo((folder.Path() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(Digest(folder.Path() / "pipe"), "failed");
}

TEST(MD5File, ListedDigestsMatchInEitherCase) {
    EXPECT_TRUE(SameDigest("900150983cd24fb0d6963f7d28e17f72", L"900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_TRUE(SameDigest("900150983cd24fb0d6963f7d28e17f72", L"900150983cd24fb0d6963f7d28e17f72"));
    // One hex digit short: a prefix is not a match.
    EXPECT_FALSE(SameDigest("900150983cd24fb0d6963f7d28e17f72", L"900150983cd24fb0d6963f7d28e17f7"));
    // An empty listed digest matches nothing.
    EXPECT_FALSE(SameDigest("900150983cd24fb0d6963f7d28e17f72", L""));
}

}  // namespace
