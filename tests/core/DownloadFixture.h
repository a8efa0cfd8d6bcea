#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "TempFolder.h"
#include "client/core/ClientTables.h"
#include "client/core/DownControlThread.h"
#include "net/TransferLimits.h"

// A program folder, the tables, a recording main window and a running download control thread.
class DownloadFixture : public ::testing::Test {
  public:
    // GameArchiveBytes of the test support.
    static std::string GameArchive(size_t dataBytes, std::uint32_t seed = 12345);
    // The fewest bytes of a file of this size whose progress shows this percentage, so that a
    // report of the percentage shows that exactly these bytes have arrived.
    static size_t BytesForPercent(size_t total, int percent);

  protected:
    DownloadFixture();
    ~DownloadFixture() override;

    // A control thread whose transfers have these limits in place of the running one.
    void UseLimits(const TransferLimits& limits);
    std::filesystem::path ArchivePath(int id) const;
    std::filesystem::path MarkerPath(int id) const;
    // The first bytes of a game's archive on disk, as an earlier attempt leaves them: with the
    // marker naming the server's version (validator and size) beside them.
    void WritePartial(int id, const std::string& bytes, const std::string& validator, std::int64_t size);
    std::filesystem::path GameFolder(int id) const;
    int Add(int id, const std::string& url, const std::string& sizeText = "1k", int startPaused = 0);
    void Control(int id, unsigned operation, LPARAM lParam = 0);

    std::vector<unsigned> Statuses(int id) const;
    // The lParam of the game's last status message; -1 when none came.
    LPARAM LastStatusParam(int id) const;
    // Waits until the worker's last status has come (or the given one).
    bool WaitForStatus(int id, unsigned status);
    bool WaitForEnd(int id);
    // Asks for progress reports until this game's entry satisfies the predicate; its lParam.
    std::optional<LPARAM> WaitForProgress(int id, const std::function<bool(LPARAM)>& predicate);
    std::string Archive(int id) const;

    TempFolder m_folder;
    ClientTables m_tables;
    RecordingSink m_window;
    std::unique_ptr<DownControlThread> m_control;
};
