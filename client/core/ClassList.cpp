/*
 * Reads the class tree from the XML list compiled into the program. LoadXmlResource hands out its
 * bytes, LoadClassList widens them and parses them, and ParseClassList walks two levels of
 * classes. SplitIdList turns each sub-class's id list into game names the catalogue knows. Ids
 * that fail ParseGameId, or that are missing from the catalogue, are dropped.
 */
#include "ClassList.h"

#include <cstddef>

#include "client/core/GameId.h"
#include "client/core/GameListFiles.h"
#include "client/core/ItemList.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"

// The class list compiled into the program, byte for byte as resources/gamecls.xml.
extern const unsigned char kGameClassListXml[];
extern const std::size_t kGameClassListXmlSize;

namespace {

constexpr int kClassListResourceId = 130;

struct EmbeddedResource {
    const wchar_t* type;
    int id;
    const unsigned char* bytes;
    std::size_t size;
};

// This is the only resource table, and every entry in it carries the class list's id, so a lookup
// in effect matches on type alone.
const EmbeddedResource kResources[] = {
    {L"XML", kClassListResourceId, kGameClassListXml, kGameClassListXmlSize},
};

}  // namespace

std::string LoadXmlResource(std::wstring_view type) {
    for (const EmbeddedResource& resource : kResources) {
        if (type == resource.type && resource.id == kClassListResourceId)
            return std::string(reinterpret_cast<const char*>(resource.bytes), resource.size);
    }
    return {};
}

void SplitIdList(std::string& text, const GameMap& gameMap, std::map<std::string, std::string>& gameNameMap) {
    // Cut as views: a long list is not moved up once for every id.
    std::string_view rest = text;
    for (std::string_view id; SplitNext(rest, "##", id);) {
        if (!ParseGameId(id)) continue;
        auto game = gameMap.find(std::string(id));
        if (game != gameMap.end()) gameNameMap[game->first] = game->second.name;
    }
    // Removes from the text the part the loop consumed, so it keeps only what SplitNext left in
    // rest.
    text.erase(0, text.size() - rest.size());
}

void LoadClassList(ClassMap& classMap, const GameMap& gameMap) {
    XmlDocument doc;
    if (doc.SetDoc(Utf8ToWide(LoadXmlResource(L"XML")))) ParseClassList(doc, classMap, gameMap);
}

void ParseClassList(XmlDocument& doc, ClassMap& classMap, const GameMap& gameMap) {
    // Starts from the top, so a document that was already walked is read from its root.
    doc.ResetPos();
    if (!doc.FindElem(L"gamecls") || !doc.FindChildElem(L"clslist")) return;
    doc.IntoElem();
    while (doc.FindChildElem(L"cls1")) {
        ClassInfo classInfo;
        classInfo.id = ReadXmlValue(doc, L"id", kChildAttribute);
        classInfo.name = ReadXmlValue(doc, L"name", kChildAttribute);
        doc.IntoElem();
        while (doc.FindChildElem(L"cls2")) {
            SubClassInfo subClass;
            subClass.id = ReadXmlValue(doc, L"id", kChildAttribute);
            subClass.name = ReadXmlValue(doc, L"name", kChildAttribute);
            doc.IntoElem();
            if (doc.FindChildElem(L"idlist")) {
                std::string ids = WideToLocal(doc.GetChildData());
                SplitIdList(ids, gameMap, subClass.gameNameMap);
            }
            doc.OutOfElem();
            // A repeated sub-class id replaces the earlier sub-class, just as a repeated class id
            // replaces the earlier class in the outer map.
            classInfo.subClassMap[subClass.id] = std::move(subClass);
        }
        doc.OutOfElem();
        classMap[classInfo.id] = std::move(classInfo);
    }
    doc.OutOfElem();
}
