#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QTimer>

// Tells the user of the downloads that failed by themselves, in a box that names the games and
// says what can be done. A failure is told once its download has been removed, when the game
// can be started again as the box says; the user's own cancel is never told. Failures that come
// close together share one box: it waits until a few seconds have passed without a new one, and
// no longer than a few more after the first. While another message box is open or waiting, the
// failures gather and are told once it has been answered, together; so are those that come while
// this box itself is open. Lives on the UI thread.
class DownloadFailureTeller {
  public:
    // Why a game failed: its download or unpacking as such, the disk short of room for it, or a
    // folder of the game's own standing where its new version has a file.
    enum class Kind { Failed, NoRoom, FolderInTheWay };
    // One game to tell of. The path is the folder in the way, from the program folder.
    struct Failure {
        std::wstring name;
        Kind kind = Kind::Failed;
        std::wstring path;
    };
    // Runs a one-button box with the text, modally.
    using ShowBox = std::function<void(const std::wstring& text)>;
    // The box waits this long without a new failure, a little over twice the gap between
    // failures that a busy machine still counts as together...
    static constexpr int kQuietMs = 4000;
    // ...and no longer than this after the first failure it tells.
    static constexpr int kLongestWaitMs = 10000;

    explicit DownloadFailureTeller(ShowBox showBox);

    // The game's worker reported that its download failed.
    void Failed(int gameId, Kind kind = Kind::Failed, std::wstring path = {});
    // The user cancelled the game's download: whatever its worker reported is not told.
    void Cancelled(int gameId);
    // The game's download has been removed as failed or cancelled; the name is the game's.
    void Removed(int gameId, std::wstring name);
    // An unpacking that no download waits on failed (one taken up at start): told with the rest.
    void FailedUnpacking(int gameId, std::wstring name, Kind kind, std::wstring path = {});

    // Whether failures whose box is due wait for another box to be answered.
    bool WaitsForABox() const { return m_due && !m_untold.empty(); }

    // What the box says of the failures: a sentence for each kind, each on a line of its own; of
    // the games failed as such or short of room a few names and, for more, how many; of a folder
    // in the way the game and the folder.
    static std::wstring Text(const std::vector<Failure>& failures);

  private:
    void Gather(int gameId, Failure failure);
    void BecomeDue();
    void Tell();

    ShowBox m_showBox;
    std::map<int, Failure> m_failed;  // reported failed, their removal still to come
    std::map<int, Failure> m_untold;  // removed after a failure, the box still to come
    QTimer m_quiet;
    QTimer m_longest;
    bool m_due = false;  // told as soon as no other box is open or waiting
};
