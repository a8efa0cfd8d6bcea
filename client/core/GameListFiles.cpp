/*
 * Moves game records between GBK in memory and UTF-8 in the catalogue XML. ReadXmlValue pulls one
 * value at the document cursor. AddGameElement writes one game under the current element.
 * SaveGameList builds a whole "gamelist" document from the map, and LoadDownLog fills id-to-date
 * pairs from the log.
 */
#include "GameListFiles.h"

#include "client/core/GameId.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"

std::string ReadXmlValue(XmlDocument& doc, const char* name, int mode) {
    if (mode == kChildAttribute) return Utf8ToLocal(doc.GetChildAttribUtf8(name));
    std::string joined;
    if (mode == kChildText && doc.FindChildElem(name)) return Utf8ToLocal(doc.GetChildDataUtf8(joined));
    // Any other mode, or a child element that is not found, gives an empty string.
    return {};
}

std::string ReadXmlValue(XmlDocument& doc, std::wstring_view name, int mode) {
    return ReadXmlValue(doc, TextCodec::WideToUtf8(name).c_str(), mode);
}

namespace {

std::string Joined(std::initializer_list<const std::string*> items) {
    std::string text;
    // Every item is followed by "##", the last one included, so the items a, b and c give
    // "a##b##c##"; the joined text is then converted once.
    for (const std::string* item : items) (text += *item) += "##";
    return LocalToUtf8(text);
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) (text += item) += "##";
    return LocalToUtf8(text);
}

}  // namespace

void AddGameElement(XmlDocument& doc, const GameInfo& game) {
    doc.AddChildElem(L"game");
    doc.SetChildAttribUtf8("id", LocalToUtf8(game.id));
    doc.SetChildAttribUtf8("name", LocalToUtf8(game.name));
    doc.SetChildAttribUtf8("srcname", LocalToUtf8(game.srcname));
    // Entering and leaving the new element around its children makes the next game a sibling
    // rather than a nested element.
    doc.IntoElem();
    doc.AddChildElemUtf8("cominfo", Joined({&game.cominfo0, &game.cominfo1, &game.cominfo2, &game.cominfo3,
                                            &game.sizetext, &game.cominfo5, &game.views, &game.language,
                                            &game.cominfo8, &game.updatedate, &game.cominfo10}));
    doc.AddChildElemUtf8("intro", LocalToUtf8(game.intro));
    doc.AddChildElemUtf8("detailintro", LocalToUtf8(game.detailintro));
    doc.AddChildElemUtf8("playskill", LocalToUtf8(game.playskill));
    doc.AddChildElemUtf8("icopic", LocalToUtf8(game.icopic));
    if (!game.piclist.empty()) doc.AddChildElemUtf8("piclist", Joined(game.piclist));
    doc.AddChildElemUtf8("laststate", std::to_string(game.state));
    doc.OutOfElem();
}

bool SaveGameList(const GameMap& gameMap, const std::wstring& fileName) {
    XmlDocument doc;
    doc.AddElem(L"gamelist");
    // Games go out in the map's byte order of id text.
    for (const auto& [id, game] : gameMap) AddGameElement(doc, game);
    return doc.Save(Files::FromWide(fileName));
}

void LoadDownLog(const std::wstring& fileName, std::map<std::string, std::string>& dates) {
    XmlDocument doc;
    if (!doc.Load(Files::FromWide(fileName)) || !doc.FindElem()) return;
    while (doc.FindChildElem(L"log")) {
        std::string id = ReadXmlValue(doc, L"id", kChildAttribute);
        // An id that fails ParseGameId, such as "0" or "abc", never reaches the map.
        if (ParseGameId(id)) dates[id] = ReadXmlValue(doc, L"dawndate", kChildAttribute);
    }
}
