#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one rule that decides which sub-classes of the class tree a game belongs to. The
// client's embedded class list is written from it, and the demo catalogue uses the same
// game ids, so both always agree.
//
// Every class orders the games 1..kLastGameId by its own permutation (id * multiplier +
// offset, modulo kLastGameId); each of its sub-classes takes the next `count` places of that
// order. The sub-classes of the first class ("全部游戏") share out every game exactly once.
namespace CatalogueRule {

constexpr int kFirstGameId = 1;
constexpr int kLastGameId = 1500;

struct SubClass {
    int id;
    std::wstring_view name;
    int count;
};

struct Class {
    int id;
    std::wstring_view name;
    int multiplier;
    int offset;
    std::span<const SubClass> subClasses;
};

// The classes in the order of the class list.
std::span<const Class> Classes();

// The ids of the sub-classes the game belongs to, in class list order; none outside
// kFirstGameId..kLastGameId.
std::vector<int> SubClassesOf(int gameId);

// The games of a sub-class in ascending order; none for an unknown sub-class.
std::vector<int> GamesOf(int subClassId);

// A name for game `gameId` that suits its sub-class of the first class (a racing name for
// "体育竞速"); different for every game, empty outside kFirstGameId..kLastGameId.
std::wstring GameName(int gameId);

// The class list document: UTF-8 with a byte-order mark, CR LF line ends.
std::string ClassListXml();

}  // namespace CatalogueRule
