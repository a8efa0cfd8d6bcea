#include "UnzipThread.h"

#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/core/CZipFile.h"
#include "client/core/ClientTables.h"
#include "client/core/DownloadMessages.h"
#include "client/core/FoldersInTheWay.h"
#include "client/core/GameId.h"
#include "client/core/RelativePathInside.h"
#include "client/core/StagingFolder.h"
#include "client/core/UnzipMessages.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Processes.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"

namespace {

// With " (65535).desktop" and a temporary file's ending it stays within a file name's 255 bytes.
constexpr size_t kLongestLauncherName = 200;

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The game folder, never reached through a symbolic link at it; -1 when it is not a folder.
int OpenGameFolder(const std::filesystem::path& gameFolder) {
    return open(gameFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether a regular file stands at the relative path below the folder, reached without following
// a link. A pipe, a device, a socket or a folder there is never opened as a game's file.
bool IsRegularFileBelow(int folderFd, const std::filesystem::path& relative) {
    const int parentFd = OpenFolderBelow(folderFd, relative.parent_path(), false);
    if (parentFd < 0) return false;
    struct stat info {};
    const bool regular = fstatat(parentFd, relative.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(info.st_mode);
    close(parentFd);
    return regular;
}

bool HasIndex(const std::filesystem::path& gameFolder) {
    const int folderFd = OpenGameFolder(gameFolder);
    if (folderFd < 0) return false;
    const bool has = IsRegularFileBelow(folderFd, "index.dat");
    close(folderFd);
    return has;
}

// The name of a game's launcher: the game's name from the catalogue, made a file name (no "/",
// no control characters, no leading "." or blanks, at most kLongestLauncherName bytes), or its id
// when nothing of the name is left.
std::string LauncherName(const std::string& gameName, int id) {
    std::wstring name;
    for (wchar_t c : TextCodec::GbkToWide(gameName)) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        name += c == L'/' ? L'_' : c;
    }
    name.erase(0, name.find_first_not_of(L". \t"));
    while (!name.empty() && (name.back() == L' ' || name.back() == L'\t')) name.pop_back();
    std::string utf8;
    for (wchar_t c : name) {
        const std::string character = TextCodec::WideToUtf8(std::wstring_view(&c, 1));
        if (utf8.size() + character.size() > kLongestLauncherName) break;
        utf8 += character;
    }
    return utf8.empty() ? std::to_string(id) : utf8;
}

// Names do not change after the loader has read them, so this thread may read one.
std::string GameName(const ClientTables& tables, int id) {
    const auto game = tables.m_gameMap.find(std::to_string(id));
    return game == tables.m_gameMap.end() ? std::string() : game->second.name;
}

}  // namespace

std::optional<std::filesystem::path> StartFileOf(const std::filesystem::path& gameFolder) {
    const int folderFd = OpenGameFolder(gameFolder);
    if (folderFd < 0) return std::nullopt;
    // Read from what was opened, so that a pipe planted as "index.dat" never holds the thread.
    const std::optional<std::string> index = Files::ReadRegularFile(folderFd, "index.dat");
    std::optional<std::filesystem::path> relative;
    if (index) relative = RelativePathInside(IniFile::ValueOf(*index, L"config", L"file"));
    const bool found = relative && (relative->empty() || IsRegularFileBelow(folderFd, *relative));
    close(folderFd);
    if (!found) return std::nullopt;
    return relative->empty() ? gameFolder : gameFolder / *relative;
}

bool CreateDesktopShortcut(const SetInfo& settings, const std::filesystem::path& startFile,
                           const std::filesystem::path& gameFolder, const std::string& gameName, int id) {
    if (!settings.shortcut) return false;
    const std::filesystem::path desktop = Shell::DesktopFolder();
    std::error_code error;
    if (desktop.is_relative()) return false;
    std::filesystem::create_directories(desktop, error);
    if (!std::filesystem::is_directory(desktop, error)) return false;
    // The game's own name, or, when another game of that name has it, the name with the id.
    const std::string name = LauncherName(gameName, id);
    const std::string names[] = {name, name + " (" + std::to_string(id) + ")"};
    for (const std::string& each : names)
        if (Shell::LaunchesIn(desktop / (each + ".desktop"), gameFolder)) return true;
    for (const std::string& each : names)
        if (Shell::WriteDesktopLauncher(desktop / (each + ".desktop"), each, startFile, gameFolder))
            return true;
    return false;
}

bool KillGameProcess(const std::filesystem::path& gameFolder) {
    std::optional<std::filesystem::path> startFile = StartFileOf(gameFolder);
    if (!startFile) return true;
    bool ended = true;
    for (pid_t pid : Processes::FindByImage(*startFile)) ended = Processes::Kill(pid) && ended;
    return ended;
}

std::vector<int> SortUnfinishedUnpackings(const std::filesystem::path& gamesFolder, const GameMap& games) {
    std::vector<int> toFinish;
    for (const std::string& name : StagingFolder::UnfinishedIn(gamesFolder)) {
        const std::optional<int> id = ParseGameId(name);
        const auto game = id ? games.find(name) : games.end();
        const int state = game == games.end() ? GS_NONE : game->second.state;
        if (state == GS_DOWNLOADED)
            toFinish.push_back(*id);
        else if (state != GS_TRASH)
            StagingFolder::SetAside(gamesFolder / name);
    }
    return toFinish;
}

UnzipThread::UnzipThread(WindowHandle notifyWindow, const ClientTables& tables)
    : m_hNotifyWnd(notifyWindow), m_tables(tables) {
    OnMessage(WM_RUN_GAME, [this](WPARAM w, LPARAM l) { OnRunGame(w, l); });
    OnMessage(WM_DELETE_GAME, [this](WPARAM w, LPARAM l) { OnDeleteGame(w, l); });
    OnMessage(WM_FINISH_UNPACKING, [this](WPARAM w, LPARAM l) { OnFinishUnpacking(w, l); });
    OnMessage(WM_REMOVE_LEFTOVERS, [this](WPARAM, LPARAM) { OnRemoveLeftovers(); });
}

UnzipThread::~UnzipThread() {
    Stop();
}

void UnzipThread::RequestStop() {
    m_stopping = true;
    PostQuit();
}

void UnzipThread::Stop(std::chrono::steady_clock::time_point finishUntil) {
    RequestStop();
    WaitForEnd(finishUntil);
    m_cut = true;
    MessageThread::Stop();
}

void UnzipThread::TakeUpUnfinishedUnpackings() {
    for (const int id : SortUnfinishedUnpackings(GamesFolder(), m_tables.m_gameMap))
        PostThreadMessage(WM_FINISH_UNPACKING, MakeParam(id, 0), 0);
    PostThreadMessage(WM_REMOVE_LEFTOVERS, 0, 0);
}

std::filesystem::path UnzipThread::GamesFolder() const {
    return Files::FromWide(m_tables.m_strProgramFolder + L"game");
}

std::filesystem::path UnzipThread::GameFolder(int id) const {
    return GamesFolder() / std::to_string(id);
}

void UnzipThread::OnRunGame(WPARAM wParam, LPARAM) {
    const int id = static_cast<int>(HighWord(wParam));
    bool unpacked = false;
    const auto result = static_cast<RunResult>(RunGame(id, unpacked));
    PostMessage(m_hNotifyWnd, WM_LOCAL_GAME_ACTION, MakeParam(id, LA_RUN_RESULT), RunResultParam(result));
    // What the new files replaced goes once the run is answered, after what was asked meanwhile.
    if (unpacked) PostThreadMessage(WM_REMOVE_LEFTOVERS, 0, 0);
}

unsigned UnzipThread::RunGame(int id, bool& unpacked) {
    const std::filesystem::path gameFolder = GameFolder(id);
    Files::CreateFolderIfAbsent(gameFolder.parent_path());
    std::optional<std::filesystem::path> startFile = StartFileOf(gameFolder);
    // A folder that is not usable, or that an unpacking left part old and part new, is never
    // started as it is: the archive is unpacked into it again.
    if (!startFile || StagingFolder::IsUnfinished(gameFolder)) {
        if (const std::optional<RunResult> failure = Unpack(id)) return *failure;
        unpacked = true;
        if (!HasIndex(gameFolder)) return RR_NO_INDEX;
        startFile = StartFileOf(gameFolder);
        if (!startFile) return RR_NO_START_FILE;
    }
    CreateDesktopShortcut(*m_tables.m_pSetInfo, *startFile, gameFolder, GameName(m_tables, id), id);
    return Shell::Open(*startFile, gameFolder) ? RR_STARTED : RR_NO_START_FILE;
}

std::optional<RunResult> UnzipThread::Unpack(int id) {
    CZipFile zip;
    zip.SetStopFlag(&m_cut);
    if (!zip.Open(m_tables.m_strProgramFolder + L"download/" + std::to_wstring(id) + L".zip"))
        return RR_ZIP_OPEN_FAILED;
    if (zip.ExtractTo(TextCodec::Utf8ToWide(GameFolder(id).string()))) return std::nullopt;
    switch (zip.LastFailure()) {
        case UnpackFailure::NoRoom:
            return RR_NO_ROOM;
        case UnpackFailure::FolderInTheWay:
            FoldersInTheWay::Keep(id, zip.FolderInTheWay());
            return RR_FOLDER_IN_THE_WAY;
        default:
            return RR_UNZIP_FAILED;
    }
}

void UnzipThread::OnFinishUnpacking(WPARAM wParam, LPARAM) {
    const int id = static_cast<int>(HighWord(wParam));
    if (m_stopping || !StagingFolder::IsUnfinished(GameFolder(id))) return;
    // A failure keeps the mark: the game is unpacked again when it is run, which tells a broken
    // archive. What the user can mend (room, a folder in the way) is told now.
    const std::optional<RunResult> failure = Unpack(id);
    if (failure == RR_NO_ROOM || failure == RR_FOLDER_IN_THE_WAY)
        PostMessage(m_hNotifyWnd, WM_LOCAL_GAME_ACTION, MakeParam(id, LA_FINISH_FAILED),
                    failure == RR_NO_ROOM ? DF_NO_ROOM : DF_FOLDER_IN_THE_WAY);
}

void UnzipThread::OnRemoveLeftovers() {
    // Removing a large game's old files takes seconds: it goes on in slices, each posted behind
    // what was asked meanwhile, so a run or a deletion waits for one slice at most.
    if (m_stopping) return;
    const auto until = std::chrono::steady_clock::now() + kRemovalSlice;
    if (StagingFolder::RemoveLeftovers(GamesFolder(), &m_stopping, until) == StagingFolder::Removal::Halted &&
        !m_stopping)
        PostThreadMessage(WM_REMOVE_LEFTOVERS, 0, 0);
}

void UnzipThread::OnDeleteGame(WPARAM wParam, LPARAM) {
    const int id = static_cast<int>(HighWord(wParam));
    const LPARAM failed = DeleteGame(id) ? 0 : 1;
    PostMessage(m_hNotifyWnd, WM_LOCAL_GAME_ACTION, MakeParam(id, LA_DELETED), failed);
}

bool UnzipThread::DeleteGame(int id) {
    const std::filesystem::path gameFolder = GameFolder(id);
    // A game that is still running keeps its files.
    if (!KillGameProcess(gameFolder)) return false;
    if (Exists(gameFolder) && !Shell::MoveToTrash(gameFolder)) return false;
    const std::filesystem::path archive =
        Files::FromWide(m_tables.m_strProgramFolder + L"download/" + std::to_wstring(id) + L".zip");
    std::error_code error;
    std::filesystem::remove(archive, error);
    // What an unpacking of the game left beside its folder goes with it, after the answer.
    StagingFolder::SetAside(gameFolder);
    PostThreadMessage(WM_REMOVE_LEFTOVERS, 0, 0);
    return !error;
}
