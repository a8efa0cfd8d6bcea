#include "client/ui/ListItems.h"

#include <cstdio>
#include <ctime>
#include <sstream>

#include "client/core/TextEncoding.h"

namespace {

// The key text and its format of a game in a list.
std::pair<const std::string*, int> KeyOf(const GameInfo& game, const ListQuery& query) {
    if (query.local) {
        if (!game.dawndate.empty()) return {&game.dawndate, TIME_FORMAT_DATETIME};
        return {&game.id, TIME_FORMAT_NUMBER};
    }
    switch (query.sortType) {
    case LIST_SORT_UPDATEDATE: return {&game.updatedate, TIME_FORMAT_DATE};
    case LIST_SORT_DAWNDATE: return {&game.dawndate, TIME_FORMAT_DATETIME};
    case LIST_SORT_VIEWS: return {&game.views, TIME_FORMAT_NUMBER};
    default: return {&game.id, TIME_FORMAT_NUMBER};
    }
}

void Take(const GameInfo& game, const ListQuery& query, ListItemMap& items, ListedMap& listed) {
    std::string caption = game.name + game.srcname;
    listed[game.id] = caption;
    const auto [keyText, format] = KeyOf(game, query);
    std::int32_t key = 0;
    if (ParseTime(*keyText, format, key)) items.emplace(key, std::make_pair(game.id, std::move(caption)));
}

bool IsLocal(const GameInfo& game) { return game.state == GS_DOWNLOADED || game.state == GS_TRASH; }

}  // namespace

bool ParseTime(const std::string& text, int format, std::int32_t& key) {
    if (format == TIME_FORMAT_NUMBER) {
        std::istringstream stream(text);
        std::int32_t number = 0;
        stream >> number;
        key = number;
        return true;
    }
    if (format != TIME_FORMAT_DATETIME && format != TIME_FORMAT_DATE) return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int read = format == TIME_FORMAT_DATETIME
                         ? std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second)
                         : std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day);
    if (read == EOF) return false;
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&time);
    key = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
    return true;
}

bool ContainsText(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    return LocalToWide(text).find(LocalToWide(part)) != std::wstring::npos;
}

void BuildItems(const GameMap& games, const ClassMap& classes, const ListQuery& query, ListItemMap& items,
                ListedMap& listed) {
    items.clear();
    listed.clear();
    if (query.local) {
        for (const auto& [id, game] : games) {
            if (game.state != GS_DOWNLOADED) continue;
            if (query.search && !ContainsText(game.name, query.searchText)) continue;
            Take(game, query, items, listed);
        }
        return;
    }
    if (query.search) {
        for (const auto& [id, game] : games) {
            if (IsLocal(game)) continue;
            if (ContainsText(game.name, query.searchText) || ContainsText(game.srcname, query.searchText))
                Take(game, query, items, listed);
        }
        return;
    }
    const auto cls = classes.find(std::to_string(query.classId));
    if (cls == classes.end()) return;
    const auto sub = cls->second.subClassMap.find(std::to_string(query.subClassId));
    if (sub == cls->second.subClassMap.end()) return;
    for (const auto& [id, name] : sub->second.gameNameMap) {
        const auto game = games.find(id);
        if (game == games.end() || IsLocal(game->second)) continue;
        Take(game->second, query, items, listed);
    }
}
