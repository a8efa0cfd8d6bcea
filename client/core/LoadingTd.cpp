#include "LoadingTd.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <malloc.h>

#include "client/core/ClassList.h"
#include "client/core/ClientTables.h"
#include "client/core/ContentServer.h"
#include "client/core/GameListFiles.h"
#include "client/core/InstallDate.h"
#include "client/core/LoaderMessages.h"
#include "client/core/MediaPath.h"
#include "client/core/SplashMessages.h"
#include "client/core/XmlData.h"
#include "net/DownloadMarker.h"
#include "net/HttpText.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"

namespace {

constexpr char kDailyClassName[] = "\xC3\xBF\xC8\xD5\xD7\xEE\xD0\xC2";  // "每日最新" in GBK
constexpr char kDailyClassId[] = "99";

// The game's icon and pictures, in that order.
std::vector<std::string> MediaOf(const GameInfo& game) {
    std::vector<std::string> media{game.icopic};
    media.insert(media.end(), game.piclist.begin(), game.piclist.end());
    return media;
}

}  // namespace

int DayNumber(std::time_t now, std::optional<std::time_t> installTime) {
    if (installTime) {
        std::int64_t days =
            (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(*installTime)) / 86400;
        return std::abs(static_cast<std::int32_t>(days) % 365);
    }
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_yday;
}

LoadingTd::LoadingTd(ClientTables& tables, TransferLimits syncLimits)
    : m_tables(tables), m_syncLimits(syncLimits) {
    OnMessage(WM_START_LOAD, [this](WPARAM, LPARAM) { OnStartLoad(); });
}

LoadingTd::~LoadingTd() {
    Stop();
}

void LoadingTd::Post(unsigned stage, LPARAM lParam) const {
    PostMessage(m_hNotifyWnd, WM_LOAD_STAGE, LoadStageParam(stage, kKindText), lParam);
}

void LoadingTd::OnStartLoad() {
    Post(kStageSkin);
    m_tables.m_pUiText = std::make_unique<UiText>();
    Post(kStageData);

    // What an interrupted save of an earlier run left behind.
    const std::filesystem::path folder = Files::FromWide(m_tables.m_strProgramFolder);
    for (const char* file : {"gamelist.xml", "DownLog.xml", "set.xml"})
        Files::RemoveLeftoverTemporaries(folder / file);

    auto xmlData = std::make_unique<XmlData>(m_tables.m_strProgramFolder);
    if (!xmlData->LoadGameList(L"gamelist.xml", m_tables.m_gameMap, m_hNotifyWnd)) SetAsideUnreadableCatalogue();
    GameMap dailyList;
    SyncDailyList(dailyList);
    Post(kStageClassList);
    LoadClassList(m_tables.m_classMap, m_tables.m_gameMap);
    AddDailyNewestClass(dailyList);

    std::map<std::string, std::string> dates;
    LoadDownLog(m_tables.m_strProgramFolder + L"DownLog.xml", dates);
    for (auto& [id, game] : m_tables.m_gameMap) {
        auto date = dates.find(id);
        if (game.state == GS_DOWNLOADED && date != dates.end()) game.dawndate = date->second;
    }
    Post(kStageSettings);
    if (!m_tables.m_pSetInfo) m_tables.m_pSetInfo = std::make_unique<SetInfo>();
    xmlData->LoadSet(L"set.xml", *m_tables.m_pSetInfo);
    xmlData.reset();
    // Reading a large catalogue leaves its documents' memory free but scattered between
    // the games; it goes back to the system before the main window is built.
    malloc_trim(0);
    Post(kStageDone);
}

void LoadingTd::SyncDailyList(GameMap& dailyList) {
    auto xmlData = std::make_unique<XmlData>(m_tables.m_strProgramFolder);
    std::time_t now = std::time(nullptr);
    std::time_t installTime = 0;
    std::optional<std::time_t> install;
    if (ReadInstallDate(installTime)) install = installTime;
    const std::string base = ContentServer::BaseAddress();
    const std::string url = base + "file/cls/" + std::to_string(DayNumber(now, install)) + ".xml";

    // The list and every file go over one connection, and all of them within the one bound. A
    // list that cannot come in time leaves the catalogue as it was.
    HttpText http(HttpText::Program::Client, m_syncLimits);
    GameMap dayMap;
    {
        Post(kStageFetchList);
        const std::wstring text = LocalToWide(http.Get(url));
        Post(kStageLoadNewest);
        xmlData->LoadGameListText(text, dayMap, m_hNotifyWnd);
    }
    dailyList = dayMap;

    for (auto game = dayMap.begin(); game != dayMap.end();) {
        if (m_tables.m_gameMap.contains(game->first)) {
            game = dayMap.erase(game);
        } else {
            m_tables.m_gameMap.emplace(game->first, game->second);
            ++game;
        }
    }
    if (!dayMap.empty()) {
        Post(kStageSaveNewest);
        AddToCatalogueFile(dayMap);
    }

    const std::filesystem::path folder = Files::FromWide(m_tables.m_strProgramFolder);
    Files::CreateFolderIfAbsent(folder / "ico");
    Files::CreateFolderIfAbsent(folder / "pic");

    const unsigned total = static_cast<unsigned>(dayMap.size());
    unsigned index = 1;
    for (const auto& [id, game] : dayMap) {
        Post(kStagePictures, static_cast<LPARAM>(MakeParam(total, index)));
        for (const std::string& path : MediaOf(game)) FetchMedia(http, path);
        ++index;
    }
    // A file that an earlier start failed to fetch, or left short, is fetched again.
    for (const auto& [id, game] : dailyList) {
        if (dayMap.contains(id)) continue;
        for (const std::string& path : MediaOf(game))
            if (IsMissing(path)) FetchMedia(http, path);
    }
}

void LoadingTd::AddToCatalogueFile(const GameMap& newGames) const {
    // The file is edited, not written anew from the catalogue: games it holds that the
    // catalogue skipped, and every text it holds as it was written, stay as they are.
    const std::filesystem::path path = Files::FromWide(m_tables.m_strProgramFolder + L"gamelist.xml");
    XmlDocument file;
    XmlDocument fresh;
    XmlDocument* doc = &file;
    if (!file.Load(path) || !file.FindElem("gamelist")) {
        // A catalogue that could not be read is not replaced by the day's games alone.
        if (!SetAsideUnreadableCatalogue()) return;
        doc = &fresh;
        doc->AddElem(L"gamelist");
    }
    for (const auto& [id, game] : newGames) AddGameElement(*doc, game);
    doc->Save(path);
}

bool LoadingTd::SetAsideUnreadableCatalogue() const {
    const std::filesystem::path path = Files::FromWide(m_tables.m_strProgramFolder + L"gamelist.xml");
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    std::optional<std::filesystem::path> kept = Files::SetAside(path, ".bad");
    if (kept)
        m_tables.m_setAsideCatalogue = *kept;
    else
        m_tables.m_catalogueUnkept = true;
    return kept.has_value();
}

bool LoadingTd::IsMissing(const std::string& pathFromServer) const {
    std::optional<std::string> relative = MediaPath(pathFromServer);
    if (!relative) return false;
    const std::filesystem::path folder = Files::FromWide(m_tables.m_strProgramFolder);
    std::error_code error;
    // A marker beside the file means that the last transfer left it short.
    return !std::filesystem::exists(folder / Files::FromGbk(*relative), error) ||
           std::filesystem::exists(folder / Files::FromGbk(MarkerPath(*relative)), error);
}

void LoadingTd::FetchMedia(HttpText& http, const std::string& pathFromServer) const {
    std::optional<std::string> relative = MediaPath(pathFromServer);
    const std::filesystem::path folder = Files::FromWide(m_tables.m_strProgramFolder);
    // The marker beside the file is written too: neither may be a link.
    if (!relative || !PrepareMediaFolders(folder, *relative) ||
        !PrepareMediaFolders(folder, MarkerPath(*relative)))
        return;
    // The local path is relative to the current directory, which start-up made the program folder.
    http.DownloadFile(*relative, ContentServer::BaseAddress() + "file/" + *relative);
}

void LoadingTd::AddDailyNewestClass(GameMap dailyList) {
    ClassInfo daily{kDailyClassName, kDailyClassId, {}};
    SubClassInfo sub{kDailyClassName, kDailyClassId, {}};
    for (const auto& [id, game] : dailyList) sub.gameNameMap[game.id] = game.name;
    daily.subClassMap[kDailyClassId] = std::move(sub);
    m_tables.m_classMap[kDailyClassId] = std::move(daily);
}
