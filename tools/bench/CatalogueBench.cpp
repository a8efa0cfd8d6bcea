// The catalogue's work at a large size, one measurement per call, so that
// tools/bench/catalogue-bench.sh can run each in a fresh process and take medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <pugixml.hpp>

#include "ResidentMemory.h"
#include "RunCommand.h"
#include "client/core/ClassList.h"
#include "client/core/ClientTables.h"
#include "client/core/ContentServer.h"
#include "client/core/GameListFiles.h"
#include "client/core/LoadingTd.h"
#include "client/core/MediaPath.h"
#include "client/core/XmlData.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/ListDlg.h"
#include "platform/Files.h"
#include "platform/ResourceModule.h"
#include "platform/TextCodec.h"
#include "tools/common/CheckedFile.h"
#include "tools/common/ReadableFile.h"
#include "tools/common/ToolCommandLine.h"

// The process environment, passed to posix_spawn in Start so the client starts with this tool's
// variables.
extern char** environ;

namespace {

// The class and sub-class that hold every game, as a day's list of the whole catalogue would.
constexpr int kAllGamesClass = 99;
// The main window's search button.
constexpr int kSearchButton = 0;
// The list pane at the main window's smallest size.
constexpr int kPaneWidth = 290;
constexpr int kPaneHeight = 430;

// Takes the values by copy so that sorting leaves the caller's vector as it was, and returns the
// element at size/2: five runs sorted to 3, 4, 5, 9, 20 give 5, and an even count gives the upper
// middle, so 1, 2, 3, 4 give 3. It needs at least one value.
double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Scales SecondsOf's result to milliseconds, so 0.0125 s becomes 12.5.
double Milliseconds(const std::function<void()>& work) {
    return SecondsOf(work) * 1000;
}

// XmlData takes the folder and the file name apart, so the folder is made absolute and ends in
// "/": "data/list.xml" read from /tmp gives L"/tmp/data/".
std::wstring FolderOf(const std::filesystem::path& file) {
    return TextCodec::Utf8ToWide(std::filesystem::absolute(file).parent_path().string() + "/");
}

// Only the last path component, so "data/list.xml" gives L"list.xml", the name that goes with
// FolderOf's folder.
std::wstring NameOf(const std::filesystem::path& file) {
    return TextCodec::Utf8ToWide(file.filename().string());
}

[[noreturn]] void CannotWrite(const std::filesystem::path& file) {
    throw std::runtime_error("cannot write " + file.string());
}

// A copy of the catalogue to work on; one that could not be made whole is not left behind.
void CopyCatalogue(const std::filesystem::path& file, const std::filesystem::path& copy) {
    // The error_code overload is used so that a failed copy can be removed before the error is
    // thrown.
    std::error_code error;
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) return;
    // The removal has its own error code, so a failed removal neither throws nor replaces the copy
    // error that is reported.
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    throw std::filesystem::filesystem_error("cannot copy the catalogue", file, copy, error);
}

// Ends the measurement when the catalogue it was given brought no games: the file is no catalogue.
void ExpectGames(const GameMap& games, const std::filesystem::path& file) {
    if (games.empty()) throw std::runtime_error("no games read from the catalogue " + file.string());
}

// The untimed form of Load's work. Measurements that need a loaded map read it here, and an
// unreadable or empty catalogue stops them before anything is timed.
GameMap ReadCatalogue(const std::filesystem::path& file) {
    ExpectReadableFile(file);
    GameMap games;
    XmlData(FolderOf(file)).LoadGameList(NameOf(file), games, WindowHandle());
    ExpectGames(games, file);
    return games;
}

// A pugixml result converts to false on a failed parse, and description() gives the reason that
// goes into the message.
void ExpectParsed(const pugi::xml_parse_result& result, const std::filesystem::path& file) {
    if (!result) throw std::runtime_error(file.string() + ": " + result.description());
}

// Only the XmlData construction and LoadGameList are timed. The readability check comes before and
// the empty-map check after, so a wrong file ends in an error and not in a number.
int Load(const std::filesystem::path& file) {
    ExpectReadableFile(file);
    GameMap games;
    const double ms =
        Milliseconds([&] { XmlData(FolderOf(file)).LoadGameList(NameOf(file), games, WindowHandle()); });
    ExpectGames(games, file);
    std::printf("%.3f\n", ms);
    return 0;
}

// The same file through pugixml's parser alone, a baseline for Load; a parse failure is reported
// after the timing.
int LoadPeer(const std::filesystem::path& file) {
    ExpectReadableFile(file);
    pugi::xml_document document;
    pugi::xml_parse_result loaded;
    const double ms = Milliseconds([&] { loaded = document.load_file(file.c_str()); });
    ExpectParsed(loaded, file);
    std::printf("%.3f\n", ms);
    return 0;
}

// The catalogue is read untimed, and only SaveGameList into FOLDER/gamelist.xml is timed; a false
// result throws after the timing.
int SaveList(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const GameMap games = ReadCatalogue(file);
    const std::filesystem::path target = folder / "gamelist.xml";
    bool saved = false;
    const double ms =
        Milliseconds([&] { saved = SaveGameList(games, TextCodec::Utf8ToWide(target.string())); });
    if (!saved) CannotWrite(target);
    std::printf("%.3f\n", ms);
    return 0;
}

// Works on a copy in FOLDER, so FILE itself is never rewritten. The first save is untimed and
// gives the copy the form an earlier exit leaves; only the second save, after the states change,
// is timed.
int SaveStates(const std::filesystem::path& file, const std::filesystem::path& folder) {
    ExpectReadableFile(file);
    const std::filesystem::path copy = folder / "gamelist.xml";
    CopyCatalogue(file, copy);
    GameMap games = ReadCatalogue(copy);
    XmlData store(FolderOf(copy));
    // The file as an earlier exit left it, every game with its state; then a user's run:
    // some games queued, paused, in the trash.
    if (!store.SaveGameStates(L"gamelist.xml", games)) CannotWrite(copy);
    // n counts the games in map order. Every 7th is paused, every 11th that is not a 7th goes to
    // the trash, and the rest get GS_NONE: n=7 is paused, 11 trash, 22 trash, and 77 paused
    // because the 7 test comes first.
    int n = 0;
    for (auto& [id, game] : games)
        game.state = (++n % 7 == 0) ? GS_PAUSED : (n % 11 == 0 ? GS_TRASH : GS_NONE);
    bool saved = false;
    const double ms = Milliseconds([&] { saved = store.SaveGameStates(L"gamelist.xml", games); });
    if (!saved) CannotWrite(copy);
    std::printf("%.3f\n", ms);
    return 0;
}

// Parsing is untimed and throws on failure; only save_file into FOLDER/peer.xml is timed.
int SavePeer(const std::filesystem::path& file, const std::filesystem::path& folder) {
    ExpectReadableFile(file);
    pugi::xml_document document;
    ExpectParsed(document.load_file(file.c_str()), file);
    const std::filesystem::path target = folder / "peer.xml";
    bool saved = false;
    const double ms = Milliseconds([&] { saved = document.save_file(target.c_str()); });
    if (!saved) CannotWrite(target);
    std::printf("%.3f\n", ms);
    return 0;
}

// Twenty passes of the Qt event loop, so the work a step posts runs before the next timing starts
// and is not counted in it.
void ProcessEvents() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

int Window(int argc, char** argv, const std::filesystem::path& file, const std::filesystem::path& skin,
           int runs, const std::string& text) {
    // Qt reads this variable when QApplication is built, so it is set first; offscreen lets the
    // window run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    theApp.m_strProgramFolder = FolderOf(file);
    theApp.m_pUiText = std::make_unique<UiText>();
    theApp.m_pSetInfo = std::make_unique<SetInfo>();
    // The skin images are copied into m_pSkin while the library is open, and the library is closed
    // before the dialogs exist; a library that cannot be opened ends the run with 1.
    ResourceModule library;
    if (!library.Open(skin)) {
        std::fprintf(stderr, "cannot open the skin library %s\n", skin.c_str());
        return 1;
    }
    theApp.m_pSkin = std::make_unique<SkinInfo>();
    LoadSkinImages(library, *theApp.m_pSkin);
    library.Close();
    theApp.m_gameMap = ReadCatalogue(file);
    // Every game is shown online, whatever state the catalogue left it in: the search and the
    // page then go over the whole catalogue, and the window queues no download again (past the
    // download limit it would ask in a box that nobody here answers).
    for (auto& [id, game] : theApp.m_gameMap) game.state = GS_NONE;
    // operator[] makes class and sub-class "99" or reuses them if LoadClassList made them, then
    // lists every game's id and name there, so ShowList(99, 99) below covers the whole catalogue.
    LoadClassList(theApp.m_classMap, theApp.m_gameMap);
    const std::string all = std::to_string(kAllGamesClass);
    ClassInfo& cls = theApp.m_classMap[all];
    cls.id = all;
    SubClassInfo& sub = cls.subClassMap[all];
    sub.id = all;
    for (const auto& [id, game] : theApp.m_gameMap) sub.gameNameMap[id] = game.name;

    // search and page each get one entry per run; hits keeps the result count of the last search.
    int hits = 0;
    std::vector<double> search, page;
    {
        CTavrin_ClientDlg window;
        window.OnInitDialog();
        ProcessEvents();
        // The text is set once, so every run repeats the same search.
        window.SearchEdit()->setText(QString::fromStdString(text));
        for (int run = 0; run < runs; ++run) {
            // Each run times the toolbar handler for the search button, called with no sender as
            // the button's own click would call it.
            search.push_back(Milliseconds([&] { window.OnToolbarClick(nullptr, kSearchButton); }));
            ProcessEvents();
        }
        hits = window.List()->GameCount();

        // The pane is sized to the main window's smallest list area before the first page is
        // timed, and events run so the resize is done outside the timing.
        ListDlg pane(&window, WindowHandle());
        pane.resize(kPaneWidth, kPaneHeight);
        ProcessEvents();
        for (int run = 0; run < runs; ++run) {
            page.push_back(Milliseconds(
                [&] { pane.ShowList(kAllGamesClass, kAllGamesClass, false, LIST_SORT_ID, false); }));
            ProcessEvents();
        }
        // A page that does not hold every catalogue game measured less than the whole catalogue,
        // so the run ends with 1 and prints no times.
        if (pane.GameCount() != static_cast<int>(theApp.m_gameMap.size())) {
            std::fprintf(stderr, "the sub-class shows %d of %zu games\n", pane.GameCount(),
                         theApp.m_gameMap.size());
            return 1;
        }
        window.EndDialog(0);
    }
    // Prints for example "search 12.345 40" and then "page 3.210": the median milliseconds of
    // each, and the hit count.
    std::printf("search %.3f %d\npage %.3f\n", Median(search), hits, Median(page));
    // The braces above have already destroyed the pane and the window. The skin is released here,
    // while the QApplication still exists, because that object is destroyed only when the function
    // returns.
    theApp.m_pSkin.reset();
    return 0;
}

// Times from just before the spawn until FOLDER/shown appears, polling every half millisecond for
// at most 60 seconds, then reads the client's resident memory, kills it and reaps it.
int Start(const std::filesystem::path& folder) {
    const std::filesystem::path shown = folder / "shown";
    // A marker left by an earlier run would end the wait at once, so it goes first; removing a
    // missing file is not an error.
    std::filesystem::remove(shown);
    const std::string client = (folder / "Tavrin_Client").string();
    char* argv[] = {const_cast<char*>(client.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so that number becomes the
    // error_code that is thrown.
    if (const int error = posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ); error != 0)
        throw std::filesystem::filesystem_error("cannot start", client,
                                                std::error_code(error, std::generic_category()));
    const auto deadline = start + std::chrono::seconds(60);
    while (!std::filesystem::exists(shown) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Read before the kill, so the figure is the client's memory when the window showed, or when
    // the wait gave up.
    const long resident = ResidentKilobytes(pid);
    // SIGKILL and then waitpid, so the child is ended and reaped whether or not the window showed;
    // only then does the timeout check return 1.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!std::filesystem::exists(shown)) {
        std::fprintf(stderr, "the client in %s never showed its main window\n", folder.c_str());
        return 1;
    }
    std::printf("%.3f %ld\n", ms, resident);
    return 0;
}

// Every file a day's list names, as the loader writes it below the program folder.
std::vector<std::string> MediaOf(const GameMap& dayList) {
    // For each game in map order, the icon comes first and then its pictures. Names that MediaPath
    // gives no path are skipped, and duplicates are kept.
    std::vector<std::string> files;
    for (const auto& [id, game] : dayList) {
        if (auto icon = MediaPath(game.icopic)) files.push_back(*icon);
        for (const std::string& picture : game.piclist)
            if (auto path = MediaPath(picture)) files.push_back(*path);
    }
    return files;
}

// The day's list with every game the catalogue already holds moved to an id it does not hold,
// since the loader takes only new games; nothing when too few ids are free.
std::optional<int> MoveOffTheCatalogue(pugi::xml_document& dayList, const GameMap& catalogue) {
    // Free ids are looked for from 1 up to this bound.
    constexpr int kLargestId = 65535;
    // Seeded with the catalogue's ids. The insert below fails for an id the catalogue holds or one
    // an earlier game of the day's list already took, so both kinds move.
    std::set<std::string> taken;
    for (const auto& [id, game] : catalogue) taken.insert(id);
    std::vector<pugi::xml_node> moving;
    for (pugi::xml_node game : dayList.child("gamelist").children("game"))
        if (!taken.insert(game.attribute("id").value()).second) moving.push_back(game);
    // The search resumes where the last game's ended, so each candidate is tested once. With
    // catalogue ids 1, 2 and 5 and day ids 2, 3 and 3, the 2 and the second 3 move, to 4 and then
    // 6.
    int id = 0;
    for (pugi::xml_node game : moving) {
        do {
            if (++id > kLargestId) return std::nullopt;
        } while (taken.contains(std::to_string(id)));
        // pugixml copies the string into the attribute, so the temporary may go away.
        game.attribute("id") = std::to_string(id).c_str();
        taken.insert(std::to_string(id));
    }
    return static_cast<int>(moving.size());
}

int DayContent(const std::filesystem::path& file, const std::filesystem::path& content,
               const std::filesystem::path& out) {
    const GameMap catalogue = ReadCatalogue(file);
    // Made absolute because a link stores its target as given, and a relative target would be
    // resolved from the link's folder under OUT.
    const std::filesystem::path source = std::filesystem::absolute(content);
    std::filesystem::create_directories(out / "file" / "cls");
    // Everything but the day lists is the generated tree's own, through links.
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.path().filename() != "file")
            std::filesystem::create_symlink(entry.path(), out / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(source / "file"))
        if (entry.path().filename() != "cls")
            std::filesystem::create_symlink(entry.path(), out / "file" / entry.path().filename());
    int moved = 0;
    // Links in cls are copied as links; each other entry is parsed as a day's list.
    for (const auto& entry : std::filesystem::directory_iterator(source / "file" / "cls")) {
        const std::filesystem::path target = out / "file" / "cls" / entry.path().filename();
        if (entry.is_symlink()) {
            std::filesystem::copy_symlink(entry.path(), target);
            continue;
        }
        pugi::xml_document dayList;
        if (!dayList.load_file(entry.path().c_str())) {
            std::fprintf(stderr, "cannot read the day's list %s\n", entry.path().c_str());
            return 1;
        }
        // An empty result means the ids up to 65535 ran out, and OUT is left part-built.
        const std::optional<int> count = MoveOffTheCatalogue(dayList, catalogue);
        if (!count) {
            std::fprintf(stderr, "the catalogue leaves too few ids from 1 to 65535 for the day's games\n");
            return 1;
        }
        // A list that keeps its ids is served as it was made.
        const bool written =
            *count == 0 ? std::filesystem::copy_file(entry.path(), target)
                        : dayList.save_file(target.c_str(), "\t", pugi::format_default, pugi::encoding_utf8);
        if (!written) CannotWrite(target);
        // The largest count moved from any one list, not the sum: lists that moved 3 and 5 print
        // "moved 5".
        moved = std::max(moved, *count);
    }
    std::printf("moved %d\n", moved);
    return 0;
}

int DayList(const std::filesystem::path& fileArgument, const std::filesystem::path& content,
            const std::string& url, const std::filesystem::path& workArgument, int runs) {
    // The loader works in the program folder as its current directory.
    const std::filesystem::path file = std::filesystem::absolute(fileArgument);
    const std::filesystem::path work = std::filesystem::absolute(workArgument);
    // Set before BaseAddress() is written into the curl config below.
    ContentServer::SetBaseAddress(url);
    const std::filesystem::path list = content / "file" / "cls" / "0.xml";
    ExpectReadableFile(file);
    ExpectReadableFile(list);
    GameMap dayList;
    // A list that cannot be read leaves dayList empty, so media is empty and the run ends with the
    // error below.
    if (std::optional<std::string> bytes = Files::ReadWholeFile(list))
        XmlData(L"/").LoadGameListText(TextCodec::Utf8ToWide(*bytes), dayList, WindowHandle());
    const std::vector<std::string> media = MediaOf(dayList);
    if (media.empty())
        throw std::runtime_error("the day's list " + list.string() + " names no icon or picture");

    // curl fetches the list and then every file, in one run and so over one connection.
    const std::filesystem::path peer = work / "curl";
    const std::filesystem::path config = work / "curl.config";
    {
        std::ostringstream out;
        out << "url = \"" << ContentServer::BaseAddress() << "file/cls/0.xml\"\noutput = \""
            << (peer / "0.xml").string() << "\"\n";
        for (const std::string& medium : media)
            out << "url = \"" << ContentServer::BaseAddress() << "file/" << medium << "\"\noutput = \""
                << (peer / medium).string() << "\"\n";
        CheckedFile::WriteWhole(config, out.str());
    }

    std::vector<double> ours, theirs;
    // Each run starts with a new program folder holding a fresh copy of the catalogue, so every
    // sync sees the same known games.
    for (int run = 0; run < runs; ++run) {
        const std::filesystem::path folder = work / "program";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        CopyCatalogue(file, folder / "gamelist.xml");
        // The loader resolves its files against the current directory, so it is set to the program
        // folder first.
        std::filesystem::current_path(folder);
        ClientTables tables;
        tables.m_strProgramFolder = TextCodec::Utf8ToWide(folder.string() + "/");
        // The catalogue is loaded into the tables before the sync, and known records its size, so
        // the growth can be checked after it.
        XmlData(tables.m_strProgramFolder).LoadGameList(L"gamelist.xml", tables.m_gameMap, WindowHandle());
        const size_t known = tables.m_gameMap.size();
        {
            // The loader is destroyed when this scope closes, before any of its files are checked.
            LoadingTd loader(tables);
            GameMap fetched;
            ours.push_back(SecondsOf([&] { loader.SyncDailyList(fetched); }));
        }
        for (const std::string& medium : media) {
            if (!std::filesystem::exists(folder / medium)) {
                std::fprintf(stderr, "the loader did not fetch %s\n", medium.c_str());
                return 1;
            }
        }
        // The map must grow by the whole day's list, which holds only when no day id is already in
        // the catalogue, as day-content arranges.
        if (tables.m_gameMap.size() != known + dayList.size()) {
            std::fprintf(stderr, "the day's games are not all new to the catalogue\n");
            return 1;
        }

        // Cleared so that curl writes every file again in each run; --create-dirs makes the media
        // subfolders.
        std::filesystem::remove_all(peer);
        theirs.push_back(SecondsOf([&] {
            RunCommand(
                {"curl", "--silent", "--show-error", "--fail", "--create-dirs", "--config", config.string()});
        }));
        for (const std::string& medium : media) {
            // Only sizes are compared; a medium missing under curl's folder makes file_size throw.
            if (std::filesystem::file_size(peer / medium) != std::filesystem::file_size(folder / medium)) {
                std::fprintf(stderr, "curl and the loader disagree on %s\n", medium.c_str());
                return 1;
            }
        }
    }
    // files counts the media plus the list itself.
    std::printf("ours %.4f\ncurl %.4f\nfiles %zu\n", Median(ours), Median(theirs), media.size() + 1);
    return 0;
}

// The measurement the command line names, or the end of a wrong one.
int Measure(int argc, char** argv, const ToolCommandLine& commandLine) {
    // arguments[0] names the measurement and the size counts it too, so "load x.xml" has a size of
    // 2.
    const std::vector<std::string>& arguments = commandLine.Arguments();
    const std::string mode = arguments.empty() ? "" : arguments[0];
    if (mode == "load" && arguments.size() == 2) return Load(arguments[1]);
    if (mode == "load-peer" && arguments.size() == 2) return LoadPeer(arguments[1]);
    if (mode == "save-list" && arguments.size() == 3) return SaveList(arguments[1], arguments[2]);
    if (mode == "save-states" && arguments.size() == 3) return SaveStates(arguments[1], arguments[2]);
    if (mode == "save-peer" && arguments.size() == 3) return SavePeer(arguments[1], arguments[2]);
    if (mode == "window" && arguments.size() == 5)
        return Window(argc, argv, arguments[1], arguments[2], commandLine.Number(3, 1), arguments[4]);
    if (mode == "start" && arguments.size() == 2) return Start(arguments[1]);
    if (mode == "day-content" && arguments.size() == 4)
        return DayContent(arguments[1], arguments[2], arguments[3]);
    if (mode == "day-list" && arguments.size() == 6)
        return DayList(arguments[1], arguments[2], arguments[3], arguments[4], commandLine.Number(5, 1));
    if (mode.empty()) commandLine.Wrong("no measurement named");
    // The message counts the arguments after the name: "load a b" reports that no measurement
    // "load" takes 2.
    commandLine.Wrong("no measurement \"" + mode + "\" takes " + std::to_string(arguments.size() - 1) +
                      " arguments");
}

}  // namespace

// The usage forms and the help text go to ToolCommandLine, and Run calls Measure with the same
// argc and argv, which the window measurement hands to QApplication.
int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv,
        {"load|load-peer FILE", "save-list|save-states|save-peer FILE FOLDER", "window FILE SKIN RUNS TEXT",
         "start FOLDER", "day-content FILE CONTENT OUT", "day-list FILE CONTENT URL WORK RUNS"},
        "One measurement of the catalogue's work per call:\n"
        "  load         XmlData::LoadGameList of the catalogue FILE, milliseconds\n"
        "  load-peer    pugixml load_file of the same file\n"
        "  save-list    SaveGameList of the catalogue into FOLDER\n"
        "  save-states  the exit save into a copy in FOLDER that an earlier exit saved\n"
        "  save-peer    pugixml save_file of the same file\n"
        "  window       with FILE's folder as the program folder and the skin library SKIN: the main\n"
        "               window's search for TEXT and the list pane's first page of a sub-class holding\n"
        "               every game; medians of RUNS, milliseconds\n"
        "  start        the client of FOLDER started until its main window is shown (it then starts\n"
        "               FOLDER/Novalift, a stand-in that writes FOLDER/shown): milliseconds and\n"
        "               resident kilobytes at that moment\n"
        "  day-content  OUT becomes the CONTENT tree with the day's games under ids that the catalogue\n"
        "               FILE does not hold (those it holds move to free ids from 1 to 65535; the media\n"
        "               stay); prints \"moved N\"\n"
        "  day-list     the loader's sync, for a copy of the catalogue FILE, of the day's list that URL\n"
        "               serves from the CONTENT tree, against curl over one connection; medians of RUNS,\n"
        "               seconds");
    return commandLine.Run([&] { return Measure(argc, argv, commandLine); });
}
