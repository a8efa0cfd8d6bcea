#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "TempFolder.h"
#include "client/core/ClientTables.h"
#include "client/core/DownControlThread.h"

// A program folder, the tables, a recording main window and a running download control thread.
class DownloadFixture : public ::testing::Test {
  public:
    // A game archive of about the given size: "index.dat", a start script and incompressible data.
    static std::string GameArchive(size_t dataBytes);

  protected:
    DownloadFixture();
    ~DownloadFixture() override;

    std::filesystem::path ArchivePath(int id) const;
    std::filesystem::path GameFolder(int id) const;
    int Add(int id, const std::string& url, const std::string& sizeText = "1k", int startPaused = 0);
    void Control(int id, unsigned operation, LPARAM lParam = 0);

    std::vector<unsigned> Statuses(int id) const;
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
