/*
 * Builds the game list as a pugixml document. The constructor adds the XML declaration and the
 * root, each Add appends one game element, and Save writes the document through a ".part" file
 * that is renamed into place.
 */
#include "GameListWriter.h"

#include <cstdio>

GameListWriter::GameListWriter() {
    pugi::xml_node declaration = m_document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    m_root = m_document.append_child("gamelist");
}

void GameListWriter::Add(const DemoGame& game, const std::string& sizeText) {
    pugi::xml_node node = m_root.append_child("game");
    node.append_attribute("id") = std::to_string(game.id).c_str();
    node.append_attribute("name") = game.name.c_str();
    node.append_attribute("srcname") = game.srcname.c_str();
    // These are eleven pieces, each followed by "##". So cominfo ends with the updatedate, its
    // "##", then the empty piece's "##".
    const std::string pieces[] = {"网页游戏", game.genre,    game.players, game.rating,     sizeText, "HTML5",
                                  game.views, game.language, "免费",       game.updatedate, ""};
    std::string cominfo;
    for (const std::string& piece : pieces) cominfo += piece + "##";
    node.append_child("cominfo").text() = cominfo.c_str();
    node.append_child("intro").text() = game.intro.c_str();
    node.append_child("detailintro").text() = game.detailintro.c_str();
    node.append_child("playskill").text() = game.playskill.c_str();
    node.append_child("icopic").text() = game.icon.c_str();
    std::string piclist;
    // Every picture path gets a trailing "##"; a game with no pictures gets an empty piclist.
    for (const std::string& picture : game.pictures) piclist += picture + "##";
    node.append_child("piclist").text() = piclist.c_str();
}

bool GameListWriter::Save(const std::filesystem::path& path) const {
    std::filesystem::path temp = path;
    temp += ".part";
    const bool saved = m_document.save_file(temp.c_str(), "\t", pugi::format_default, pugi::encoding_utf8);
    std::error_code error;
    if (saved) std::filesystem::rename(temp, path, error);
    if (saved && !error) return true;
    // A list that could not be written whole leaves nothing of itself.
    std::filesystem::remove(temp, error);
    return false;
}

// At or above 1 MiB the size is given in MiB with one decimal, so 1,468,006 bytes gives "1.4m".
// Below that it is given in KiB rounded up, so 364,000 bytes gives "356k" and 1 byte gives "1k".
std::string SizeText(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (1u << 20))
        std::snprintf(text, sizeof text, "%.1fm", static_cast<double>(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%uk", static_cast<unsigned>((bytes + 1023) / 1024));
    return text;
}
