#include "client/ui/DownloadFailureTeller.h"

#include <algorithm>
#include <utility>

#include <QApplication>

#include "client/ui/MsgBox.h"

namespace {

// Names beyond these are counted, not listed.
constexpr size_t kNamesListed = 3;
// A longer name is cut to this many characters, its end marked.
constexpr size_t kLongestName = 16;

std::wstring Shortened(const std::wstring& name) {
    if (name.size() <= kLongestName) return name;
    return name.substr(0, kLongestName - 1) + L"…";
}

MsgBox* OpenBox() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<MsgBox*>(window); box && box->isVisible()) return box;
    return nullptr;
}

}  // namespace

DownloadFailureTeller::DownloadFailureTeller(ShowBox showBox) : m_showBox(std::move(showBox)) {
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    QObject::connect(&m_gather, &QTimer::timeout, [this] { Tell(); });
}

void DownloadFailureTeller::Failed(int gameId) {
    m_failed.insert(gameId);
}

void DownloadFailureTeller::Cancelled(int gameId) {
    m_failed.erase(gameId);
}

void DownloadFailureTeller::Removed(int gameId, std::wstring name) {
    if (m_failed.erase(gameId) == 0) return;
    m_untold[gameId] = std::move(name);
    m_gather.start();
}

std::wstring DownloadFailureTeller::Text(const std::vector<std::wstring>& names) {
    std::wstring listed;
    for (size_t i = 0; i < std::min(names.size(), kNamesListed); ++i)
        listed += (i > 0 ? L"、《" : L"《") + Shortened(names[i]) + L"》";
    if (names.size() > kNamesListed)
        return listed + L"等" + std::to_wstring(names.size()) + L"个游戏下载失败，请稍后重新下载！";
    return L"游戏" + listed + L"下载失败，请稍后重新下载！";
}

void DownloadFailureTeller::Tell() {
    if (m_untold.empty()) return;
    if (MsgBox* open = OpenBox()) {
        // Once it has been answered, everything gathered so far goes into one box.
        if (open != m_awaitedBox) {
            m_awaitedBox = open;
            QObject::connect(open, &QObject::destroyed, &m_gather, [this] { m_gather.start(); });
        }
        return;
    }
    std::vector<std::wstring> names;
    for (auto& [gameId, name] : std::exchange(m_untold, {})) names.push_back(std::move(name));
    m_showBox(Text(names));
}
