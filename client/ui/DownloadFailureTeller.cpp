/*
 * Holds download failures per game until the game's download is removed, then batches them with
 * two single-shot timers and shows one box per batch through the given callback. Failed records a
 * failure in m_failed and Cancelled drops it. Removed moves the record, now with its name, into
 * m_untold through Gather; FailedUnpacking goes to Gather at once. Gather restarts the quiet timer
 * and starts the longest one only if it is idle. Either timeout runs BecomeDue and then Tell,
 * which waits on MsgBoxQueue while another box is busy and otherwise passes all of m_untold to
 * Text and the callback.
 */
#include "client/ui/DownloadFailureTeller.h"

#include <algorithm>
#include <utility>

#include "client/ui/MsgBoxQueue.h"

namespace {

using Kind = DownloadFailureTeller::Kind;

// Names beyond these are counted, not listed; so are folders in the way.
constexpr size_t kNamesListed = 3;
// A longer name is cut to this many characters, its end marked.
constexpr size_t kLongestName = 16;
// A longer path keeps its start and its end, the cut marked between them.
constexpr size_t kLongestPath = 60;

std::wstring Shortened(const std::wstring& name) {
    if (name.size() <= kLongestName) return name;
    // A 20-character name keeps its first 15 characters plus the mark, 16 in all.
    return name.substr(0, kLongestName - 1) + L"…";
}

std::wstring ShortenedPath(const std::wstring& path) {
    if (path.size() <= kLongestPath) return path;
    // For a 100-character path, start is 29 and end is 30, so 29 characters, the mark and 30
    // characters make 60.
    const size_t start = (kLongestPath - 1) / 2;
    const size_t end = kLongestPath - 1 - start;
    return path.substr(0, start) + L"…" + path.substr(path.size() - end);
}

// "游戏《A》、《B》", or for more than a few "《A》、《B》、《C》等4个游戏".
std::wstring Games(const std::vector<std::wstring>& names) {
    std::wstring listed;
    for (size_t i = 0; i < std::min(names.size(), kNamesListed); ++i)
        listed += (i > 0 ? L"、《" : L"《") + Shortened(names[i]) + L"》";
    // With four names, the first three are listed and the count says 4. Three or fewer names get
    // the leading word instead of a count.
    if (names.size() > kNamesListed) return listed + L"等" + std::to_wstring(names.size()) + L"个游戏";
    return L"游戏" + listed;
}

std::wstring FolderInTheWay(const DownloadFailureTeller::Failure& failure) {
    return L"游戏《" + Shortened(failure.name) + L"》的新版本无法安装：“" + ShortenedPath(failure.path) +
           L"”是文件夹，新版本在此处是文件，请移走它后重新下载！";
}

}  // namespace

DownloadFailureTeller::DownloadFailureTeller(ShowBox showBox) : m_showBox(std::move(showBox)) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    m_longest.setSingleShot(true);
    m_longest.setInterval(kLongestWaitMs);
    QObject::connect(&m_quiet, &QTimer::timeout, [this] { BecomeDue(); });
    QObject::connect(&m_longest, &QTimer::timeout, [this] { BecomeDue(); });
}

void DownloadFailureTeller::Failed(int gameId, Kind kind, std::wstring path) {
    // A later report for the same game replaces the earlier one. The name stays empty until
    // Removed supplies it.
    m_failed[gameId] = Failure{{}, kind, std::move(path)};
}

void DownloadFailureTeller::Cancelled(int gameId) {
    m_failed.erase(gameId);
}

void DownloadFailureTeller::Removed(int gameId, std::wstring name) {
    const auto failed = m_failed.find(gameId);
    // A removal with no recorded failure, such as one after Cancelled, tells nothing.
    if (failed == m_failed.end()) return;
    Failure failure = std::move(failed->second);
    m_failed.erase(failed);
    failure.name = std::move(name);
    Gather(gameId, std::move(failure));
}

void DownloadFailureTeller::FailedUnpacking(int gameId, std::wstring name, Kind kind, std::wstring path) {
    Gather(gameId, Failure{std::move(name), kind, std::move(path)});
}

std::wstring DownloadFailureTeller::Text(const std::vector<Failure>& failures) {
    std::vector<std::wstring> failed;
    std::vector<std::wstring> noRoom;
    std::vector<const Failure*> inTheWay;
    for (const Failure& failure : failures) {
        if (failure.kind == Kind::NoRoom)
            noRoom.push_back(failure.name);
        else if (failure.kind == Kind::FolderInTheWay)
            inTheWay.push_back(&failure);
        else
            failed.push_back(failure.name);
    }
    std::vector<std::wstring> sentences;
    if (!failed.empty()) sentences.push_back(Games(failed) + L"下载失败，请稍后重新下载！");
    // The disk's own box, naming the games: their archives or their files did not fit.
    if (!noRoom.empty()) sentences.push_back(Games(noRoom) + L"：磁盘空间不足，请清理磁盘！");
    for (size_t i = 0; i < std::min(inTheWay.size(), kNamesListed); ++i)
        sentences.push_back(FolderInTheWay(*inTheWay[i]));
    // Five folders in the way give three full sentences and one that says 2 more.
    if (inTheWay.size() > kNamesListed)
        sentences.push_back(L"另有" + std::to_wstring(inTheWay.size() - kNamesListed) +
                            L"个游戏的新版本同样无法安装！");
    std::wstring text;
    // Sentences are joined by newlines, with none before the first.
    for (const std::wstring& sentence : sentences) text += (text.empty() ? L"" : L"\n") + sentence;
    return text;
}

void DownloadFailureTeller::Gather(int gameId, Failure failure) {
    // A game already waiting is replaced, not doubled. The map's id order is the order in which
    // the box names the games.
    m_untold[gameId] = std::move(failure);
    // A batch already due is told as soon as the boxes before it have been answered.
    if (m_due) return;
    m_quiet.start();
    // The quiet timer restarts on every failure, but the longest timer starts only once per batch.
    // So a steady stream of failures is still told 10 s after its first one.
    if (!m_longest.isActive()) m_longest.start();
}

void DownloadFailureTeller::BecomeDue() {
    m_quiet.stop();
    m_longest.stop();
    m_due = true;
    Tell();
}

void DownloadFailureTeller::Tell() {
    if (!m_due) return;
    // m_due stays set while this waits, so Gather starts no timers and later failures join this
    // batch.
    if (!m_untold.empty() && MsgBoxQueue::IsBusy()) {
        MsgBoxQueue::WhenIdle(&m_quiet, [this] { Tell(); });
        return;
    }
    m_due = false;
    if (m_untold.empty()) return;
    std::vector<Failure> failures;
    // m_untold is emptied before the modal box runs, so failures that arrive meanwhile start a new
    // batch.
    for (auto& [gameId, failure] : std::exchange(m_untold, {})) failures.push_back(std::move(failure));
    m_showBox(Text(failures));
}
