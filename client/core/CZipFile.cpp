/*
 * Binds the generic archive interface to the unzipper: opening lists each entry's name and date.
 */
#include "CZipFile.h"

CZipFile::~CZipFile() {
    CloseZip();
}

bool CZipFile::Open(const std::wstring& path) {
    if (!CExpressedFile::Open(path) || !OpenZip(m_path)) return false;
    for (bool more = FirstEntry(); more; more = NextEntry()) {
        ZipEntryInfo info;
        // An unreadable entry ends the list early, yet Open still succeeds.
        if (!GetEntryInfo(info)) break;
        m_entries.push_back({info.name, info.dosDateTime});
    }
    return true;
}

bool CZipFile::ExtractTo(const std::wstring& folder) {
    return ExtractAll(folder);
}
