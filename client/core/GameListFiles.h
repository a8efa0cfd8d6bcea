#pragma once

#include <map>
#include <string>
#include <string_view>

#include "client/core/GameInfo.h"

class XmlDocument;

// What ReadXmlValue reads.
enum XmlValueMode : int {
    kChildText = 0,       // the text of the next child element of that name (after the last one found)
    kChildAttribute = 1,  // the attribute of that name of the current child element
};

// Reads a value at the document's cursor and converts it to GBK; "" when there is none.
std::string ReadXmlValue(XmlDocument& doc, std::wstring_view name, int mode);
// The same with the name in UTF-8.
std::string ReadXmlValue(XmlDocument& doc, const char* name, int mode);

// Appends a "game" element for the game as the last child of the document's main position
// (the "gamelist"): its attributes, its texts and its "laststate".
void AddGameElement(XmlDocument& doc, const GameInfo& game);

// Writes the whole catalogue as a new "gamelist.xml" (path relative to the current
// directory unless absolute), every game with its "laststate", through a temporary file.
// False when the file could not be written; the old file then stays as it was.
bool SaveGameList(const GameMap& gameMap, const std::wstring& fileName = L"gamelist.xml");

// Reads the download log into id text -> date text. Entries whose id is not a game id are
// skipped; a later entry replaces an earlier one. A missing or broken file adds nothing.
void LoadDownLog(const std::wstring& fileName, std::map<std::string, std::string>& dates);
