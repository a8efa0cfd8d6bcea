#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The games of the demo catalogue, made from their ids alone, so every run of the
// generator makes the same catalogue. Texts are UTF-8.
enum class GameKind { Snake, Breakout, Memory, Merge, Moles };

struct DemoGame {
    int id = 0;
    GameKind kind = GameKind::Snake;
    std::string name;     // Chinese title, the one the class rule gives the game
    std::string srcname;  // what is played, in English ("Memory Match")
    std::string genre;    // its sub-class of the first class
    std::string players;
    std::string rating;
    std::string views;
    std::string language;
    std::string updatedate;  // "%d-%d-%d"
    std::string intro;
    std::string detailintro;
    std::string playskill;
    std::string icon;                   // as the lists write it: "ico\ID.jpg"
    std::vector<std::string> pictures;  // "pic\GROUP\ID_K.jpg"
    int level = 1;                      // speed of the game, 1..9
    std::uint32_t seed = 0;
    std::uint32_t hue = 0;          // colour of the game, 0..359
    std::uint64_t fillerBytes = 0;  // the archive's asset pack
};

class DemoCatalogue {
  public:
    // The number of day lists: one for every day number the client can ask for.
    static constexpr int kDays = 366;

    explicit DemoCatalogue(bool largeArchives);

    // Any id from 1; those beyond the class rule's games belong to no sub-class.
    DemoGame Game(int id) const;
    // The games first listed on that day.
    std::vector<int> NewOnDay(int day) const;
    // The day's list: its new games and those of the two days before.
    std::vector<int> DayList(int day) const;
    // The games of the starting catalogue in the program folder.
    std::vector<int> StartingGames() const;
    std::vector<int> AllGames() const;

  private:
    bool m_largeArchives;
};
