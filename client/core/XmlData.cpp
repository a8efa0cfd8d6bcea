#include "XmlData.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>

#include "client/core/GameId.h"
#include "client/core/GameListFiles.h"
#include "client/core/ItemList.h"
#include "client/core/SetInfo.h"
#include "client/core/SplashMessages.h"
#include "client/core/TextEncoding.h"
#include "platform/Files.h"
#include "platform/XmlDocument.h"

namespace {

// The leading decimal number of a text (after white space, with an optional sign); 0 when
// there is none. Values beyond the range of int are clamped.
int LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

// The order in which "cominfo" holds its pieces.
std::string GameInfo::*const kComInfoPieces[] = {
    &GameInfo::cominfo0, &GameInfo::cominfo1,   &GameInfo::cominfo2,  &GameInfo::cominfo3,
    &GameInfo::sizetext, &GameInfo::cominfo5,   &GameInfo::views,     &GameInfo::language,
    &GameInfo::cominfo8, &GameInfo::updatedate, &GameInfo::cominfo10,
};

// The keys of "set.xml" in the order they are written and looked for.
struct SetKey {
    const wchar_t* name;
    bool SetInfo::*flag;
    int SetInfo::*number;
};
const SetKey kSetKeys[] = {
    {L"autostart", &SetInfo::autostart, nullptr}, {L"exit", &SetInfo::exit, nullptr},
    {L"autodown", &SetInfo::autodown, nullptr},   {L"maxnum", nullptr, &SetInfo::maxnum},
    {L"shortcut", &SetInfo::shortcut, nullptr},   {L"autogame", &SetInfo::autogame, nullptr},
};

enum class FileRead { kMissing, kBroken, kRead };

FileRead LoadIfPresent(XmlDocument& doc, const std::filesystem::path& path) {
    if (doc.Load(path)) return FileRead::kRead;
    std::error_code error;
    return std::filesystem::exists(path, error) || error ? FileRead::kBroken : FileRead::kMissing;
}

}  // namespace

XmlData::XmlData(std::wstring programFolder) : m_strProgramFolder(std::move(programFolder)) {}

void XmlData::Notify(unsigned stage, unsigned kind) const {
    if (IsWindow(m_hNotifyWnd)) PostMessage(m_hNotifyWnd, WM_LOAD_STAGE, LoadStageParam(stage, kind), 0);
}

void XmlData::LoadGameList(const std::wstring& fileName, GameMap& gameMap, WindowHandle notifyWnd) {
    m_hNotifyWnd = notifyWnd;
    XmlDocument doc;
    if (!doc.Load(Files::FromWide(m_strProgramFolder + fileName))) return;
    Notify(kStageFileRead, kKindText);
    ParseGameList(doc, gameMap);
}

void XmlData::LoadGameListText(const std::wstring& text, GameMap& gameMap, WindowHandle notifyWnd) {
    m_hNotifyWnd = notifyWnd;
    XmlDocument doc;
    if (!doc.SetDoc(text)) return;
    Notify(kStageFileRead, kKindText);
    ParseGameList(doc, gameMap);
}

void XmlData::ParseGameList(XmlDocument& doc, GameMap& gameMap) {
    doc.ResetPos();
    if (!doc.FindElem(L"gamelist")) {
        Notify(kStageGameDetails, kKindFailure);
        return;
    }
    Notify(kStageGameDetails, kKindText);
    while (doc.FindChildElem(L"game")) {
        GameInfo game;
        game.id = ReadXmlValue(doc, L"id", kChildAttribute);
        std::optional<int> id = ParseGameId(game.id);
        if (!id) continue;
        game.name = ReadXmlValue(doc, L"name", kChildAttribute);
        game.srcname = ReadXmlValue(doc, L"srcname", kChildAttribute);

        doc.IntoElem();
        std::string comInfo = ReadXmlValue(doc, L"cominfo", kChildText);
        game.intro = ReadXmlValue(doc, L"intro", kChildText);
        game.detailintro = ReadXmlValue(doc, L"detailintro", kChildText);
        game.playskill = ReadXmlValue(doc, L"playskill", kChildText);
        game.icopic = ReadXmlValue(doc, L"icopic", kChildText);
        std::string pictures = ReadXmlValue(doc, L"piclist", kChildText);
        std::string lastState = ReadXmlValue(doc, L"laststate", kChildText);
        doc.OutOfElem();

        game.cominfo0 = comInfo;
        for (std::string GameInfo::*piece : kComInfoPieces) {
            if (!SplitNext(comInfo, "##", game.*piece)) break;
        }
        for (std::string picture; SplitNext(pictures, "##", picture);) game.piclist.push_back(picture);
        if (!lastState.empty()) {
            int state = LeadingNumber(lastState);
            game.state = CheckGameState(state < GS_NONE || state > GS_TRASH ? GS_NONE : state, *id);
        }
        if (game.state != GS_DOWNLOADED) game.cominfo10.clear();
        gameMap[game.id] = std::move(game);
    }
}

int XmlData::CheckGameState(int state, int id) const {
    if (state != GS_DOWNLOADED) return state;
    std::error_code error;
    std::filesystem::path archive =
        Files::FromWide(m_strProgramFolder + L"download/" + std::to_wstring(id) + L".zip");
    return std::filesystem::is_regular_file(archive, error) ? GS_DOWNLOADED : GS_PAUSED;
}

bool XmlData::SaveGameStates(const std::wstring& fileName, const GameMap& gameMap) {
    const std::filesystem::path path = Files::FromWide(m_strProgramFolder + fileName);
    XmlDocument doc;
    switch (LoadIfPresent(doc, path)) {
        case FileRead::kBroken:
            // Nothing of what the file held is known: leave both files for the next start.
            return false;
        case FileRead::kMissing: {
            // Without a catalogue there is nothing to write, and the old log may still be needed.
            if (gameMap.empty()) return true;
            GameMap checked = gameMap;
            for (auto& [id, game] : checked)
                game.state = CheckGameState(game.state, ParseGameId(id).value_or(0));
            bool saved = SaveGameList(checked, m_strProgramFolder + fileName);
            return SaveDownLog(gameMap) && saved;
        }
        case FileRead::kRead:
            break;
    }
    bool saved = true;
    if (doc.FindElem(L"gamelist")) {
        Notify(kStageGameDetails, kKindText);
        while (doc.FindChildElem(L"game")) {
            auto found = gameMap.find(ReadXmlValue(doc, L"id", kChildAttribute));
            if (found == gameMap.end()) continue;
            std::wstring state =
                std::to_wstring(CheckGameState(found->second.state, ParseGameId(found->first).value_or(0)));
            doc.IntoElem();
            if (!doc.FindChildElem(L"laststate")) {
                doc.AddChildElem(L"laststate", state);
            } else if (doc.GetChildData() != state) {
                doc.SetChildData(state);
            }
            doc.OutOfElem();
        }
        saved = doc.Save(path);
    }
    return SaveDownLog(gameMap) && saved;
}

bool XmlData::SaveDownLog(const GameMap& gameMap) const {
    XmlDocument log;
    log.AddElem(L"downlog");
    bool empty = true;
    for (const auto& [id, game] : gameMap) {
        if (game.state != GS_DOWNLOADED || game.dawndate.empty()) continue;
        log.AddChildElem(L"log");
        log.SetChildAttrib(L"id", LocalToWide(game.id));
        log.SetChildAttrib(L"dawndate", LocalToWide(game.dawndate));
        empty = false;
    }
    const std::filesystem::path path = Files::FromWide(m_strProgramFolder + L"DownLog.xml");
    XmlDocument old;
    if (empty && LoadIfPresent(old, path) == FileRead::kBroken) return false;
    return log.Save(path);
}

void XmlData::LoadSet(const std::wstring& fileName, SetInfo& settings) {
    XmlDocument doc;
    if (!doc.Load(Files::FromWide(m_strProgramFolder + fileName)) || !doc.FindElem()) return;
    for (const SetKey& key : kSetKeys) {
        if (!doc.FindChildElem(key.name)) continue;
        int value = LeadingNumber(WideToLocal(doc.GetChildAttrib(L"value")));
        if (key.flag) settings.*key.flag = value != 0;
        if (key.number) settings.*key.number = value;
    }
}

bool XmlData::SaveSet(const std::wstring& fileName, const SetInfo& settings) {
    XmlDocument doc;
    doc.AddElem(L"set");
    for (const SetKey& key : kSetKeys) {
        doc.AddChildElem(key.name);
        int value = key.flag ? (settings.*key.flag ? 1 : 0) : settings.*key.number;
        doc.SetChildAttrib(L"value", std::to_wstring(value));
    }
    return doc.Save(Files::FromWide(m_strProgramFolder + fileName));
}
