#include "GameListFiles.h"

#include "client/core/GameId.h"
#include "client/core/TextEncoding.h"
#include "platform/Files.h"
#include "platform/XmlDocument.h"

std::string ReadXmlValue(XmlDocument& doc, std::wstring_view name, int mode) {
    if (mode == kChildAttribute) return WideToLocal(doc.GetChildAttrib(name));
    if (mode == kChildText && doc.FindChildElem(name)) return WideToLocal(doc.GetChildData());
    return {};
}

namespace {

std::wstring Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + "##";
    return LocalToWide(text);
}

}  // namespace

bool SaveGameList(const GameMap& gameMap, const std::wstring& fileName) {
    XmlDocument doc;
    doc.AddElem(L"gamelist");
    for (const auto& [id, game] : gameMap) {
        doc.AddChildElem(L"game");
        doc.SetChildAttrib(L"id", LocalToWide(game.id));
        doc.SetChildAttrib(L"name", LocalToWide(game.name));
        doc.SetChildAttrib(L"srcname", LocalToWide(game.srcname));
        doc.IntoElem();
        doc.AddChildElem(L"cominfo", Joined({game.cominfo0, game.cominfo1, game.cominfo2, game.cominfo3,
                                             game.sizetext, game.cominfo5, game.views, game.language,
                                             game.cominfo8, game.updatedate, game.cominfo10}));
        doc.AddChildElem(L"intro", LocalToWide(game.intro));
        doc.AddChildElem(L"detailintro", LocalToWide(game.detailintro));
        doc.AddChildElem(L"playskill", LocalToWide(game.playskill));
        doc.AddChildElem(L"icopic", LocalToWide(game.icopic));
        if (!game.piclist.empty()) doc.AddChildElem(L"piclist", Joined(game.piclist));
        doc.AddChildElem(L"laststate", std::to_wstring(game.state));
        doc.OutOfElem();
    }
    return doc.Save(Files::FromWide(fileName));
}

void LoadDownLog(const std::wstring& fileName, std::map<std::string, std::string>& dates) {
    XmlDocument doc;
    if (!doc.Load(Files::FromWide(fileName)) || !doc.FindElem()) return;
    while (doc.FindChildElem(L"log")) {
        std::string id = ReadXmlValue(doc, L"id", kChildAttribute);
        if (ParseGameId(id)) dates[id] = ReadXmlValue(doc, L"dawndate", kChildAttribute);
    }
}
