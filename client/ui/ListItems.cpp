#include "client/ui/ListItems.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/TextCodec.h"

namespace {

// The key text and its format of a game in a list.
std::pair<const std::string*, int> KeyOf(const GameInfo& game, const ListQuery& query) {
    if (query.local) {
        if (!game.dawndate.empty()) return {&game.dawndate, TIME_FORMAT_DATETIME};
        return {&game.id, TIME_FORMAT_NUMBER};
    }
    switch (query.sortType) {
        case LIST_SORT_UPDATEDATE:
            return {&game.updatedate, TIME_FORMAT_DATE};
        case LIST_SORT_DAWNDATE:
            return {&game.dawndate, TIME_FORMAT_DATETIME};
        case LIST_SORT_VIEWS:
            return {&game.views, TIME_FORMAT_NUMBER};
        default:
            return {&game.id, TIME_FORMAT_NUMBER};
    }
}

// The entries of a map's previous list, used again for the new one: a list that is built
// again and again then neither frees nor allocates an entry (nor, mostly, its texts).
template <typename Map>
class SpareEntries {
  public:
    explicit SpareEntries(Map& map) {
        m_nodes.reserve(map.size());
        while (!map.empty()) m_nodes.push_back(map.extract(map.begin()));
    }
    // An entry to fill, or an empty handle when none is left.
    typename Map::node_type Take() {
        if (m_nodes.empty()) return {};
        typename Map::node_type node = std::move(m_nodes.back());
        m_nodes.pop_back();
        return node;
    }

  private:
    std::vector<typename Map::node_type> m_nodes;
};

// The games a list takes, with the keys of those it shows, in the order they were taken.
class Taken {
  public:
    Taken(ListItemMap& items, ListedMap& listed)
        : m_items(items), m_listed(listed), m_spareItems(items), m_spareListed(listed) {}

    // Games come in the order of their id texts, so each is listed at the end.
    void Take(const GameInfo& game, const ListQuery& query) {
        const auto [keyText, format] = KeyOf(game, query);
        std::int64_t key = 0;
        if (ParseTime(*keyText, format, key)) m_shown.emplace_back(key, &game.id);
        ListedMap::node_type node = m_spareListed.Take();
        if (node.empty()) {
            m_listed.emplace_hint(m_listed.end(), game.id, Caption(game));
            return;
        }
        node.key() = game.id;
        node.mapped().assign(game.name).append(game.srcname);
        m_listed.insert(m_listed.end(), std::move(node));
    }

    // Sorted by key once, equal keys in the order taken, the items go in at the end.
    void Fill() {
        std::stable_sort(m_shown.begin(), m_shown.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, id] : m_shown) {
            ListItemMap::node_type node = m_spareItems.Take();
            if (node.empty()) {
                m_items.emplace_hint(m_items.end(), key, *id);
                continue;
            }
            node.key() = key;
            node.mapped() = *id;
            m_items.insert(m_items.end(), std::move(node));
        }
    }

  private:
    ListItemMap& m_items;
    ListedMap& m_listed;
    SpareEntries<ListItemMap> m_spareItems;
    SpareEntries<ListedMap> m_spareListed;
    std::vector<std::pair<std::int64_t, const std::string*>> m_shown;
};

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A signed 32-bit decimal read as a stream extraction reads it: white space skipped, a
// sign, digits up to the first other character; a value out of range gives the nearest
// limit, and no number gives 0.
std::int32_t LeadingInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT32_MAX} + 1);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsLocal(const GameInfo& game) {
    return game.state == GS_DOWNLOADED || game.state == GS_TRASH;
}

}  // namespace

bool ParseTime(const std::string& text, int format, std::int64_t& key) {
    if (format == TIME_FORMAT_NUMBER) {
        key = LeadingInt32(text);
        return true;
    }
    if (format != TIME_FORMAT_DATETIME && format != TIME_FORMAT_DATE) return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int read =
        format == TIME_FORMAT_DATETIME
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
    key = static_cast<std::int64_t>(std::mktime(&time));
    return true;
}

bool ContainsText(std::string_view text, std::string_view part) {
    return TextCodec::GbkContains(text, part);
}

void BuildItems(const GameMap& games, const ClassMap& classes, const ListQuery& query, ListItemMap& items,
                ListedMap& listed) {
    Taken taken(items, listed);
    if (query.local) {
        for (const auto& [id, game] : games) {
            if (game.state != GS_DOWNLOADED) continue;
            if (query.search && !ContainsText(game.name, query.searchText)) continue;
            taken.Take(game, query);
        }
    } else if (query.search) {
        for (const auto& [id, game] : games) {
            if (IsLocal(game)) continue;
            if (ContainsText(game.name, query.searchText) || ContainsText(game.srcname, query.searchText))
                taken.Take(game, query);
        }
    } else {
        const auto cls = classes.find(std::to_string(query.classId));
        if (cls == classes.end()) return;
        const auto sub = cls->second.subClassMap.find(std::to_string(query.subClassId));
        if (sub == cls->second.subClassMap.end() || sub->second.gameNameMap.empty()) return;
        // Both maps are ordered by id text: one walk through each finds the sub-class's games.
        const auto& ids = sub->second.gameNameMap;
        auto game = games.lower_bound(ids.begin()->first);
        for (const auto& [id, name] : ids) {
            while (game != games.end() && game->first < id) ++game;
            if (game == games.end()) break;
            if (game->first == id && !IsLocal(game->second)) taken.Take(game->second, query);
        }
    }
    taken.Fill();
}

std::string Caption(const GameInfo& game) {
    std::string caption;
    caption.reserve(game.name.size() + game.srcname.size());
    return (caption += game.name) += game.srcname;
}
