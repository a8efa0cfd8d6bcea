/*
 * Reads the program folder's game list, download log and settings, and writes them back. Loading
 * runs LoadGameList, LoadGameListText or ParseGameList, then FindGameList, then ReadGames.
 * ReadGames spreads the "game" elements over up to kMostParts threads, each calling ReadGame into
 * a map of its own, and merges those maps in document order. ReadGame passes each saved state
 * through CheckGameState. Saving loads the existing list with LoadIfPresent, has SaveStatesInto
 * update each game's "laststate" in place and then writes the download log. The load calls set the
 * window that Notify posts progress to.
 */
#include "XmlData.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "client/core/GameId.h"
#include "client/core/GameListFiles.h"
#include "client/core/ItemList.h"
#include "client/core/SetInfo.h"
#include "client/core/SplashMessages.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"
#include "platform/XmlElement.h"

namespace {

// The leading decimal number of a text (after white space, with an optional sign); 0 when
// there is none. Values beyond the range of int are clamped.
int LeadingNumber(std::string_view text) {
    // Example: " -12x" skips the blank, notes the sign, reads 12 and gives -12. A "+" is skipped
    // the same way, and a text without digits gives 0.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The running value stops one past INT_MAX, so it cannot overflow long long, and after
        // negation it is exactly INT_MIN: "-99999999999" gives INT_MIN, while "99999999999" is cut
        // to INT_MAX on return.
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
    // Each entry sets exactly one of flag and number and leaves the other null; LoadSet and
    // SaveSet pick the member by which one is set.
    const wchar_t* name;
    bool SetInfo::*flag;
    int SetInfo::*number;
};
const SetKey kSetKeys[] = {
    {L"autostart", &SetInfo::autostart, nullptr}, {L"exit", &SetInfo::exit, nullptr},
    {L"autodown", &SetInfo::autodown, nullptr},   {L"maxnum", nullptr, &SetInfo::maxnum},
    {L"shortcut", &SetInfo::shortcut, nullptr},   {L"autogame", &SetInfo::autogame, nullptr},
};

// Below this many games a part, a game list is read on one thread.
constexpr size_t kGamesPerPart = 1000;
// The number of parts is bounded by this and by the hardware threads, whichever is fewer.
constexpr unsigned kMostParts = 4;

// Tells a file that is absent from one that is there but could not be loaded, so that callers can
// leave an unreadable file in place.
enum class FileRead { kMissing, kBroken, kRead };

FileRead LoadIfPresent(XmlDocument& doc, const std::filesystem::path& path) {
    if (doc.Load(path)) return FileRead::kRead;
    std::error_code error;
    // When existence itself cannot be checked, the error code is set and the file counts as broken
    // rather than missing, so it is not written anew.
    return std::filesystem::exists(path, error) || error ? FileRead::kBroken : FileRead::kMissing;
}

}  // namespace

XmlData::XmlData(std::wstring programFolder) : m_strProgramFolder(std::move(programFolder)) {}

// Posted, not sent, so the reading thread does not wait for the window; nothing is posted when the
// handle is not a window.
void XmlData::Notify(unsigned stage, unsigned kind) const {
    if (IsWindow(m_hNotifyWnd)) PostMessage(m_hNotifyWnd, WM_LOAD_STAGE, LoadStageParam(stage, kind), 0);
}

bool XmlData::LoadGameList(const std::wstring& fileName, GameMap& gameMap, WindowHandle notifyWnd) {
    // Kept for Notify, which every later stage of this load uses.
    m_hNotifyWnd = notifyWnd;
    const std::filesystem::path path = Files::FromWide(m_strProgramFolder + fileName);
    XmlDocument doc;
    if (!doc.Load(path, XmlDocument::Spacing::Dropped)) return false;
    Notify(kStageFileRead, kKindText);
    if (!FindGameList(doc)) return false;
    // A false from ReadGames leaves the map untouched, so the second pass starts from the same
    // map.
    if (ReadGames(doc, gameMap)) return true;
    // A text that held more than its own characters may have lost white space: the file is
    // read again whole.
    XmlDocument whole;
    // This pass keeps white space; the result of its ReadGames is not checked, and the load counts
    // as done.
    if (!whole.Load(path) || !whole.FindElem("gamelist")) return false;
    ReadGames(whole, gameMap);
    return true;
}

void XmlData::LoadGameListText(const std::wstring& text, GameMap& gameMap, WindowHandle notifyWnd) {
    m_hNotifyWnd = notifyWnd;
    XmlDocument doc;
    // A text that does not parse leaves the map as it is and posts nothing.
    if (!doc.SetDoc(text)) return;
    Notify(kStageFileRead, kKindText);
    ParseGameList(doc, gameMap);
}

void XmlData::ParseGameList(XmlDocument& doc, GameMap& gameMap) {
    if (FindGameList(doc)) ReadGames(doc, gameMap);
}

bool XmlData::FindGameList(XmlDocument& doc) const {
    // Back to the start, so the list is found whatever the document's position was before.
    doc.ResetPos();
    if (!doc.FindElem("gamelist")) {
        Notify(kStageGameDetails, kKindFailure);
        return false;
    }
    Notify(kStageGameDetails, kKindText);
    return true;
}

bool XmlData::ReadGame(XmlElement& element, GameInfo& game, bool& whole) const {
    std::string joined;
    auto attribute = [&](const char* name) { return Utf8ToLocal(element.Attrib(name)); };
    // A missing child gives an empty text, and the next one is looked for from the same place.
    auto child = [&](const char* name) {
        if (!element.FindChild(name)) return std::string();
        // Once one text is found not whole, `whole` stays false for the rest of the part.
        whole = whole && element.ChildDataIsWhole();
        return Utf8ToLocal(element.ChildData(joined));
    };
    game.id = attribute("id");
    const std::optional<int> id = ParseGameId(game.id);
    // Nothing else of a game without a usable id is read, and ReadGames drops it.
    if (!id) return false;
    game.name = attribute("name");
    game.srcname = attribute("srcname");
    const std::string comInfo = child("cominfo");
    game.intro = child("intro");
    game.detailintro = child("detailintro");
    game.playskill = child("playskill");
    game.icopic = child("icopic");
    const std::string pictures = child("piclist");
    const std::string lastState = child("laststate");

    std::string_view rest = comInfo;
    std::string_view item;
    bool split = false;
    // Pieces fill the members in kComInfoPieces order. A text with more pieces than members leaves
    // the rest unread; one with fewer leaves the later members as they were.
    for (std::string GameInfo::*piece : kComInfoPieces) {
        if (!SplitNext(rest, "##", item)) break;
        game.*piece = item;
        split = true;
    }
    // When SplitNext gives no piece at all, the whole text is kept in cominfo0.
    if (!split) game.cominfo0 = comInfo;
    rest = pictures;
    // Counted first, so the list is allocated once.
    game.piclist.reserve(CountItems(rest, "##"));
    while (SplitNext(rest, "##", item)) game.piclist.emplace_back(item);
    // A game without a last state keeps the state GameInfo starts with, and that state is not
    // checked.
    if (!lastState.empty()) {
        const int state = LeadingNumber(lastState);
        game.state = CheckGameState(state < GS_NONE || state > GS_TRASH ? GS_NONE : state, *id);
    }
    // Done after the state is final, so a downloaded game whose archive is gone, now paused, loses
    // cominfo10 too.
    if (game.state != GS_DOWNLOADED) game.cominfo10.clear();
    return true;
}

bool XmlData::ReadGames(XmlDocument& doc, GameMap& gameMap) const {
    std::vector<XmlElement> elements = doc.ChildElements("game");
    // A large catalogue is read in parts on several threads, each part into a map of its own.
    const size_t parts = std::clamp<size_t>(elements.size() / kGamesPerPart, 1,
                                            std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts));
    // One map and one flag per part. Example: 3500 games on 8 hardware threads give clamp(3, 1, 4)
    // = 3 parts. Fewer than 2000 games, or a hardware count of 0 or 1, give 1 part.
    std::vector<GameMap> maps(parts);
    // This is char rather than bool because a vector<bool> packs its flags into shared words, and
    // parts on different threads write their flags at the same time.
    std::vector<char> whole(parts, 1);
    auto readPart = [&](size_t part) {
        bool partWhole = true;
        // Part p covers [n·p/parts, n·(p+1)/parts). With 3500 games and 3 parts that is 0–1166,
        // 1166–2333 and 2333–3500, so each element falls in exactly one part.
        const size_t end = elements.size() * (part + 1) / parts;
        for (size_t i = elements.size() * part / parts; i < end; ++i) {
            GameInfo game;
            if (!ReadGame(elements[i], game, partWhole)) continue;
            // The key is copied before the game is moved, because the two arguments are evaluated
            // in no fixed order and the move would empty game.id.
            std::string key = game.id;
            maps[part].insert_or_assign(std::move(key), std::move(game));
        }
        whole[part] = partWhole;
    };
    {
        // Each jthread joins when this block ends, so every part is finished before the flags and
        // maps are read.
        std::vector<std::jthread> threads;
        for (size_t part = 1; part < parts; ++part) {
            try {
                threads.emplace_back(readPart, part);
            } catch (const std::system_error&) {
                // No thread could be started for this part, so it is read here on the calling
                // thread.
                readPart(part);  // no thread to be had: this one reads the part itself
            }
        }
        // Part 0 is read here while the other threads run.
        readPart(0);
    }
    // Returns before the caller's map is touched, which the retry in LoadGameList relies on.
    if (std::find(whole.begin(), whole.end(), 0) != whole.end()) return false;
    // In document order, so that a later game replaces an earlier one of the same id.
    if (gameMap.empty()) gameMap.swap(maps.front());
    for (GameMap& map : maps) {
        // merge moves the games whose id is new. Those it leaves behind already have an id in the
        // map and replace that game, so later parts win, and the file wins over games already in
        // the map.
        gameMap.merge(map);
        for (auto& [id, game] : map) gameMap.insert_or_assign(id, std::move(game));
    }
    return true;
}

int XmlData::CheckGameState(int state, int id) const {
    if (state == GS_CONNECTING) return GS_DOWNLOADING;
    if (state != GS_DOWNLOADED) return state;
    std::error_code error;
    // Example: id 42 looks for "download/42.zip" under the program folder; an error while checking
    // counts as no archive.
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
            // States are checked on a copy, so the caller's map stays as given; the download log
            // below reads the unchecked states.
            GameMap checked = gameMap;
            for (auto& [id, game] : checked)
                game.state = CheckGameState(game.state, ParseGameId(id).value_or(0));
            // Written first and kept, so the download log is still written when the list fails.
            bool saved = SaveGameList(checked, m_strProgramFolder + fileName);
            return SaveDownLog(gameMap) && saved;
        }
        case FileRead::kRead:
            break;
    }
    return SaveStatesInto(doc, path, gameMap);
}

XmlData::StateWrite XmlData::SaveStatesOf(const std::wstring& fileName, const GameMap& states) {
    const std::filesystem::path path = Files::FromWide(m_strProgramFolder + fileName);
    XmlDocument doc;
    switch (LoadIfPresent(doc, path)) {
        case FileRead::kBroken:
            return StateWrite::kFailed;
        case FileRead::kMissing:
            return StateWrite::kNoGameList;
        case FileRead::kRead:
            break;
    }
    return SaveStatesInto(doc, path, states) ? StateWrite::kWritten : StateWrite::kFailed;
}

bool XmlData::SaveStatesInto(XmlDocument& doc, const std::filesystem::path& path, const GameMap& gameMap) {
    bool saved = true;
    std::string joined;
    // A file without a top-level "gamelist" is not saved again; only the download log is written,
    // and the result rests on it.
    if (doc.FindElem("gamelist")) {
        Notify(kStageGameDetails, kKindText);
        while (doc.FindChildElem("game")) {
            auto found = gameMap.find(ReadXmlValue(doc, "id", kChildAttribute));
            if (found == gameMap.end()) continue;
            const std::string state =
                std::to_string(CheckGameState(found->second.state, ParseGameId(found->first).value_or(0)));
            // Steps into the game to look for its "laststate" child, then back out so the next
            // FindChildElem goes on among the games.
            doc.IntoElem();
            if (!doc.FindChildElem("laststate")) {
                doc.AddChildElemUtf8("laststate", state);
            } else if (Utf8ToLocal(doc.GetChildDataUtf8(joined)) != state) {
                doc.SetChildData(LocalToWide(state));
            }
            doc.OutOfElem();
        }
        saved = doc.Save(path);
    }
    // SaveDownLog runs even when the list was not saved, and both must succeed for true.
    return SaveDownLog(gameMap) && saved;
}

bool XmlData::SaveDownLog(const GameMap& gameMap) const {
    XmlDocument log;
    log.AddElem(L"downlog");
    bool empty = true;
    for (const auto& [id, game] : gameMap) {
        // Only downloaded games that have a download date go into the log.
        if (game.state != GS_DOWNLOADED || game.dawndate.empty()) continue;
        log.AddChildElem(L"log");
        log.SetChildAttrib(L"id", LocalToWide(game.id));
        log.SetChildAttrib(L"dawndate", LocalToWide(game.dawndate));
        empty = false;
    }
    const std::filesystem::path path = Files::FromWide(m_strProgramFolder + L"DownLog.xml");
    XmlDocument old;
    // A new empty log would replace a log that exists but cannot be read, so that log is left in
    // place and false is returned. With entries, the new log replaces any old one.
    if (empty && LoadIfPresent(old, path) == FileRead::kBroken) return false;
    return log.Save(path);
}

void XmlData::LoadSet(const std::wstring& fileName, SetInfo& settings) {
    XmlDocument doc;
    // FindElem without a name takes the root whatever it is called; a file that does not load
    // changes nothing.
    if (!doc.Load(Files::FromWide(m_strProgramFolder + fileName)) || !doc.FindElem()) return;
    for (const SetKey& key : kSetKeys) {
        if (!doc.FindChildElem(key.name)) continue;
        // Example: value="abc" reads as 0, so a flag becomes false.
        int value = LeadingNumber(WideToLocal(doc.GetChildAttrib(L"value")));
        if (key.flag) settings.*key.flag = value != 0;
        // A number the settings dialog would refuse (0 refuses every download) reads as the default.
        if (key.number)
            settings.*key.number =
                value >= SetInfo::kMinMaxnum && value <= SetInfo::kMaxMaxnum ? value : SetInfo().*key.number;
    }
}

bool XmlData::SaveSet(const std::wstring& fileName, const SetInfo& settings) {
    XmlDocument doc;
    doc.AddElem(L"set");
    for (const SetKey& key : kSetKeys) {
        doc.AddChildElem(key.name);
        // Flags are written as 1 or 0, which LoadSet reads back as nonzero or zero.
        int value = key.flag ? (settings.*key.flag ? 1 : 0) : settings.*key.number;
        doc.SetChildAttrib(L"value", std::to_wstring(value));
    }
    return doc.Save(Files::FromWide(m_strProgramFolder + fileName));
}
