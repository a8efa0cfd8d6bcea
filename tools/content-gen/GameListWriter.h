#pragma once

#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "DemoCatalogue.h"

// A game list document ("gamelist" > "game"...) as the client reads it, UTF-8.
class GameListWriter {
  public:
    GameListWriter();

    // sizeText: the archive's size with a unit letter, e.g. "356k" or "1.4m".
    void Add(const DemoGame& game, const std::string& sizeText);
    bool Save(const std::filesystem::path& path) const;

  private:
    pugi::xml_document m_document;
    pugi::xml_node m_root;
};

// The size text of an archive of that many bytes.
std::string SizeText(std::uint64_t bytes);
