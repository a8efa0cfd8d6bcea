#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DemoCatalogue.h"

struct GeneratorOptions {
    std::filesystem::path content;  // the tree the content server serves
    std::filesystem::path program;  // the program folder that gets the starting catalogue; empty: none
    bool largeArchives = false;     // a few archives of tens of MB, for benchmarks
    unsigned threads = 2;
    // A large catalogue for benchmarks instead of the demo: its folder, the games of its
    // "gamelist.xml" (1..games) and the new games of its day list (the next newGames ids).
    std::filesystem::path catalogue;
    int games = 0;
    int newGames = 0;
};

// Writes the demo content tree: every game's archive ("download/ID/1000/ID.zip"), icon and
// pictures ("file/ico/...", "file/pic/..."), the day lists ("file/cls/DAY.xml"), and the
// starting "gamelist.xml" (unless the program folder has one) with its icons and pictures
// in the program folder.
//
// A large catalogue (GeneratorOptions::catalogue) is written instead as "gamelist.xml" with
// the games' icons in "ico/", and "content/file/" with a day list of new games under every
// day number ("cls/DAY.xml") and their icons and pictures. It has no archives.
class ContentGenerator {
  public:
    explicit ContentGenerator(GeneratorOptions options);

    bool Run();

  private:
    bool RunCatalogue();
    // Runs the work for every id on the option's threads; false when any of it failed.
    bool ForEachGame(const std::vector<int>& ids, const std::function<void(int)>& work);
    void PaintMedia(const DemoGame& game, const std::filesystem::path& files, bool pictures);
    void MakeGame(int id);
    bool WriteDayLists() const;
    bool WriteProgramFolder() const;
    void Fail(const std::string& what);

    GeneratorOptions m_options;
    DemoCatalogue m_catalogue;
    std::mutex m_lock;
    std::map<int, std::uint64_t> m_archiveSizes;
    std::atomic<bool> m_failed{false};
};
