#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Builds zip archives in tests through minizip's zip half, with the fields a hostile or
// unusual archive sets by hand.
class ZipWriter {
  public:
    struct Entry {
        std::string name;  // raw bytes, as stored (NUL bytes included)
        std::string data;
        std::uint32_t versionMadeBy = 0;  // 3 << 8 marks Unix
        std::uint32_t externalAttributes = 0;
        std::uint32_t flags = 0;                 // 1 << 11 marks a UTF-8 name
        std::uint32_t dosDateTime = 0x5C8F6000;  // 2026-04-15 12:00:00
        bool stored = false;                     // no compression, so the data stands in the archive as given
        bool zip64 = false;  // the 64-bit records, as archives of 4 GiB and more have them
    };

    ZipWriter& Add(Entry entry);
    ZipWriter& Add(const std::string& name, const std::string& data);
    // Writes the archive; throws when minizip refuses.
    void Write(const std::filesystem::path& path) const;

  private:
    std::vector<Entry> m_entries;
};

// Rewrites an archive made by ZipWriter so that its directory lists every entry this many times,
// each copy pointing at the same stored bytes: the overlapping entries of a zip bomb.
void RepeatDirectory(const std::filesystem::path& archive, int times);

// An entry made on Unix with the given file mode (for example 0100755).
ZipWriter::Entry UnixEntry(const std::string& name, const std::string& data, std::uint32_t mode);

// A game archive of about the given size: "index.dat" naming "run.sh", that start script and
// "data/level.bin" of incompressible data drawn from the seed (archives of one size and another
// seed have the same length).
std::string GameArchiveBytes(size_t dataBytes, std::uint32_t seed = 12345);
// The data file of that archive.
std::string GameLevelBytes(size_t dataBytes, std::uint32_t seed = 12345);
