#pragma once

#include <map>
#include <string>
#include <string_view>

#include "client/core/ClassInfo.h"
#include "client/core/GameInfo.h"

class XmlDocument;

// Builds the class tree from the embedded class list, each sub-class limited to the games
// the catalogue knows. Classes already in the map under the same id are replaced; a list
// that cannot be read leaves the map as it was.
void LoadClassList(ClassMap& classMap, const GameMap& gameMap);
// The same for a parsed class list ("gamecls" > "clslist" > "cls1" > "cls2" > "idlist").
void ParseClassList(XmlDocument& doc, ClassMap& classMap, const GameMap& gameMap);

// The bytes of the embedded resource 130 of that type; "" when there is none.
std::string LoadXmlResource(std::wstring_view type);

// Cuts the ids off a "##"-list and maps each one the catalogue knows to the game's name.
void SplitIdList(std::string& text, const GameMap& gameMap, std::map<std::string, std::string>& gameNameMap);
