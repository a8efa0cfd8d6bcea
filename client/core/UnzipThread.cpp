#include "UnzipThread.h"

#include <system_error>

#include "client/core/CZipFile.h"
#include "client/core/ClientTables.h"
#include "client/core/RelativePathInside.h"
#include "client/core/UnzipMessages.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Processes.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"

namespace {

std::wstring StartValueOf(const std::filesystem::path& gameFolder) {
    return IniFile::ReadString(gameFolder / "index.dat", L"config", L"file");
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The launcher's file name: the start file's value with "exe" turned into "desktop", and
// ".desktop" added when it does not end so; empty for an empty value.
std::wstring LauncherName(std::wstring value) {
    if (value.empty()) return value;
    for (size_t at = value.find(L"exe"); at != std::wstring::npos; at = value.find(L"exe", at + 7))
        value.replace(at, 3, L"desktop");
    if (!value.ends_with(L".desktop")) value += L".desktop";
    return value;
}

}  // namespace

std::optional<std::filesystem::path> StartFileOf(const std::filesystem::path& gameFolder) {
    // No link is followed: not the game folder, not "index.dat", not a part of the start file's path.
    if (PassesThroughLink(gameFolder.parent_path(), gameFolder.filename()) ||
        PassesThroughLink(gameFolder, "index.dat") || !Exists(gameFolder / "index.dat"))
        return std::nullopt;
    std::optional<std::filesystem::path> relative = RelativePathInside(StartValueOf(gameFolder));
    if (!relative || PassesThroughLink(gameFolder, *relative)) return std::nullopt;
    std::filesystem::path startFile = relative->empty() ? gameFolder : gameFolder / *relative;
    if (!Exists(startFile)) return std::nullopt;
    return startFile;
}

bool CreateDesktopShortcut(const SetInfo& settings, const std::filesystem::path& startFile,
                           const std::filesystem::path& gameFolder, const std::wstring& startValue) {
    if (!settings.shortcut) return false;
    std::wstring name = LauncherName(startValue);
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    const std::filesystem::path launcher = Shell::DesktopFolder() / Files::FromWide(name);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(launcher, error))) return true;
    // A value with a subfolder names a desktop subfolder that is not there: no launcher.
    if (!std::filesystem::is_directory(launcher.parent_path(), error)) return false;
    return Shell::WriteDesktopLauncher(launcher, startFile, gameFolder);
}

bool KillGameProcess(const std::filesystem::path& gameFolder) {
    std::optional<std::filesystem::path> startFile = StartFileOf(gameFolder);
    if (!startFile) return true;
    bool ended = true;
    for (pid_t pid : Processes::FindByImage(*startFile)) ended = Processes::Kill(pid) && ended;
    return ended;
}

UnzipThread::UnzipThread(WindowHandle notifyWindow, const ClientTables& tables)
    : m_hNotifyWnd(notifyWindow), m_tables(tables) {
    OnMessage(WM_RUN_GAME, [this](WPARAM w, LPARAM l) { OnRunGame(w, l); });
    OnMessage(WM_DELETE_GAME, [this](WPARAM w, LPARAM l) { OnDeleteGame(w, l); });
}

UnzipThread::~UnzipThread() {
    Stop();
}

std::filesystem::path UnzipThread::GameFolder(int id) const {
    return Files::FromWide(m_tables.m_strProgramFolder + L"game/" + std::to_wstring(id));
}

void UnzipThread::OnRunGame(WPARAM wParam, LPARAM) {
    const int id = static_cast<int>(HighWord(wParam));
    const auto result = static_cast<RunResult>(RunGame(id));
    PostMessage(m_hNotifyWnd, WM_LOCAL_GAME_ACTION, MakeParam(id, LA_RUN_RESULT), RunResultParam(result));
}

unsigned UnzipThread::RunGame(int id) {
    const std::filesystem::path gameFolder = GameFolder(id);
    Files::CreateFolderIfAbsent(gameFolder.parent_path());
    std::optional<std::filesystem::path> startFile = StartFileOf(gameFolder);
    if (!startFile) {
        // The folder is not usable: unpack the archive into it again.
        CZipFile zip;
        const std::wstring archive =
            m_tables.m_strProgramFolder + L"download/" + std::to_wstring(id) + L".zip";
        if (!zip.Open(archive)) return RR_ZIP_OPEN_FAILED;
        if (!zip.ExtractTo(TextCodec::Utf8ToWide(gameFolder.string()))) return RR_UNZIP_FAILED;
        if (!Exists(gameFolder / "index.dat")) return RR_NO_INDEX;
        startFile = StartFileOf(gameFolder);
        if (!startFile) return RR_NO_START_FILE;
    }
    CreateDesktopShortcut(*m_tables.m_pSetInfo, *startFile, gameFolder, StartValueOf(gameFolder));
    return Shell::Open(*startFile, gameFolder) ? RR_STARTED : RR_NO_START_FILE;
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
    return !error;
}
