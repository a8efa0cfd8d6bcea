#include "ContentGenerator.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "GameArchive.h"
#include "GameListWriter.h"
#include "GamePage.h"
#include "GamePainter.h"

namespace {

constexpr int kJpegQuality = 85;

// A path as the lists write it ("pic\12\1234_1.jpg") as a relative file system path.
std::filesystem::path FromListPath(std::string path) {
    std::ranges::replace(path, '\\', '/');
    return path;
}

bool SaveJpeg(const QImage& image, const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    return image.save(QString::fromStdString(path.string()), "JPG", kJpegQuality);
}

}  // namespace

ContentGenerator::ContentGenerator(GeneratorOptions options)
    : m_options(std::move(options)), m_catalogue(m_options.largeArchives) {}

void ContentGenerator::Fail(const std::string& what) {
    std::fprintf(stderr, "content generator: %s\n", what.c_str());
    m_failed = true;
}

void ContentGenerator::PaintMedia(const DemoGame& game, const std::filesystem::path& files, bool pictures) {
    GamePainter painter(game);
    if (!SaveJpeg(painter.Icon(), files / FromListPath(game.icon))) {
        Fail("cannot write the icon of game " + std::to_string(game.id));
        return;
    }
    for (size_t k = 0; pictures && k < game.pictures.size(); ++k) {
        if (!SaveJpeg(painter.Picture(static_cast<int>(k) + 1), files / FromListPath(game.pictures[k]))) {
            Fail("cannot write a picture of game " + std::to_string(game.id));
            return;
        }
    }
}

void ContentGenerator::MakeGame(int id) {
    const DemoGame game = m_catalogue.Game(id);
    PaintMedia(game, m_options.content / "file", true);
    if (m_failed) return;

    const std::filesystem::path archive =
        m_options.content / "download" / std::to_string(id / 1000) / (std::to_string(id) + ".zip");
    std::error_code error;
    std::filesystem::create_directories(archive.parent_path(), error);
    GameArchive zip(archive);
    zip.AddText("index.dat", GamePage::IndexDat());
    zip.AddText("game.html", GamePage::Html(game));
    if (game.fillerBytes > 0) zip.AddPack("data/assets.pak", game.fillerBytes, game.seed);
    if (!zip.Finish()) {
        Fail("cannot write " + archive.string());
        return;
    }
    const std::uint64_t size = std::filesystem::file_size(archive, error);
    std::lock_guard guard(m_lock);
    m_archiveSizes[id] = size;
}

bool ContentGenerator::WriteDayLists() const {
    const std::filesystem::path folder = m_options.content / "file" / "cls";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int day = 0; day < DemoCatalogue::kDays; ++day) {
        GameListWriter list;
        for (int id : m_catalogue.DayList(day))
            list.Add(m_catalogue.Game(id), SizeText(m_archiveSizes.at(id)));
        if (!list.Save(folder / (std::to_string(day) + ".xml"))) {
            std::fprintf(stderr, "content generator: cannot write the list of day %d\n", day);
            return false;
        }
    }
    return true;
}

bool ContentGenerator::WriteProgramFolder() const {
    GameListWriter list;
    const std::filesystem::path files = m_options.content / "file";
    std::error_code error;
    for (int id : m_catalogue.StartingGames()) {
        const DemoGame game = m_catalogue.Game(id);
        list.Add(game, SizeText(m_archiveSizes.at(id)));
        std::vector<std::string> media = game.pictures;
        media.push_back(game.icon);
        for (const std::string& path : media) {
            const std::filesystem::path target = m_options.program / FromListPath(path);
            std::filesystem::create_directories(target.parent_path(), error);
            std::filesystem::copy_file(files / FromListPath(path), target,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                std::fprintf(stderr, "content generator: cannot copy %s\n", target.c_str());
                return false;
            }
        }
    }
    // The starting catalogue as made, beside the content tree, whatever the client later keeps.
    if (!list.Save(m_options.content.parent_path() / "starting-gamelist.xml")) {
        std::fprintf(stderr, "content generator: cannot write the starting catalogue\n");
        return false;
    }
    // A catalogue the client already wrote back (with the user's game states) is kept.
    const std::filesystem::path catalogue = m_options.program / "gamelist.xml";
    if (std::filesystem::exists(catalogue, error)) return true;
    if (!list.Save(catalogue)) {
        std::fprintf(stderr, "content generator: cannot write the starting gamelist.xml\n");
        return false;
    }
    return true;
}

bool ContentGenerator::ForEachGame(const std::vector<int>& ids, const std::function<void(int)>& work) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, m_options.threads); ++t)
        workers.emplace_back([&] {
            for (size_t i = next++; i < ids.size() && !m_failed; i = next++) work(ids[i]);
        });
    for (std::thread& worker : workers) worker.join();
    return !m_failed;
}

bool ContentGenerator::Run() {
    if (!m_options.catalogue.empty()) return RunCatalogue();
    if (!ForEachGame(m_catalogue.AllGames(), [this](int id) { MakeGame(id); })) return false;
    if (!WriteDayLists()) return false;
    return m_options.program.empty() || WriteProgramFolder();
}

bool ContentGenerator::RunCatalogue() {
    const std::filesystem::path& folder = m_options.catalogue;
    const std::filesystem::path files = folder / "content" / "file";
    std::vector<int> known, fresh;
    for (int id = 1; id <= m_options.games; ++id) known.push_back(id);
    for (int id = m_options.games + 1; id <= m_options.games + m_options.newGames; ++id) fresh.push_back(id);
    // Only the list pane shows a known game's icon here; the new games come with everything.
    if (!ForEachGame(known, [&](int id) { PaintMedia(m_catalogue.Game(id), folder, false); })) return false;
    if (!ForEachGame(fresh, [&](int id) { PaintMedia(m_catalogue.Game(id), files, true); })) return false;

    // Without archives a game's size is that of its asset pack.
    GameListWriter catalogue, dayList;
    for (int id : known) catalogue.Add(m_catalogue.Game(id), SizeText(m_catalogue.Game(id).fillerBytes));
    for (int id : fresh) dayList.Add(m_catalogue.Game(id), SizeText(m_catalogue.Game(id).fillerBytes));
    const std::filesystem::path lists = files / "cls";
    std::error_code error;
    std::filesystem::create_directories(lists, error);
    if (!catalogue.Save(folder / "gamelist.xml") || !dayList.Save(lists / "0.xml")) {
        std::fprintf(stderr, "content generator: cannot write the lists in %s\n", folder.c_str());
        return false;
    }
    // Whatever day the client counts, it finds the same list.
    for (int day = 1; day < DemoCatalogue::kDays; ++day) {
        const std::filesystem::path link = lists / (std::to_string(day) + ".xml");
        std::filesystem::remove(link, error);
        std::filesystem::create_symlink("0.xml", link, error);
        if (error) {
            std::fprintf(stderr, "content generator: cannot link %s\n", link.c_str());
            return false;
        }
    }
    return true;
}
