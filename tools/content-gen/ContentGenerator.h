#pragma once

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

    // Throws what stopped it: std::filesystem::filesystem_error for a folder that cannot be made
    // or a file that cannot be copied, std::runtime_error for a file that cannot be written.
    void Run();

  private:
    void RunCatalogue();
    // Runs the work for every id on the option's threads; the first failure stops them all and
    // is thrown once they have ended.
    void ForEachGame(const std::vector<int>& ids, const std::function<void(int)>& work);
    void PaintMedia(const DemoGame& game, const std::filesystem::path& files, bool pictures);
    void MakeGame(int id);
    void WriteDayLists() const;
    // The icons and pictures of the starting games, as paths below the program folder.
    std::vector<std::filesystem::path> StartingMedia() const;
    void MakeProgramFolders() const;
    void WriteProgramFolder() const;

    GeneratorOptions m_options;
    DemoCatalogue m_catalogue;
    std::mutex m_lock;
    std::map<int, std::uint64_t> m_archiveSizes;
};
