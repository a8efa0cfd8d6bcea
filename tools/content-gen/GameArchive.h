#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A zip archive written with minizip: deflated texts, stored binary packs. Entries carry
// a fixed date so the same content gives the same bytes. Written beside the target and
// renamed over it by Finish(), so a broken run never leaves half an archive.
class GameArchive {
  public:
    explicit GameArchive(std::filesystem::path path);
    ~GameArchive();
    GameArchive(const GameArchive&) = delete;
    GameArchive& operator=(const GameArchive&) = delete;

    bool AddText(const std::string& name, std::string_view bytes);
    // An incompressible pack of that many bytes made from the seed.
    bool AddPack(const std::string& name, std::uint64_t size, std::uint64_t seed);
    // Closes the archive and puts it in place; false when anything failed.
    bool Finish();

  private:
    bool Add(const std::string& name, bool deflate, const auto& writeBody);

    std::filesystem::path m_path;
    std::filesystem::path m_temp;
    void* m_zip = nullptr;
    bool m_ok = true;
};
