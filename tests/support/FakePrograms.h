#pragma once

#include <filesystem>
#include <string>

#include "TempFolder.h"

// Puts a folder of fake programs first on PATH for its lifetime. Each fake writes its
// working folder, its own path and its arguments, one to a line, to out.txt in the folder
// it was started in.
class FakePrograms {
  public:
    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    void Add(const std::string& name);
    // Leaves only the fakes on PATH, so no real program is found.
    void HidePath();
    std::filesystem::path Folder() const { return m_folder.Path(); }

  private:
    TempFolder m_folder;
    std::string m_oldPath;
};
