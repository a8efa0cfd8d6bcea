#include "ContentGenerator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QBuffer>

#include "GameArchive.h"
#include "GameListWriter.h"
#include "GamePage.h"
#include "GamePainter.h"
#include "tools/common/CheckedFile.h"

namespace {

constexpr int kJpegQuality = 85;

// A path as the lists write it ("pic\12\1234_1.jpg") as a relative file system path.
std::filesystem::path FromListPath(std::string path) {
    std::ranges::replace(path, '\\', '/');
    return path;
}

// Encoded in memory and written by a checked write: QImage::save into a file reports success even
// when the disk took none of the bytes.
void SaveJpeg(const QImage& image, const std::filesystem::path& path) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", kJpegQuality);
    std::filesystem::create_directories(path.parent_path());
    CheckedFile::WriteWhole(path, {jpeg.constData(), static_cast<size_t>(jpeg.size())});
}

void SaveList(const GameListWriter& list, const std::filesystem::path& path) {
    if (!list.Save(path)) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

ContentGenerator::ContentGenerator(GeneratorOptions options)
    : m_options(std::move(options)), m_catalogue(m_options.largeArchives) {}

void ContentGenerator::PaintMedia(const DemoGame& game, const std::filesystem::path& files, bool pictures) {
    GamePainter painter(game);
    SaveJpeg(painter.Icon(), files / FromListPath(game.icon));
    for (size_t k = 0; pictures && k < game.pictures.size(); ++k)
        SaveJpeg(painter.Picture(static_cast<int>(k) + 1), files / FromListPath(game.pictures[k]));
}

void ContentGenerator::MakeGame(int id) {
    const DemoGame game = m_catalogue.Game(id);
    PaintMedia(game, m_options.content / "file", true);

    const std::filesystem::path archive =
        m_options.content / "download" / std::to_string(id / 1000) / (std::to_string(id) + ".zip");
    std::filesystem::create_directories(archive.parent_path());
    GameArchive zip(archive);
    zip.AddText("index.dat", GamePage::IndexDat());
    zip.AddText("game.html", GamePage::Html(game));
    if (game.fillerBytes > 0) zip.AddPack("data/assets.pak", game.fillerBytes, game.seed);
    if (!zip.Finish()) throw std::runtime_error("cannot write " + archive.string());
    const std::uint64_t size = std::filesystem::file_size(archive);
    std::lock_guard guard(m_lock);
    m_archiveSizes[id] = size;
}

void ContentGenerator::WriteDayLists() const {
    const std::filesystem::path folder = m_options.content / "file" / "cls";
    std::filesystem::create_directories(folder);
    for (int day = 0; day < DemoCatalogue::kDays; ++day) {
        GameListWriter list;
        for (int id : m_catalogue.DayList(day))
            list.Add(m_catalogue.Game(id), SizeText(m_archiveSizes.at(id)));
        SaveList(list, folder / (std::to_string(day) + ".xml"));
    }
}

std::vector<std::filesystem::path> ContentGenerator::StartingMedia() const {
    std::vector<std::filesystem::path> media;
    for (int id : m_catalogue.StartingGames()) {
        const DemoGame game = m_catalogue.Game(id);
        media.push_back(FromListPath(game.icon));
        for (const std::string& picture : game.pictures) media.push_back(FromListPath(picture));
    }
    return media;
}

void ContentGenerator::MakeProgramFolders() const {
    for (const std::filesystem::path& medium : StartingMedia())
        std::filesystem::create_directories((m_options.program / medium).parent_path());
}

void ContentGenerator::WriteProgramFolder() const {
    const std::filesystem::path files = m_options.content / "file";
    for (const std::filesystem::path& medium : StartingMedia())
        std::filesystem::copy_file(files / medium, m_options.program / medium,
                                   std::filesystem::copy_options::overwrite_existing);
    GameListWriter list;
    for (int id : m_catalogue.StartingGames())
        list.Add(m_catalogue.Game(id), SizeText(m_archiveSizes.at(id)));
    // The starting catalogue as made, beside the content tree, whatever the client later keeps.
    SaveList(list, m_options.content.parent_path() / "starting-gamelist.xml");
    // A catalogue the client already wrote back (with the user's game states) is kept.
    const std::filesystem::path catalogue = m_options.program / "gamelist.xml";
    if (!std::filesystem::exists(catalogue)) SaveList(list, catalogue);
}

void ContentGenerator::ForEachGame(const std::vector<int>& ids, const std::function<void(int)>& work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, m_options.threads); ++t)
        workers.emplace_back([&] {
            try {
                for (size_t i = next++; i < ids.size() && !failed; i = next++) work(ids[i]);
            } catch (...) {
                std::lock_guard guard(m_lock);
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        });
    for (std::thread& worker : workers) worker.join();
    // The first failure is the one told; the others stopped on it.
    if (failure) std::rethrow_exception(failure);
}

void ContentGenerator::Run() {
    if (!m_options.catalogue.empty()) return RunCatalogue();
    // The program folder is made before the long drawing, so that one it cannot be is told at once.
    if (!m_options.program.empty()) MakeProgramFolders();
    ForEachGame(m_catalogue.AllGames(), [this](int id) { MakeGame(id); });
    WriteDayLists();
    if (!m_options.program.empty()) WriteProgramFolder();
}

void ContentGenerator::RunCatalogue() {
    const std::filesystem::path& folder = m_options.catalogue;
    const std::filesystem::path files = folder / "content" / "file";
    std::vector<int> known, fresh;
    for (int id = 1; id <= m_options.games; ++id) known.push_back(id);
    for (int id = m_options.games + 1; id <= m_options.games + m_options.newGames; ++id) fresh.push_back(id);
    // Only the list pane shows a known game's icon here; the new games come with everything.
    ForEachGame(known, [&](int id) { PaintMedia(m_catalogue.Game(id), folder, false); });
    ForEachGame(fresh, [&](int id) { PaintMedia(m_catalogue.Game(id), files, true); });

    // Without archives a game's size is that of its asset pack.
    GameListWriter catalogue, dayList;
    for (int id : known) catalogue.Add(m_catalogue.Game(id), SizeText(m_catalogue.Game(id).fillerBytes));
    for (int id : fresh) dayList.Add(m_catalogue.Game(id), SizeText(m_catalogue.Game(id).fillerBytes));
    const std::filesystem::path lists = files / "cls";
    std::filesystem::create_directories(lists);
    SaveList(catalogue, folder / "gamelist.xml");
    SaveList(dayList, lists / "0.xml");
    // Whatever day the client counts, it finds the same list.
    for (int day = 1; day < DemoCatalogue::kDays; ++day) {
        const std::filesystem::path link = lists / (std::to_string(day) + ".xml");
        std::filesystem::remove(link);
        std::filesystem::create_symlink("0.xml", link);
    }
}
