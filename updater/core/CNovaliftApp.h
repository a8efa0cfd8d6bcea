#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ClientHandOver.h"
#include "UpdateJournal.h"

class XmlDocument;

// The updater's configuration ("XMLUpdateLocal.xml") and its update check against the
// served update list, which leaves the entries that need fetching in "XMLUpdate.xml".
class CNovaliftApp {
  public:
    // appFolder: the program folder, with a trailing "/".
    explicit CNovaliftApp(std::wstring appFolder);

    // Before anything is compared: removes what interrupted writes of the filtered list left,
    // and finishes or undoes an update that a run left part-way.
    UpdateJournal::Recovery RecoverFolder() const;

    // Reads the configuration; true when it names an update list.
    bool LoadLocalConfig();
    // Fetches the list and writes the filtered copy; true when at least one file needs
    // updating and the copy was written. A list naming a path outside the program folder,
    // or one target twice, is refused whole.
    bool CheckForUpdates();

    std::filesystem::path UpdateListPath() const;
    // The programs of the folder (the client, the updater, the skin library), which an update
    // leaves executable.
    std::vector<std::wstring> ProgramFiles() const;
    // The client that the configuration names, for the hand-over.
    ClientHandOver::Client Client() const;

    const std::wstring m_strAppFolder;
    std::wstring m_strFileUrl;
    std::wstring m_strWindowName;
    std::wstring m_strMWindowName;
    std::wstring m_strExeName;

  private:
    // Walks the list's entries, dropping those without save or md5 and those whose files
    // are current; false when the list is refused.
    bool FilterEntries(XmlDocument& document, int& remaining) const;
};

// True when the file must be fetched: it is missing, or its digest differs from md5
// (compared without regard to case). A file that exists but cannot be read counts as current.
bool FileNeedsUpdate(const std::filesystem::path& path, const std::wstring& md5);

// True for the URLs the updater fetches: http and https.
bool IsHttpUrl(const std::wstring& url);
