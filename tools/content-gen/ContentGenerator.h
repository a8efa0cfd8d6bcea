#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "DemoCatalogue.h"

struct GeneratorOptions {
    std::filesystem::path content;  // the tree the content server serves
    std::filesystem::path program;  // the program folder that gets the starting catalogue; empty: none
    bool largeArchives = false;     // a few archives of tens of MB, for benchmarks
    unsigned threads = 2;
};

// Writes the demo content tree: every game's archive ("download/ID/1000/ID.zip"), icon and
// pictures ("file/ico/...", "file/pic/..."), the day lists ("file/cls/DAY.xml"), and the
// starting "gamelist.xml" (unless the program folder has one) with its icons and pictures
// in the program folder.
class ContentGenerator {
  public:
    explicit ContentGenerator(GeneratorOptions options);

    bool Run();

  private:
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
