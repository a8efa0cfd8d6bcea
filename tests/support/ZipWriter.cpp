/*
 * Collects archive entries in the order they are added, then writes them through minizip's zip API
 * with each entry's method, date, attributes, version-made-by, flags and zip64 choice passed as
 * given. Names holding NUL bytes are written with '#' in their place, and the finished file is
 * reread and patched so the raw names stand in it. The free helpers build Unix entries, multiply
 * an archive's central directory in place, and make a seeded three-entry game archive returned as
 * bytes.
 */
#include "ZipWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <zip.h>
#include <zlib.h>

#include "TempFolder.h"

// Entries are kept in call order, which is the order Write puts them in the archive; returning
// *this lets the calls chain, as GameArchiveBytes does.
ZipWriter& ZipWriter::Add(Entry entry) {
    m_entries.push_back(std::move(entry));
    return *this;
}

ZipWriter& ZipWriter::Add(const std::string& name, const std::string& data) {
    Entry entry;
    entry.name = name;
    entry.data = data;
    return Add(std::move(entry));
}

namespace {

// minizip takes names as C strings: a name with NUL bytes is written with a stand-in byte in
// their place, and the stored names are put right afterwards.
constexpr char kNulStandIn = '#';

// For example "a\0b" becomes "a#b": the length stays the same, so PutBackNuls can swap the bytes
// back without moving any offset or size the archive records.
std::string StoredName(const std::string& name) {
    std::string stored = name;
    std::replace(stored.begin(), stored.end(), '\0', kNulStandIn);
    return stored;
}

void PutBackNuls(const std::filesystem::path& path, const std::vector<ZipWriter::Entry>& entries) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every occurrence of the '#' form anywhere in the file is swapped back, which relies on that
    // text not turning up elsewhere in the bytes.
    for (const ZipWriter::Entry& entry : entries) {
        if (entry.name.find('\0') == std::string::npos) continue;
        // The local header and the directory record each hold the name once.
        const std::string stored = StoredName(entry.name);
        for (size_t at = bytes.find(stored); at != std::string::npos; at = bytes.find(stored, at + 1))
            bytes.replace(at, stored.size(), entry.name);
    }
    // The whole archive is rewritten after being read fully into memory.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void ZipWriter::Write(const std::filesystem::path& path) const {
    // Each entry is opened, written and closed in turn before the next one is added.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot create " + path.string());
    bool nulInNames = false;
    for (const Entry& entry : m_entries) {
        nulInNames = nulInNames || entry.name.find('\0') != std::string::npos;
        zip_fileinfo info{};
        info.dosDate = entry.dosDateTime;
        info.external_fa = entry.externalAttributes;
        // A stored entry gets method 0 and level 0, so its data lands unchanged; the others are
        // deflated at zlib's default level.
        int method = entry.stored ? 0 : Z_DEFLATED;
        int level = entry.stored ? 0 : Z_DEFAULT_COMPRESSION;
        // A negative window size asks zlib for raw deflate with no zlib header, which is the form
        // zip entries hold.
        if (zipOpenNewFileInZip4_64(zip, StoredName(entry.name).c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    entry.versionMadeBy, entry.flags, entry.zip64 ? 1 : 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // The handle is closed before throwing; a partly written archive may stay on disk.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot add " + entry.name);
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot close " + path.string());
    // The names are patched only after zipClose, because the central directory that also holds
    // them is written at close.
    if (nulInNames) PutBackNuls(path, m_entries);
}

ZipWriter::Entry UnixEntry(const std::string& name, const std::string& data, std::uint32_t mode) {
    ZipWriter::Entry entry;
    entry.name = name;
    entry.data = data;
    entry.versionMadeBy = 3 << 8;
    // The Unix mode goes in the upper 16 bits of the external attributes; for example 0100755
    // becomes 0100755 << 16.
    entry.externalAttributes = mode << 16;
    return entry;
}

void RepeatDirectory(const std::filesystem::path& archive, int times) {
    std::string bytes;
    {
        std::ifstream in(archive, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The end record, without a comment: signature, disk numbers, entry counts, directory size
    // and offset.
    constexpr size_t kEndRecord = 22;
    // The record must end the file, so an archive that ends in a comment is refused.
    if (bytes.size() < kEndRecord || bytes.compare(bytes.size() - kEndRecord, 4, "PK\x05\x06") != 0)
        throw std::runtime_error("no end record in " + archive.string());
    const size_t end = bytes.size() - kEndRecord;
    auto read = [&](size_t at, size_t width) {
        std::uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return value;
    };
    auto write = [&](std::string& out, size_t at, size_t width, std::uint32_t value) {
        for (size_t i = 0; i < width; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
    };
    // End record fields are little-endian: the total entry count (2 bytes) at 10, the directory
    // size at 12 and its offset at 16.
    const std::uint32_t entries = read(end + 10, 2), size = read(end + 12, 4), offset = read(end + 16, 4);
    const std::string directory = bytes.substr(offset, size);
    // The bytes before the directory are kept as they are, so every copy's local header offsets
    // still point at the same stored data.
    std::string out = bytes.substr(0, offset);
    for (int i = 0; i < times; ++i) out += directory;
    std::string record = bytes.substr(end);
    // Both entry counts and the size are multiplied while the offset stays put; for example 3
    // entries, times 4, gives 12.
    write(record, 8, 2, entries * static_cast<std::uint32_t>(times));
    write(record, 10, 2, entries * static_cast<std::uint32_t>(times));
    write(record, 12, 4, size * static_cast<std::uint32_t>(times));
    out += record;
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Each byte is the top byte of a 32-bit linear congruential state that wraps modulo 2^32, so one
// seed and size always give the same bytes.
std::string GameLevelBytes(size_t dataBytes, std::uint32_t seed) {
    std::string data(dataBytes, '\0');
    std::uint32_t state = seed;
    for (char& c : data) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

std::string GameArchiveBytes(size_t dataBytes, std::uint32_t seed) {
    // The archive is read back before the TempFolder leaves scope.
    TempFolder temp;
    ZipWriter()
        .Add("index.dat", "[config]\nfile=run.sh\n")
        .Add(UnixEntry("run.sh", "#!/bin/sh\necho ran > ran.txt\n", 0100755))
        .Add("data/level.bin", GameLevelBytes(dataBytes, seed))
        .Write(temp.Path() / "game.zip");
    return temp.Read("game.zip");
}
