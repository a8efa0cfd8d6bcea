#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>

class MsgBox;

// Tells the user of the downloads that failed by themselves, in a box that names the games. A
// failure is told once its download has been removed, when the game can be started again as the
// box says; the user's own cancel is never told. Failures that come close together share one
// box, and no box opens over another message box: what failed meanwhile is told after that box
// has been answered, together. Lives on the UI thread.
class DownloadFailureTeller {
  public:
    // Runs a one-button box with the text, modally.
    using ShowBox = std::function<void(const std::wstring& text)>;
    // How long the teller waits after a failure for others that come with it.
    static constexpr int kGatherMs = 1000;

    explicit DownloadFailureTeller(ShowBox showBox);

    // The game's worker reported that its download failed.
    void Failed(int gameId);
    // The user cancelled the game's download: whatever its worker reported is not told.
    void Cancelled(int gameId);
    // The game's download has been removed as failed or cancelled; the name is the game's.
    void Removed(int gameId, std::wstring name);

    // Whether failures that are to be told wait for an open box to be answered.
    bool WaitsForABox() const { return !m_untold.empty() && !m_gather.isActive(); }

    // What the box says of the games failed: a few names and, for more, how many.
    static std::wstring Text(const std::vector<std::wstring>& names);

  private:
    void Tell();

    ShowBox m_showBox;
    std::set<int> m_failed;                // reported failed, their removal still to come
    std::map<int, std::wstring> m_untold;  // removed after a failure, the box still to come
    QTimer m_gather;
    QPointer<MsgBox> m_awaitedBox;  // the box open before ours, whose end is waited for
};
